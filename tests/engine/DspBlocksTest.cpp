// The small DSP building blocks against hand-worked values.
#include "FloatSmoother.h"
#include "HalfBandDecimator.h"
#include "RkOnePole.h"
#include "SoftClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

TEST(RkOnePoleBlock, OneStepMatchesTheRungeKuttaPolynomial)
{
    // For the linear equation the RK4 step from s = 0 gives
    //   target x (c - c^2/2 + c^3/6 - c^4/24).
    // c = 0.5: 0.5 - 0.125 + 0.0208333 - 0.0026042 = 0.3932292; target = 1 + 1e-5
    RkOnePole p;
    const double first = p.process(1.0, 0.5);
    EXPECT_NEAR(first, 1.00001 * 0.39322916666666667, 1e-15);
    EXPECT_EQ(p.dither, -1e-5);
    // second step from s: s + (target - s) x 0.3932292 with target 1 - 1e-5
    const double second = p.process(1.0, 0.5);
    EXPECT_NEAR(second, first + (0.99999 - first) * 0.39322916666666667, 1e-15);
    EXPECT_EQ(p.dither, 1e-5);
}

TEST(RkOnePoleBlock, CoefficientZeroOnlyFlipsTheDither)
{
    RkOnePole p;
    p.state = 0.25;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.process(3.0, 0.0), 0.25);
    EXPECT_EQ(p.dither, -1e-5);
}

TEST(RkOnePoleBlock, CoefficientOneFollowsTheInput)
{
    // c = 1: factor 1 - 1/2 + 1/6 - 1/24 = 0.625 per step; the state closes in on
    // x + d with the alternating d
    RkOnePole p;
    for (int i = 0; i < 60; ++i)
        p.process(0.5, 1.0);
    EXPECT_NEAR(p.state, 0.5, 2e-5);
}

TEST(RkOnePoleBlock, ScaledCoefficient)
{
    // ratio 2 turns c = 0.5 into 1 - (1 - 0.5)^2 = 0.75
    RkOnePole a;
    RkOnePole b;
    EXPECT_NEAR(a.processScaled(1.0, 0.5, 2.0), b.process(1.0, 0.75), 1e-15);
    RkOnePole c;
    RkOnePole d;
    EXPECT_NEAR(c.processScaled(1.0, 0.3, 1.0), d.process(1.0, 0.3), 1e-15);
}

TEST(FloatSmootherBlock, Steps)
{
    // c = 0.5, ratio 1: k = 1 - exp(ln 0.5) = 0.5; state = 0.5 x (1 + 1e-5)
    FloatSmoother s;
    EXPECT_NEAR(s.process(1.0f, 0.5f, 1.0f), 0.500005f, 1e-7f);
    EXPECT_EQ(s.dither, -1e-5f);
    // ratio 2: k = 1 - 0.25 = 0.75; state = 0.500005 + 0.75 (1 - 1e-5 - 0.500005)
    EXPECT_NEAR(s.process(1.0f, 0.5f, 2.0f), 0.500005f + 0.75f * (0.99999f - 0.500005f), 1e-6f);
}

TEST(HalfBandDecimatorBlock, ImpulseResponseIsTheTaps)
{
    HalfBandDecimator d;
    EXPECT_EQ(d.process(1.0), 0.0);   // the output uses the history before the call
    for (int k = 0; k < 33; ++k)
        EXPECT_EQ(d.process(0.0), HalfBandDecimator::kCoefficients[k]) << k;
    EXPECT_EQ(d.process(0.0), 0.0);
    // the table as given: centre and odd taps, symmetric
    EXPECT_EQ(HalfBandDecimator::kCoefficients[16], 0.500705786852609);
    EXPECT_EQ(HalfBandDecimator::kCoefficients[15], 0.315941764435879);
    EXPECT_EQ(HalfBandDecimator::kCoefficients[1], -0.00188787839582);
    for (int k = 0; k < 33; ++k)
    {
        EXPECT_EQ(HalfBandDecimator::kCoefficients[k], HalfBandDecimator::kCoefficients[32 - k]);
        if (k % 2 == 0 && k != 16)
        {
            EXPECT_EQ(HalfBandDecimator::kCoefficients[k], 0.0);
        }
    }
}

TEST(HalfBandDecimatorBlock, DirectCurrentSettlesAtOne)
{
    // 0.500705786852609 + 2 x (0.315941764435879 - 0.098015907472862 + 0.050718561562229
    //   - 0.028676559233976 + 0.015947113970594 - 0.008242466596548 + 0.003862478304199
    //   - 0.00188787839582) = 0.500705786852609 + 2 x 0.249647106573695 = 1.0
    HalfBandDecimator d;
    double y = 0.0;
    for (int i = 0; i < 40; ++i)
        y = d.process(1.0);
    EXPECT_NEAR(y, 1.0, 1e-12);
    d.reset();
    EXPECT_EQ(d.process(0.0), 0.0);
}

TEST(HalfBandDecimatorBlock, LongRunsMatchTheDirectSum)
{
    // the output of call n is sum tap[k] x input[n - 1 - k]; checked well past the
    // point where the history has to wrap inside its allocation
    HalfBandDecimator d;
    std::vector<double> input(2000);
    uint32_t seed = 7;
    for (double& x : input)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    }
    for (size_t n = 0; n < input.size(); ++n)
    {
        double expected = 0.0;
        for (int k = 0; k < 33; ++k)
            if (n >= static_cast<size_t>(k) + 1)
                expected += HalfBandDecimator::kCoefficients[k] * input[n - 1 - k];
        ASSERT_NEAR(d.process(input[n]), expected, 1e-14) << n;
    }
}

TEST(HalfBandDecimatorBlock, SumsTheTapsInOrder)
{
    // the output is tap[0] h[0] + tap[1] h[1] + ... + tap[32] h[32], added in that
    // order; any other order rounds differently on many samples
    HalfBandDecimator d;
    double h[33] = {};
    uint32_t seed = 11;
    for (int n = 0; n < 5000; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        const double x = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
        double expected = 0.0;
        for (int k = 0; k < 33; ++k)
            expected += HalfBandDecimator::kCoefficients[k] * h[k];
        ASSERT_EQ(d.process(x), expected) << n;
        for (int k = 32; k > 0; --k)
            h[k] = h[k - 1];
        h[0] = x;
    }
}

TEST(SoftClipBlock, Points)
{
    struct Case
    {
        float x;
        float expected;
    };
    // (x^2 + 27) x / (9 x^2 + 27)
    const Case cases[] = {
        {0.0f, 0.0f},
        {1.0f, 28.0f / 36.0f},
        {-1.0f, -28.0f / 36.0f},
        {2.0f, 62.0f / 63.0f},     // 31 x 2 / 63
        {0.5f, 13.625f / 29.25f},  // 27.25 x 0.5 / 29.25
        {3.0f, 1.0f},              // 108 / 108
        {-3.0f, -1.0f},
        {3.5f, 1.0f},
        {-100.0f, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(softClip(c.x), c.expected) << c.x;
}
