// Engine 2's pitch, measured from the rendered audio.

#include "RenderToWav.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Every step gated, sliding and at one pitch: one trigger, then a steady tone.
void holdOnePitch(Synth303& synth, int pitch, uint8_t extraFlags = 0)
{
    Pattern& p = synth.patternBank[0];
    for (PatternStep& s : p.steps)
    {
        s.pitch = static_cast<int8_t>(pitch);
        s.flags = kStepGate | kStepSlide | extraFlags;
    }
    synth.currentPattern = 0;
}

// Mean period in samples between rising zero crossings (linear interpolation),
// over an even number of cycles so that the alternating drift cancels.
double meanPeriod(const std::vector<float>& x, int from)
{
    std::vector<double> crossings;
    for (size_t i = static_cast<size_t>(from) + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (crossings.size() < 3)
        return 0.0;
    size_t cycles = crossings.size() - 1;
    if (cycles % 2 == 1)
        --cycles;
    return (crossings[cycles] - crossings[0]) / static_cast<double>(cycles);
}
} // namespace

class Engine2Pitch : public ::testing::TestWithParam<double> {};

TEST_P(Engine2Pitch, Pitch33AtDetuneHalfSoundsAt440Hz)
{
    const double sr = GetParam();
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, sr);
    synth->detune = 0.5;            // octave ratio 1.5 + 0.5 = 2: note 69 = 6.875 x 2^(72/12) = 440 Hz
    synth->knob[Synth303::kKnobCutoff] = 0.0f;   // a dark filter leaves a clean fundamental
    synth->knob[Synth303::kKnobResonance] = 0.0f;
    synth->vcaNoise = 0;
    holdOnePitch(*synth, 33);       // 33 + 36 = note 69
    synth->start();

    std::vector<float> out(static_cast<size_t>(sr * 1.5));
    renderVoiceBlocks(*synth, nullptr, out.data(), static_cast<int>(out.size()), 512, sr);
    const double period = meanPeriod(out, static_cast<int>(sr * 0.5));
    ASSERT_GT(period, 0.0);
    const double hz = sr / period;
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.003) << "at " << sr << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Rates, Engine2Pitch, ::testing::Values(44100.0, 48000.0, 96000.0));
