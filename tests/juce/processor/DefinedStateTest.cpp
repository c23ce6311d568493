// The processor's defined state: reset and prepare put the audio path back where a new
// instance starts, the knob smoothers start at their targets, so the first note of engines 0
// and 8 sounds at its pitch from its first period.

#include "DriveStage.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Samples from the start of the sequencer to each of the first wraps of the oscillator's
// phase, rendering one sample per block.
std::vector<int> phaseWraps(ProcessorRig& rig, int wraps)
{
    Synth303& v = rig.voice();
    std::vector<int> at;
    float previous = v.vcoPhase;
    for (int i = 1; i <= 4000 && static_cast<int>(at.size()) < wraps; ++i)
    {
        rig.run(1);
        if (v.vcoPhase < previous)
            at.push_back(i);
        previous = v.vcoPhase;
    }
    return at;
}
} // namespace

// Default settings: pattern 0 plays note 36 (step pitch 0) with Detune 0.5, an octave ratio
// of 2: 6.875 x 2^(39/12) = 65.406 Hz; Tuning 0.5 gives 2^(2 x 0.5 - 1) = 1. The phase starts
// at 0 and advances by 65.406 / 44100 x 1.0015 x 1.0007 per sample (the two drift ratios), so
// it first wraps after 44100 / (65.406 x 1.002201) = 672.8 samples, on the 673rd; the next
// cycle runs at 1.0007 / 1.0015 of the step: 674.25 x 1.0008 = 674.8 samples.
// (With the smoothers starting at 0 the Tuning factor would start at 2^-1 and the first
// period would be far longer.)
TEST(DefinedState, FirstPeriodOfEngines0And8AtTheNotesPitch)
{
    for (int engine : { 0, 8 })
    {
        SCOPED_TRACE(engine);
        ProcessorRig rig(1);
        PluginProcessor& p = rig.proc();
        p.setEmulationEngine(engine);   // as a stored state would, before the host prepares
        p.prepareToPlay(ProcessorRig::kRate, 1);
        rig.voice().start();
        const auto wraps = phaseWraps(rig, 2);
        ASSERT_EQ(wraps.size(), 2u);
        EXPECT_NEAR(wraps[0], 672.8, 1.0);
        EXPECT_NEAR(wraps[1] - wraps[0], 674.8, 1.0);
        const double hz = 44100.0 / (wraps[0] * 1.002201);
        EXPECT_NEAR(hz, 65.406, 0.1);
    }
}

// The smoothers start at the parameter values when the processor prepares.
TEST(DefinedState, PrepareStartsTheKnobSmoothersAtTheParameters)
{
    ProcessorRig rig;
    PluginProcessor& p = rig.proc();
    p.setParameterValue(kParameterTuning, 0.75f);
    p.setParameterValue(kParameterCutoff, 0.25f);
    p.setParameterValue(kParameterResonance, 0.5f);
    p.setParameterValue(kParameterEnvmod, 0.125f);
    p.setParameterValue(kParameterDecay, 0.375f);
    p.setParameterValue(kParameterAccent, 0.625f);
    p.setParameterValue(kParameterDistort, 0.875f);
    p.prepareToPlay(48000.0, 256);
    const Synth303& v = rig.voice();
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothTuning].state, 0.75);
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothCutoff].state, 0.25);
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothResonance].state, 0.5);
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothEnvmod].state, 0.125);
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothDecay].state, 0.375);
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothAccent].state, 0.625);
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothDistort].state, 0.875);
    EXPECT_EQ(v.knobSmoothed[Synth303::kSmoothTuning], 0.75f);
}

// A used instance that is reset renders what a new instance renders, sample for sample, for
// a sequencer started by its run key; VCA noise and clicks on, engine 4 (random clicks).
TEST(DefinedState, ResetInstanceRendersLikeANewOne)
{
    auto render = [](ProcessorRig& rig) {
        rig.voice().start();
        std::vector<float> out;
        for (int block = 0; block < 60; ++block)
        {
            rig.run(512);
            const float* x = rig.buffer.getReadPointer(0);
            out.insert(out.end(), x, x + 512);
        }
        return out;
    };
    auto configure = [](PluginProcessor& p) {
        p.setEmulationEngine(4);
        p.VCANoise = 1;
        p.VCAClicks = 1;
        p.setParameterValue(kParameterDistort, 0.5f);
        p.setParameterValue(kParameterBassBoost, 0.8f);
        p.setParameterValue(kParameterResonance, 0.7f);
    };

    // (one block lands the engine change, which resets the voice to its defaults)
    ProcessorRig fresh;
    configure(fresh.proc());
    fresh.run(1);
    fresh.proc().reset();
    const auto expected = render(fresh);

    ProcessorRig used;
    configure(used.proc());
    used.run(100);
    render(used);
    used.run(77, { { 5, juce::MidiMessage::pitchWheel(1, 12000) } });
    used.proc().reset();
    const auto got = render(used);

    ASSERT_EQ(got.size(), expected.size());
    double peak = 0.0;
    for (float x : expected)
        peak = std::max(peak, static_cast<double>(std::fabs(x)));
    EXPECT_GT(peak, 0.01);
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differing += got[i] != expected[i] ? 1u : 0u;
    EXPECT_EQ(differing, 0u);
}
