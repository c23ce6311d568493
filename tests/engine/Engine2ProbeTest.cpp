// Engine 2's probe channels: triggers, envelope start values and the gate's
// end, at the samples the step clock gives.

#include "RenderToWav.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
enum Probe
{
    kAudio = 0, kGate = 1, kSlide = 2, kAccent = 3, kTrigger = 4, kEnv = 5, kAccentLevel = 6
};

struct ProbeCase
{
    double rate;
    int step1Start;    // first sample of step 1
    int gateEnd;       // first sample with the gate closed
};

// The clock's rule: tick k (sample k - 1) leaves the phase at k increments of
// 1 / samplesPerStep, summed in double precision. The gate closes on the first tick
// whose phase exceeds 0.5; the step ends on the tick whose phase reaches 1 and the
// next step starts on the tick after it.
ProbeCase fromClockRule(double rate)
{
    const double step = rate / 8.0;   // 120 BPM
    ProbeCase c{rate, -1, -1};
    double phase = 0.0;
    for (int k = 1; c.step1Start < 0; ++k)
    {
        phase += 1.0 / step;
        if (c.gateEnd < 0 && phase > 0.5)
            c.gateEnd = k - 1;
        if (phase >= 1.0)
            c.step1Start = k;
    }
    return c;
}

class Engine2Probes : public ::testing::TestWithParam<ProbeCase>
{
protected:
    void SetUp() override
    {
        synth = std::make_unique<Synth303>();
        prepareVoice(*synth, GetParam().rate);
        synth->vcaNoise = 0;
        Pattern& p = synth->patternBank[0];
        p.steps[0].flags = kStepGate | kStepAccent;   // step 0 accented, step 1 plain
        p.steps[1].flags = kStepGate;
        synth->knob[Synth303::kKnobAccent] = 1.0f;
        synth->knobSmoother[Synth303::kSmoothAccent].state = 1.0;
        synth->currentPattern = 0;
        synth->start();
    }

    float probe(int channel, int i) const { return synth->probeBuffer[channel][i]; }

    std::unique_ptr<Synth303> synth;
};
} // namespace

TEST_P(Engine2Probes, TriggersEnvelopesAndGateEndFallOnTheClocksSamples)
{
    const ProbeCase c = GetParam();
    const int count = c.step1Start + 20;
    std::vector<float> out(static_cast<size_t>(count));
    synth->renderSingleRate(out.data(), count);

    // names
    EXPECT_STREQ(synth->probeName[kAudio], "audio");
    EXPECT_STREQ(synth->probeName[kTrigger], "bTrigger");
    EXPECT_STREQ(synth->probeName[10], "s_vca_accent2");
    EXPECT_STREQ(synth->probeName[15], "N/A 15");

    // a trigger on the first sample of each step, nowhere else
    EXPECT_EQ(probe(kTrigger, 0), 1.0f);
    EXPECT_EQ(probe(kTrigger, 1), 0.0f);
    EXPECT_EQ(probe(kTrigger, c.step1Start - 1), 0.0f);
    EXPECT_EQ(probe(kTrigger, c.step1Start), 1.0f);
    EXPECT_EQ(probe(kTrigger, c.step1Start + 1), 0.0f);
    EXPECT_EQ(synth->trigger, 0);

    // the trigger restarts the main envelope at exactly 1, and it decays afterwards
    EXPECT_EQ(probe(kEnv, 0), 1.0f);
    EXPECT_LT(probe(kEnv, 1), 1.0f);
    EXPECT_EQ(probe(kEnv, c.step1Start), 1.0f);

    // accent level at the accented trigger: a = 2.3, above 1.15 -> (2.3 - 1.15) x 2 + 1.15 = 3.45,
    // times the Accent mirror 1; step 1 is not accented
    EXPECT_NEAR(probe(kAccentLevel, 0), 3.45f, 1e-5f);
    EXPECT_EQ(probe(kAccent, 0), 1.0f);
    EXPECT_EQ(probe(kAccentLevel, c.step1Start), 0.0f);
    EXPECT_EQ(probe(kAccent, c.step1Start), 0.0f);

    // VCA shape: fully open (vca held at 1) just before the gate's end, falling from it:
    // the first closed sample has vca = 1 - (0.5 x 0.0028 + 1e-4) x rr
    const double rr = static_cast<float>(44100.0 / c.rate);
    const double vca = 1.0 - (0.5 * 0.0028 + 1e-4) * rr;
    const double shape = (1.0 - std::exp(-vca)) / (1.0 - std::exp(-1.0));
    EXPECT_NEAR(probe(kGate, c.gateEnd - 1), 1.0f, 1e-6f);
    EXPECT_NEAR(probe(kGate, c.gateEnd), shape, 1e-6);
    EXPECT_LT(probe(kGate, c.gateEnd + 1), probe(kGate, c.gateEnd));
    // the audio probe is the output
    EXPECT_EQ(probe(kAudio, 100), out[100]);
}

// 120 BPM at 44.1 kHz: a step is 5512.5 samples; the phase reaches 1 on tick 5513, so step 1
// starts on the 5514th tick (sample 5513); the phase first exceeds 0.5 on tick 2757 (sample
// 2756). The other rates follow the same rule, summed as the clock sums it.
INSTANTIATE_TEST_SUITE_P(Rates, Engine2Probes,
                         ::testing::Values(ProbeCase{44100, 5513, 2756}, fromClockRule(48000), fromClockRule(96000),
                                           fromClockRule(22050)));

TEST(Engine2ProbeRule, TheClockRuleGivesTheKnownSamplesAt44100)
{
    const ProbeCase c = fromClockRule(44100);
    EXPECT_EQ(c.step1Start, 5513);
    EXPECT_EQ(c.gateEnd, 2756);
}

TEST(Engine2ProbesStopped, NothingIsRecordedWhileTheSequencerIsStopped)
{
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, 44100);
    std::vector<float> out(256);
    synth->renderSingleRate(out.data(), 256);
    for (int k = 0; k < Synth303::kProbeChannels; ++k)
        EXPECT_EQ(synth->probeName[k], nullptr);
    EXPECT_EQ(synth->probeIndex, 256);
}
