// The default ladder: its gain table, the linear chain's loop limit, DC gains
// worked out from the filter's equations, and staying finite where the plain
// linear chain would run away.

#include "LadderGainTable.h"
#include "LadderLoopLimit.h"
#include "RenderToWav.h"
#include "RkOnePole.h"
#include "SoftClip.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct Row
{
    int index;
    double feedback;
    double level;
};

const Row kRows[] = {{0, 0.518644, 0.10859},    {16, 0.737712, 0.651683},  {48, 1.104228, 1.183574},
                     {112, 1.552908, 1.551054}, {176, 2.157677, 1.95624},  {240, 3.006845, 2.956532},
                     {272, 3.524432, 3.428151}, {336, 2.842811, 3.211543}, {400, 2.293782, 2.822524},
                     {432, 2.282955, 2.830727}};

// the value between two rows, linear in the index
double between(const Row& a, const Row& b, int i, bool level)
{
    const double t = static_cast<double>(i - a.index) / (b.index - a.index);
    const double va = level ? a.level : a.feedback;
    const double vb = level ? b.level : b.feedback;
    return va + (vb - va) * t;
}

// An RK4 one-pole chain of four stages with the output fed back k times, as a plain
// simulation: returns the largest |output| over the last quarter of n samples after an
// impulse.
double chainTail(double e, double k, int n)
{
    double y[4] = {0, 0, 0, 0};
    double fb = 0.0, tail = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double x = (i == 0 ? 1.0 : 0.0) - k * fb;
        for (double& s : y)
        {
            const double k1 = (x - s) * e, k2 = (x - (s + k1 / 2)) * e, k3 = (x - (s + k2 / 2)) * e,
                         k4 = (x - (s + k3)) * e;
            s += (k1 + 2 * k2 + 2 * k3 + k4) / 6;
            x = s;
        }
        fb = x;
        if (!std::isfinite(x) || std::fabs(x) > 1e30)
            return INFINITY;
        if (i >= n - n / 4)
            tail = std::max(tail, std::fabs(x));
    }
    return tail;
}
} // namespace

TEST(LadderGainTableData, HoldsTheGivenRowsAndStraightLinesBetween)
{
    const float* t = LadderGainTable::values();
    for (const Row& r : kRows)
    {
        EXPECT_EQ(t[LadderGainTable::kFeedbackCurve + r.index], static_cast<float>(r.feedback)) << r.index;
        EXPECT_EQ(t[LadderGainTable::kLevelCurve + r.index], static_cast<float>(r.level)) << r.index;
    }
    for (int i = 432; i < 512; ++i)
    {
        EXPECT_EQ(t[i], static_cast<float>(2.282955));
        EXPECT_EQ(t[512 + i], static_cast<float>(2.830727));
    }
    // index 8, halfway from row 0 to row 16: (0.518644 + 0.737712) / 2 = 0.628178
    EXPECT_NEAR(t[8], 0.628178, 1e-6);
    // index 256, halfway from 240 to 272: feedback 3.2656385, level 3.1923415
    EXPECT_NEAR(t[256], 3.2656385, 1e-6);
    EXPECT_NEAR(t[512 + 256], 3.1923415, 1e-6);
    for (size_t r = 0; r + 1 < sizeof(kRows) / sizeof(kRows[0]); ++r)
        for (int i = kRows[r].index; i <= kRows[r + 1].index; ++i)
        {
            ASSERT_NEAR(t[i], between(kRows[r], kRows[r + 1], i, false), 1e-6) << i;
            ASSERT_NEAR(t[512 + i], between(kRows[r], kRows[r + 1], i, true), 1e-6) << i;
        }
    EXPECT_EQ(LadderGainTable::values(), t);   // built once
}

TEST(LadderGainTableData, LookupStaysOnItsCurve)
{
    const float* t = LadderGainTable::values();
    using L = LadderGainTable;
    EXPECT_EQ(L::lookup(t, L::kFeedbackCurve, -3.0f), t[0]);
    EXPECT_EQ(L::lookup(t, L::kLevelCurve, NAN), t[512]);
    EXPECT_EQ(L::lookup(t, L::kFeedbackCurve, 600.0f), t[511]);      // e = 2.34 at 22.05 kHz
    EXPECT_EQ(L::lookup(t, L::kLevelCurve, 716.8f), t[1023]);        // e = 2.8
    EXPECT_EQ(L::lookup(t, L::kFeedbackCurve, 511.0f), t[511]);
    EXPECT_NEAR(L::lookup(t, L::kFeedbackCurve, 8.5f), 0.5 * (t[8] + t[9]), 1e-7);
    EXPECT_NEAR(L::lookup(t, L::kLevelCurve, 20.25f), 0.75 * t[512 + 20] + 0.25 * t[512 + 21], 1e-6);
}

