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
#include "VcaNoiseRecording.h"
#include "VibratoOscillator.h"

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
// Engine states: declare them with default member initialisers (one-poles start
// at value 0, dither 1e-5 through RkOnePole's own defaults) in the two regions
// below. What a reset must do to them goes into the hook functions declared at
// the end (bodies in Synth303EngineHooks.cpp, one section per engine group).
class Synth303 : public CommonSequencer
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

    // wavetableSet[] slots
    enum WavetableSlot : int { kWavetableA = 0, kWavetableB = 1, kWavetableC = 2, kWavetableD = 3 };

    // ------------------------------------------------------- life cycle
    void initialise();          // one-time set-up, called by the constructor only
    void resetToDefaults();     // voice and play state back to defaults (engine change)
    void clearProbeBuffers();
    void snapKnobSmoothers();

    // ------------------------------------------------------- step clock and notes
    void tickSequencer();
    void start();
    void setRunning(int run);
    int isRunning() const { return running; }
    void noteOn(int note, int velocity);
    void legatoNote(int note, int velocity);
    void setEditCursor(int step);
    void setTuningTable(const double frequencies[128]);
    void setTempo(double tempo);
    void allNotesOff();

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

    // ------------------------------------------------------- shared engine state
    float knobMirror[kMirrorCount] = {};
    RkOnePole knobSmoother[kSmootherCount];
    double knobSmoothing = 0.002;
    float vcoPhase = 0.0f;
    double driftRatio[3] = {1.0015, 1.0007, 1.0};
    int driftEnabled = 1;
    float vcoGain = 2.0f;
    float vcfFeedback = 3.985f;
    float circuitConstants[16] = {};
    NoiseGenerator noiseGenerator[2];
    HalfBandDecimator decimator;

    // ------------------------------------------------------- probe channels
    float (*probeBuffer)[kProbeLength] = nullptr;   // [kProbeChannels][kProbeLength]
    const char* probeName[kProbeChannels] = {};
    int probeIndex = 0;

    // ---- default engine (renderSingleRate) state ----
    // (engine 2: renderSingleRate, processLadderThreeSat, renderVcaNoise, the ladder gain table)
    // Bodies: Synth303Engine2.cpp, Synth303LadderThreeSat.cpp, Synth303VcaNoise.cpp.
    void renderSingleRate(float* out, int count);
    float processLadderThreeSat(float input, float cutoffCv, float resonance);
    float renderVcaNoise();

    // glide, vibrato and flutter
    RkOnePole glide;                        // glide frequency in Hz
    VibratoOscillator vibrato;
    double flutterPhase = 0.0;
    // coupling network
    RkOnePole couplingLowA;                 // pole 0.98
    RkOnePole couplingLowB;                 // pole 0.5
    // envelopes
    RkOnePole mainEnvelope;                 // "Env"
    RkOnePole secondEnvelope;               // env2
    double envelopeShape = 0.0;             // 0 until the first sample, 1 afterwards
    double vcaEnvelope = 0.0;               // vca, 0 closed .. 1 open
    RkOnePole gateTime;                     // gate-time accumulator gt
    RkOnePole filterModEnvelope;            // M
    // accent circuit
    RkOnePole accentFollower;               // "d24"
    RkOnePole accentCapacitor;              // "s_accent"
    float savedCharge = 0.0f;               // capacitor charge saved at each trigger
    RkOnePole vcaAccentFollower;            // S2
    double vcaAccentSecond = 0.0;           // probe "s_vca_accent2" (engines 3 and 7 move it)
    RkOnePole vcaGain;                      // g
    // output stages
    RkOnePole outputHighpass;               // pole 0.988
    RkOnePole postLowpass1;                 // pole 0.25
    RkOnePole postLowpass2;                 // pole 0.9
    float bassBoostSmoothed = 0.5f;         // Bass Boost moved 0.005 per sample
    float knobSmoothed[kSmootherCount] = {};  // float copies of knobSmoother (engines 0 and 8)
    // the ladder: eight stages (0..3 saturating, 4..7 linear), shared with the ladder variants
    RkOnePole ladderStage[8];
    float ladderFeedbackSat = 0.0f;
    double ladderFeedbackLin = 0.0;
    RkOnePole ladderOutputGain;             // Q
    const float* const kLadderGainTable = LadderGainTable::values();   // feedback 0..511, level 512..1023
    const double* const kLadderLoopLimit = LadderLoopLimit::values();  // linear chain's stable feedback
    static constexpr float kLadderMaxStageCoefficient = 2.75f;   // RK4 stages stay stable below ~2.785
    // VCA noise and volume thumps
    const int16_t* const vcaNoiseRecording = VcaNoiseRecording::samples();   // kLength samples, looped
    int vcaNoiseReadPosition = 0;
    FloatSmoother vcaNoiseVolume;
    int vcaNoiseVolumeUp = 1;               // the volume was last seen above 1e-8
    float thumpLevel = 0.0f;
    double thumpLength = 0.0;
    double samplesSinceVolumeEdge = 0.0;
    double thumpFilter[4] = {};
    double thumpDither = 1e-5;
    double thumpCoefficient[4] = {5e-5, 2e-4, 2e-4, 0.01};
    // per-call constants of renderSingleRate (worked out again when the rate changes)
    Engine2Constants engine2Constants;

    // ---- end of default engine state ----

    // ---- engine family state ----
    // (engines 0, 1, 3..8, the ladder variants and the oscillator models)

    // ---- end of engine family state ----

private:
    // Set while any midiOutVelocity entry may be non-zero; a stopped clock clears them.
    bool midiOutSounding = false;

    // Play-position reset: step 0 on the next tick, gate closed.
    void resetPlayPosition();
    // Clears every midiOutVelocity entry (the processor turns the changes into note-offs).
    void clearMidiOutVelocities();
    // Pitch of a played note (noteOn / legatoNote step 3).
    void setPlayedNotePitch(int note);
    // Writes a played note into the current pattern at the edit cursor.
    void recordPlayedNote(int note, int velocity, bool clearSlide);
    void advanceRecordCursors();
    // Keeps editCursor inside the current pattern's length before it addresses a step.
    int boundedEditCursor();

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
