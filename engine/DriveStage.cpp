#include "DriveStage.h"

#include "SoftClip.h"

#include <cmath>

namespace
{
// The smoother's coefficient for a per-sample pole c at the rate ratio, rounded
// exactly as FloatSmoother::process rounds it (the log in single precision).
inline float smootherCoefficient(float c, float ratio)
{
    const float logPole = static_cast<float>(std::log(1.0 - static_cast<double>(c)));
    return static_cast<float>(1.0 - std::exp(static_cast<double>(ratio) * logPole));
}

// One FloatSmoother step with a coefficient worked out beforehand.
inline float smootherStep(FloatSmoother& s, float target, float k)
{
    s.state = s.state + k * (target + s.dither - s.state);
    s.dither = -s.dither;
    return s.state;
}
} // namespace

double DriveStage::highpassCoefficient(float highpass, double ratio)
{
    const float h2 = highpass * highpass;
    const float a = 0.5f * (h2 * h2) + 1e-4f;
    return 1.0 - std::exp(ratio * std::log(1.0 - static_cast<double>(a)));
}

void DriveStage::reset()
{
    driveRamp = 0.0f;
    distortRamp = 0.0f;
    highpassRamp = 0.0f;
    highpassState = 0.0;
    highpassDither = 1e-5;
    decimator.reset();
    smoother.reset();
}

void DriveStage::process(float* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return;

    const float n = static_cast<float>(count);
    const float driveStep = (driveTarget - driveRamp) / n;
    const float distortStep = (distortTarget - distortRamp) / n;
    const float highpassStep = (highpassTarget - highpassRamp) / n;

    // the pole follows the target itself, so it holds for the whole block
    const double hpCoefficient = highpassCoefficient(highpassTarget, rateRatio);
    const bool distorting = distortTarget > 0.0f;
    const float ratio = static_cast<float>(rateRatio);
    const float saturateK = smootherCoefficient(0.25f, ratio);
    float foldPole = -1.0f;      // pole for which foldK was worked out
    float foldK = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        float x = samples[i];
        if (!std::isfinite(x))
            x = 0.0f;   // a NaN would stay in the filter states for good

        highpassState = highpassState + hpCoefficient * (static_cast<double>(x) + highpassDither - highpassState);
        highpassDither = -highpassDither;
        float o = static_cast<float>(static_cast<double>(x) - highpassState);

        if (distorting)
        {
            const float D = distortRamp;
            const float v = driveRamp;
            float first = 0.0f;

            if (mode == kModeFoldback)
            {
                const float f = static_cast<float>(((1.0f - v) * 0.1 + v) * 10.0);
                const float pole = static_cast<float>((1.0f - v * 0.5f) * 0.5f);
                if (pole != foldPole)
                {
                    foldPole = pole;
                    foldK = smootherCoefficient(pole, ratio);
                }
                float s = o;
                for (int sub = 0; sub < 2; ++sub)
                {
                    s = smootherStep(smoother, s, foldK);
                    o = static_cast<float>(std::sin(static_cast<double>(f * s)) * D * 0.7 + static_cast<double>((1.0f - D) * o));
                    if (sub == 0)
                        first = o;
                }
            }
            else
            {
                const float g = static_cast<float>((1.0f - v) * 0.05 + v * 100.0);
                const float in = o;    // both sub-samples start from the high-passed input
                for (int sub = 0; sub < 2; ++sub)
                {
                    const float s = smootherStep(smoother, in, saturateK);
                    const float c = softClip(s * g);
                    o = static_cast<float>(c * 2.0 * (8.0 * v + 1.0) / g) * D + (1.0f - D) * o;
                    if (sub == 0)
                        first = o;
                }
            }

            decimator.process(first);
            const double decimated = decimator.process(o);
            const float w = std::fmin(1.0f, 10.0f * D);
            o = static_cast<float>(w * decimated) + (1.0f - w) * o;
        }

        samples[i] = o;
        distortRamp += distortStep;
        driveRamp += driveStep;
        highpassRamp += highpassStep;
    }

    // the ramps end each block on their targets, free of rounding drift
    distortRamp = distortTarget;
    driveRamp = driveTarget;
    highpassRamp = highpassTarget;
}