TEST(LadderLoopLimitTable, StagePoleAndStabilityAtKnownPoints)
{
    // R(1) = 1 - 1 + 1/2 - 1/6 + 1/24 = 0.375
    EXPECT_DOUBLE_EQ(LadderLoopLimit::stagePole(1.0), 0.375);
    // R(2.8) = 1 - 2.8 + 3.92 - 3.6587 + 2.5611 = 1.0224: a single stage grows
    EXPECT_NEAR(LadderLoopLimit::stagePole(2.8), 1.0224, 1e-4);
    EXPECT_FALSE(LadderLoopLimit::isStable(2.8, 0.0));
    EXPECT_TRUE(LadderLoopLimit::isStable(2.7, 0.0));
    EXPECT_TRUE(LadderLoopLimit::isStable(0.5, 1.0));
}

TEST(LadderLoopLimitTable, TheLimitDecaysAndALittleMoreGrows)
{
    const double* table = LadderLoopLimit::values();
    const double es[] = {0.1, 0.3, 0.5, 0.8, 1.0, 1.33, 1.4, 1.6, 2.0, 2.4};
    for (double e : es)
    {
        const double limit = LadderLoopLimit::limit(table, e);
        ASSERT_GT(limit, 0.0) << e;
        EXPECT_LT(chainTail(e, limit, 40000), 1e-3) << "e " << e << " k " << limit;
        EXPECT_GT(chainTail(e, limit / LadderLoopLimit::kMargin * 1.03, 40000), 1.0) << "e " << e;
    }
}

TEST(Engine2Ladder, DcGainWithoutResonanceIsTheOutputGain)
{
    // res 0: both chains pass DC unchanged; the mix is 0.5 l4 + 0.5 l3 -> input,
    // Q -> u x 1.1 with u = 0.8, so a DC input x comes out as 0.88 x
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, 44100);
    float y = 0.0f;
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        y = synth->processLadderThreeSat(0.5f, 0.5f, 0.0f);
        if (i >= 19000)
            sum += y;
    }
    EXPECT_NEAR(sum / 1000.0, 0.88 * 0.5, 1e-4);
}

TEST(Engine2Ladder, DcGainAtFullResonanceFollowsTheFeedbackCurve)
{
    // cv 0.5: cutoffTable[512] = exp(7.5) / 22050 - 0.0015 = 0.0804974;
    // e = 1.4 g = 0.1126964 at 44.1 kHz; table position e x 256 = 28.8503, between rows 16 and 48.
    // res 1: only the saturating chain is heard; at DC (small input, clips linear)
    // y = x / (1 + v x 1.025) with v = feedback curve x 3.985 (Reso Trim 0.5 -> x 1.025),
    // and Q -> 0.8 x level curve x 1.1.
    const double g = std::exp(7.5) / 22050.0 - 0.0015;
    const double e = static_cast<float>(static_cast<float>(g) * 1.4f);
    const double pos = e * 256.0;
    const double fb = 0.737712 + (1.104228 - 0.737712) * (pos - 16.0) / 32.0;
    const double level = 0.651683 + (1.183574 - 0.651683) * (pos - 16.0) / 32.0;
    const double v = fb * 3.985;
    const double x = 0.05;
    const double expected = x / (1.0 + v * 1.025) * 0.8 * level * 1.1;

    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, 44100);
    double sum = 0.0;
    for (int i = 0; i < 30000; ++i)
    {
        const float y = synth->processLadderThreeSat(static_cast<float>(x), 0.5f, 1.0f);
        if (i >= 29000)
            sum += y;
    }
    EXPECT_NEAR(sum / 1000.0, expected, expected * 2e-3);
}

struct TrapCase
{
    double rate;
    float cv;          // 1.68 is the top of the cutoff voltage
    float resonance;
};

