#pragma once

// Rational tanh approximation: -1 below -3, +1 above 3,
// else (x^2 + 27) x / (9 x^2 + 27), numerator in float, denominator in double.
// Inline so that the per-sample loops of the engines and ladders inline it.
inline float softClip(float x)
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
