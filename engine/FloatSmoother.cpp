/*
 * Steps the float smoother once, converting the pole coefficient to the current rate ratio.
 */
#include "FloatSmoother.h"

#include <cmath>

float FloatSmoother::process(float target, float coefficient, float rateRatio)
{
    // Rounding the log to float first is what DriveStage's precomputed coefficient reproduces.
    const float logPole = static_cast<float>(std::log(1.0 - static_cast<double>(coefficient)));
    const float k = static_cast<float>(1.0 - std::exp(static_cast<double>(rateRatio) * logPole));
    state = state + k * (target + dither - state);
    dither = -dither;
    return state;
}
