#pragma once

#include "Engine2Constants.h"
#include "FloatSmoother.h"
#include "NoiseGenerator.h"
#include "RandomStream.h"
#include "RkOnePole.h"
#include "VibratoOscillator.h"

// Every state of the voice's render engines that moves while it plays: oscillator phase and
// drift, flutter and vibrato, glide, envelopes, accent circuits, filter and ladder states,
// noise generators, the VCA noise reader, the click stream and the per-rate caches. Each
// member's initialiser is its value in a newly built voice, so assigning a default
// VoiceState puts every engine back into that defined state (Synth303::restartVoice).
// A new engine state belongs here, with the value it starts from. Plain values only
// (copy-assignable, nothing allocated); the voice's decimator is reset on its own.
struct VoiceState
{
    static constexpr int kMirrors = 8;     // Synth303::kMirrorCount
    static constexpr int kSmoothers = 8;   // Synth303::kSmootherCount
    static constexpr int kProbes = 16;     // Synth303::kProbeChannels

    // shared engine state
    float knobMirror[kMirrors] = {0.5f, 0.5f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    RkOnePole knobSmoother[kSmoothers];
    float vcoPhase = 0.0f;
    double driftRatio[3] = {1.0015, 1.0007, 1.0};   // slot 0 is 1.0 while the drift is off
    float vcfFeedback = 3.985f;
    float circuitConstants[16] = {0.28f, 0.64f, 0.14f, 0.65f, 0.255f, 2.4f, 0.19f, 2.6f,
                                  0.2f,  5.0f,  0.42f, 0.0653f, 0.014f, 0.018f, 0.014f, 0.0f};
    NoiseGenerator noiseGenerator[2];

    // default engine (renderSingleRate, processLadderThreeSat, renderVcaNoise)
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
    float knobSmoothed[kSmoothers] = {};  // float copies of knobSmoother (engines 0 and 8)
    // the ladder: eight stages (0..3 saturating, 4..7 linear), shared with the ladder variants
    RkOnePole ladderStage[8];
    float ladderFeedbackSat = 0.0f;
    double ladderFeedbackLin = 0.0;
    RkOnePole ladderOutputGain;             // Q
    // VCA noise and volume thumps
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

    // engine family (engines 0, 1, 3..8, the ladder variants and the oscillator models)
    // Circuit oscillator constants c0..c5.
    static constexpr float kCircuitVcoDefaults[6] = {0.54f, 0.6f, 0.83f, 0.0f, 0.31f, 0.32f};
    float circuitVcoConstants[6] = {0.54f, 0.6f, 0.83f, 0.0f, 0.31f, 0.32f};
    RkOnePole circuitStateA;        // circuit square, first section
    RkOnePole circuitStateC;        // circuit square, second section (also the naive square's low-pass)
    RkOnePole circuitStateE;        // circuit square, third section
    RkOnePole circuitSawState;      // circuit and table-fed saw low-pass
    float tableCircuitO = 0.0f;     // table-fed circuit square (explicit Euler, no dither)
    float tableCircuitT = 0.0f;
    float tableCircuitU = 0.0f;
    float model1Square = 0.0f;      // engine 4, model 1: the two samples of the current call
    float model1Saw = 0.0f;

    // Engine states beyond the default engine's.
    double triggerRamp1 = 0.0;      // R1, falls 3.5e-5 per 44.1 kHz sample
    double triggerRamp2 = 0.0;      // R2, falls 0.001 per 44.1 kHz sample
    RkOnePole cutoffSmoother;       // fixed 0.1 smoother of the stage coefficient
    RkOnePole familyPost1;          // coupling and tone one-poles of engines 1, 3, 4, 6, 7
    RkOnePole familyPost2;
    RkOnePole familyPost3;
    RkOnePole familyPost4;
    RkOnePole familyPost5;
    RkOnePole familyVcaShape;       // Fs
    RkOnePole familyVcaGain2;       // g2 of engine 3
    double vcaAccentSecondDither = 1e-5;
    float smoothedHighpass = 0.0f;  // Highpass moved per sample by engines 1 and 3
    float svfBand = 0.0f;           // engine 7's state-variable filter
    float svfLow = 0.0f;
    float circuitProbes[kProbes] = {};   // last computed probe values of engines 3, 4, 5, 7
    // engine 4 and 5
    RkOnePole secondEnvelopeSmoothed;   // env2s
    float dcTracker = 0.0f;             // T
    double clickLevel = 0.0;            // Lc
    double clickLevelDither = 1e-5;
    RkOnePole clickNoiseLowpass;        // Ln
    RkOnePole defectsPostLowpass;       // Lq, pole 0.25
    RkOnePole defectsHighpass;          // pole 1 - (0.5 Hs^4 + 1e-4)
    RkOnePole defectsTreble;            // pole 0.9
    RkOnePole highpassSmoothed;         // Hs
    double envelopeCopyOffset = 1e-15;  // alternating offset of envCopy
    double mirrorOffset = 1e-15;        // alternating offset of engine 4's mirror smoothing
    double envelopeShapeDither = 1e-5;  // engine 4 lets the envelope shape decay
    // engines 0 and 8
    RkOnePole legacyGateTime;       // gt
    RkOnePole legacyVca;            // vca (RK4)
    RkOnePole legacyVcaSmoothed;    // vs
    RkOnePole legacyModEnvelope;    // M
    RkOnePole legacySlowEnvelope;   // W
    RkOnePole legacyAccentEnvelope; // Ae
    RkOnePole legacyAccentSmoothed; // Bs
    RkOnePole legacyAccentU;        // U
    RkOnePole legacyAccentV;        // V
    RkOnePole legacyGlide;
    RkOnePole legacyCutoff1;        // the two cutoff-voltage smoothers
    RkOnePole legacyCutoff2;
    RkOnePole legacyVcaOut;         // VCA output smoother
    RkOnePole legacyDcBlock;        // Ld of the output limiter

    // Internal pieces of the family engines (public for the tests).
    struct ScaledLadderFront
    {
        bool valid = false;
        float b = 0.0f, resIn = 0.0f, rr = 0.0f, feedback = 0.0f;
        bool twoSat = false;
        float bUsed = 0.0f;
        double stageCoefficient = 0.0;
        float res = 0.0f;
        double w = 0.0;
        float levelTarget = 0.0f;
        float saturationGain = 0.6f;
        float outputRr = -1.0f;
        double outputCoefficient = 0.0;
        double boost = 1.0;
        bool linearLimited = false;
        double linearGain = 0.0;
    };
    struct CircuitCoefficients
    {
        float rr = -1.0f;
        float c[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        double gainA = 0.0, gainB = 0.0, gainC = 0.0, gainE = 0.0;
        double kA = 0.0, kC = 0.0, kE = 0.0, kSaw = 0.0, kTableSaw = 0.0, kNaive = 0.0;
    };
    struct CachedCoefficient
    {
        // two entries: dithered inputs alternate between two values
        double key[2] = {-1.0, -1.0};
        double key2[2] = {-1.0, -1.0};
        double value[2] = {0.0, 0.0};
        int next = 0;
    };
    ScaledLadderFront scaledLadderFront;
    CircuitCoefficients circuitCoefficients;
    CachedCoefficient envelopeRate;
    CachedCoefficient envelope2Rate;
    CachedCoefficient defectsHighpassRate;
    float cachedTuningMirror = -1.0f;
    double cachedTuningFactor = 1.0;
    double legacyTuning[2] = {-1.0, -1.0};
    float legacyTuningPower[2] = {0.0f, 0.0f};
    int legacyTuningNext = 0;
    double cachedVcaEnv = -1.0;
    float cachedVcaShape = 0.0f;
    double cachedCircuitResonance = -1.0;
    double cachedRp = 0.0, cachedVr = 0.0, cachedResA = 0.0, cachedResQuarter = 0.0;

    // engine 4's click noise: its own stream, restarted at the fixed seed with the rest
    RandomStream clickRandom;
};
