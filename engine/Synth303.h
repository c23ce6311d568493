#pragma once

#include "CommonSequencer.h"
#include "FloatSmoother.h"
#include "HalfBandDecimator.h"
#include "NoiseGenerator.h"
#include "PanelCommand.h"
#include "Pattern.h"
#include "RkOnePole.h"
#include "TuningClient.h"
#include "WavetableSet.h"
#include "Engine2Constants.h"
#include "LadderGainTable.h"
#include "LadderLoopLimit.h"
#include "LadderThreeSatCore.h"
#include "VcaNoiseRecording.h"
#include "VibratoOscillator.h"
#include "VoiceState.h"

#include <cstdint>

// The process-wide pattern clipboard shared by every voice in the process
// (panel commands kCmdCopyPattern / kCmdPastePattern).
extern Pattern gPatternClipboard;

// The voice: pattern bank, step clock, played notes, tables, every render
// engine's state, the knob values handed over per block and the probe channels.
// Everything is allocated by the constructor; no member function allocates later.
//
// Members are public: the processor, the editor and the views read and write the
// pattern and sequencer members directly (without locks, plain stores).
//
// Engine states: declare them in VoiceState (VoiceState.h) with the value a new
// voice starts from (one-poles start at value 0, dither 1e-5 through RkOnePole's
// own defaults); restartVoice() puts them all back. What the play-position reset
// and resetToDefaults must do to them goes into the hook functions declared at
// the end (bodies in Synth303EngineHooks.cpp, one section per engine group).
class Synth303 : public CommonSequencer, public VoiceState
{
public:
    Synth303();
    ~Synth303() override;

    Synth303(const Synth303&) = delete;
    Synth303& operator=(const Synth303&) = delete;

    // ---------------------------------------------------------------- sizes
    static constexpr int kPatternBankSize = 144;     // 0..127 addressable
    static constexpr int kAddressablePatterns = 128;
    static constexpr int kProbeChannels = 16;
    static constexpr int kProbeLength = 88200;
    static constexpr int kPitchBendCentre = 8192;
    static constexpr int kCounterIdle = 100000000;

    // knob[] slots
    enum KnobSlot : int
    {
        kKnobCutoff = 0,
        kKnobResonance = 1,
        kKnobEnvmod = 2,
        kKnobDecay = 3,
        kKnobAccent = 4,
        kKnobVolume = 5,
        kKnobTuning = 6,
        kKnobWaveform = 7,   // 1.0 when the parameter is above 0.5, else 0.0
        kKnobDistort = 8,
        kKnobSpare1 = 9,
        kKnobSpare2 = 10,
        kKnobSpare3 = 11,
        kKnobHighpass = 12,
        kKnobBassBoost = 13,
        kKnobTrebleBoost = 14,
        kKnobPregain = 15,
        kKnobNoiseLevel = 16,
        kKnobVcoFlutter = 17,
        kKnobCount = 18
    };

    // knobMirror[] slots
    enum MirrorSlot : int
    {
        kMirrorTuning = 0,
        kMirrorCutoff = 1,
        kMirrorResonance = 2,
        kMirrorEnvmod = 3,
        kMirrorDecay = 4,
        kMirrorAccent = 5,
        kMirrorWaveform = 6,
        kMirrorVolume = 7,
        kMirrorCount = 8
    };

    // knobSmoother[] slots
    enum SmootherSlot : int
    {
        kSmoothTuning = 0,
        kSmoothCutoff = 1,
        kSmoothResonance = 2,
        kSmoothDecay = 3,
        kSmoothEnvmod = 4,
        kSmoothAccent = 5,
        kSmoothDistort = 6,
        kSmoothSpare1 = 7,
        kSmootherCount = 8
    };

    static_assert(kMirrorCount == VoiceState::kMirrors && kSmootherCount == VoiceState::kSmoothers
                      && kProbeChannels == VoiceState::kProbes,
                  "VoiceState's array sizes");

    // wavetableSet[] slots
    enum WavetableSlot : int { kWavetableA = 0, kWavetableB = 1, kWavetableC = 2, kWavetableD = 3 };

    // ------------------------------------------------------- life cycle
    void initialise();          // one-time set-up, called by the constructor only
    void resetToDefaults();     // voice and play state back to defaults (engine change)
    void clearProbeBuffers();
    void snapKnobSmoothers();
    // All eight knob smoothers (and their float copies) start at their current knob
    // targets, so nothing glides from 0 after an open or a restart.
    void startKnobSmoothersAtTargets();
    // The defined state the voice restarts from, whatever it did before (the processor's
    // reset and prepare, and the start of the host's transport): every engine state as in
    // a new voice (VoiceState, the decimator, the click stream at its fixed seed), the
    // drift as its setting has it, no note sounding, held or published, the pitch bend
    // centred, the play position cleared and the sequencer stopped (its run request
    // stays, so a standing request starts it again from step 0), and the knob smoothers
    // at their targets. Settings, knob targets, tables, patterns, tempo and rate stay.
    void restartVoice();