class Engine2LadderTrap : public ::testing::TestWithParam<TrapCase> {};

TEST_P(Engine2LadderTrap, TheLinearChainStaysBoundedAtFullResonance)
{
    // 44.1 kHz, cutoff at the top: e = 1.4, where the plain linear chain's loop has a root
    // outside the unit circle; 22.05 kHz: e up to 2.8; 96 kHz: resonance x 1.025 at e ~ 0.5
    const TrapCase c = GetParam();
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, c.rate);
    uint32_t seed = 1;
    double peakLinear = 0.0;
    for (int i = 0; i < static_cast<int>(c.rate); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float in = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;   // -1..1
        const float y = synth->processLadderThreeSat(in, c.cv, c.resonance);
        ASSERT_TRUE(std::isfinite(y)) << i;
        peakLinear = std::max(peakLinear, std::fabs(synth->ladderFeedbackLin));
    }
    EXPECT_LT(peakLinear, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Corners, Engine2LadderTrap,
                         ::testing::Values(TrapCase{44100, 1.68f, 1.0f}, TrapCase{44100, 1.68f, 0.99f},
                                           TrapCase{48000, 1.68f, 1.0f}, TrapCase{22050, 1.68f, 1.0f},
                                           TrapCase{32000, 1.2f, 1.0f}, TrapCase{96000, 0.95f, 1.0f},
                                           TrapCase{44100, 0.6f, 1.0f}));

namespace
{
// The ladder written plainly from its steps with the shared building blocks
// (RkOnePole::process, softClip, the table lookups), to prove that the inlined
// stages and clips of the voice give the very same samples.
struct ReferenceLadder
{
    RkOnePole stage[8];
    float fbSat = 0.0f;
    double fbLin = 0.0;
    double q = 0.0, qd = 1e-5;

    float process(const Synth303& v, float in, float cv, float res)
    {
        float g;
        const float position = cv * 1024.0f;
        if (!(position > 0.0f))
            g = v.cutoffTable[0];
        else if (position >= 2047.0f)
            g = v.cutoffTable[2047];
        else
        {
            const int i = static_cast<int>(position);
            const float f = position - static_cast<float>(i);
            g = v.cutoffTable[i] * (1.0f - f) + f * v.cutoffTable[i + 1];
        }
        float e = static_cast<float>(g * 1.4) * v.rateRatio;   // (float)(g x 1.4) x rr
        if (v.sampleRate >= 96000.0)
        {
            res = static_cast<float>(res * 1.025);
            e = std::min(e, 0.999f);
        }
        e = std::min(e, Synth303::kLadderMaxStageCoefficient);
        const float* table = LadderGainTable::values();
        const float fb = LadderGainTable::lookup(table, LadderGainTable::kFeedbackCurve, e * 256.0f) * v.vcfFeedback;
        const float lv = LadderGainTable::lookup(table, LadderGainTable::kLevelCurve, e * 256.0f);
        const float u = static_cast<float>(lv * 0.8 * res + (1.0f - res) * 0.8);
        const float t = std::min(1.2f, std::max(0.6f, static_cast<float>(e * 2.3 + 0.01)));
        const float x = static_cast<float>(in - res * fbSat * fb * (v.resoTrim * 0.05 + 1.0));
        const double s1 = stage[0].process(x, e);
        const double s2 = stage[1].process(softClip(static_cast<float>(s1 * t)) / t, e);
        const double s3 = stage[2].process(softClip(static_cast<float>(s2 * t)) / t, e);
        const double s4 = stage[3].process(softClip(static_cast<float>(s3 * t)) / t, e);
        fbSat = static_cast<float>(s4);
        // in - res x fbLin x v, in that order, unless the loop gain res x v is held at its limit
        const double limit = LadderLoopLimit::limit(LadderLoopLimit::values(), e);
        const double fed = static_cast<double>(res) * fb > limit ? limit * fbLin : res * fbLin * fb;
        const double l1 = stage[4].process(in - fed, e);
        const double l2 = stage[5].process(l1, e);
        const double l3 = stage[6].process(l2, e);
        const double l4 = stage[7].process(l3, e);
        fbLin = l4;
        const double r2 = static_cast<double>(res) * res;
        const double P = ((1.0 - e / 2.0) * s4 + (e / 2.0) * s3) * r2 + (0.5 * l4 + 0.5 * l3) * (1.0 - r2);
        q = q + 0.1 * (u * 1.1 + qd - q);
        qd = -qd;
        return static_cast<float>(P * q);
    }
};
} // namespace

