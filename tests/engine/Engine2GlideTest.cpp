// Engine 2's glide: a slid note approaches its pitch with the slide coefficient
// az = 1 - ln 10 / (0.0553 sample rate) (a tenth of the way left after 55.3 ms),
// a new note with the fixed pole 0.9; and the voice's reset hooks.

#include "RenderToWav.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<Synth303> slideVoice(double rate, bool slide)
{
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, rate);
    synth->vcaNoise = 0;
    synth->detune = 0.5;   // octave ratio 2
    Pattern& p = synth->patternBank[0];
    p.steps[0].pitch = 0;
    p.steps[0].flags = kStepGate | (slide ? kStepSlide : 0);
    p.steps[1].pitch = 12;
    p.steps[1].flags = kStepGate;
    synth->currentPattern = 0;
    synth->start();
    return synth;
}
} // namespace

TEST(Engine2Glide, ASlidTakesAComputedTimeToCloseNineTenthsOfTheWay)
{
    const double rates[] = {44100.0, 96000.0};
    for (double rate : rates)
    {
        auto synth = slideVoice(rate, true);
        // step 1 starts on sample s1 (the clock's phase sum reaches 1 one tick before)
        double phase = 0.0;
        int s1 = 0;
        for (int k = 1; phase < 1.0; ++k)
        {
            phase += 1.0 / (rate / 8.0);
            s1 = k;
        }
        std::vector<float> out(static_cast<size_t>(s1));
        synth->renderSingleRate(out.data(), s1);
        const double from = synth->glide.state;      // settled on note 36
        // note 48: 6.875 x 2^(51/12) = 130.81 Hz (the clock's single-precision power)
        const int n = static_cast<int>(std::lround(0.0553 * rate));
        std::vector<float> more(static_cast<size_t>(n));
        synth->renderSingleRate(more.data(), n);
        const double to = synth->noteHz;
        EXPECT_NEAR(to, 130.8128, 1e-3);
        EXPECT_NEAR(from, 65.4064, 1e-3);
        EXPECT_EQ(synth->slideIn, 1);
        // n steps of az leave az^n of the distance: (1 - ln10 / n)^n = 0.0997 (about e^-ln10)
        const double az = 1.0 - std::log(10.0) / (0.0553 * rate);
        const double left = (to - synth->glide.state) / (to - from);
        EXPECT_NEAR(left, std::pow(az, n), 1e-4) << rate;
        EXPECT_NEAR(left, 0.1, 0.002) << rate;
    }
}

TEST(Engine2Glide, ANewNoteJumpsWithTheFixedPole)
{
    auto synth = slideVoice(96000.0, false);
    double phase = 0.0;
    int s1 = 0;
    for (int k = 1; phase < 1.0; ++k)
    {
        phase += 1.0 / 12000.0;
        s1 = k;
    }
    std::vector<float> out(static_cast<size_t>(s1) + 20);
    synth->renderSingleRate(out.data(), s1);
    const double from = synth->glide.state;
    synth->renderSingleRate(out.data(), 20);
    const double to = synth->noteHz;
    // the 0.9 pole is not rate-scaled: 0.9^20 = 0.1216 of the way left after 20 samples
    EXPECT_EQ(synth->slideIn, 0);
    EXPECT_NEAR((to - synth->glide.state) / (to - from), std::pow(0.9, 20), 1e-5);
}

TEST(Engine2Reset, ResetClearsTheLadderAndFlutterAndAStopClosesTheVca)
{
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, 44100.0);
    synth->vcoMode = 0;
    synth->knob[Synth303::kKnobResonance] = 0.8f;
    synth->start();
    std::vector<float> out(3000);
    synth->renderSingleRate(out.data(), 2000);   // the gate is open: vca near 1
    EXPECT_GT(synth->vcaEnvelope, 0.5);
    EXPECT_NE(synth->ladderStage[0].state, 0.0);
    EXPECT_GT(synth->flutterPhase, 0.0);
    synth->knob[Synth303::kKnobVolume] = 0.0f;
    synth->renderVcaNoise();
    EXPECT_EQ(synth->vcaNoiseVolumeUp, 0);

    synth->resetToDefaults();
    for (const RkOnePole& s : synth->ladderStage)
        EXPECT_EQ(s.state, 0.0);
    EXPECT_EQ(synth->flutterPhase, 0.0);
    EXPECT_EQ(synth->vcaNoiseVolumeUp, 1);
    EXPECT_GT(synth->vcaEnvelope, 0.5);   // not part of the reset: the closed gate lets it fall

    // and the play-position reset of a new start closes the VCA too
    synth->renderSingleRate(out.data(), 3000);
    synth->setRunning(0);
    EXPECT_EQ(synth->vcaEnvelope, 0.0);
}
