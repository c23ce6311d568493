#pragma once

// Small inline helpers shared by the render engines (the family engines 0, 1,
// 3..8, and engine 2 for the pole coefficients and one-pole updates): one-pole
// updates on RkOnePole records, pole coefficients and key truncation.
// Header-only so that the per-sample loops inline them.

#include "RkOnePole.h"
#include "SoftClip.h"

#include <cmath>

namespace enginefamily
{
// ln 10, for the decay rates given as a 20 dB fall per time (1 - ln 10 / (t sr)).
constexpr double kLn10 = 2.302585092994046;

// 1 - p^rr for a pole p given per 44.1 kHz sample, evaluated as exp(rr ln p).
inline double poleCoefficient(double pole, double rateRatio)
{
    return 1.0 - std::exp(rateRatio * std::log(pole));
}

// y := y + k (x + d - y), then the dither flips.
inline double onePole(RkOnePole& s, double x, double k)
{
    s.state += k * (x + s.dither - s.state);
    s.dither = -s.dither;
    return s.state;
}

// The same on a plain double value with its own dither; returns the new value.
inline double onePoleValue(double y, double& dither, double x, double k)
{
    y += k * (x + dither - y);
    dither = -dither;
    return y;
}

// Same as onePole, state held within 0 and above.
inline double onePoleNonNegative(RkOnePole& s, double x, double k)
{
    s.state += k * (x + s.dither - s.state);
    s.dither = -s.dither;
    if (s.state < 0.0)
        s.state = 0.0;
    return s.state;
}

// level^e of the accent stages; level is 0 on every unaccented step, where the
// power is exactly 0 for the positive exponents used, without calling pow.
inline double accentPower(double level, double e)
{
    return level == 0.0 ? 0.0 : std::pow(level, e);
}

// Period key truncation that stays defined for huge, infinite or NaN products
// (the wavetable lookups hold keys within 0..22049 anyway).
inline int truncateKey(double product)
{
    if (!(product > -1.0))
        return -1;
    if (product > 1.0e6)
        return 1000000;
    return static_cast<int>(product);
}

// The RK4 step of RkOnePole::process written out so that it inlines; the same
// operations in the same order, so the same results.
inline double rkStep(RkOnePole& s, double input, double c)
{
    const double target = input + s.dither;
    s.dither = -s.dither;
    const double y = s.state;
    const double k1 = (target - y) * c;
    const double k2 = (target - (y + k1 / 2.0)) * c;
    const double k3 = (target - (y + k2 / 2.0)) * c;
    const double k4 = (target - (y + k3)) * c;
    s.state = y + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    return s.state;
}

// A saturating ladder stage: the previous stage's output times t, clipped in
// float and divided by t again, is the input of the RK4 step.
inline double clippedRkStep(RkOnePole& s, double previous, float t, double c)
{
    return rkStep(s, softClip(static_cast<float>(previous * t)) / t, c);
}
// The gate-time accumulator gt moves one step towards the gate (coefficient
// kOpen while open, kClosed while shut); returns the ladder factor it sets,
// (0.4 + 0.4 (vcoConstant - 0.5)) / (gt x 0.1 + 0.9) with the divisor in float.
inline double gateTimeFactor(RkOnePole& gateTime, bool gateOpen, double kOpen, double kClosed, float vcoConstant)
{
    onePole(gateTime, gateOpen ? 1.0 : 0.0, gateOpen ? kOpen : kClosed);
    return (0.4 + 0.4 * (vcoConstant - 0.5)) / static_cast<float>(gateTime.state * 0.1 + 0.9);
}
} // namespace enginefamily
