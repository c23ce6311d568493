/*
 * Advances a dithered one-pole low-pass by one RK4 step, averaging four slope estimates with
 * weights 1, 2, 2, 1.
 */
#include "RkOnePole.h"

#include <cmath>

double RkOnePole::process(double input, double coefficient)
{
    const double target = input + dither;
    dither = -dither;
    const double s = state;
    const double c = coefficient;
    const double k1 = (target - s) * c;
    const double k2 = (target - (s + k1 / 2.0)) * c;
    const double k3 = (target - (s + k2 / 2.0)) * c;
    const double k4 = (target - (s + k3)) * c;
    state = s + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    return state;
}

double RkOnePole::processScaled(double input, double coefficient, double rateRatio)
{
    // a pole given per 44.1 kHz sample, carried over to the running rate
    const double scaled = 1.0 - std::exp(rateRatio * std::log(1.0 - coefficient));
    return process(input, scaled);
}
