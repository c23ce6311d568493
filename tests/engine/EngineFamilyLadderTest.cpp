// The rate-scaled ladder variants and the legacy inline ladder: stage coefficients
// at or above 1, unstable linear chains at full resonance, the output-level target,
// and sample-for-sample identity of the cached coefficients with the plain rules.

#include "SoftClip.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const float kRatios[] = {2.0f, 44100.0f / 32000.0f, 1.0f, 44100.0f / 48000.0f, 44100.0f / 88200.0f,
                         44100.0f / 96000.0f, 44100.0f / 192000.0f};

void clearLadder(Synth303& s)
{
    for (RkOnePole& st : s.ladderStage)
        st.state = 0.0;
    s.ladderFeedbackSat = 0.0f;
    s.ladderFeedbackLin = 0.0;
}

float squareInput(int i)
{
    return (i % 100) < 50 ? 1.0f : -1.0f;
}
} // namespace

// Coefficients of 1 and above (engine 6's maps at some rates reach 2.8): the stage
// coefficient 1 - (1 - b)^rr would take the logarithm of a non-positive number.
TEST(EngineFamilyLadder, CoefficientsAtOrAboveOneStayFinite)
{
    auto s = std::make_unique<Synth303>();
    for (float rr : kRatios)
        for (float b : {0.999f, 1.0f, 1.2f, 2.0f, 2.8f})
            for (int threeSat : {0, 1})
            {
                clearLadder(*s);
                for (int i = 0; i < 2000; ++i)
                {
                    const float y = threeSat ? s->processLadderThreeSatScaled(squareInput(i), b, 1.0f, rr)
                                             : s->processLadderTwoSat(squareInput(i), b, 1.0f, rr);
                    ASSERT_TRUE(std::isfinite(y)) << "rr " << rr << " b " << b << " three " << threeSat;
                }
            }
}

// At full resonance the linear chain's loop gain res x w exceeds what four RK4
// stages with a one-sample loop delay can take at 22.05 and 32 kHz for mid-range
// coefficients (b = 0.35 .. 0.85): unlimited, the chain grows without bound.
TEST(EngineFamilyLadder, LinearChainStaysBoundedAtFullResonance)
{
    auto s = std::make_unique<Synth303>();
    for (float rr : kRatios)
        for (float b = 0.05f; b < 0.95f; b += 0.1f)
            for (int threeSat : {0, 1})
            {
                clearLadder(*s);
                double peak = 0.0;
                for (int i = 0; i < 20000; ++i)
                {
                    const float y = threeSat ? s->processLadderThreeSatScaled(squareInput(i), b, 1.0f, rr)
                                             : s->processLadderTwoSat(squareInput(i), b, 1.0f, rr);
                    ASSERT_TRUE(std::isfinite(y));
                    peak = std::max(peak, std::fabs(s->ladderFeedbackLin));
                }
                EXPECT_LT(peak, 10.0) << "rr " << rr << " b " << b << " three " << threeSat;
            }
}

// The legacy ladder at 44.1 and 48 kHz runs its stages with the cutoff table's
// coefficient times 1.4, up to 1.4; beyond about 1.33 full resonance makes the
// unsaturated chain unstable.
TEST(EngineFamilyLadder, LegacyLinearChainStaysBoundedAtFullResonance)
{
    auto s = std::make_unique<Synth303>();
    for (int rateClass : {0, 1, 2})
        for (float ac : {0.5f, 0.9f, 0.98f, 1.0f, 1.2f, 1.4f})
        {
            clearLadder(*s);
            double peak = 0.0;
            for (int i = 0; i < 20000; ++i)
            {
                const float y = s->processLegacyLadder(squareInput(i), ac, 1.0f, rateClass);
                ASSERT_TRUE(std::isfinite(y));
                peak = std::max(peak, std::fabs(s->ladderFeedbackLin));
            }
            EXPECT_LT(peak, 10.0) << "class " << rateClass << " ac " << ac;
        }
}

// With res = 0 the boost is (1 - b)^16 x 0.3 (float) and the output gain Q tends
// to 2H. At b = 0.5 the polynomial E = 23.599592/8 - 8.332024/16 - 20.239756/4
// + 8.029783/2 + 0.19710253 = 1.58125253; with r = 0.3 / 65536 = 4.5776e-6,
// H = [r (0.5 + 0.275 E) + (1 - r)(0.225 + 0.225 E)] x [r x 1.25 + (1 - r)] = 0.580782.
TEST(EngineFamilyLadder, TwoSatOutputGainTendsToTwiceTheLevelTarget)
{
    auto s = std::make_unique<Synth303>();
    for (int i = 0; i < 5000; ++i)
        s->processLadderTwoSat(0.0f, 0.5f, 0.0f, 1.0f);
    const double E = 23.599592 / 8.0 - 8.332024 / 16.0 - 20.239756 / 4.0 + 8.029783 / 2.0 + 0.19710253;
    const double r = 0.3 / 65536.0;
    const double H = (r * (0.5 + 0.275 * E) + (1.0 - r) * (0.225 + 0.225 * E)) * (r * 1.25 + (1.0 - r));
    EXPECT_NEAR(H, 0.580782, 1e-5);
    EXPECT_NEAR(s->ladderOutputGain.state, 2.0 * H, 1e-4);
}

