#pragma once

#include "FloatSmoother.h"
#include "HalfBandDecimator.h"

// The effect after the voice: a high-pass, then (when Distort is above 0) a
// saturation or a foldback run at twice the sample rate, decimated back and
// blended with the dry signal. The processor writes the targets, the mode and
// the rate ratio before every block and calls process() on the mono block.
class DriveStage
{
public:
    enum Mode : int { kModeSaturate = 0, kModeFoldback = 1 };

    DriveStage() = default;

    DriveStage(const DriveStage&) = delete;
    DriveStage& operator=(const DriveStage&) = delete;

    // Processes count samples in place; returns at once for count <= 0.
    void process(float* samples, int count);

    // The ramps, filter states, decimator and smoother back to their starting values (the
    // targets, mode and rate ratio stay).
    void reset();

    // ---- written by the processor before every block
    float driveTarget = 0.0f;
    float distortTarget = 0.0f;
    float highpassTarget = 0.1f;
    int mode = kModeSaturate;          // 1 when Dist Mode is 0.5 or more
    double rateRatio = 1.0;            // 44100 / sample rate

    // ---- per-sample values moving linearly to the targets over each block
    float driveRamp = 0.0f;
    float distortRamp = 0.0f;
    float highpassRamp = 0.0f;

    // ---- filter states
    double highpassState = 0.0;
    double highpassDither = 1e-5;
    HalfBandDecimator decimator;
    FloatSmoother smoother;

    // High-pass coefficient 1 - (1 - a)^ratio with a = 0.5 h^4 + 1e-4 (h the highpass target).
    static double highpassCoefficient(float highpass, double rateRatio);
};
