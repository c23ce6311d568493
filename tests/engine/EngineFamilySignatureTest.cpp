// Each family engine's signature behaviour against values worked out by hand
// from its rules: the defect slide, the random clicks, the accent capacitor
// defect, the circuit and naive oscillators, the legacy envelopes, the VCA
// attacks, the drift of the wavetable models, the 22.05 kHz filter bypass.

#include "EngineFamilyTestUtil.h"
#include "RuntimeRandom.h"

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
} // namespace

// ---------------------------------------------------------------- defect slide

// A slide from 110 Hz to 220 Hz, sequencer stopped so nothing else moves the
// glide. Normal slide pole: (1 - X)^rr, X = ln 10 / (0.0553 x 44100) = 9.44173e-4;
// after 10 samples 220 - 110 (1 - X)^10 = 111.0342. With the slide defect X = 0.1:
// 220 - 110 x 0.9^10 = 220 - 38.35463 = 181.6454, the speed of a plain note change.
// Engine 5 (88.2 kHz, rr = 0.5, 20 steps): X stays the 44.1 kHz value and the pole is
// scaled once, 220 - 110 ((1 - X)^0.5)^20 = 111.0342 as in engine 4; the defect's
// 0.9^0.5 per step gives 0.9^10 again.
TEST(EngineFamilySignature, DefectSlideGlidesAsFastAsAPlainNote)
{
    struct Case
    {
        int engine;
        int defect;
        double expected;
    };
    const Case cases[] = {{4, 0, 111.0342}, {4, 1, 181.6454}, {5, 0, 111.0342}, {5, 1, 181.6454}};
    for (const Case& c : cases)
    {
        auto s = quietVoice(44100.0);
        s->defectSlide = c.defect;
        s->noteHz = 220.0f;
        s->slideIn = 1;
        s->glide.state = 110.0;
        std::vector<float> out(10);
        s->renderEngine(c.engine, out.data(), 10);   // engine 5: 20 doubled-rate samples, same time
        EXPECT_NEAR(s->glide.state, c.expected, 2e-3) << "engine " << c.engine << " defect " << c.defect;
    }
}

// ---------------------------------------------------------------- clicks

// With VCA clicks a trigger draws the click level from the voice's click stream: at
// its fixed seed 1 the first value is ((1 x 214013 + 2531011) >> 16) & 0x7fff
// = 2745024 >> 16 = 41, so Lc = 41 / 32767, then the same sample's decay toward 0
// with 1 - 0.99 = 0.01: Lc = 0.99 x 41 / 32767 + 0.01 x 1e-5.
TEST(EngineFamilySignature, ClickLevelIsDrawnAtEachTrigger)
{
    auto s = quietVoice(44100.0);
    s->vcaClicks = 1;
    s->gateOn = 1;
    s->trigger = 1;
    ASSERT_EQ(s->clickRandom.state, 1u);
    float out[1];
    s->renderDefects(out, 1);
    EXPECT_NEAR(s->clickLevel, 0.99 * 41.0 / 32767.0 + 0.01 * 1e-5, 1e-12);
    const double first = s->clickLevel;
    s->trigger = 1;
    s->renderDefects(out, 1);
    EXPECT_NE(s->clickLevel, first * 0.99) << "a second note draws a new level";
    EXPECT_GE(s->clickLevel, 0.0);
    EXPECT_LT(s->clickLevel, 1.0);
}

TEST(EngineFamilySignature, NoClicksWithoutTheOption)
{
    auto s = quietVoice(44100.0);
    s->vcaClicks = 0;
    s->gateOn = 1;
    s->trigger = 1;
    RuntimeRandom::seed(1u);
    std::vector<float> out(500);
    s->renderDefects(out.data(), 500);
    EXPECT_EQ(s->clickLevel, 0.0);
    EXPECT_EQ(s->clickRandom.state, 1u) << "the click stream was not drawn on";
    EXPECT_EQ(RuntimeRandom::next(), 41) << "nor the process-wide generator";
}

// ---------------------------------------------------------------- accent capacitor defect

