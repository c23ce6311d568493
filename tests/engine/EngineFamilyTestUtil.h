#pragma once

// Helpers of the engine-family tests: driving a voice the way the processor does
// (rate hand-over per block, cleared buffer, probe block start) and measuring the
// pitch of a rendered tone.

#include "Synth303.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace familytest
{
inline void setRate(Synth303& s, double sr)
{
    s.sampleRate = sr;
    s.rateRatio = static_cast<float>(44100.0 / sr);
    s.samplesPerStep = sr / (s.bpm / 60.0 * 4.0);
}

// Every step of pattern 0 gated and sliding at one pitch: one trigger, then a steady tone.
inline void holdOnePitch(Synth303& s, int pitch)
{
    Pattern& p = s.patternBank[0];
    for (PatternStep& step : p.steps)
    {
        step.pitch = static_cast<int8_t>(pitch);
        step.flags = kStepGate | kStepSlide;
    }
    s.currentPattern = 0;
}

// A busy pattern: octaves, accents, slides and rests.
inline void busyPattern(Synth303& s)
{
    Pattern& p = s.patternBank[0];
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        PatternStep& step = p.steps[i];
        step.pitch = static_cast<int8_t>((i * 7) % 13);
        step.flags = static_cast<uint8_t>((i % 7 == 6 ? 0 : kStepGate) | (i % 4 == 1 ? kStepAccent : 0)
                                          | (i % 5 == 2 ? kStepSlide : 0) | (i % 6 == 3 ? kStepUp : 0)
                                          | (i % 9 == 4 ? kStepDown : 0));
    }
    s.currentPattern = 0;
}

// Renders count samples in blocks as the processor does: the rate handed over per
// block, the block cleared, the probe block started, the engine called once.
inline void renderBlocks(Synth303& s, int engine, float* out, int count, int block, double sr)
{
    for (int offset = 0; offset < count; offset += block)
    {
        const int n = std::min(block, count - offset);
        s.sampleRate = sr;
        s.rateRatio = static_cast<float>(44100.0 / sr);
        std::memset(out + offset, 0, sizeof(float) * static_cast<size_t>(n));
        s.beginProbeBlock();
        s.renderEngine(engine, out + offset, n);
    }
}

// Frequency of the strongest component between lo and hi Hz (Hann-windowed DFT
// on a fine grid, refined around the best bin).
inline double dominantFrequency(const std::vector<float>& x, size_t from, double sr, double lo, double hi)
{
    const size_t n = x.size() - from;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1)));
    auto power = [&](double f) {
        // Goertzel recurrence
        const double c = 2.0 * std::cos(2.0 * M_PI * f / sr);
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double s0 = w[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f += 0.5)
    {
        const double p = power(f);
        if (p > bestPower)
        {
            bestPower = p;
            best = f;
        }
    }
    const double centre = best;
    for (double f = centre - 0.5; f <= centre + 0.5; f += 0.02)
    {
        const double p = power(f);
        if (p > bestPower)
        {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

inline bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

inline double peakOf(const std::vector<float>& x, size_t from = 0)
{
    double p = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}
} // namespace familytest