// The saturating chain of processLadderTwoSat clips only before stages 2 and 3: a
// huge constant input drives stage 1 without limit while stage 3 stays within the
// clip (softClip <= 1, / 0.6).
TEST(EngineFamilyLadder, TwoSatClipsOnlyBeforeStagesTwoAndThree)
{
    auto s = std::make_unique<Synth303>();
    for (int i = 0; i < 3000; ++i)
        s->processLadderTwoSat(1000.0f, 0.8f, 0.0f, 1.0f);
    EXPECT_GT(s->ladderStage[0].state, 100.0);
    EXPECT_LE(std::fabs(s->ladderStage[2].state), 1.0 / 0.6 + 1e-3);
    EXPECT_LE(std::fabs(s->ladderStage[3].state), 1.0 / 0.6 + 1e-3);
}

namespace
{
// processLadderTwoSat written straight from its rules: every stage through
// RkOnePole::processScaled (one exp and one log each), every power evaluated per
// call, no cache.
float referenceTwoSat(Synth303& s, float in, float b, float res, float rr)
{
    if (rr < 0.62f)
        res = static_cast<float>((1.05 - 0.15 * b) * res);
    const float g = static_cast<float>((rr - 0.459375) / 0.540625);
    const float h = static_cast<float>((1.0 - g) * (rr < 0.62f ? 0.6 : 0.64) + g);
    const double w = LadderGainTable::lookup(s.kLadderGainTable, LadderGainTable::kFeedbackCurve, h * b * 256.0f)
                     * s.vcfFeedback * ((1 - 2.0 * b) * 1.05 + 2.0 * b);
    // the chains feed back the resonance before the boost, which follows the linear chain
    const double rf = res;
    const double m2 = (1.0 - b) * (1.0 - b), m4 = m2 * m2, m8 = m4 * m4;   // (1 - b)^16 by squaring
    res = static_cast<float>(res + static_cast<double>(static_cast<float>(m8 * m8)) * 0.3);
    const double bd = b, r = res;
    const double b2 = bd * bd, b3 = b2 * bd, b4 = b2 * b2;   // b^3 and b^4 as products of b^2
    const double E = 23.599592 * b3 - 8.332024 * b4 - 20.239756 * b2 + 8.029783 * bd + 0.19710253;
    const float H = static_cast<float>((r * (bd + 0.55 * E * (1 - bd)) + (1 - r) * (0.45 * bd + 0.45 * E * (1 - bd)))
                                       * (r * (1.5 * (1 - bd) + bd) + (1 - r)));
    RkOnePole* st = s.ladderStage;
    const float x = static_cast<float>(in - rf * s.ladderFeedbackSat * w * (s.resoTrim * 0.05 + 1.0));
    const double s1 = st[0].processScaled(x, b, rr);
    const double s2 = st[1].processScaled(softClip(static_cast<float>(0.6 * s1)) / 0.6, b, rr);
    const double s3 = st[2].processScaled(softClip(static_cast<float>(0.6 * s2)) / 0.6, b, rr);
    const double s4 = st[3].processScaled(s3, b, rr);
    s.ladderFeedbackSat = static_cast<float>(s4);
    const double t1 = st[4].processScaled(in - rf * s.ladderFeedbackLin * w, b, rr);
    const double t2 = st[5].processScaled(t1, b, rr);
    const double t3 = st[6].processScaled(t2, b, rr);
    const double t4 = st[7].processScaled(t3, b, rr);
    s.ladderFeedbackLin = t4;
    const double S = static_cast<float>((0.25 * s3 + 0.75 * s4) * bd) + s4 * (1 - bd);
    const double L = 0.25 * t2 + 0.75 * t3;
    RkOnePole& q = s.ladderOutputGain;
    q.state += (1.0 - std::exp(rr * std::log(0.9))) * (2.0 * H + q.dither - q.state);
    q.dither = -q.dither;
    const double b5 = b2 * b2 * bd;
    return static_cast<float>((1 + 0.5 * r * b5) * static_cast<float>((L * (1 - r * r) + r * r * S) * q.state));
}
} // namespace

// The per-call cache (one exp and one log shared by the eight stages and both
// calls of an output sample, powers worked out once per argument set) changes no
// sample: compared with the plain rules where the loop limit does not apply.
TEST(EngineFamilyLadder, CachedCoefficientsGiveIdenticalSamples)
{
    for (float rr : {1.0f, 44100.0f / 48000.0f, 44100.0f / 96000.0f})
    {
        auto fast = std::make_unique<Synth303>();
        auto plain = std::make_unique<Synth303>();
        for (int i = 0; i < 20000; ++i)
        {
            const float b = 0.05f + 0.8f * static_cast<float>(0.5 + 0.5 * std::sin(i * 0.001));
            const float res = 0.9f * static_cast<float>(0.5 + 0.5 * std::cos(i * 0.0007));
            const float in = squareInput(i) * 0.7f;
            for (int twice = 0; twice < 2; ++twice)
            {
                const float a = fast->processLadderTwoSat(in, b, res, rr);
                const float c = referenceTwoSat(*plain, in, b, res, rr);
                ASSERT_EQ(a, c) << "rr " << rr << " sample " << i;
            }
        }
    }
}