// With the defect a second update at 1 - 0.1 = 0.9 follows the normal one: from 0
// toward an input I the capacitor reaches I (1 - 0.1 (1 - 6.5e-4)) = 0.900065 I
// after one sample (dither aside); without it only 5.525e-4 I (the step began long
// ago: the counter is past 2500).
TEST(EngineFamilySignature, DefectAccentCapacitorChargesAlmostAtOnce)
{
    for (int defect : {0, 1})
    {
        auto s = quietVoice(44100.0);
        s->defectAccent = defect;
        s->savedCharge = 1.0f;   // input = d24 + 0.2 x saved = 0.2 (d24 is 0)
        float out[1];
        s->renderDefects(out, 1);
        const double expected = defect ? 0.2 * (1.0 - 0.1 * (1.0 - 6.5e-4)) : 0.2 * 5.525e-4;
        EXPECT_NEAR(s->accentCapacitor.state, expected, 2e-5) << "defect " << defect;
    }
}

// ---------------------------------------------------------------- circuit oscillator

TEST(EngineFamilySignature, CircuitSquareWritesItsConstants)
{
    for (int engine : {3, 7})
    {
        auto s = quietVoice(44100.0);
        s->vcoMode = engine == 3 ? 4 : 0;
        s->knob[Synth303::kKnobWaveform] = 1.0f;
        s->knobMirror[Synth303::kMirrorWaveform] = 1.0f;
        holdOnePitch(*s, 12);
        s->start();
        std::vector<float> out(64);
        s->renderEngine(engine, out.data(), 64);
        const float expected[6] = {0.55f, 0.5604879856f, 0.4365040064f, 0.0f, 0.305f, 0.305f};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s->circuitVcoConstants[i], expected[i]) << "engine " << engine << " c" << i;
    }
}

// One call of the circuit square from rest, phase 0, inc 0 (rr = 1): every sub-step
// sees x = min(0.305, -1) = -1. Worked from the rules with the section
// coefficients kA = 1 - (1 - 0.02 x 2^(8 (c1 - 0.5)))^(1/4) and so on.
TEST(EngineFamilySignature, CircuitSquareFirstSampleFromRest)
{
    auto s = quietVoice(44100.0);
    s->vcoPhase = 0.0f;
    const float got = s->oscillatorCircuitSquare(0.0f, 1.0f);

    const double c0 = 0.55f, c1 = 0.5604879856f, c2 = 0.4365040064f, c3 = 0.0f;
    const double kA = 1.0 - std::pow(1.0 - 0.02 * std::pow(2.0, 8.0 * (c1 - 0.5)), 0.25);
    const double kC = 1.0 - std::pow(1.0 - 0.00035 * std::pow(2.0, 8.0 * (c2 - 0.5)), 0.25);
    const double kE = 1.0 - std::pow(1.0 - 0.001 * std::pow(2.0, 8.0 * (c3 - 0.5)), 0.25);
    double A = 0.0, C = 0.0, E = 0.0, dA = 1e-5, dC = 1e-5, dE = 1e-5, sum = 0.0;
    for (int sub = 0; sub < 4; ++sub)
    {
        A += kA * (-1.0 + dA - A);
        dA = -dA;
        const double B = static_cast<float>(std::pow(2.0, 8.0 * (c0 - 0.5)) * 75.0 * A);
        C += kC * (B + dC - C);
        dC = -dC;
        const double D = std::tanh(B - C);
        E += kE * (D + dE - E);
        dE = -dE;
        sum += static_cast<float>(D - E) * 0.25;
    }
    EXPECT_NEAR(got, sum * 0.25, 1e-6);
    EXPECT_LT(got, -0.05) << "a negative half wave starts";
}

TEST(EngineFamilySignature, CircuitSquareDecaysAtConstantPhase)
{
    auto s = quietVoice(44100.0);
    s->vcoPhase = 0.3f;
    float last = 1.0f;
    for (int i = 0; i < 44100 * 3; ++i)
        last = s->oscillatorCircuitSquare(0.0f, 1.0f);
    EXPECT_LT(std::fabs(last), 0.02f) << "both high-pass sections remove a constant";
    EXPECT_EQ(s->vcoPhase, 0.3f);
}

