// The drive stage: high-pass, the two distortions at twice the rate, the
// decimator, the fade-in and the per-block ramps.

#include "AllocationCounter.h"
#include "DriveStage.h"
#include "SoftClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
constexpr double kA0 = static_cast<double>(1e-4f);   // a = 0.5 h^4 + 1e-4 at h = 0

// (x^2 + 27) x / (9 x^2 + 27)
double rational(double x) { return (x * x + 27.0) * x / (9.0 * x * x + 27.0); }

// The stage written out plainly, one smoother call and one pole power per use.
// Used to prove that the stage's cached constants change no sample.
struct ReferenceDrive
{
    float driveTarget = 0, distortTarget = 0, highpassTarget = 0.1f;
    int mode = 0;
    double ratio = 1.0;
    float drive = 0, distort = 0, highpass = 0;
    double lp = 0, d = 1e-5;
    HalfBandDecimator decimator;
    FloatSmoother smoother;

    void process(float* x, int n)
    {
        if (n <= 0)
            return;
        const float sDrive = (driveTarget - drive) / n;
        const float sDistort = (distortTarget - distort) / n;
        const float sHigh = (highpassTarget - highpass) / n;
        for (int i = 0; i < n; ++i)
        {
            const float h = highpassTarget;
            const float a = 0.5f * (h * h * (h * h)) + 1e-4f;
            lp = lp + (1.0 - std::exp(ratio * std::log(1.0 - a))) * (x[i] + d - lp);
            d = -d;
            float o = static_cast<float>(x[i] - lp);
            if (distortTarget > 0.0f)
            {
                const float D = distort, v = drive;
                float sub[2];
                if (mode == 0)
                {
                    const float g = static_cast<float>((1.0f - v) * 0.05 + v * 100.0);
                    const float in = o;
                    for (float& r : sub)
                    {
                        const float s = smoother.process(in, 0.25f, static_cast<float>(ratio));
                        const float c = softClip(s * g);
                        o = static_cast<float>(c * 2.0 * (8.0 * v + 1.0) / g) * D + (1.0f - D) * o;
                        r = o;
                    }
                }
                else
                {
                    const float f = static_cast<float>(((1.0f - v) * 0.1 + v) * 10.0);
                    float s = o;
                    for (float& r : sub)
                    {
                        s = smoother.process(s, (1.0f - v * 0.5f) * 0.5f, static_cast<float>(ratio));
                        o = static_cast<float>(std::sin(static_cast<double>(f * s)) * D * 0.7 + (1.0f - D) * o);
                        r = o;
                    }
                }
                decimator.process(sub[0]);
                const double dec = decimator.process(sub[1]);
                const float w = std::fmin(1.0f, 10.0f * D);
                o = static_cast<float>(w * dec) + (1.0f - w) * o;
            }
            x[i] = o;
            distort += sDistort;
            drive += sDrive;
            highpass += sHigh;
        }
        distort = distortTarget;
        drive = driveTarget;
        highpass = highpassTarget;
    }
};

std::vector<float> testSignal(int n, uint32_t seed)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        v[i] = 0.8f * static_cast<float>(std::sin(i * 0.013)) + noise;
    }
    return v;
}
} // namespace

TEST(DriveStageHighPass, DistortZeroIsAPureHighPassAndLeavesTheDecimatorAlone)
{
    DriveStage stage;
    stage.highpassTarget = 0.0f;
    float x[2] = {1.0f, 1.0f};
    stage.process(x, 2);

    // lp1 = a (1 + 1e-5); o1 = 1 - lp1. lp2 = lp1 + a (1 - 1e-5 - lp1); o2 = 1 - lp2.
    const double lp1 = kA0 * (1.0 + 1e-5);
    const double lp2 = lp1 + kA0 * (1.0 - 1e-5 - lp1);
    EXPECT_NEAR(x[0], 1.0 - lp1, 1e-7);
    EXPECT_NEAR(x[1], 1.0 - lp2, 1e-7);
    EXPECT_NEAR(stage.highpassState, lp2, 1e-12);
    // no sample entered the decimator: its history is still empty
    EXPECT_EQ(stage.decimator.process(0.0), 0.0);
    EXPECT_EQ(stage.smoother.state, 0.0f);
}

TEST(DriveStageHighPass, CoefficientFollowsTheHighpassTargetAndTheRate)
{
    // h = 0: 1 - (1 - 1e-4)^ratio, a corner of 1e-4 x 44100 / 2 pi = 0.70 Hz at 44.1 kHz
    EXPECT_NEAR(DriveStage::highpassCoefficient(0.0f, 1.0), 1e-4, 1e-10);
    EXPECT_NEAR(DriveStage::highpassCoefficient(0.0f, 1.0) * 44100.0 / (2.0 * M_PI), 0.7019, 1e-3);
    // h = 1: a = 0.5001; at 96 kHz the pole 0.4999 is raised to 44100/96000
    EXPECT_NEAR(DriveStage::highpassCoefficient(1.0f, 1.0), 0.5001, 1e-7);
    EXPECT_NEAR(DriveStage::highpassCoefficient(1.0f, 44100.0 / 96000.0),
                1.0 - std::pow(0.4999, 44100.0 / 96000.0), 1e-7);
    // h = 0.5: a = 0.5 x 0.0625 + 1e-4 = 0.03135
    EXPECT_NEAR(DriveStage::highpassCoefficient(0.5f, 1.0), 0.03135, 1e-7);
}

