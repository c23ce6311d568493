// Edge cases of the ladder variants, the oscillator models and the family engines,
// each against values worked out by hand from the rules: where the two-saturator
// ladder takes its resonance for the feedback, the feedback position of the front
// end, the decimated pair, engine 6's second cutoff map, the sine fold, the
// Highpass and Treble Boost inside the defect engine, the legacy rate classes and
// the constants of the wavetable models.

#include "EngineFamilyTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace familytest;

namespace
{
std::unique_ptr<Synth303> quietVoice(double sr)
{
    auto s = std::make_unique<Synth303>();
    setRate(*s, sr);
    s->vcaNoise = 0;
    return s;
}

// The RK4 step of the one-pole stage, operation for operation.
double rkStepFrom(double s, double target, double c)
{
    const double k1 = (target - s) * c;
    const double k2 = (target - (s + k1 / 2.0)) * c;
    const double k3 = (target - (s + k2 / 2.0)) * c;
    const double k4 = (target - (s + k3)) * c;
    return s + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
}

void settleLadder(Synth303& s, float fbSat, double fbLin)
{
    for (RkOnePole& st : s.ladderStage)
        st.state = 0.0;
    s.ladderFeedbackSat = fbSat;
    s.ladderFeedbackLin = fbLin;
}
} // namespace

// ------------------------------------------------------------------ ladder variants

// Both variants from rest with both feedback values at 1, input 0, res 0, b =
// 0.0625 at 44.1 kHz (stage coefficient 1 - 0.9375 = 0.0625, 1 - R = 0.0605869293).
// The two-saturator ladder boosts the resonance only after its two chains, so
// they feed back res = 0: stage 1 and stage 5 move only by their dither,
// 1e-5 x 0.0605869293 = 6.05869e-7. The three-saturator ladder boosts first:
// res = (float)((float)(0.9375^16) x 0.3) = 0.106822237, w = 0.737712 (feedback
// row 16, position 0.0625 x 256) x 3.985 x ((1 - 0.125) 1.05 + 0.125) = 3.0683978;
// x = (float)(-0.106822237 x 3.0683978 x 1.025) = -0.33596745 and stage 1 =
// (x + 1e-5) x 0.0605869293 = -0.0203546; stage 5 (no trim factor) takes
// -0.106822237 x 3.0683978 = -0.3277731: -0.0198582.
TEST(EngineFamilyEdge, TwoSatFeedsBackTheResonanceBeforeItsBoost)
{
    struct Case
    {
        bool threeSat;
        double stage1;
        double stage5;
    };
    const Case cases[] = {{false, 6.058693e-7, 6.058693e-7}, {true, -0.02035463, -0.01985816}};
    for (const Case& c : cases)
    {
        auto s = quietVoice(44100.0);
        settleLadder(*s, 1.0f, 1.0);
        if (c.threeSat)
            s->processLadderThreeSatScaled(0.0f, 0.0625f, 0.0f, 1.0f);
        else
            s->processLadderTwoSat(0.0f, 0.0625f, 0.0f, 1.0f);
        EXPECT_NEAR(s->ladderStage[0].state, c.stage1, std::fabs(c.stage1) * 1e-5) << "three " << c.threeSat;
        EXPECT_NEAR(s->ladderStage[4].state, c.stage5, std::fabs(c.stage5) * 1e-5) << "three " << c.threeSat;
    }
}

// With res = 0 the two-saturator ladder returns the linear chain's mix
// 0.25 t2 + 0.75 t3 times Q (the boost at b = 0.5 is 0.3 / 65536, its square
// negligible). From rest with input 1 at b = 0.5, rr = 1: 1 - R(0.5) = 0.39322917;
// t1 = (1 + 1e-5) g, t2 = (t1 + 1e-5) g, t3 = (t2 + 1e-5) g; Q = 0.1 x (2H + 1e-5)
// with H = 0.580782 (the level target at b = 0.5).
TEST(EngineFamilyEdge, TwoSatAtZeroResonanceIsTheLinearMixTimesQ)
{
    auto s = quietVoice(44100.0);
    const float y = s->processLadderTwoSat(1.0f, 0.5f, 0.0f, 1.0f);
    const double g = 0.39322917;
    const double t1 = (1.0 + 1e-5) * g;
    const double t2 = (t1 + 1e-5) * g;
    const double t3 = (t2 + 1e-5) * g;
    const double q = 0.1 * (2.0 * 0.580782 + 1e-5);
    EXPECT_NEAR(y, (0.25 * t2 + 0.75 * t3) * q, 2e-7);
    EXPECT_NEAR(s->ladderStage[6].state, t3, 1e-7);
}