// The naive square: V = 100 inc + 1.4, output 0.25 (tanh(g (y - P) + V) - V) with
// g = 55 - 1000 inc. At inc = 0.001 the two levels are 0.25 (+-1 - 1.5):
// -0.125 in the upper half of the cycle and -0.625 in the lower.
TEST(EngineFamilySignature, NaiveSquareLevels)
{
    struct Case
    {
        float phase;
        float expected;
    };
    for (const Case& c : {Case{0.1f, -0.625f}, Case{0.4f, -0.625f}, Case{0.6f, -0.125f}, Case{0.9f, -0.125f}})
    {
        auto s = quietVoice(44100.0);
        s->vcoPhase = c.phase;
        const float got = s->oscillatorNaive(0.001f, 1.0f, 1.0f);
        EXPECT_NEAR(got, c.expected, 1e-4) << "phase " << c.phase;
    }
    // the saw: 0.25 (2p - 1)
    auto s = quietVoice(44100.0);
    s->vcoPhase = 0.75f;
    EXPECT_FLOAT_EQ(s->oscillatorNaive(0.001f, 1.0f, 0.0f), 0.125f);
}

// ---------------------------------------------------------------- legacy envelopes

// The legacy VCA envelope is one RK4 step toward 1: from 0 with coefficient c it
// reaches (1 + 1e-5)(1 - R(c)), R(c) = 1 - c + c^2/2 - c^3/6 + c^4/24.
// c = 0.08 (clicks): 1 - R = 0.0768836267; c = 0.014: 1 - R = 0.0139024557.
TEST(EngineFamilySignature, LegacyVcaAttackFirstSample)
{
    struct Case
    {
        int engine;
        int clicks;
        double expected;
    };
    for (const Case& c : {Case{0, 1, 0.0768836267}, Case{0, 0, 0.0139024557}, Case{8, 1, 0.0768836267},
                          Case{8, 0, 0.0139024557}})
    {
        auto s = quietVoice(44100.0);
        s->vcaClicks = c.clicks;
        s->gateOn = 1;
        std::vector<float> out(1, 0.0f);
        s->renderEngine(c.engine, out.data(), 1);
        EXPECT_NEAR(s->legacyVca.state, c.expected * (1.0 + 1e-5), 1e-8) << "engine " << c.engine;
    }
}

// With Decay 0 the filter-modulation envelope falls by ln 10 per 0.19 s: to 0.1
// after 0.19 x 44100 = 8379 samples.
TEST(EngineFamilySignature, LegacyModulationEnvelopeDecayTime)
{
    auto s = quietVoice(44100.0);
    s->knob[Synth303::kKnobDecay] = 0.0f;
    s->gateOn = 1;
    s->trigger = 1;
    std::vector<float> out(8380, 0.0f);
    s->renderEngine(0, out.data(), 1);
    EXPECT_EQ(s->legacyModEnvelope.state, 1.0);
    s->renderEngine(0, out.data() + 1, 8379);
    EXPECT_NEAR(s->legacyModEnvelope.state, 0.1, 1e-3);
}

TEST(EngineFamilySignature, LegacyHighRateClassRaisesTheFeedback)
{
    for (double sr : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        auto s = quietVoice(sr);
        std::vector<float> out(16, 0.0f);
        s->renderEngine(0, out.data(), 16);
        EXPECT_EQ(s->vcfFeedback, sr >= 95999.0 ? 4.1f : 3.985f) << sr;
        EXPECT_EQ(s->rateRatio, 1.0f) << sr;
    }
}

// The flutter moves the period key (and so the table band) by up to 2.5 %: its
// phase advances by 0.001 per sample in engine 0 model 0 only.
TEST(EngineFamilySignature, LegacyFlutterOnlyInEngineZeroModelZero)
{
    struct Case
    {
        int engine;
        int model;
        double expectedPhase;
    };
    for (const Case& c : {Case{0, 0, 1.0}, Case{0, 1, 0.0}, Case{0, 2, 0.0}, Case{8, 0, 0.0}, Case{8, 1, 0.0}})
    {
        auto s = quietVoice(44100.0);
        s->vcoMode = c.model;
        s->knob[Synth303::kKnobVcoFlutter] = 1.0f;
        holdOnePitch(*s, 0);
        s->start();
        std::vector<float> out(1000, 0.0f);
        renderBlocks(*s, c.engine, out.data(), 1000, 500, 44100.0);
        EXPECT_NEAR(s->flutterPhase, c.expectedPhase, 1e-9) << "engine " << c.engine << " model " << c.model;
    }
    // engine 8 sounds the same in models 0 and 1
    auto render = [](int model) {
        auto s = quietVoice(44100.0);
        s->vcoMode = model;
        s->knob[Synth303::kKnobVcoFlutter] = 1.0f;
        holdOnePitch(*s, 0);
        s->start();
        std::vector<float> out(5000, 0.0f);
        renderBlocks(*s, 8, out.data(), 5000, 512, 44100.0);
        return out;
    };
    EXPECT_EQ(render(0), render(1));
}