TEST(Engine2Ladder, InlinedStagesGiveTheSameSamplesAsThePlainBlocks)
{
    const double rates[] = {44100.0, 96000.0, 22050.0};
    for (double rate : rates)
    {
        auto synth = std::make_unique<Synth303>();
        prepareVoice(*synth, rate);
        ReferenceLadder ref;
        uint32_t seed = 5;
        for (int i = 0; i < 30000; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float in = 3.0f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
            const float cv = 1.7f * static_cast<float>((i / 1000) % 11) / 10.0f - 0.05f;
            const float res = static_cast<float>((i / 3000) % 5) / 4.0f;
            const float a = synth->processLadderThreeSat(in, cv, res);
            const float b = ref.process(*synth, in, cv, res);
            ASSERT_EQ(a, b) << "sample " << i << " rate " << rate;
        }
    }
}

struct LadderSetupCase
{
    double rate;
    float cv;         // cutoff voltage; cv x 1024 falls on an entry, so g is that entry
    int entry;
    float resonance;
};

class Engine2LadderSetup : public ::testing::TestWithParam<LadderSetupCase> {};

TEST_P(Engine2LadderSetup, CoefficientAndResonanceFollowTheirConstantsAndLimits)
{
    const LadderSetupCase c = GetParam();
    auto synth = std::make_unique<Synth303>();
    prepareVoice(*synth, c.rate);
    const float rr = static_cast<float>(44100.0 / c.rate);
    const double g = synth->cutoffTable[c.entry];
    // e = (float)(g x 1.4) x rr; from 96 kHz on res x 1.025 (kept as a float) and e at most 0.999;
    // e held below 2.75 (reached only below about 22.9 kHz)
    float e = static_cast<float>(g * 1.4) * rr;
    float res = c.resonance;
    if (c.rate >= 96000.0)
    {
        res = static_cast<float>(c.resonance * 1.025);
        e = std::min(e, 0.999f);
    }
    e = std::min(e, 2.75f);
    const ladder3::Setup k = ladder3::setup(synth->ladderSettings(), c.cv, c.resonance);
    EXPECT_EQ(k.c, static_cast<double>(e));
    EXPECT_EQ(k.res, res);
    EXPECT_LE(k.c, c.rate >= 96000.0 ? 0.999 : 2.75);
    EXPECT_EQ(k.halfC, static_cast<double>(e) / 2.0);
    EXPECT_EQ(k.r2, static_cast<double>(res) * res);
}

// entry 36 is one where the constant 1.4 and its float neighbour 1.4f give different
// coefficients, and 0.75 x 1.025 differs from 0.75 x 1.025f; entries from about 1026 on
// are exactly 1, so e = 1.4 x rr there: 0.643 at 96 kHz, 2.8 -> 2.75 at 22.05 kHz
INSTANTIATE_TEST_SUITE_P(RatesAndVoltages, Engine2LadderSetup,
                         ::testing::Values(LadderSetupCase{44100.0, 36.0f / 1024.0f, 36, 0.5f},
                                           LadderSetupCase{96000.0, 36.0f / 1024.0f, 36, 0.75f},
                                           LadderSetupCase{96000.0, 1536.0f / 1024.0f, 1536, 1.0f},
                                           LadderSetupCase{192000.0, 1536.0f / 1024.0f, 1536, 0.75f},
                                           LadderSetupCase{44100.0, 1536.0f / 1024.0f, 1536, 0.2f},
                                           LadderSetupCase{22050.0, 1536.0f / 1024.0f, 1536, 0.2f}));

TEST(Engine2LadderSetupCases, TheChosenValuesTellTheConstantsFromTheirFloatNeighbours)
{
    auto synth = std::make_unique<Synth303>();
    const float g = synth->cutoffTable[36];
    EXPECT_NE(static_cast<float>(g * 1.4), static_cast<float>(g * 1.4f));
    EXPECT_NE(static_cast<float>(0.75f * 1.025), 0.75f * 1.025f);
    EXPECT_EQ(synth->cutoffTable[1536], 1.0f);
    EXPECT_EQ(synth->cutoffTable[1537], 1.0f);
}
