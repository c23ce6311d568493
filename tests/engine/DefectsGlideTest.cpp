// Engines 4 and 5: the normal slide's glide time does not depend on the sample rate, and
// engine 4 at 44.1 kHz renders exactly the samples it rendered before the slide pole was
// tied to the rate only once.
#include "EngineFamilyTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

using namespace familytest;

namespace
{
// FNV-1a over the bit patterns of the samples.
uint64_t hashSamples(const std::vector<float>& x)
{
    uint64_t h = 14695981039346656037ull;
    for (float v : x)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            h ^= (bits >> (8 * b)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

struct ReferenceCase
{
    const char* name;
    int vcaNoise;
    int defectSlide;
    int defectAccent;
    int vcoMode;
};

std::vector<float> renderReference(const ReferenceCase& c)
{
    auto s = std::make_unique<Synth303>();
    busyPattern(*s);
    s->detune = 0.5;
    s->vcaNoise = c.vcaNoise;
    s->vcaClicks = 0;   // the clicks draw random numbers; they are not part of this comparison
    s->defectSlide = c.defectSlide;
    s->defectAccent = c.defectAccent;
    s->vcoMode = c.vcoMode;
    s->knob[Synth303::kKnobResonance] = 0.6f;
    s->knob[Synth303::kKnobAccent] = 0.8f;
    s->knob[Synth303::kKnobEnvmod] = 0.5f;
    setRate(*s, 44100.0);
    s->start();
    std::vector<float> out(3 * 44100);
    renderBlocks(*s, Synth303::kEngineDefects, out.data(), static_cast<int>(out.size()), 512, 44100.0);
    return out;
}

// Samples since the start of the sliding step until the glide frequency passes the middle of
// the two notes, rendering one output sample per call.
double glideMidpointSeconds(int engine, double sr)
{
    auto s = std::make_unique<Synth303>();
    Pattern& p = s->patternBank[0];
    p.steps[0].pitch = 12;   // note 48, 130.81 Hz with the octave ratio 2
    p.steps[0].flags = kStepGate | kStepSlide;
    p.steps[1].pitch = 15;   // note 51, 155.56 Hz, reached by a slide
    p.steps[1].flags = kStepGate;
    s->currentPattern = 0;
    s->detune = 0.5;
    s->vcaNoise = 0;
    // engine 5 doubles the rate and the step length itself
    setRate(*s, sr);
    s->start();

    const double low = 6.875 * std::pow(2.0, 51.0 / 12.0);
    const double high = 6.875 * std::pow(2.0, 54.0 / 12.0);
    const double middle = 0.5 * (low + high);
    float sample = 0.0f;
    double before = 0.0;   // the glide frequency before the sample just rendered
    long slideStart = -1;
    const long limit = static_cast<long>(sr);   // one second
    for (long i = 0; i < limit; ++i)
    {
        s->sampleRate = sr;
        s->rateRatio = static_cast<float>(44100.0 / sr);
        before = s->glide.state;
        s->renderEngine(engine, &sample, 1);
        if (slideStart < 0 && std::fabs(s->noteHz - high) < 0.01)
        {
            slideStart = i;
            EXPECT_NEAR(before, low, 0.001) << "the first note has settled";
        }
        if (slideStart >= 0 && s->glide.state >= middle)
            return static_cast<double>(i - slideStart) / sr;
    }
    ADD_FAILURE() << "no glide to the middle";
    return -1.0;
}
} // namespace

// Recorded from engine 4 before the slide pole change (44.1 kHz, where the pole is the same
// either way): the samples must not move by a bit.
TEST(DefectsGlide, Engine4At44kHzKeepsItsSamples)
{
    const ReferenceCase cases[] = {
        { "noise on, no defects, model 2", 1, 0, 0, 1 },
        { "noise off, both defects, model 1", 0, 1, 1, 0 },
        { "noise on, table-fed circuit", 1, 0, 0, Synth303::kVcoModelCircuitTable },
    };
    const uint64_t expected[] = { 0xa4fb75b0100c6503ull, 0x06f893150be5a038ull, 0x937e9a931dd07cd2ull };
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        SCOPED_TRACE(cases[k].name);
        const auto out = renderReference(cases[k]);
        ASSERT_TRUE(allFinite(out));
        EXPECT_GT(peakOf(out), 0.01);
        EXPECT_EQ(hashSamples(out), expected[k]);
    }
}

// The slide pole is 1 - ln 10 / (0.0553 x 44100) per 44.1 kHz sample, so the glide covers
// half the distance after ln 2 / -ln(1 - 9.44173e-4) = 733.78 samples at 44.1 kHz: 16.64 ms
// at every rate (the measurement lands on whole output samples, at most one sample early).
TEST(DefectsGlide, MidpointTimeDoesNotDependOnTheRate)
{
    const double expected = 0.016639;
    struct Case { int engine; double sr; };
    const Case cases[] = {
        { Synth303::kEngineDefects, 44100.0 },
        { Synth303::kEngineDefects, 96000.0 },
        { Synth303::kEngineDefects, 192000.0 },
        { Synth303::kEngineDefectsDoubleRate, 44100.0 },
        { Synth303::kEngineDefectsDoubleRate, 96000.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "engine " << c.engine << " at " << c.sr << " Hz");
        const double t = glideMidpointSeconds(c.engine, c.sr);
        EXPECT_NEAR(t, expected, 5e-5);
    }
}