// ---------------------------------------------------------------- VCA attacks

// Gate open from a closed VCA: engine 3 without clicks jumps to 1; engine 7 grows
// by x 1.02 + 0.001 (first sample 0.001); engine 4 likewise.
TEST(EngineFamilySignature, VcaAttackFirstSample)
{
    struct Case
    {
        int engine;
        double expected;
    };
    for (const Case& c : {Case{3, 1.0}, Case{7, 0.001}, Case{4, 0.001}, Case{1, 0.001}, Case{6, 0.001}})
    {
        auto s = quietVoice(44100.0);
        s->gateOn = 1;
        std::vector<float> out(1, 0.0f);
        s->renderEngine(c.engine, out.data(), 1);
        EXPECT_DOUBLE_EQ(s->vcaEnvelope, c.expected) << "engine " << c.engine;
    }
}

// Engine 6 ignores Gate Trim on release (0.0015 per sample); engine 1 uses it
// ((Gate Trim x 0.0028 + 1e-4) per sample).
TEST(EngineFamilySignature, ReleaseRateAndGateTrim)
{
    struct Case
    {
        int engine;
        double gateTrim;
        double expected;
    };
    for (const Case& c : {Case{6, 0.0, 1.0 - 0.0015}, Case{6, 1.0, 1.0 - 0.0015}, Case{1, 0.0, 1.0 - 1e-4},
                          Case{1, 1.0, 1.0 - 0.0029}})
    {
        auto s = quietVoice(44100.0);
        s->gateTrim = c.gateTrim;
        s->vcaEnvelope = 1.0;
        std::vector<float> out(1, 0.0f);
        s->renderEngine(c.engine, out.data(), 1);
        EXPECT_NEAR(s->vcaEnvelope, c.expected, 1e-12) << "engine " << c.engine << " trim " << c.gateTrim;
    }
}

// ---------------------------------------------------------------- drift of the wavetable models

// Engine 1: model 1 has no drift (440 Hz), models 0 and 2 run 0.15 % sharp (440.66 Hz).
TEST(EngineFamilySignature, EngineOneModelDrift)
{
    struct Case
    {
        int model;
        double expected;
    };
    for (const Case& c : {Case{1, 440.0}, Case{0, 440.66}, Case{2, 440.66}})
    {
        auto s = quietVoice(44100.0);
        s->detune = 0.5;
        s->knob[Synth303::kKnobCutoff] = 0.2f;
        s->knob[Synth303::kKnobResonance] = 0.0f;
        s->vcoMode = c.model;
        holdOnePitch(*s, 33);
        s->start();
        std::vector<float> out(26460);
        renderBlocks(*s, 1, out.data(), static_cast<int>(out.size()), 512, 44100.0);
        EXPECT_NEAR(dominantFrequency(out, 8820, 44100.0, 430.0, 450.0), c.expected, 0.12) << "model " << c.model;
    }
}

// In engine 6 model 0 (kVcoModel1) has no oscillator: silence (noise off).
TEST(EngineFamilySignature, EngineSixModelZeroIsSilent)
{
    auto s = quietVoice(44100.0);
    s->vcoMode = 0;
    holdOnePitch(*s, 12);
    s->start();
    const float phase = s->vcoPhase;
    std::vector<float> out(4000);
    renderBlocks(*s, 6, out.data(), 4000, 512, 44100.0);
    EXPECT_LT(peakOf(out), 1e-4);
    EXPECT_EQ(s->vcoPhase, phase) << "the phase does not move";
}

// ---------------------------------------------------------------- filter bypass and limits

TEST(EngineFamilySignature, EnginesSixAndSevenBypassTheFilterAt22050)
{
    for (int engine : {6, 7})
    {
        auto s = quietVoice(22050.0);
        holdOnePitch(*s, 12);
        s->start();
        s->vcaAccentFollower.state = 1.0;   // a loud VCA accent: no trigger clears the ladder
        for (RkOnePole& stage : s->ladderStage)
            stage.state = 0.25;
        std::vector<float> out(2000);
        renderBlocks(*s, engine, out.data(), 2000, 500, 22050.0);
        EXPECT_GT(peakOf(out), 1e-3) << "engine " << engine;
        for (const RkOnePole& stage : s->ladderStage)
            EXPECT_EQ(stage.state, 0.25) << "engine " << engine << " did not run the ladder";
    }
}