// The feedback gain w = (feedback curve at h x b x 256) x 3.985 x ((1 - 2b) 1.05 + 2b):
// h = 1 at 44.1 kHz, so b = 0.0625 and b = 0.1875 read rows 16 and 48; h = 0.6 at
// 96 kHz, so b = 0.3125 reads row 48 (0.6 x 0.3125 x 256 = 48).
TEST(EngineFamilyEdge, FrontEndFeedbackPositionFollowsTheRate)
{
    struct Case
    {
        double sr;
        float b;
        double w;
    };
    const Case cases[] = {
        {44100.0, 0.0625f, 0.737712 * 3.985 * (0.875 * 1.05 + 0.125)},
        {44100.0, 0.1875f, 1.104228 * 3.985 * (0.625 * 1.05 + 0.375)},
        {96000.0, 0.3125f, 1.104228 * 3.985 * (0.375 * 1.05 + 0.625)},
    };
    for (const Case& c : cases)
        for (int threeSat : {0, 1})
        {
            auto s = quietVoice(c.sr);
            const float rr = static_cast<float>(44100.0 / c.sr);
            if (threeSat)
                s->processLadderThreeSatScaled(0.0f, c.b, 0.0f, rr);
            else
                s->processLadderTwoSat(0.0f, c.b, 0.0f, rr);
            EXPECT_NEAR(s->scaledLadderFront.w, c.w, c.w * 2e-6) << c.sr << " b " << c.b << " three " << threeSat;
        }
}

// Two filter steps on the same arguments, then the half-band FIR on the pair: the
// output of an output sample is the second FIR result, sum of tap[k] x h[k] over
// the history before that call (newest first). From rest the first output is 0
// (tap 0 is 0) and the second is tap 1 x (second step of the first sample).
TEST(EngineFamilyEdge, DecimatedPairIsTheSecondFirResult)
{
    static const double kTap[33] = {0.0, -0.00188787839582, 0.0, 0.003862478304199, 0.0, -0.008242466596548, 0.0,
                                    0.015947113970594, 0.0, -0.028676559233976, 0.0, 0.050718561562229, 0.0,
                                    -0.098015907472862, 0.0, 0.315941764435879, 0.500705786852609,
                                    0.315941764435879, 0.0, -0.098015907472862, 0.0, 0.050718561562229, 0.0,
                                    -0.028676559233976, 0.0, 0.015947113970594, 0.0, -0.008242466596548, 0.0,
                                    0.003862478304199, 0.0, -0.00188787839582, 0.0};
    for (int threeSat : {0, 1})
    {
        auto s = quietVoice(44100.0);
        auto twin = quietVoice(44100.0);
        std::vector<double> history(33, 0.0);
        for (int n = 0; n < 60; ++n)
        {
            const float in = (n % 10) < 5 ? 1.0f : -1.0f;
            const float got = s->filterOversampled(threeSat != 0, in, 0.3f, 0.6f, 1.0f);
            float y[2];
            for (float& v : y)
                v = threeSat ? twin->processLadderThreeSatScaled(in, 0.3f, 0.6f, 1.0f)
                             : twin->processLadderTwoSat(in, 0.3f, 0.6f, 1.0f);
            double result = 0.0;
            for (float v : y)
            {
                result = 0.0;
                for (int k = 0; k < 33; ++k)
                    result += kTap[k] * history[k];
                for (int k = 32; k > 0; --k)
                    history[k] = history[k - 1];
                history[0] = v;
            }
            if (n == 0)
            {
                EXPECT_EQ(got, 0.0f);
            }
            if (n == 1)
            {
                EXPECT_NEAR(got, -0.00188787839582 * history[2], 1e-9);
            }
            EXPECT_NEAR(got, result, 1e-6) << "sample " << n << " three " << threeSat;
        }
    }
}

