/*
 * Rational tanh-like saturation; at ±3 the curve equals ±1 exactly (3 · 36 / 108), so the clamps
 * meet it without a jump.
 */
#include "SoftClip.h"

float softClip(float x)
{
    if (x < -3.0f)
        return -1.0f;
    if (x > 3.0f)
        return 1.0f;
    const float numerator = (x * x + 27.0f) * x;
    const double xd = static_cast<double>(x);
    const double denominator = 9.0 * xd * xd + 27.0;
    return static_cast<float>(static_cast<double>(numerator) / denominator);
}
