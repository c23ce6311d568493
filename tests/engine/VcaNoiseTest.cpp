// The VCA noise: the looped hiss recording, its fade after volume edges, the
// thumps of the volume turned off and on, and the switch.

#include "Synth303.h"
#include "VcaNoiseRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<Synth303> makeNoisyVoice(float noiseLevel)
{
    auto synth = std::make_unique<Synth303>();
    synth->sampleRate = 44100.0;
    synth->vcaNoise = 1;
    synth->knob[Synth303::kKnobVolume] = 0.75f;
    synth->knob[Synth303::kKnobNoiseLevel] = noiseLevel;
    return synth;
}
} // namespace

TEST(VcaNoiseRecordingData, LoopLengthLevelAndSeam)
{
    const int16_t* s = VcaNoiseRecording::samples();
    ASSERT_EQ(VcaNoiseRecording::kLength, 107100);
    EXPECT_EQ(VcaNoiseRecording::samples(), s);   // made once
    double sum = 0.0, power = 0.0;
    int largestStep = 0;
    for (int i = 0; i < VcaNoiseRecording::kLength; ++i)
    {
        sum += s[i];
        power += static_cast<double>(s[i]) * s[i];
        if (i > 0)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    const double n = VcaNoiseRecording::kLength;
    EXPECT_NEAR(sum / n, 0.0, 2.0);                                  // no DC
    EXPECT_NEAR(std::sqrt(power / n), VcaNoiseRecording::kTargetRms, 3.0);
    // the loop joins like any other pair of neighbours
    EXPECT_LE(std::abs(s[0] - s[VcaNoiseRecording::kLength - 1]), largestStep);
}

TEST(VcaNoise, OffGivesZeroAndLeavesTheLoopWhereItWas)
{
    auto synth = makeNoisyVoice(1.0f);
    synth->vcaNoise = 0;
    synth->knob[Synth303::kKnobVolume] = 0.0f;   // an edge that must not be seen
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(synth->renderVcaNoise(), 0.0f);
    EXPECT_EQ(synth->vcaNoiseReadPosition, 0);
    EXPECT_EQ(synth->vcaNoiseVolumeUp, 1);
    EXPECT_EQ(synth->vcaNoiseVolume.state, 0.0f);
}

TEST(VcaNoise, HissIsSilentForAQuarterSecondThenFollowsTheRecording)
{
    auto synth = makeNoisyVoice(0.2f);
    const int16_t* rec = VcaNoiseRecording::samples();
    // no edge since the start: t counts from 0, so samples 0..11025 (t <= 0.25 x 44100)
    // carry g = 0; full level from t = 11025 + 44100 / 18 = 13475 on
    for (int t = 0; t <= 11025; ++t)
        ASSERT_EQ(synth->renderVcaNoise(), 0.0f) << t;
    float v = 0.0f;
    for (int t = 11026; t < 13475; ++t)
        v = synth->renderVcaNoise();
    (void)v;
    for (int t = 13475; t < 20000; ++t)
    {
        const float out = synth->renderVcaNoise();
        // volume smoother settled at 0.75: hiss = s x (0.2 x 10 x 0.75 x 0.2) / 32767
        const float expected = static_cast<float>(rec[t]) * 0.3f / 32767.0f;
        ASSERT_NEAR(out, expected, 1e-7f) << t;
    }
    EXPECT_EQ(synth->vcaNoiseReadPosition, 20000);
}

TEST(VcaNoise, ReadPositionLoopsAtTheRecordingsEnd)
{
    auto synth = makeNoisyVoice(0.2f);
    for (int i = 0; i < VcaNoiseRecording::kLength - 1; ++i)
        synth->renderVcaNoise();
    EXPECT_EQ(synth->vcaNoiseReadPosition, VcaNoiseRecording::kLength - 1);
    synth->renderVcaNoise();
    EXPECT_EQ(synth->vcaNoiseReadPosition, 0);
    synth->renderVcaNoise();
    EXPECT_EQ(synth->vcaNoiseReadPosition, 1);
}

TEST(VcaNoise, VolumeOffThenOnMakesTheShortLoudAndTheLongSoftThump)
{
    auto synth = makeNoisyVoice(1.0f);
    for (int i = 0; i < 1000; ++i)
        synth->renderVcaNoise();
    EXPECT_EQ(synth->thumpLevel, 0.0f);   // no thump from a voice created with the volume up

    synth->knob[Synth303::kKnobVolume] = 0.0f;
    float peakOff = 0.0f;
    for (int i = 0; i < 50; ++i)
        peakOff = std::max(peakOff, std::fabs(synth->renderVcaNoise()));
    EXPECT_EQ(synth->vcaNoiseVolumeUp, 0);
    EXPECT_EQ(synth->thumpLevel, 1.0f);
    EXPECT_EQ(synth->thumpLength, 50.0);
    // 50 samples of the pulse through the 5e-5 one-pole: y1 = 1 - (1 - 5e-5)^50 = 0.0024969
    const double y1 = synth->thumpFilter[0];
    EXPECT_NEAR(y1, 1.0 - std::pow(1.0 - 5e-5, 50.0), 2e-7);
    synth->renderVcaNoise();   // t = 50: the pulse is over, y1 falls
    EXPECT_LT(synth->thumpFilter[0], y1);
    for (int i = 0; i < 11000; ++i)
        peakOff = std::max(peakOff, std::fabs(synth->renderVcaNoise()));

    synth->knob[Synth303::kKnobVolume] = 0.75f;
    synth->renderVcaNoise();
    EXPECT_EQ(synth->vcaNoiseVolumeUp, 1);
    EXPECT_EQ(synth->thumpLevel, 0.5f);
    EXPECT_EQ(synth->thumpLength, 500.0);
    EXPECT_EQ(synth->samplesSinceVolumeEdge, 1.0);
    EXPECT_EQ(synth->thumpCoefficient[0], 5e-5);
    EXPECT_EQ(synth->thumpCoefficient[3], 0.01);
    EXPECT_GT(peakOff, 0.0f);
    EXPECT_TRUE(std::isfinite(peakOff));
}

TEST(VcaNoise, NoiseLevelZeroIsSilentButEdgesAreStillTracked)
{
    auto synth = makeNoisyVoice(0.0f);
    synth->knob[Synth303::kKnobVolume] = 0.0f;
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(synth->renderVcaNoise(), 0.0f);
    EXPECT_EQ(synth->vcaNoiseVolumeUp, 0);
    EXPECT_EQ(synth->thumpLevel, 1.0f);
    EXPECT_EQ(synth->vcaNoiseReadPosition, 20000);
}

TEST(VcaNoise, EdgeCounterStopsCountingAtItsLimit)
{
    auto synth = makeNoisyVoice(0.2f);
    synth->samplesSinceVolumeEdge = 1.0e9;
    synth->renderVcaNoise();
    EXPECT_EQ(synth->samplesSinceVolumeEdge, 1.0e9);
    EXPECT_TRUE(std::isfinite(synth->renderVcaNoise()));
}