    // ------------------------------------------------------- step clock and notes
    void tickSequencer();
    void start();
    void setRunning(int run);
    int isRunning() const { return running; }
    void noteOn(int note, int velocity);
    void legatoNote(int note, int velocity);
    // A note that only sounds (the keypad's preview): noteOn, or legatoNote while a note is
    // held, without the step recording, whatever stepRecord says.
    void soundNote(int note, int velocity);
    // The step recording of noteOn on its own: the note written at the edit cursor (mod the
    // length), then both cursors one step on.
    void recordNote(int note, int velocity);
    void setEditCursor(int step);
    void setTuningTable(const double frequencies[128]);
    void setTempo(double tempo);
    void allNotesOff();

    // ---- pattern imports and MIDI export (processor/formats/Synth303Files.cpp) ----
    // Each import writes the patterns only when the file gave something sound.
    void importPrmFile(const char* path);   // TB-03 pattern: the current pattern
    void importSeqFile(const char* path);   // TD-3 pattern: the current pattern
    void importPhFile(const char* path);    // pattern bank: patterns 0..127
    void importTbFile(const char* path);    // technoBox2: patterns 0..23
    // The current pattern as a Standard MIDI File; false when the file cannot be written.
    bool exportPatternMidiFile(const char* path);
    // The same of a given pattern (a copy the caller took).
    bool exportPatternMidiFile(const char* path, const Pattern& pattern);
    // ---- end of pattern imports and MIDI export ----

    // ------------------------------------------------------- panel commands
    void handlePanelCommand(int code);

    // The pattern the clock plays and every edit addresses (currentPattern held within 0..127).
    Pattern& getCurrentPattern();
    const Pattern& getCurrentPattern() const;

    // ------------------------------------------------------- pattern memory and editing
    Pattern* patternBank = nullptr;     // kPatternBankSize records, one allocation
    int currentPattern = 0;
    int editCursor = 0;
    int autoAdvance = 0;
    int defaultGate = 1;
    int stepRecord = 0;
    int recordCursor = 0;
    int lastPanelCommand = -1;

    // ------------------------------------------------------- sequencer clock and note state
    int running = 0;
    int runRequest = 0;
    int hostPlaying = 0;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    float rateRatio = 1.0f;
    double samplesPerStep = 5512.5;
    double tripletFactor = 0.75;
    int stepIndex = 0;
    double stepPhase = 0.0;
    int stepSampleCounter = kCounterIdle;
    int tieCount = 0;
    int stepGate = 0;
    int stepAccent = 0;
    int slide = 0;
    int slideIn = 0;
    int accentCarried = 0;
    int gateOn = 0;
    int trigger = 0;
    int samplesSinceTrigger = kCounterIdle;
    int samplesSinceNote = 0;
    float noteHz = 110.0f;
    int midiOutVelocity[128] = {};
    int accentThreshold = 100;
    uint8_t noteHeld = 0;
    int lastNote = 0;
    int lastVelocity = 0;
    int pitchBend = kPitchBendCentre;

    // ------------------------------------------------------- settings copied per block
    int noteModeFlag = 0;
    int useAltPitchTable = 0;
    uint8_t mtsEnabled = 0;
    TuningClient* mtsClient = nullptr;
    int vcaNoise = 1;
    int vcaClicks = 0;
    int vcoVibrato = 0;
    int vcoMode = 2;
    int vcoPhaseReset = 0;
    int outputClipping = 0;
    int postStage = 1;
    int defectSlide = 0;
    int defectAccent = 0;
    float knob[kKnobCount] = {};
    double resoTrim = 0.5;
    double vcfTrim = 0.5;
    double gateTrim = 0.5;
    double detune = 0.0;

    // ------------------------------------------------------- tables (read-only after initialise)
    double pitchTable[128] = {};
    double altPitchTable[128] = {};
    double bendTable[16384] = {};
    float cutoffTable[2048] = {};
    WavetableSet* wavetableSet[4] = {nullptr, nullptr, nullptr, nullptr};

    // ------------------------------------------------------- shared engine settings
    // (the shared engine states are in VoiceState)
    double knobSmoothing = 0.002;
    int driftEnabled = 1;
    float vcoGain = 2.0f;
    HalfBandDecimator decimator;

    // ------------------------------------------------------- probe channels
    float (*probeBuffer)[kProbeLength] = nullptr;   // [kProbeChannels][kProbeLength]
    const char* probeName[kProbeChannels] = {};
    int probeIndex = 0;