// Engine 3 with output clipping: z is held within -0.5..0.8 before the final x 1.5.
TEST(EngineFamilySignature, EngineThreeOutputClipping)
{
    auto s = quietVoice(44100.0);
    s->outputClipping = 1;
    s->knob[Synth303::kKnobResonance] = 1.0f;
    s->knob[Synth303::kKnobAccent] = 1.0f;
    s->knob[Synth303::kKnobEnvmod] = 1.0f;
    s->knob[Synth303::kKnobDistort] = 0.0f;
    s->knob[Synth303::kKnobBassBoost] = 1.0f;
    busyPattern(*s);
    s->start();
    std::vector<float> out(44100);
    renderBlocks(*s, 3, out.data(), 44100, 512, 44100.0);
    for (float v : out)
    {
        ASSERT_LE(v, 1.2f);
        ASSERT_GE(v, -0.75f);
    }
}

// With VCA noise on, engine 4's triggers leave the ladder alone; with it off (and
// a quiet VCA accent, Gate Trim above 0.1) a trigger clears the eight stages.
TEST(EngineFamilySignature, EngineFourTriggerClearsTheLadderOnlyWithoutNoise)
{
    for (int noise : {0, 1})
    {
        auto s = quietVoice(44100.0);
        s->vcaNoise = noise;
        s->gateTrim = 0.5;
        for (RkOnePole& stage : s->ladderStage)
            stage.state = 0.5;
        s->gateOn = 1;
        s->trigger = 1;
        float out[1];
        s->renderDefects(out, 1);
        // a cleared stage starts its one RK4 step from 0 and stays far below 0.5
        EXPECT_EQ(std::fabs(s->ladderStage[7].state) < 0.3, noise == 0) << "noise " << noise;
    }
}

// The saved accent charge of engines 6 and 7 decays by 0.999975 per 44.1 kHz
// sample at every rate: after 0.4 s (17640 samples at 44.1 kHz, and before engine
// 7's sleep at 88200 samples even at 192 kHz) 0.999975^17640
// = exp(17640 x -2.50003e-5) = 0.643389. (A factor of 0.999975 x rr per sample would grow without bound below
// 44.1 kHz and collapse above it.)
TEST(EngineFamilySignature, SavedChargeDecayFollowsTime)
{
    for (int engine : {6, 7})
        for (double sr : {22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0})
        {
            auto s = quietVoice(sr);
            s->savedCharge = 1.0f;
            const int n = static_cast<int>(sr * 0.4);
            std::vector<float> out(static_cast<size_t>(n), 0.0f);
            renderBlocks(*s, engine, out.data(), n, 512, sr);
            EXPECT_NEAR(s->savedCharge, 0.643389, 5e-4) << "engine " << engine << " at " << sr;
        }
}

// Engine 6 switches to its second cutoff map (up to 2 x 1.4 = 2.8) from 88.2 kHz
// on, and its first map divides by half the rate, so at 32 kHz it passes 1 too:
// coefficients the rate-scaled ladder holds just below 1. The voice stays finite.
TEST(EngineFamilySignature, EngineSixCutoffMapsAboveOneStayFinite)
{
    for (double sr : {32000.0, 88200.0, 176400.0})
    {
        auto s = quietVoice(sr);
        s->vcoMode = 1;
        s->knob[Synth303::kKnobCutoff] = 1.0f;
        s->knob[Synth303::kKnobEnvmod] = 1.0f;
        s->knob[Synth303::kKnobResonance] = 1.0f;
        s->knob[Synth303::kKnobAccent] = 1.0f;
        s->knobMirror[Synth303::kMirrorCutoff] = 1.0f;
        s->knobMirror[Synth303::kMirrorEnvmod] = 1.0f;
        s->knobMirror[Synth303::kMirrorResonance] = 1.0f;
        busyPattern(*s);
        s->start();
        std::vector<float> out(static_cast<size_t>(sr * 0.2));
        renderBlocks(*s, 6, out.data(), static_cast<int>(out.size()), 512, sr);
        ASSERT_TRUE(allFinite(out)) << sr;
        EXPECT_GT(peakOf(out), 1e-3) << sr;
        EXPECT_LT(peakOf(out), 100.0) << sr;
    }
}
