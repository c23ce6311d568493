#pragma once

// Single-precision one-pole smoother with a sign-flipping dither.
struct FloatSmoother
{
    float state = 0.0f;
    float dither = 1e-5f;

    // k = 1 - exp(ratio x (float)ln(1 - c)); state += k (target + dither - state).
    float process(float target, float coefficient, float rateRatio);

    void reset() { state = 0.0f; dither = 1e-5f; }
};
