#pragma once

#include <cstdint>

// Number of named sound values a pattern file header line can carry.
constexpr int kPatternHeaderKeyCount = 21;
constexpr int kPatternHeaderKeyLength = 40;

// The key texts, compared exactly (case and colon included), in index order.
extern const char kPatternHeaderKeys[kPatternHeaderKeyCount][kPatternHeaderKeyLength];

// Index of each key in kPatternHeaderKeys.
enum PatternHeaderKey : int
{
    kHeaderTune = 0, kHeaderCutoff, kHeaderResonance, kHeaderEnvmod, kHeaderDecay, kHeaderAccent,
    kHeaderWaveform, kHeaderDistort, kHeaderDrive, kHeaderVolume, kHeaderDistType, kHeaderHighPass,
    kHeaderTempo, kHeaderVersion, kHeaderVCOMode, kHeaderResoTrim, kHeaderGateTrim,
    kHeaderTuningTrim, kHeaderLowCut, kHeaderTriplet, kHeaderShuffle
};

// The optional named sound values of a pattern file's header line (and of the Reason patch
// export). Entries 0..20 are addressed, in the order of kPatternHeaderKeys.
struct PatternHeaderValues
{
    float value[128];
    int32_t isSet[128];

    PatternHeaderValues() { reset(); }

    // Every value -1.0, nothing set.
    void reset();
    // Reads alternating key and value tokens of a comment line's text (NUL-terminated).
    void parseLine(const char* text);
    // Stores the value of a key; false when the text is none of the 21 keys.
    bool set(const char* key, float newValue);

    // Index of a key text, or -1.
    static int keyIndex(const char* key);
};
