// The amplifier's background hiss and the thumps of the volume turned fully
// down or back up.
#include "Synth303.h"

namespace
{
constexpr float kVolumeOff = 1e-8f;
constexpr double kEdgeCountLimit = 1.0e9;   // counting further changes nothing
} // namespace

float Synth303::renderVcaNoise()
{
    if (vcaNoise == 0)
        return 0.0f;

    const float volume = knob[kKnobVolume];
    const float noiseLevel = knob[kKnobNoiseLevel];
    const float vs = vcaNoiseVolume.process(volume, 0.1f, 1.0f);   // fixed, not rate-scaled

    if (vcaNoiseReadPosition < 0 || vcaNoiseReadPosition >= VcaNoiseRecording::kLength)
        vcaNoiseReadPosition = 0;
    const float s = static_cast<float>(vcaNoiseRecording[vcaNoiseReadPosition]);
    if (++vcaNoiseReadPosition >= VcaNoiseRecording::kLength)
        vcaNoiseReadPosition = 0;
    const float hiss = s * (noiseLevel * 10.0f * vs * 0.2f) / 32767.0f;

    // volume edges: off gives the short loud thump, on again the long soft one
    bool edge = false;
    if (volume <= kVolumeOff && vcaNoiseVolumeUp == 1)
    {
        thumpLevel = 1.0f;
        vcaNoiseVolumeUp = 0;
        thumpLength = 50.0;
        samplesSinceVolumeEdge = 0.0;
        edge = true;
    }
    else if (volume > kVolumeOff && vcaNoiseVolumeUp == 0)
    {
        vcaNoiseVolumeUp = 1;
        thumpLevel = 0.5f;
        thumpLength = 500.0;
        samplesSinceVolumeEdge = 0.0;
        edge = true;
    }
    if (edge)
    {
        thumpCoefficient[0] = 5e-5;
        thumpCoefficient[1] = 2e-4;
        thumpCoefficient[2] = 2e-4;
        thumpCoefficient[3] = 0.01;
    }

    // the hiss is silent for a quarter second after an edge, then rises over 1/18 s
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double t = samplesSinceVolumeEdge;
    double g = (t - 0.25 * rate) * 18.0 / rate;
    g = g < 0.0 ? 0.0 : (g > 1.0 ? 1.0 : g);

    const double pulse = t < thumpLength ? 1.0 : 0.0;
    if (samplesSinceVolumeEdge < kEdgeCountLimit)
        samplesSinceVolumeEdge += 1.0;

    // thump: a slow rise, two high-passes and a last smoothing, sharing one dither
    const double d = thumpDither;
    double* y = thumpFilter;
    y[0] = y[0] + thumpCoefficient[0] * (pulse - y[0] + d);
    const float a = static_cast<float>(y[0]);
    y[1] = y[1] + thumpCoefficient[1] * (a - y[1] + d);
    const float b = static_cast<float>(a - y[1]);
    y[2] = y[2] + thumpCoefficient[2] * (b - y[2] + d);
    const float c = static_cast<float>(b - y[2]);
    y[3] = y[3] + thumpCoefficient[3] * (c - y[3] + d);
    thumpDither = -d;
    const float thump = static_cast<float>(y[3]) * thumpLevel;

    return static_cast<float>(hiss * g * g + thump * noiseLevel * 33.0f * 2.0f);
}