// ------------------------------------------------------------------ engine 6 cutoff maps

// One trigger sample of engine 6 with the Cutoff, Envmod and Accent mirrors at 0:
// Env = 1, gt = (1 - 0.9995^rr)(1 + 1e-5), b1 = 0.324 / (float)(gt x 0.1 + 0.9),
// E = 2 x 0.18 x (1 - b1) + 0.5, R1 = 1 - 3.5e-5 rr, R2 = 1 - 0.001 rr,
// x = exp(E) (0.78 x 0.05 + 0.22 x 0.686 - 0.065) + 0.025 x 0.05 + 0.0125 R2 + 0.025 R1
// (0.2982 at 44.1 kHz). Below 88.2 kHz k = (exp(5 min(x, 0.912) + 5) / (sr / 2) - 0.0105)
// within 0..1, x 1.44; from 88.2 kHz (exp(5x + 5) / 22050 - 0.0105) within 0..2, x 1.4.
// At 44.1 kHz: exp(6.4911) = 658.95, k = (658.95 / 22050 - 0.0105) x 1.44 = 0.027912.
TEST(EngineFamilyEdge, EngineSixSwitchesItsCutoffMapAt88200)
{
    auto expected = [](double sr, bool secondMap) {
        const float rr = static_cast<float>(44100.0 / sr);
        const double gt = (1.0 - std::pow(0.9995, static_cast<double>(rr))) * (1.0 + 1e-5);
        const double b1 = (0.4 + 0.4 * (static_cast<double>(0.31f) - 0.5)) / static_cast<float>(gt * 0.1 + 0.9);
        const double E = 2.0 * 0.18 * (1.0 - b1) + 0.5;
        const double x = std::exp(E) * (0.78 * 0.05 + 0.22 * 0.686 - 0.065) + 0.025 * static_cast<double>(0.05f)
                         + 0.0125 * (1.0 - 0.001 * rr) + 0.025 * (1.0 - 3.5e-5 * rr);
        if (secondMap)
            return std::min(2.0, std::max(0.0, std::exp(5.0 * x + 5.0) / 22050.0 - 0.0105)) * 1.4;
        return std::min(1.0, std::max(0.0, std::exp(5.0 * std::min(x, 0.912) + 5.0) / (0.5 * sr) - 0.0105)) * 1.44;
    };
    EXPECT_NEAR(expected(44100.0, false), 0.027912, 2e-5);
    struct Case
    {
        double sr;
        bool secondMap;
    };
    for (const Case& c : {Case{44100.0, false}, Case{48000.0, false}, Case{88199.0, false}, Case{88200.0, true},
                          Case{96000.0, true}})
    {
        auto s = quietVoice(c.sr);
        s->knob[Synth303::kKnobCutoff] = 0.0f;
        s->knobMirror[Synth303::kMirrorCutoff] = 0.0f;
        s->vcoMode = 1;
        s->gateOn = 1;
        s->trigger = 1;
        std::vector<float> out(1, 0.0f);
        s->renderEngine(6, out.data(), 1);
        const double k = expected(c.sr, c.secondMap);
        EXPECT_NEAR(s->scaledLadderFront.b, k, k * 1e-5) << c.sr;
        EXPECT_GT(std::fabs(expected(c.sr, !c.secondMap) - k), k * 0.02) << "the maps differ at " << c.sr;
    }
}

// ------------------------------------------------------------------ sine fold of engines 3 and 7