TEST(DriveStageRamps, ABlockOfOneReachesEveryTargetAndEmptyBlocksDoNothing)
{
    DriveStage stage;
    stage.driveTarget = 0.37f;
    stage.distortTarget = 0.81f;
    stage.highpassTarget = 0.23f;
    float x = 0.25f;
    stage.process(&x, 0);
    stage.process(&x, -4);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(stage.driveRamp, 0.0f);
    EXPECT_EQ(stage.highpassState, 0.0);

    stage.process(&x, 1);
    EXPECT_EQ(stage.driveRamp, 0.37f);
    EXPECT_EQ(stage.distortRamp, 0.81f);
    EXPECT_EQ(stage.highpassRamp, 0.23f);
}

TEST(DriveStageRamps, ADistortionRampStartsFromZeroAtTheFirstSample)
{
    // distort 0 -> 1 over 4 samples: the ramp is 0, 0.25, 0.5, 0.75 at the samples, so the
    // first sample blends no distortion at all (D = 0, w = 0) and equals the high-pass output.
    DriveStage stage;
    stage.highpassTarget = 0.0f;
    stage.distortTarget = 1.0f;
    float x[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    stage.process(x, 4);
    EXPECT_NEAR(x[0], 0.5 - kA0 * (0.5 + 1e-5), 1e-7);
    EXPECT_EQ(stage.distortRamp, 1.0f);
}

TEST(DriveStageSaturate, DistortFivePercentMixesHalfOfTheDecimatedSignal)
{
    DriveStage stage;
    stage.highpassTarget = 0.0f;
    stage.distortTarget = stage.distortRamp = 0.05f;   // w = min(1, 10 x 0.05) = 0.5
    stage.driveTarget = stage.driveRamp = 0.0f;        // g = 0.05
    float x = 0.5f;
    stage.process(&x, 1);

    const double o = static_cast<float>(0.5 - kA0 * (0.5 + 1e-5));
    const double s1 = 0.25 * (o + 1e-5);                // smoother k = 1 - 0.75 = 0.25
    const double s2 = s1 + 0.25 * (o - 1e-5 - s1);
    const double o1 = rational(s1 * 0.05) * 2.0 / 0.05 * 0.05 + 0.95 * o;
    const double o2 = rational(s2 * 0.05) * 2.0 / 0.05 * 0.05 + 0.95 * o1;
    // the decimator's history was empty, so its first output is 0: out = 0.5 x 0 + 0.5 x o2
    EXPECT_NEAR(x, 0.5 * o2, 2e-6);
}

TEST(DriveStageFoldback, FirstSamplesThroughTheDecimator)
{
    DriveStage stage;
    stage.mode = DriveStage::kModeFoldback;
    stage.highpassTarget = 0.0f;
    stage.distortTarget = stage.distortRamp = 1.0f;   // D = 1, w = 1
    stage.driveTarget = stage.driveRamp = 0.0f;       // f = 1, smoother pole 0.5
    float x[2] = {0.5f, 0.0f};
    stage.process(x, 2);

    const double o = static_cast<float>(0.5 - kA0 * (0.5 + 1e-5));
    const double s1 = 0.5 * (o + 1e-5);
    const double s2 = s1 + 0.5 * (s1 - 1e-5 - s1);     // continues from the first result
    const double second = std::sin(s2) * 0.7;
    EXPECT_EQ(x[0], 0.0f);   // empty history
    // sample 1: the second call sees the previous second sub-sample at h[1]; every other
    // tap that holds a value is even (0)
    EXPECT_NEAR(x[1], -0.00188787839582 * second, 1e-9);
}

struct FoldbackCase
{
    float drive;
};

class DriveStageFoldbackFactor : public ::testing::TestWithParam<FoldbackCase> {};

TEST_P(DriveStageFoldbackFactor, FactorIsTakenWithTheConstantsOneTenthAndTenThenRounded)
{
    // f = (float)(((1 - v) x 0.1 + v) x 10); D = 0.05 gives w = 0.5 and, with the decimator's
    // history empty, the first output is 0.5 x o2 (o2 the second sub-sample's blend)
    const float v = GetParam().drive;
    DriveStage stage;
    stage.mode = DriveStage::kModeFoldback;
    stage.highpassTarget = 0.0f;
    stage.distortTarget = stage.distortRamp = 0.05f;
    stage.driveTarget = stage.driveRamp = v;
    float x = 0.5f;
    stage.process(&x, 1);

    const float o = static_cast<float>(0.5 - (1.0 - std::exp(std::log(1.0 - kA0))) * (0.5 + 1e-5));
    const float f = static_cast<float>(((1.0f - v) * 0.1 + v) * 10.0);
    const float pole = static_cast<float>((1.0f - v * 0.5f) * 0.5f);
    FloatSmoother sm;
    const float s1 = sm.process(o, pole, 1.0f);
    const float o1 = static_cast<float>(std::sin(static_cast<double>(f * s1)) * 0.05f * 0.7 + (1.0f - 0.05f) * o);
    const float s2 = sm.process(s1, pole, 1.0f);
    const float o2 = static_cast<float>(std::sin(static_cast<double>(f * s2)) * 0.05f * 0.7 + (1.0f - 0.05f) * o1);
    EXPECT_EQ(x, static_cast<float>(0.5f * 0.0) + 0.5f * o2);
}

// 0.6 and 0.7 are drives where the float constants 0.1f and 10.0f would give another f
INSTANTIATE_TEST_SUITE_P(Drives, DriveStageFoldbackFactor,
                         ::testing::Values(FoldbackCase{0.6f}, FoldbackCase{0.7f}, FoldbackCase{0.0f}, FoldbackCase{1.0f}));

TEST(DriveStageFoldbackFactorCases, SixAndSevenTenthsTellTheConstantsFromTheirFloatNeighbours)
{
    for (float v : {0.6f, 0.7f})
        EXPECT_NE(static_cast<float>(((1.0f - v) * 0.1 + v) * 10.0), ((1.0f - v) * 0.1f + v) * 10.0f) << v;
}

struct DriveCase
{
    int mode;
    double ratio;
    int block;
};

class DriveStageEquivalence : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveStageEquivalence, CachedConstantsGiveTheSameSamplesAsThePlainPath)
{
    const DriveCase c = GetParam();
    DriveStage stage;
    ReferenceDrive ref;
    stage.mode = ref.mode = c.mode;
    stage.rateRatio = ref.ratio = c.ratio;
    std::vector<float> a = testSignal(6000, 7u);
    std::vector<float> b = a;
    const float targets[][3] = {{0.3f, 0.0f, 0.1f}, {0.7f, 0.4f, 0.6f}, {1.0f, 1.0f, 0.0f},
                                {0.0f, 0.02f, 1.0f}, {0.5f, 0.7f, 0.3f}, {0.5f, 0.7f, 0.3f}};
    int pos = 0, t = 0;
    while (pos < static_cast<int>(a.size()))
    {
        const int n = std::min(c.block, static_cast<int>(a.size()) - pos);
        const float* tg = targets[t++ % 6];
        stage.driveTarget = ref.driveTarget = tg[0];
        stage.distortTarget = ref.distortTarget = tg[1];
        stage.highpassTarget = ref.highpassTarget = tg[2];
        stage.process(a.data() + pos, n);
        ref.process(b.data() + pos, n);
        pos += n;
    }
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(ModesRatesBlocks, DriveStageEquivalence,
                         ::testing::Values(DriveCase{0, 1.0, 64}, DriveCase{1, 1.0, 64},
                                           DriveCase{0, 44100.0 / 96000.0, 500},
                                           DriveCase{1, 44100.0 / 48000.0, 1},
                                           DriveCase{1, 2.0, 333}, DriveCase{0, 44100.0 / 192000.0, 4096}));

TEST(DriveStageSafety, OutputStaysFiniteAndBoundedForEveryDriveAndNeverAllocates)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        DriveStage stage;
        stage.mode = mode;
        std::vector<float> x = testSignal(4096, 3u);
        for (float& s : x)
            s *= 4.0f;   // hotter than any voice
        x[100] = NAN;    // a bad sample upstream must not poison the stage
        x[200] = INFINITY;
        std::vector<float> y(x.size());
        AllocationScope scope;
        for (int step = 0; step <= 10; ++step)
        {
            stage.driveTarget = step / 10.0f;
            stage.distortTarget = 1.0f - step / 10.0f;
            stage.highpassTarget = (step % 3) / 2.0f;
            std::copy(x.begin(), x.end(), y.begin());
            stage.process(y.data(), static_cast<int>(y.size()));
            for (float s : y)
            {
                ASSERT_TRUE(std::isfinite(s));
                // the high-pass keeps |o| below ~2 |x|; the distortions are bounded (foldback
                // 0.7, saturation 2 (8v + 1) / g); the FIR's gain is at most the sum of |taps|
                ASSERT_LT(std::fabs(s), 45.0f);
            }
        }
        EXPECT_EQ(scope.allocations(), 0u);
    }
}
