// The engine is built without floating-point contraction: a product and the sum that
// follows it are rounded one after the other, as the engines' sample-exact forms need.
#include "ContractionProbe.h"

#include <gtest/gtest.h>

#include <cmath>

// (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 is rounded to 1.0 as a double, so adding -1 gives
// exactly 0; fused into one operation it would give -2^-60. In single precision
// (1 + 2^-13)(1 - 2^-13) = 1 - 2^-26 is rounded to 1.0f: 0, fused -2^-26.
TEST(RoundingPoints, ProductAndSumAreRoundedSeparately)
{
    const double a = 1.0 + std::ldexp(1.0, -30);
    const double b = 1.0 - std::ldexp(1.0, -30);
    EXPECT_EQ(contractionprobe::multiplyAdd(a, b, -1.0), 0.0) << "the engine was built with contraction";

    const float fa = 1.0f + std::ldexp(1.0f, -13);
    const float fb = 1.0f - std::ldexp(1.0f, -13);
    EXPECT_EQ(contractionprobe::multiplyAdd(fa, fb, -1.0f), 0.0f) << "the engine was built with contraction";
}