// The fold z := Ds sin(z) + (1 - Ds) z comes after the voice's last state update and
// before the final scale S (0.35 x 1.5 in engine 3, 0.6 x 1.5 in engine 7; noise and
// clipping off), so with the same states out(Ds) = S (Ds sin(z) + (1 - Ds) z) where
// z = out(0) / S.
TEST(EngineFamilyEdge, DistortFoldsTheCircuitEngines)
{
    struct Case
    {
        int engine;
        double scale;
    };
    for (const Case& c : {Case{3, 0.35 * 1.5}, Case{7, 0.6 * 1.5}})
    {
        auto render = [&](float distort) {
            auto s = quietVoice(44100.0);
            s->knob[Synth303::kKnobDistort] = distort;
            s->knob[Synth303::kKnobResonance] = 0.7f;
            s->knob[Synth303::kKnobEnvmod] = 0.8f;
            s->knob[Synth303::kKnobAccent] = 1.0f;
            busyPattern(*s);
            s->start();
            std::vector<float> out(20000);
            renderBlocks(*s, c.engine, out.data(), 20000, 512, 44100.0);
            return out;
        };
        const std::vector<float> plain = render(0.0f);
        const std::vector<float> full = render(1.0f);
        const std::vector<float> half = render(0.5f);
        EXPECT_GT(peakOf(plain), 0.05) << "engine " << c.engine;
        for (size_t i = 0; i < plain.size(); ++i)
        {
            const double z = plain[i] / c.scale;
            ASSERT_NEAR(full[i], c.scale * std::sin(z), 1e-6) << "engine " << c.engine << " sample " << i;
            ASSERT_NEAR(half[i], c.scale * (0.5 * std::sin(z) + 0.5 * z), 1e-6) << "engine " << c.engine << " sample " << i;
        }
    }
}

// ------------------------------------------------------------------ Highpass and Treble Boost in engine 4

// Treble: z := z + 2 T (z - L), L the one-pole(0.9) of z, whose state does not depend
// on T; out = 0.75 z. So out(1) - out(0) = 1.5 (z - L) = 2 (out(0.5) - out(0)).
// Highpass: Hs follows the target with one-pole(0.99): 0.01 x (1 + 1e-5) after one
// sample from 0, and the output changes.
TEST(EngineFamilyEdge, HighpassAndTrebleActInsideTheDefectEngine)
{
    auto render = [](float treble, float highpass, int count, std::unique_ptr<Synth303>* keep = nullptr) {
        auto s = quietVoice(44100.0);
        s->knob[Synth303::kKnobTrebleBoost] = treble;
        s->knob[Synth303::kKnobHighpass] = highpass;
        s->vcoMode = 1;
        busyPattern(*s);
        s->start();
        std::vector<float> out(static_cast<size_t>(count));
        renderBlocks(*s, 4, out.data(), count, 512, 44100.0);
        if (keep != nullptr)
            *keep = std::move(s);
        return out;
    };
    const std::vector<float> t0 = render(0.0f, 0.0f, 8000);
    const std::vector<float> t5 = render(0.5f, 0.0f, 8000);
    const std::vector<float> t1 = render(1.0f, 0.0f, 8000);
    double moved = 0.0;
    for (size_t i = 0; i < t0.size(); ++i)
    {
        ASSERT_NEAR(t1[i] - t0[i], 2.0 * (t5[i] - t0[i]), 1e-6) << "sample " << i;
        moved = std::max(moved, std::fabs(static_cast<double>(t1[i] - t0[i])));
    }
    EXPECT_GT(moved, 1e-3) << "Treble Boost changes the output";

    std::unique_ptr<Synth303> s;
    render(0.0f, 1.0f, 1, &s);
    EXPECT_NEAR(s->highpassSmoothed.state, 0.01 * (1.0 + 1e-5), 1e-12);
    const std::vector<float> h1 = render(0.0f, 1.0f, 8000);
    double diff = 0.0;
    for (size_t i = 0; i < t0.size(); ++i)
        diff = std::max(diff, std::fabs(static_cast<double>(h1[i] - t0[i])));
    EXPECT_GT(diff, 1e-3) << "Highpass changes the output";
}

// ------------------------------------------------------------------ legacy rate classes

// The legacy ladder's coefficient: e = (float)(cutoffTable at ac x 1024 x 1.4); from
// 95999 Hz (class 2) e := (float)(e x 0.6). One call from rest with input 1 and res 0
// moves stage 1 by one RK4 step toward 1 + 1e-5 with coefficient e.
TEST(EngineFamilyEdge, LegacyLadderCoefficientByRateClass)
{
    for (int rateClass : {0, 1, 2})
        for (int entry = 200; entry <= 1000; entry += 37)
        {
            auto s = quietVoice(44100.0);
            const float ac = static_cast<float>(entry) / 1024.0f;
            float e = static_cast<float>(s->cutoffTable[entry] * 1.4);
            if (rateClass == 2)
                e = static_cast<float>(e * 0.6);
            s->processLegacyLadder(1.0f, ac, 0.0f, rateClass);
            EXPECT_EQ(s->ladderStage[0].state, rkStepFrom(0.0, 1.0 + 1e-5, e)) << "class " << rateClass << " entry " << entry;
        }
}

