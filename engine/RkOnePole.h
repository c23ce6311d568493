#pragma once

// One-pole low-pass integrated with a fourth-order Runge-Kutta step.
// The dither is added to the input and flips sign on every call so that the
// state never settles into denormals.
struct RkOnePole
{
    double state = 0.0;
    double dither = 1e-5;
    int spare = 0;

    // One RK4 step toward input with the per-sample coefficient c (may exceed 1).
    double process(double input, double coefficient);
    // Same with c replaced by 1 - (1 - c)^ratio, ratio = 44100 / sample rate.
    double processScaled(double input, double coefficient, double rateRatio);

    void reset() { state = 0.0; dither = 1e-5; spare = 0; }
};
