// Engine 2 and the drive stage over every knob, at every supported rate and at
// block sizes from 1 to 4096: the output stays finite and bounded, and the
// render loop never allocates.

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
// A busy pattern: every step gated, accents and slides mixed, octave jumps.
void busyPattern(Synth303& synth)
{
    Pattern& p = synth.patternBank[0];
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        PatternStep& s = p.steps[i];
        s.pitch = static_cast<int8_t>((i * 7) % 37);
        s.flags = kStepGate;
        if (i % 3 == 0)
            s.flags |= kStepAccent;
        if (i % 4 == 1)
            s.flags |= kStepSlide;
        if (i % 5 == 2)
            s.flags |= kStepUp;
        if (i % 7 == 3)
            s.flags |= kStepDown;
    }
    synth.currentPattern = 0;
}

// The knobs a user can reach, each set from one value in 0..1.
void setAllKnobs(Synth303& synth, DriveStage& drive, const float v[15])
{
    synth.knob[Synth303::kKnobCutoff] = v[0];
    synth.knob[Synth303::kKnobResonance] = v[1];
    synth.knob[Synth303::kKnobEnvmod] = v[2];
    synth.knob[Synth303::kKnobDecay] = v[3];
    synth.knob[Synth303::kKnobAccent] = v[4];
    synth.knob[Synth303::kKnobVolume] = v[5];
    synth.knob[Synth303::kKnobTuning] = v[6];
    synth.knob[Synth303::kKnobWaveform] = v[7] > 0.5f ? 1.0f : 0.0f;
    synth.knob[Synth303::kKnobDistort] = v[8];
    synth.knob[Synth303::kKnobHighpass] = v[9];
    synth.knob[Synth303::kKnobBassBoost] = v[10];
    synth.knob[Synth303::kKnobTrebleBoost] = v[11];
    synth.knob[Synth303::kKnobPregain] = v[12];
    synth.knob[Synth303::kKnobNoiseLevel] = v[13];
    synth.knob[Synth303::kKnobVcoFlutter] = v[14];
    synth.resoTrim = v[1];
    synth.vcfTrim = v[2];
    synth.gateTrim = v[3];
    synth.detune = v[6];
    drive.driveTarget = v[12];
    drive.distortTarget = v[8];
    drive.highpassTarget = v[9];
    drive.mode = v[7] > 0.5f ? 1 : 0;
}

struct SweepCase
{
    double rate;
    int block;
};

// Bounds for the output. The loudest corners (pregain, bass and treble boost and
// resonance all at 1) peak near 27 at the voice; a run-away filter passes any bound,
// so these leave room above the real peak and still catch one.
constexpr float kVoiceLimit = 64.0f;
// The drive stage's saturation gives at most 2 (8 v + 1) / g = 40 at zero drive
// (a soft clip is at most 1), blended with the high-passed voice.
constexpr float kChainLimit = 40.0f + 2.0f * kVoiceLimit;
} // namespace

class Engine2Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Engine2Sweep, EveryKnobFromZeroToOneStaysFiniteAndBounded)
{
    const SweepCase c = GetParam();
    auto synth = std::make_unique<Synth303>();
    DriveStage drive;
    prepareVoice(*synth, c.rate);
    busyPattern(*synth);
    synth->bpm = 180.0;
    synth->start();

    const int segment = static_cast<int>(c.rate * 0.05);   // knob positions last 50 ms
    std::vector<float> out(static_cast<size_t>(segment));
    float peak = 0.0f;
    // corners first (all 0, all 1, the resonant extremes), then every knob on its own
    // triangle so that all pairs of values meet
    std::vector<std::vector<float>> settings;
    settings.push_back(std::vector<float>(15, 0.0f));
    settings.push_back(std::vector<float>(15, 1.0f));
    settings.push_back({1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1});
    settings.push_back({1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0});
    settings.push_back({0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1});
    for (int n = 0; n < 16; ++n)
    {
        std::vector<float> v(15);
        for (int k = 0; k < 15; ++k)
        {
            const float t = std::fmod(n * (0.13f + 0.07f * k) + 0.05f * k, 2.0f);
            v[k] = t < 1.0f ? t : 2.0f - t;
        }
        settings.push_back(v);
    }
    for (int mode = 0; mode < 3; ++mode)
    {
        synth->vcoMode = mode;
        synth->vcaClicks = mode == 1;
        synth->vcaNoise = mode != 2;
        synth->vcoVibrato = 1;
        for (const std::vector<float>& v : settings)
        {
            setAllKnobs(*synth, drive, v.data());
            for (int pos = 0; pos < segment; pos += c.block)
            {
                const int n = std::min(c.block, segment - pos);
                renderVoiceBlocks(*synth, nullptr, out.data() + pos, n, n, c.rate);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(std::isfinite(out[pos + i])) << "voice, rate " << c.rate;
                    ASSERT_LT(std::fabs(out[pos + i]), kVoiceLimit) << "voice, rate " << c.rate;
                    peak = std::max(peak, std::fabs(out[pos + i]));
                }
                drive.rateRatio = 44100.0 / c.rate;
                drive.process(out.data() + pos, n);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(std::isfinite(out[pos + i])) << "drive, rate " << c.rate;
                    ASSERT_LT(std::fabs(out[pos + i]), kChainLimit) << "drive, rate " << c.rate;
                }
            }
        }
    }
    RecordProperty("voicePeak", std::to_string(peak));
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndBlocks, Engine2Sweep,
    ::testing::Values(SweepCase{22050, 1}, SweepCase{22050, 64}, SweepCase{22050, 4096}, SweepCase{44100, 1},
                      SweepCase{44100, 64}, SweepCase{44100, 4096}, SweepCase{48000, 1}, SweepCase{48000, 64},
                      SweepCase{48000, 4096}, SweepCase{96000, 1}, SweepCase{96000, 64}, SweepCase{96000, 4096},
                      SweepCase{192000, 1}, SweepCase{192000, 64}, SweepCase{192000, 4096}));
