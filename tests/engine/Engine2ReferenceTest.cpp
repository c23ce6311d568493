// Engine 2's chunked render loop against the same engine written as one plain
// per-sample loop: every output sample and every probe value must be identical.

#include "Engine2Reference.h"
#include "RenderToWav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// One configuration run through both engines; block is how many samples each render call produces,
// so it sets where the chunked loop has to resume.
struct Scenario
{
    double rate;
    int vcoMode;
    int block;
    bool noise;
    bool clicks;
    float resonance;
};

// Both voices go through this same setup, so any difference in output can only come from the two
// render loops. Step i gets pitch (i*5)%13; for example step 3 gets 15%13 = 2 with gate and
// accent, but no slide and no octave flags.
void setUp(Synth303& v, const Scenario& c)
{
    prepareVoice(v, c.rate);
    v.vcoMode = c.vcoMode;
    v.vcaNoise = c.noise;
    v.vcaClicks = c.clicks;
    v.vcoVibrato = 1;
    v.knob[Synth303::kKnobResonance] = c.resonance;
    v.knob[Synth303::kKnobEnvmod] = 0.7f;
    v.knob[Synth303::kKnobAccent] = 0.9f;
    v.knob[Synth303::kKnobVcoFlutter] = 0.6f;
    v.knob[Synth303::kKnobPregain] = 0.3f;
    Pattern& p = v.patternBank[0];
    for (int i = 0; i < 16; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>((i * 5) % 13);
        p.steps[i].flags = kStepGate | (i % 3 == 0 ? kStepAccent : 0) | (i % 4 == 1 ? kStepSlide : 0)
                           | (i % 5 == 2 ? kStepUp | kStepDown : 0);
    }
    // Clearing every flag of step 7, the gate included, puts one rest into the sequence.
    p.steps[7].flags = 0;
    v.bpm = 160.0;
    v.start();
}
} // namespace

class Engine2AgainstPlainLoop : public ::testing::TestWithParam<Scenario> {};

TEST_P(Engine2AgainstPlainLoop, EverySampleAndProbeIsIdentical)
{
    const Scenario c = GetParam();
    auto fast = std::make_unique<Synth303>();
    auto plain = std::make_unique<Engine2Reference>();
    setUp(*fast, c);
    setUp(*plain, c);
    // The run is 0.75 s of samples. At 44100 that is 33075 samples, and with 512-sample blocks the
    // last call gets 33075 - 64*512 = 307.
    const int count = static_cast<int>(c.rate * 0.75);
    std::vector<float> a(static_cast<size_t>(c.block)), b(static_cast<size_t>(c.block));
    int block = 0;
    for (int pos = 0; pos < count; pos += c.block, ++block)
    {
        // Only the final block can come up short, as with the 307 above.
        const int n = std::min(c.block, count - pos);
        // the knobs move between calls, as automation would move them
        const float cutoff = static_cast<float>((block * 37) % 101) / 100.0f;
        // For block 3 this gives (3*37)%101 = 10, so cutoff is 0.10 and decay is 0.90.
        fast->knob[Synth303::kKnobCutoff] = plain->knob[Synth303::kKnobCutoff] = cutoff;
        fast->knob[Synth303::kKnobDecay] = plain->knob[Synth303::kKnobDecay] = 1.0f - cutoff;
        fast->renderSingleRate(a.data(), n);
        plain->renderPlain(b.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]) << "sample " << pos + i;
        for (int k = 0; k < Synth303::kProbeChannels; ++k)
        {
            // memcmp compares raw bits over the n floats just written, so 0.0 against -0.0 also
            // counts as a mismatch.
            ASSERT_EQ(std::memcmp(fast->probeBuffer[k], plain->probeBuffer[k], sizeof(float) * static_cast<size_t>(n)), 0)
                << "probe " << k << " block at " << pos;
            if (plain->probeName[k] == nullptr)
                ASSERT_EQ(fast->probeName[k], nullptr);
            else
                ASSERT_STREQ(fast->probeName[k], plain->probeName[k]);
        }
        ASSERT_EQ(fast->probeIndex, plain->probeIndex);
    }
    // The internal states are compared after the last block as well, which catches drift that has
    // not yet reached the output.
    EXPECT_EQ(fast->glide.state, plain->glide.state);
    EXPECT_EQ(fast->ladderFeedbackLin, plain->ladderFeedbackLin);
    EXPECT_EQ(fast->vcaGain.state, plain->vcaGain.state);
    EXPECT_EQ(fast->knobSmoothed[Synth303::kSmoothCutoff], plain->knobSmoothed[Synth303::kSmoothCutoff]);
}

// The block sizes include 1 and the non-power-of-two sizes 100 and 333, and the rates run from
// 22050 to 192000.
INSTANTIATE_TEST_SUITE_P(Scenarios, Engine2AgainstPlainLoop,
                         ::testing::Values(Scenario{44100, 2, 512, true, false, 0.8f},
                                           Scenario{44100, 0, 1, false, true, 1.0f},
                                           Scenario{48000, 1, 100, true, true, 0.3f},
                                           Scenario{96000, 2, 4096, true, false, 0.95f},
                                           Scenario{22050, 0, 64, false, false, 1.0f},
                                           Scenario{192000, 1, 333, true, true, 0.6f}));
