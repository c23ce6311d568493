// Engine 2's behaviour at its edges: empty calls, a missing oscillator, the
// release into silence, the oscillator phase at extreme increments, block-size
// independence and allocation-free rendering.

#include "AllocationCounter.h"
#include "DriveStage.h"
#include "RenderToWav.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<Synth303> makeVoice(double rate)
{
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, rate);
    synth->vcaNoise = 0;
    return synth;
}

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}
} // namespace

TEST(Engine2Edges, AnEmptyCallOnlySetsStepLengthAndRateRatio)
{
    auto synth = makeVoice(48000);
    synth->bpm = 150.0;
    synth->rateRatio = 1.0f;
    synth->start();
    float out[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    synth->renderSingleRate(out, 0);
    synth->renderSingleRate(out, -3);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_DOUBLE_EQ(synth->samplesPerStep, 48000.0 / (150.0 / 60.0 * 4.0));   // 4800
    EXPECT_EQ(synth->rateRatio, static_cast<float>(44100.0 / 48000.0));
    EXPECT_EQ(synth->stepSampleCounter, 0);    // the clock did not tick
    EXPECT_EQ(synth->trigger, 0);
    EXPECT_EQ(synth->glide.state, 0.0);
}

TEST(Engine2Edges, WithoutAnOscillatorOnlyTheNoiseStagesSound)
{
    for (int noise = 0; noise < 2; ++noise)
    {
        auto synth = makeVoice(44100);
        synth->vcoMode = 3;
        synth->vcaNoise = noise;
        synth->start();
        std::vector<float> out(22050);
        synth->renderSingleRate(out.data(), static_cast<int>(out.size()));
        float peak = 0.0f;
        for (float s : out)
            peak = std::max(peak, std::fabs(s));
        // the noise generators give about 1e-4 times the VCA shape; the rest is dither
        EXPECT_LT(peak, 2e-3f) << "noise " << noise;
        EXPECT_EQ(synth->vcoPhase, 0.0f);
        // the envelopes still ran: the main envelope was triggered and has decayed
        EXPECT_LT(synth->mainEnvelope.state, 1.0);
        EXPECT_GT(synth->mainEnvelope.state, 0.0);
    }
}

TEST(Engine2Edges, AClosedGateDecaysTowardsSilence)
{
    auto synth = makeVoice(44100);
    Pattern& p = synth->patternBank[0];
    for (int i = 1; i < 16; ++i)
        p.steps[i].flags = 0;     // one note, then rests
    synth->start();
    std::vector<float> out(44100);
    synth->renderSingleRate(out.data(), static_cast<int>(out.size()));
    const double note = rms(out, 100, 2700);
    const double tail = rms(out, 40000, 44100);
    EXPECT_GT(note, 0.01);
    EXPECT_LT(tail, note * 1e-3);
}

TEST(Engine2Oscillator, PhaseStaysInsideItsTableForExtremeIncrements)
{
    struct Case
    {
        int pitch;
        uint8_t flags;
        int bend;
        float tuning;
        double detune;
        int vibrato;
    };
    // note 127 with the widest octave ratio and full bend up: about 500 kHz, an increment
    // above 10 per sample; note 0 bent two octaves down with vibrato (both octave flags)
    // and the Tuning knob at 0: the 5 Hz vibrato swings the frequency below 0
    const Case cases[] = {{91, kStepGate | kStepSlide, 16383, 1.0f, 1.0, 0},
                          {-36, kStepGate | kStepSlide | kStepUp | kStepDown, 0, 0.0f, 0.0, 1}};
    for (const Case& c : cases)
    {
        for (int model = 0; model < 3; ++model)
        {
            auto synth = makeVoice(44100);
            Pattern& p = synth->patternBank[0];
            for (PatternStep& s : p.steps)
            {
                s.pitch = static_cast<int8_t>(c.pitch);
                s.flags = c.flags;
            }
            synth->pitchBend = c.bend;
            synth->knob[Synth303::kKnobTuning] = c.tuning;
            synth->knobMirror[Synth303::kMirrorTuning] = c.tuning;
            synth->detune = c.detune;
            synth->vcoVibrato = c.vibrato;
            synth->vcoMode = model;
            synth->vibrato.depth = 1.0;     // skip the fade-in
            synth->start();
            float out[64];
            bool sawNegative = false;
            for (int block = 0; block < 2000; ++block)
            {
                const float before = synth->vcoPhase;
                synth->renderSingleRate(out, 64);
                sawNegative = sawNegative || (synth->vcoPhase < before && before - synth->vcoPhase < 0.5f);
                ASSERT_GE(synth->vcoPhase, 0.0f) << "pitch " << c.pitch << " model " << model;
                ASSERT_LE(synth->vcoPhase, 1.0f) << "pitch " << c.pitch << " model " << model;
                for (float s : out)
                    ASSERT_TRUE(std::isfinite(s));
            }
            if (c.vibrato)
            {
                EXPECT_TRUE(sawNegative) << "the increment never went below 0, model " << model;
            }
        }
    }
}

TEST(Engine2Blocks, BlockSizeDoesNotChangeASingleSample)
{
    // per-call constants (targets, coefficients) must give the same samples whether a
    // second is rendered in one call or in calls of 1 and 61 samples
    const double rates[] = {44100.0, 96000.0};
    for (double rate : rates)
    {
        std::vector<float> reference(static_cast<size_t>(rate));
        std::vector<float> other(reference.size());
        const int blocks[] = {static_cast<int>(reference.size()), 1, 61};
        for (int b : blocks)
        {
            auto synth = makeVoice(rate);
            synth->vcaNoise = 1;
            synth->vcoVibrato = 1;
            synth->knob[Synth303::kKnobResonance] = 0.9f;
            synth->knob[Synth303::kKnobEnvmod] = 0.8f;
            Pattern& p = synth->patternBank[0];
            p.steps[2].flags |= kStepAccent;
            p.steps[3].flags |= kStepSlide | kStepUp | kStepDown;
            p.steps[5].pitch = 12;
            synth->start();
            std::vector<float>& out = b == blocks[0] ? reference : other;
            renderVoiceBlocks(*synth, nullptr, out.data(), static_cast<int>(out.size()), b, rate);
            if (&out == &other)
            {
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_EQ(other[i], reference[i]) << "block " << b << " sample " << i << " rate " << rate;
            }
        }
    }
}

TEST(Engine2Allocation, TenSecondsOfVoiceAndDriveAllocateNothing)
{
    auto synth = makeVoice(44100);
    synth->vcaNoise = 1;
    synth->knob[Synth303::kKnobResonance] = 1.0f;
    DriveStage drive;
    drive.distortTarget = 0.5f;
    drive.mode = DriveStage::kModeFoldback;
    synth->start();
    std::vector<float> out(441000);
    float noise = 0.0f;
    AllocationScope scope;
    renderVoiceBlocks(*synth, &drive, out.data(), static_cast<int>(out.size()), 512, 44100);
    for (int i = 0; i < 44100; ++i)
        noise += synth->renderVcaNoise();
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_TRUE(std::isfinite(noise));
}

namespace
{
// One RK4 step of y' = k (target - y) from y (the RkOnePole rule), written out.
double rk4Step(double y, double target, double k)
{
    const double k1 = (target - y) * k;
    const double k2 = (target - (y + k1 / 2.0)) * k;
    const double k3 = (target - (y + k2 / 2.0)) * k;
    const double k4 = (target - (y + k3)) * k;
    return y + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
}
} // namespace

struct TriggerCase
{
    double rate;
    float decay;       // Decay target (unaccented step: the filter-modulation rate follows it)
    double envBefore;  // Env, env2 and M before the trigger sample
};

class Engine2Trigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(Engine2Trigger, TheTriggerSampleSetsEnvAndEnv2ToOneAndStartsMFromOne)
{
    const TriggerCase c = GetParam();
    auto synth = makeVoice(c.rate);
    synth->patternBank[0].steps[0].flags = kStepGate;   // no accent
    synth->knob[Synth303::kKnobDecay] = c.decay;
    synth->mainEnvelope.state = c.envBefore;
    synth->secondEnvelope.state = c.envBefore;
    synth->filterModEnvelope.state = c.envBefore;
    synth->start();
    float out = 0.0f;
    synth->renderSingleRate(&out, 1);
    // stage 12 comes after the envelopes' own updates (stage 8): both end the sample at exactly 1
    EXPECT_EQ(synth->mainEnvelope.state, 1.0);
    EXPECT_EQ(synth->secondEnvelope.state, 1.0);
    // stage 13 then takes one RK4 step from 1 toward the dither (+1e-5 on its first use) with
    // k = ln 10 / (0.19 sr) (1 - Decay) + ln 10 / (2.6 sr) Decay, the times being the float slots
    const double ln10 = std::log(10.0);
    const double k = ln10 / (static_cast<double>(0.19f) * c.rate) * (1.0 - c.decay)
                     + ln10 / (static_cast<double>(2.6f) * c.rate) * c.decay;
    EXPECT_DOUBLE_EQ(synth->filterModEnvelope.state, rk4Step(1.0, 1e-5, k));
    EXPECT_EQ(synth->probeBuffer[5][0], 1.0f);   // probe "Env"
}

INSTANTIATE_TEST_SUITE_P(RatesAndLevels, Engine2Trigger,
                         ::testing::Values(TriggerCase{44100.0, 0.1f, 0.0}, TriggerCase{44100.0, 1.0f, 0.37},
                                           TriggerCase{96000.0, 0.0f, 0.9}, TriggerCase{48000.0, 0.5f, 1.0}));

struct MirrorCase
{
    float mirror;   // Resonance smoother state = the mirror at stage 2
    float target;   // Resonance target
};

class Engine2MirrorSmoothing : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(Engine2MirrorSmoothing, StageEighteenMovesTheMirrorByTheConstantFiveThousandths)
{
    // mirror := mirror + (target - mirror) x 0.005, the constant 0.005 itself (not its float
    // neighbour), the result kept as a float
    const MirrorCase c = GetParam();
    auto synth = makeVoice(44100);
    synth->knobSmoother[Synth303::kSmoothResonance].state = c.mirror;
    synth->knob[Synth303::kKnobResonance] = c.target;
    synth->knobMirror[Synth303::kMirrorTuning] = c.mirror;
    synth->knob[Synth303::kKnobTuning] = c.target;
    float out = 0.0f;
    synth->renderSingleRate(&out, 1);
    const float expected = static_cast<float>(static_cast<double>(c.mirror)
                                              + static_cast<double>(c.target - c.mirror) * 0.005);
    EXPECT_EQ(synth->knobMirror[Synth303::kMirrorResonance], expected);
    EXPECT_EQ(synth->knobMirror[Synth303::kMirrorTuning], expected);
}

// 0.05 -> 0.6: 0.05 + 0.55 x 0.005 = 0.05275, which rounds to a different float than the
// same sum taken with the float constant 0.005f (0.0527499989)
INSTANTIATE_TEST_SUITE_P(Values, Engine2MirrorSmoothing,
                         ::testing::Values(MirrorCase{0.05f, 0.6f}, MirrorCase{0.5f, 1.0f}, MirrorCase{0.0f, 1.0f},
                                           MirrorCase{0.9f, 0.123f}));

TEST(Engine2MirrorSmoothing, TheFirstCaseTellsTheConstantFromItsFloatNeighbour)
{
    const float m = 0.05f, t = 0.6f;
    EXPECT_NE(static_cast<float>(m + (t - m) * 0.005), m + (t - m) * 0.005f);
}
