/*
 * Defines the ID string, index, display name and normalised default of each automatable parameter
 * as constant tables in one shared order. One ParameterId value therefore reaches the same
 * parameter in every table. The three arrays are sized by kParameterCount. An extra initialiser
 * fails to compile, while a missing one is value-initialised: a null pointer for the strings and 0
 * for the defaults. Any reordering must be made in the enum and in all three arrays together.
 */
#pragma once

// The 21 automatable parameters. The ID strings are the names the value-tree state and the
// plug-in state know them by; the index order is the order in which they are added, which is
// also the index the framework's index-based accessors use.

inline constexpr const char* kParameterTuning = "kParameterTuning";
// Every ID string equals its constant's own name. A change here alters the key the parameter is
// stored and looked up under.
inline constexpr const char* kParameterCutoff = "kParameterCutoff";
inline constexpr const char* kParameterResonance = "kParameterResonance";
inline constexpr const char* kParameterEnvmod = "kParameterEnvmod";
inline constexpr const char* kParameterDecay = "kParameterDecay";
inline constexpr const char* kParameterAccent = "kParameterAccent";
inline constexpr const char* kParameterVolume = "kParameterVolume";
inline constexpr const char* kParameterWaveform = "kParameterWaveform";
inline constexpr const char* kParameterHighpass = "kParameterHighpass";
inline constexpr const char* kParameterDrive = "kParameterDrive";
inline constexpr const char* kParameterDistort = "kParameterDistort";
inline constexpr const char* kParameterDistortMode = "kParameterDistortMode";
inline constexpr const char* kParameterResoTrim = "kParameterResoTrim";
inline constexpr const char* kParameterGateTrim = "kParameterGateTrim";
inline constexpr const char* kParameterDetune = "kParameterDetune";
inline constexpr const char* kParameterBassBoost = "kParameterBassBoost";
inline constexpr const char* kParameterVCFTrim = "kParameterVCFTrim";
inline constexpr const char* kParameterTrebleBoost = "kParameterTrebleBoost";
inline constexpr const char* kParameterPregain = "kParameterPregain";
inline constexpr const char* kParameterVCANoiseLevel = "kParameterVCANoiseLevel";
// These 21 strings are listed again, in index order, in kParameterIds below.
inline constexpr const char* kParameterVCOFlutter = "kParameterVCOFlutter";

// Index of each parameter (its ParameterId).
enum ParameterId : int
{
    // Only the first index is explicit; each later one counts up by one, so the enum order must
    // match the array order.
    kParameterIndexTuning = 0,
    kParameterIndexCutoff,
    kParameterIndexResonance,
    kParameterIndexEnvmod,
    kParameterIndexDecay,
    kParameterIndexAccent,
    kParameterIndexVolume,
    kParameterIndexWaveform,
    kParameterIndexHighpass,
    kParameterIndexDrive,
    kParameterIndexDistort,
    kParameterIndexDistortMode,
    kParameterIndexResoTrim,
    kParameterIndexGateTrim,
    kParameterIndexDetune,
    kParameterIndexBassBoost,
    kParameterIndexVCFTrim,
    kParameterIndexTrebleBoost,
    kParameterIndexPregain,
    kParameterIndexVCANoiseLevel,
    kParameterIndexVCOFlutter,
    // Holds 21, one past the last index. It is the bound of every table here and the loop limit
    // when the layout is built.
    kParameterCount
};

// ID string by index.
inline constexpr const char* kParameterIds[kParameterCount] = {
    kParameterTuning, kParameterCutoff, kParameterResonance, kParameterEnvmod, kParameterDecay,
    kParameterAccent, kParameterVolume, kParameterWaveform, kParameterHighpass, kParameterDrive,
    kParameterDistort, kParameterDistortMode, kParameterResoTrim, kParameterGateTrim,
    kParameterDetune, kParameterBassBoost, kParameterVCFTrim, kParameterTrebleBoost,
    kParameterPregain, kParameterVCANoiseLevel, kParameterVCOFlutter
};

// Display name by index.
inline constexpr const char* kParameterNames[kParameterCount] = {
    "Tuning", "Cutoff", "Resonance", "Envmod", "Decay", "Accent", "Volume", "Waveform",
    "Highpass", "Drive", "Distort", "Dist Mode", "Reso Trim", "Gate Trim", "Detune",
    "Bass Boost", "VCF Trim", "Treble Boost", "Pregain", "Noise Level", "VCO Flutter"
};

// Default (normalised) value by index.
inline constexpr float kParameterDefaults[kParameterCount] = {
    0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.1f
};