// 110 Hz: inc = 110 / sr; period = truncate(1 / inc) = 400 (44.1 kHz), 436 (48 kHz),
// 872 (96 kHz); key = truncate(period x v) with v = 1.0884354, 1.0, 0.5: 435, 436 and
// 436, so the note reads the same band at every rate. Model 1 reads set A (saw x 1.3)
// or B; model 2 reads C or D at the period itself.
TEST(EngineFamilyEdge, LegacyKeyFactorByRateClass)
{
    struct Case
    {
        double sr;
        int rateClass;
        int model;
        float waveform;
        int set;
        int key;
    };
    const Case cases[] = {
        {44100.0, 0, 1, 0.0f, Synth303::kWavetableA, 435}, {48000.0, 1, 1, 0.0f, Synth303::kWavetableA, 436},
        {96000.0, 2, 1, 0.0f, Synth303::kWavetableA, 436}, {44100.0, 0, 1, 1.0f, Synth303::kWavetableB, 435},
        {44100.0, 0, 2, 0.0f, Synth303::kWavetableC, 400}, {48000.0, 1, 2, 1.0f, Synth303::kWavetableD, 436},
    };
    for (const Case& c : cases)
        for (float phase : {0.05f, 0.3f, 0.61f, 0.97f})
        {
            auto s = quietVoice(c.sr);
            s->vcoMode = c.model;
            s->vcoPhase = phase;
            const float inc = 110.0f / static_cast<float>(c.sr);
            const float got = s->oscillatorLegacy(false, inc, c.waveform, c.rateClass);
            const float sample = s->wavetableSet[c.set]->read(c.key, phase);
            const float expected = c.waveform > 0.5f ? sample : static_cast<float>(1.3 * sample);
            EXPECT_EQ(got, expected) << c.sr << " model " << c.model << " phase " << phase;
        }
    // the three rates read the same table for this note
    auto voice = std::make_unique<Synth303>();
    const WavetableSet* a = voice->wavetableSet[Synth303::kWavetableA];
    EXPECT_EQ(a->getTableIndex(435), a->getTableIndex(436));
}

// ------------------------------------------------------------------ wavetable model constants

// Engine 4 model 1 reads both sets at key truncate((float)(period x rr)): square =
// -1.1 x D sample, saw = -(C sample); the Waveform picks which one sounds.
TEST(EngineFamilyEdge, DefectModelOneReadsBothSets)
{
    for (int i = 0; i < 77; ++i)
    {
        const float phase = static_cast<float>(i) / 77.0f;
        for (float waveform : {0.0f, 1.0f})
        {
            auto s = quietVoice(44100.0);
            s->vcoMode = 1;
            s->vcoPhase = phase;
            const float got = s->oscillatorEngine4(0.0f, 100.0f, 1.0f, waveform);
            const float square = static_cast<float>(-1.1 * s->wavetableSet[Synth303::kWavetableD]->read(100, phase));
            const float saw = -s->wavetableSet[Synth303::kWavetableC]->read(100, phase);
            EXPECT_EQ(s->model1Square, square) << "phase " << phase;
            EXPECT_EQ(s->model1Saw, saw) << "phase " << phase;
            EXPECT_EQ(got, waveform > 0.5f ? square : saw) << "phase " << phase;
        }
    }
}

