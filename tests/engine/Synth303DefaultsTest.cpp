// The voice after construction and after resetToDefaults, and its tables.
#include "AllocationCounter.h"
#include "RuntimeRandom.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
void expectDefaultVoiceState(const Synth303& v)
{
    // Exact equality on doubles and floats holds only while each default is stored as written; a
    // default computed at run time could differ in its last bits and fail here.
    EXPECT_EQ(v.sampleRate, 44100.0);
    EXPECT_EQ(v.rateRatio, 1.0f);
    EXPECT_EQ(v.noteHz, 110.0f);
    EXPECT_EQ(v.noteHeld, 0);
    EXPECT_EQ(v.stepPhase, 0.0);
    EXPECT_EQ(v.vcoMode, 2);
    EXPECT_EQ(v.vcoPhaseReset, 0);
    EXPECT_EQ(v.postStage, 1);
    EXPECT_EQ(v.stepRecord, 0);
    EXPECT_EQ(v.gateOn, 0);
    EXPECT_EQ(v.slide, 0);
    EXPECT_EQ(v.slideIn, 0);
    EXPECT_EQ(v.stepAccent, 0);
    EXPECT_EQ(v.accentCarried, 0);
    EXPECT_EQ(v.trigger, 0);
    EXPECT_EQ(v.vcoPhase, 0.0f);
    EXPECT_EQ(v.stepIndex, 0);
    EXPECT_EQ(v.stepSampleCounter, 100000000);
    EXPECT_EQ(v.samplesSinceTrigger, 100000000);
    EXPECT_EQ(v.pitchBend, 8192);
    EXPECT_EQ(v.driftRatio[0], 1.0015);
    EXPECT_EQ(v.driftRatio[1], 1.0007);
    EXPECT_EQ(v.driftRatio[2], 1.0);
    EXPECT_EQ(v.driftEnabled, 1);
    EXPECT_EQ(v.tripletFactor, 0.75);
    EXPECT_EQ(v.accentThreshold, 100);
    EXPECT_EQ(v.defaultGate, 1);
    EXPECT_EQ(v.useAltPitchTable, 0);
    EXPECT_EQ(v.knobSmoothing, 0.002);
    EXPECT_EQ(v.vcoGain, 2.0f);
    EXPECT_EQ(v.vcfFeedback, 3.985f);
    // Streaming the index into each failure names the slot that differs, here and in the knob,
    // mirror and MIDI velocity loops below.
    const float circuit[16] = {0.28f, 0.64f, 0.14f, 0.65f, 0.255f, 2.4f, 0.19f, 2.6f,
                               0.2f,  5.0f,  0.42f, 0.0653f, 0.014f, 0.018f, 0.014f, 0.0f};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.circuitConstants[i], circuit[i]) << i;
    // Cutoff 0.5, Envmod 0.2, Decay 0.1, Volume 0.75, Tuning 0.5, Bass Boost 0.5, the rest 0
    const float knob[18] = {0.5f, 0.0f, 0.2f, 0.1f, 0.0f, 0.75f, 0.5f, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(v.knob[i], knob[i]) << i;
    const float mirror[8] = {0.5f, 0.5f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v.knobMirror[i], mirror[i]) << i;
    EXPECT_EQ(v.resoTrim, 0.5);
    EXPECT_EQ(v.vcfTrim, 0.5);
    EXPECT_EQ(v.gateTrim, 0.5);
    EXPECT_EQ(v.detune, 0.0);
    EXPECT_EQ(v.mtsEnabled, 0);
    // All 128 note slots must read zero; the reset test leaves a velocity of 99 on note 40 and
    // expects it cleared.
    for (int m = 0; m < 128; ++m)
        EXPECT_EQ(v.midiOutVelocity[m], 0);
}
} // namespace