    // ---- default engine (renderSingleRate) ----
    // (engine 2: renderSingleRate, processLadderThreeSat, renderVcaNoise, the ladder gain
    // table; its states are in VoiceState)
    // Bodies: Synth303Engine2.cpp, Synth303LadderThreeSat.cpp, Synth303VcaNoise.cpp.
    void renderSingleRate(float* out, int count);
    float processLadderThreeSat(float input, float cutoffCv, float resonance);
    ladder3::Settings ladderSettings() const;   // what the ladder's set-up reads from the voice
    ladder3::States ladderStates();             // the ladder's states
    float renderVcaNoise();

    const float* const kLadderGainTable = LadderGainTable::values();   // feedback 0..511, level 512..1023
    const double* const kLadderLoopLimit = LadderLoopLimit::values();  // linear chain's stable feedback
    static constexpr float kLadderMaxStageCoefficient = 2.75f;   // RK4 stages stay stable below ~2.785
    const int16_t* const vcaNoiseRecording = VcaNoiseRecording::samples();   // kLength samples, looped

    // ---- end of default engine ----

    // ---- engine family ----
    // (engines 0, 1, 3..8, the ladder variants and the oscillator models; their states
    // are in VoiceState)
    // Bodies: Synth303EngineFamily.cpp (dispatcher, shared stages, probes),
    // Synth303Ladders.cpp, Synth303Oscillators.cpp, Synth303Engine0.cpp (0 and 8),
    // Synth303Engine1.cpp, Synth303Engine3.cpp (3 and 7), Synth303Engine4.cpp
    // (4 and 5), Synth303Engine6.cpp.
    enum EmulationEngine : int
    {
        kEngineLegacy = 0,
        kEngineOversampledBasic = 1,
        kEngineSingleRate = 2,
        kEngineCircuitVco = 3,
        kEngineDefects = 4,
        kEngineDefectsDoubleRate = 5,
        kEngineOversampledLite = 6,
        kEngineCircuitVcoDefault = 7,
        kEngineLegacyNoFlutter = 8
    };
    enum VcoModel : int
    {
        kVcoModel1 = 0,
        kVcoModel2 = 1,
        kVcoModel3 = 2,
        kVcoModelNaive = 1000,          // engines 3 and 7
        kVcoModelCircuitTable = 2000    // engines 4 and 5
    };

    // Renders count samples of the voice with the engine of that EmulationEngine
    // index (0..8; any other index writes silence). Engine 5 is handled here in
    // full: engine 4 at twice sampleRate (and twice samplesPerStep) in chunks,
    // pairs averaged into out; sampleRate, rateRatio and samplesPerStep are as
    // before when it returns. Engines 0 and 8 add to out (clear it first); the
    // others store. Call beginProbeBlock() once before the first segment of each
    // block so that the probe channels hold the block from index 0 on.
    void renderEngine(int engine, float* out, int count);
    void beginProbeBlock();

    // The render functions of the engine table, by name.
    void renderLegacy(float* out, int count);            // engine 0, adds to out
    void renderLegacyNoFlutter(float* out, int count);   // engine 8, adds to out
    void renderOversampledBasic(float* out, int count);  // engine 1
    void renderCircuitVco(float* out, int count);        // engine 3
    void renderDefects(float* out, int count);           // engine 4 (5 at twice the rate)
    void renderDefectsDoubleRate(float* out, int count); // engine 5, count output samples
    void renderOversampledLite(float* out, int count);   // engine 6
    void renderCircuitVcoDefault(float* out, int count); // engine 7

    // Ladder variants (stage coefficient b per 44.1 kHz sample, rate ratio rr).
    float processLadderTwoSat(float in, float b, float res, float rr);
    float processLadderThreeSatScaled(float in, float b, float res, float rr);
    // Two ladder steps on the same arguments, decimated to one output sample.
    float filterOversampled(bool threeSat, float in, float b, float res, float rr);
    // Zeroes the states (not the dithers) of the eight ladder stages.
    void clearLadderStates();

    // Rate-scaled ladder coefficients at or above 1 are held here (1 - b must stay
    // positive for its logarithm).
    static constexpr float kLadderMaxCoefficient = 0.999f;

    // Probe writing: the slot of output sample i of this call is probeWriteBase + i
    // (engine 5: one slot per output sample, the second of each pair).
    int probeWriteBase = 0;
    int probeStride = 1;

    // Scratch for moving engine 2's probe recording of a later segment into place.
    static constexpr int kProbeMoveChunk = 256;
    float probeSaved[kProbeChannels][kProbeMoveChunk] = {};
    float probeMoved[kProbeChannels][kProbeMoveChunk] = {};