// The table-fed circuit square from rest at a held phase (inc 0, rr 1, constants
// c0..c5 at their defaults 0.54, 0.6, 0.83, 0, 0.31, 0.32): four explicit Euler
// sub-steps on the single-precision states o, t, u with G = 1.4 x (set C at key 100).
TEST(EngineFamilyEdge, TableFedCircuitSquareFromRest)
{
    for (float phase : {0.1f, 0.35f, 0.5f, 0.62f, 0.9f})
    {
        auto s = quietVoice(44100.0);
        s->vcoPhase = phase;
        const float got = s->oscillatorTableCircuitSquare(0.0f, 100.0f, 1.0f);

        const double c0 = 0.54f, c1 = 0.6f, c2 = 0.83f, c3 = 0.0f, c5 = 0.32f;
        float o = 0.0f, t = 0.0f, u = 0.0f;
        double sum = 0.0;
        for (int sub = 0; sub < 4; ++sub)
        {
            const double g = 1.4 * s->wavetableSet[Synth303::kWavetableC]->read(100, phase);
            o = static_cast<float>(o + (std::min(c5, g) - o) * 0.02 * std::exp2(8.0 * (c1 - 0.5)) * 0.25 * 1.0);
            const float sv = static_cast<float>(std::exp2(8.0 * (c0 - 0.5)) * 75.0 * o);
            t = static_cast<float>(t + std::exp2(8.0 * (c2 - 0.5)) * (sv - t) * 0.00035 * 0.25 * 1.0);
            const double v = std::tanh(static_cast<double>(sv - t));
            u = static_cast<float>(u + std::exp2(8.0 * (c3 - 0.5)) * (v - u) * 0.001 * 0.25 * 1.0);
            sum += (v - u) * 0.25;
        }
        EXPECT_EQ(got, static_cast<float>(sum / 4.0)) << "phase " << phase;
        EXPECT_EQ(s->tableCircuitO, o) << "phase " << phase;
        EXPECT_EQ(s->vcoPhase, phase) << "inc 0 holds the phase";
    }
}

// ------------------------------------------------------------------ legacy smoothing and VCA clicks

// Without VCA clicks the cutoff voltage passes two fixed 0.1 one-poles in series and
// the VCA output a third: from rest, the second smoother takes 0.1 x (first + 1e-5)
// on the first voiced sample, and vs follows the VCA envelope with 0.01. With clicks
// none of the three smoothers moves and vs is the envelope itself.
TEST(EngineFamilyEdge, LegacyClicksBypassTheSmoothers)
{
    for (int engine : {0, 8})
        for (int clicks : {0, 1})
        {
            auto s = quietVoice(44100.0);
            s->vcaClicks = clicks;
            s->gateOn = 1;
            s->trigger = 1;
            std::vector<float> out(1, 0.0f);
            s->renderEngine(engine, out.data(), 1);
            if (clicks)
            {
                EXPECT_EQ(s->legacyCutoff1.state, 0.0) << "engine " << engine;
                EXPECT_EQ(s->legacyCutoff2.state, 0.0) << "engine " << engine;
                EXPECT_EQ(s->legacyVcaOut.state, 0.0) << "engine " << engine;
                EXPECT_EQ(s->legacyVcaSmoothed.state, s->legacyVca.state) << "engine " << engine;
            }
            else
            {
                EXPECT_GT(s->legacyCutoff1.state, 0.01) << "engine " << engine;
                EXPECT_NEAR(s->legacyCutoff2.state, 0.1 * (s->legacyCutoff1.state + 1e-5), 1e-15) << "engine " << engine;
                EXPECT_NEAR(s->legacyVcaSmoothed.state, 0.01 * (s->legacyVca.state + 1e-5), 1e-15) << "engine " << engine;
            }
        }
}

// ------------------------------------------------------------------ period keys beyond the tables

// A period key above 22049 (very low notes) reads the table of key 22049; a key that
// truncates below 0 reads key 0. Engine 6 model 1: -(set A at the key).
TEST(EngineFamilyEdge, PeriodKeysBeyondTheMapAreHeld)
{
    struct Case
    {
        float period;
        int key;
    };
    for (const Case& c : {Case{30000.0f, 22049}, Case{1.0e9f, 22049}, Case{-7.0f, 0}, Case{50.0f, 50}})
    {
        auto s = quietVoice(44100.0);
        s->vcoMode = 1;
        s->vcoPhase = 0.37f;
        const float got = s->oscillatorEngine6(0.0f, c.period, 1.0f, 0.0f);
        EXPECT_EQ(got, -s->wavetableSet[Synth303::kWavetableA]->read(c.key, 0.37f)) << "period " << c.period;
    }
}