// Checks the state that lies outside expectDefaultVoiceState: transport, panel, smoothers, noise
// generators, probe buffers and wavetables, much of which resetToDefaults leaves alone.
TEST(Synth303Defaults, AfterConstruction)
{
    auto v = std::make_unique<Synth303>();
    expectDefaultVoiceState(*v);
    EXPECT_EQ(v->running, 0);
    EXPECT_EQ(v->runRequest, 0);
    EXPECT_EQ(v->hostPlaying, 0);
    EXPECT_EQ(v->autoAdvance, 0);
    EXPECT_EQ(v->editCursor, 0);
    EXPECT_EQ(v->currentPattern, 0);
    EXPECT_EQ(v->recordCursor, 0);
    EXPECT_EQ(v->lastPanelCommand, -1);
    EXPECT_EQ(v->bpm, 120.0);
    // 5512.5 matches 44100 × 60 / 120 / 4: 22050 samples per beat at 120 bpm, split into four
    // steps.
    EXPECT_EQ(v->samplesPerStep, 5512.5);
    EXPECT_EQ(v->tieCount, 0);
    EXPECT_EQ(v->samplesSinceNote, 0);
    EXPECT_EQ(v->lastNote, 0);
    EXPECT_EQ(v->lastVelocity, 0);
    EXPECT_EQ(v->outputClipping, 0);
    EXPECT_EQ(v->vcaNoise, 1);
    EXPECT_EQ(v->vcaClicks, 0);
    EXPECT_EQ(v->mtsClient, nullptr);
    EXPECT_EQ(v->noteModeFlag, 0);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(v->knobSmoother[i].state, 0.0);
        EXPECT_EQ(v->knobSmoother[i].dither, 1e-5);
    }
    // The range-based loop covers every generator in the array, whatever its size, and each must
    // carry the same four values.
    for (const NoiseGenerator& n : v->noiseGenerator)
    {
        EXPECT_EQ(n.range, 32767.0f);
        EXPECT_EQ(n.amplitude, 10923.0f);
        EXPECT_EQ(n.scale, 1.0f / 32767.0f);
        EXPECT_EQ(n.state, 22222u);
    }
    for (int k = 0; k < Synth303::kProbeChannels; ++k)
        EXPECT_EQ(v->probeName[k], nullptr);
    // One far element is checked rather than scanning the whole buffer set.
    EXPECT_EQ(v->probeBuffer[15][88199], 0.0f);
    // ASSERT stops the test at the first missing set; all four sets must exist straight after
    // construction.
    for (int w = 0; w < 4; ++w)
        ASSERT_NE(v->wavetableSet[w], nullptr);
}

// The first 128 patterns start with the gate on their first 16 steps; every other step, and every
// step of patterns 128 and up, is empty, and every header is 16.
TEST(Synth303Defaults, PatternBank)
{
    auto v = std::make_unique<Synth303>();
    for (int i = 0; i < Synth303::kPatternBankSize; ++i)
    {
        const Pattern& p = v->patternBank[i];
        EXPECT_EQ(p.header, 16u) << i;
        for (int k = 0; k < 64; ++k)
        {
            const int expectedFlags = (i < 128 && k < 16) ? kStepGate : 0;
            // The check reports and stops at the first wrong step, so a broken bank gives one
            // failure instead of one per step.
            if (p.steps[k].flags != expectedFlags || p.steps[k].pitch != 0)
            {
                ADD_FAILURE() << "pattern " << i << " step " << k;
                return;
            }
        }
    }
}

TEST(Synth303Defaults, Tables)
{
    auto v = std::make_unique<Synth303>();
    // Entry 0 is MIDI note 0, 440 × 2^(−69/12) Hz.
    EXPECT_EQ(v->pitchTable[0], 8.175798915636872);
    EXPECT_NEAR(v->pitchTable[69], 440.0, 1e-6);
    EXPECT_NEAR(v->pitchTable[127], 12543.853951, 1e-4);
    // repeated multiplication, entry by entry
    for (int n = 1; n < 128; ++n)
    {
        // Exact equality holds only because each entry is the previous one times the constant in
        // double; a table filled with pow(2, n / 12) would differ in the low bits.
        EXPECT_EQ(v->pitchTable[n], v->pitchTable[n - 1] * 1.059463094359);
        EXPECT_EQ(v->altPitchTable[n], v->altPitchTable[n - 1] * 1.061463094359);
    }
    EXPECT_EQ(v->altPitchTable[0], 8.22218793583489);

    // The four bend checks fit ratio = 4^((i − 8192) / 8192): 0 gives 0.25, 8192 gives 1, 12288
    // gives 2 and 16383 gives 4^(8191/8192), just under 4.
    EXPECT_EQ(v->bendTable[8192], 1.0);
    EXPECT_EQ(v->bendTable[0], 0.25);
    EXPECT_LT(v->bendTable[16383], 4.0);
    EXPECT_GT(v->bendTable[16383], 3.999);
    EXPECT_NEAR(v->bendTable[12288], 2.0, 1e-12);   // a quarter of the range up: one octave

    // EXPECT_FLOAT_EQ allows a few units in the last place, so the float entry need not round the
    // same way as the double expression.
    EXPECT_FLOAT_EQ(v->cutoffTable[0], static_cast<float>(std::exp(5.0) / 22050.0 - 0.0015));
    // exp(5 + 5k/1024) / 22050 - 0.0015 reaches 1 between k = 1025 and 1026:
    // ln(22050 x 1.0015) = 10.00149..., k = (10.00149 - 5) x 1024 / 5 = 1024.3
    EXPECT_LT(v->cutoffTable[1023], 1.0f);
    // Entries past the crossing are held at exactly 1.0 instead of growing further.
    for (int k = 1026; k < 2048; ++k)
        EXPECT_EQ(v->cutoffTable[k], 1.0f) << k;
    // The whole table must never decrease, including the step into the clamped region.
    for (int k = 1; k < 2048; ++k)
        EXPECT_GE(v->cutoffTable[k], v->cutoffTable[k - 1]);
}