    // Engine 5's doubled-rate buffer, rendered in chunks of this many output samples.
    static constexpr int kDoubleRateChunk = 256;
    float doubleRateWork[2 * kDoubleRateChunk] = {};


    void renderCircuit(bool engine7, float* out, int count);
    void renderSingleRateAtProbeBase(float* out, int count);
    void renderLegacyVoice(bool flutter, float* out, int count);
    float processLegacyLadder(float in, float ac, float res, int rateClass);
    void updateScaledLadderFront(float b, float res, float rr, bool twoSat);
    void advancePhaseFixed(float inc, double factor);
    void advancePhaseNone(float inc);
    void advancePhaseOneLevel(double inc);
    void advancePhaseTwoLevel(float inc);
    void advancePhaseThreeLevel(float inc);
    void advancePhaseSquared(float inc);
    void wrapDriftThreeLevel();
    void updateCircuitCoefficients(float rr);
    float oscillatorCircuitSquare(float inc, float rr);
    float oscillatorCircuitSaw(float inc, float rr, bool tableFed);
    float oscillatorNaive(float inc, float rr, float waveform);
    float oscillatorTableCircuitSquare(float inc, float period, float rr);
    float oscillatorEngine13(int engine, float inc, float period, float rr, float waveform);
    float oscillatorEngine4(float inc, float period, float rr, float waveform);
    float oscillatorEngine6(float inc, float period, float rr, float waveform);
    float oscillatorEngine7(float inc, float period, float rr, float waveform);
    float oscillatorLegacy(bool flutter, float inc, float waveform, int rateClass);
    float familyVibratoHz(double depthRate);
    void readFamilyTargets(float targets[kMirrorCount]) const;
    void moveMirrors(const float targets[kMirrorCount], double step, double offset);
    int probeSlot(int i) const;
    // Engines 1, 6 and 8 count probeIndex up without a reset; it stops at INT_MAX.
    void advanceProbeIndex()
    {
        if (probeIndex < 2147483647)
            ++probeIndex;
    }
    void writeProbeSetB(int i, const float values[kProbeChannels]);
    void finishProbeCall(int count);
    double tuningFactor(float tuningMirror);
    double envelopeCoefficient(CachedCoefficient& cache, double rate, float rr);
    // A trigger: vibrato depth 0, the accent charge saved, both envelopes at 1.
    void familyTriggerStart();
    void familyMainEnvelope(double r, double decayMirror, double slowRate, double shape, float rr);
    void familySecondEnvelope(double baseRate, float rr);
    float familyVcaEnvelope(float rr, double openFactor, bool openAtOnce, bool gateTrimRelease);
    double familyAccentLevel(double accentMirror) const;
    void familyAccentFollower(double level, double accentMirror, double k);
    void familyVcaAccentFollower(double g, double k, double fall, double r, double co, float rr);

    // ---- end of engine family ----

private:
    // Set while any midiOutVelocity entry may be non-zero; a stopped clock clears them.
    bool midiOutSounding = false;

    // Play-position reset: step 0 on the next tick, gate closed.
    void resetPlayPosition();
    // Clears every midiOutVelocity entry (the processor turns the changes into note-offs).
    void clearMidiOutVelocities();
    // Pitch of a played note (noteOn / legatoNote step 3).
    void setPlayedNotePitch(int note);
    // noteOn without the hand-over and the recording: the note starts with its own attack.
    void startPlayedNote(int note, int velocity);
    // legatoNote without the recording and the last-note update: the pitch glides there.
    void glidePlayedNote(int note, int velocity);
    // Writes a played note into the current pattern at the edit cursor.
    void recordPlayedNote(int note, int velocity, bool clearSlide);
    void advanceRecordCursors();
    // Keeps editCursor inside the current pattern's length before it addresses a step.
    int boundedEditCursor();
    // initialise and resetToDefaults: sample rate, note, oscillator mode, post stage
    // and step record back to their start values.
    void resetVoiceDefaults();
    // initialise and resetToDefaults: the gate, slide, accent, trigger, oscillator
    // phase, step counters and pitch bend back to their start values.
    void resetVoiceSequencerState();
    // initialise and resetToDefaults: drift, timing, pitch table, smoothing, gains,
    // circuit constants, knobs, trims, detune and MTS back to their defaults.
    void restoreDefaultSettings();

    // Engine hooks (Synth303EngineHooks.cpp, one section per engine group).
    // Play-position reset: the VCA envelope and the two envelope states of engines 0 and 8.
    void resetDefaultEnginePlayState();
    void resetFamilyEnginePlayState();
    // resetToDefaults: the eight ladder stages, the flutter phase and any other engine state.
    void resetDefaultEngineVoice();
    void resetFamilyEngineVoice();
    // A played note with velocity > 0: the envelope state of engines 0 and 8.
    void onPlayedNoteFamilyEngine();
};