// Two groups of fields are moved: those resetToDefaults must leave as they are, and the voice
// fields expectDefaultVoiceState checks; after the reset both groups are verified.
TEST(Synth303Defaults, ResetToDefaultsRestoresTheVoiceAndKeepsTheRest)
{
    auto v = std::make_unique<Synth303>();
    // leave-alone state
    v->currentPattern = 12;
    v->editCursor = 5;
    v->autoAdvance = 1;
    // start() sets both running and runRequest, which are checked as 1 after the reset.
    v->start();
    v->bpm = 133.0;
    v->samplesPerStep = 4974.0;
    v->lastPanelCommand = 44;
    v->hostPlaying = 1;
    v->knobSmoother[2].state = 0.7;
    v->probeBuffer[3][10] = 0.5f;
    v->patternBank[12].steps[0].pitch = 9;
    // voice state moved away from its defaults
    v->sampleRate = 96000.0;
    v->rateRatio = 0.459375f;
    v->noteHz = 300.0f;
    v->noteHeld = 1;
    v->stepPhase = 0.4;
    v->vcoMode = 0;
    v->vcoPhaseReset = 1;
    v->postStage = 0;
    v->stepRecord = 1;
    // The chained assignment sets all six step flags to 1.
    v->gateOn = v->slide = v->slideIn = v->stepAccent = v->accentCarried = v->trigger = 1;
    v->vcoPhase = 0.3f;
    v->stepIndex = 7;
    v->stepSampleCounter = 12;
    v->samplesSinceTrigger = 12;
    v->pitchBend = 100;
    v->driftRatio[0] = 1.0;
    v->driftEnabled = 0;
    v->tripletFactor = 0.5;
    v->accentThreshold = 50;
    v->defaultGate = 0;
    v->useAltPitchTable = 1;
    v->knobSmoothing = 0.1;
    v->vcoGain = 1.0f;
    v->vcfFeedback = 1.0f;
    v->circuitConstants[4] = 9.0f;
    v->knob[Synth303::kKnobCutoff] = 0.9f;
    v->knob[Synth303::kKnobVcoFlutter] = 0.9f;
    v->knobMirror[2] = 0.9f;
    v->resoTrim = v->vcfTrim = v->gateTrim = v->detune = 0.9;
    v->mtsEnabled = 1;
    v->midiOutVelocity[40] = 99;
    // Construction leaves outputClipping at 0, yet resetToDefaults must set it to 1, so it is
    // cleared here to see the reset change it.
    v->outputClipping = 0;

    v->resetToDefaults();

    expectDefaultVoiceState(*v);
    EXPECT_EQ(v->outputClipping, 1);
    EXPECT_EQ(v->currentPattern, 12);
    EXPECT_EQ(v->editCursor, 5);
    EXPECT_EQ(v->autoAdvance, 1);
    EXPECT_EQ(v->running, 1);
    EXPECT_EQ(v->runRequest, 1);
    EXPECT_EQ(v->bpm, 133.0);
    EXPECT_EQ(v->samplesPerStep, 4974.0);
    EXPECT_EQ(v->lastPanelCommand, 44);
    EXPECT_EQ(v->hostPlaying, 1);
    EXPECT_EQ(v->knobSmoother[2].state, 0.7);
    EXPECT_EQ(v->probeBuffer[3][10], 0.5f);
    EXPECT_EQ(v->patternBank[12].steps[0].pitch, 9);
}

TEST(Synth303Defaults, ProbeBuffersAndKnobSnap)
{
    auto v = std::make_unique<Synth303>();
    // A static string keeps the pointer stored in probeName valid for the whole test.
    static const char* const kName = "audio";
    v->probeBuffer[0][0] = 1.0f;
    v->probeBuffer[15][88199] = 2.0f;
    v->probeName[0] = kName;
    // Both the first and the far element are checked to see that clearing reaches both ends, and
    // that names are reset to null.
    v->clearProbeBuffers();
    EXPECT_EQ(v->probeBuffer[0][0], 0.0f);
    EXPECT_EQ(v->probeBuffer[15][88199], 0.0f);
    EXPECT_EQ(v->probeName[0], nullptr);

    // The snapped values are exact binary fractions, so widening them from float to double
    // compares exactly.
    v->knob[Synth303::kKnobTuning] = 0.25f;
    v->knob[Synth303::kKnobCutoff] = 0.75f;
    v->knob[Synth303::kKnobResonance] = 0.125f;
    v->knob[Synth303::kKnobEnvmod] = 0.625f;
    v->knob[Synth303::kKnobDecay] = 0.9f;
    // Only the tuning, cutoff, resonance and envmod smoothers are copied from their knobs; the
    // decay smoother keeps its constructed state of 0.
    v->snapKnobSmoothers();
    EXPECT_EQ(v->knobSmoother[Synth303::kSmoothTuning].state, 0.25);
    EXPECT_EQ(v->knobSmoother[Synth303::kSmoothCutoff].state, 0.75);
    EXPECT_EQ(v->knobSmoother[Synth303::kSmoothResonance].state, 0.125);
    EXPECT_EQ(v->knobSmoother[Synth303::kSmoothEnvmod].state, 0.625);
    EXPECT_EQ(v->knobSmoother[Synth303::kSmoothDecay].state, 0.0);   // not snapped
}

TEST(Synth303Defaults, BaseClassValues)
{
    auto v = std::make_unique<Synth303>();
    // Reading through a const base reference tests the values as seen from CommonSequencer; the
    // dynamic_cast succeeds only because the base is polymorphic and refers to this Synth303.
    const CommonSequencer& base = *v;
    EXPECT_EQ(base.getValueA(), 0);
    EXPECT_EQ(base.getValueB(), 3);
    EXPECT_EQ(base.getValueC(), 0);
    EXPECT_NE(dynamic_cast<const Synth303*>(&base), nullptr);
}

TEST(Synth303Defaults, ClockNotesAndCommandsDoNotAllocate)
{
    auto v = std::make_unique<Synth303>();
    // All setup that may allocate, including the voice itself, happens before AllocationScope
    // starts counting.
    v->patternBank[0].setShuffle(40);
    // A shuffled pattern with a slid, accented step puts those cases into the ticked sequence.
    v->patternBank[0].steps[3].flags |= kStepSlide | kStepAccent;
    v->start();
    AllocationScope scope;
    for (int i = 0; i < 100000; ++i)
    {
        v->tickSequencer();
        v->trigger = 0;
    }
    v->noteOn(40, 110);
    v->noteOn(45, 90);
    // With stepRecord set, the third note goes through the step-record path.
    v->stepRecord = 1;
    v->noteOn(47, 90);
    v->allNotesOff();
    // Every command code from 0 to 54 is sent, then kCmdToggleDrift.
    for (int code = 0; code <= 54; ++code)
        v->handlePanelCommand(code);
    v->handlePanelCommand(kCmdToggleDrift);
    v->setRunning(0);
    // resetToDefaults falls inside the scope, so restoring defaults must not allocate either.
    v->resetToDefaults();
    EXPECT_EQ(scope.allocations(), 0u);
}

TEST(RuntimeRandomGenerator, SeededSequenceRangeAndThreads)
{
    // the classic linear congruential generator: x = x * 214013 + 2531011, (x >> 16) & 32767
    // seed 1: x1 = 2745024 -> 41; x2 = 3357800067 -> 51235 & 32767 = 18467; then 6334, 26500
    RuntimeRandom::seed(1);
    EXPECT_EQ(RuntimeRandom::next(), 41);
    EXPECT_EQ(RuntimeRandom::next(), 18467);
    EXPECT_EQ(RuntimeRandom::next(), 6334);
    EXPECT_EQ(RuntimeRandom::next(), 26500);
    // After seeding from the clock the values cannot be predicted, so only the range from 0 to
    // kMax is checked.
    RuntimeRandom::seedFromTime();
    for (int i = 0; i < 10000; ++i)
    {
        const int r = RuntimeRandom::next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RuntimeRandom::kMax);
    }
    // two threads drawing at once (the audio thread and the message thread)
    int bad = 0;
    // Failures in the second thread are counted in a local; an ASSERT inside the lambda would only
    // return from the lambda.
    std::thread other([&bad] {
        for (int i = 0; i < 100000; ++i)
        {
            const int r = RuntimeRandom::next();
            if (r < 0 || r > RuntimeRandom::kMax)
                ++bad;
        }
    });
    for (int i = 0; i < 100000; ++i)
        ASSERT_LE(RuntimeRandom::next(), RuntimeRandom::kMax);
    // Joining before reading bad makes the count complete and keeps the read from racing the
    // writes.
    other.join();
    EXPECT_EQ(bad, 0);
}
