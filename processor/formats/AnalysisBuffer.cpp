/*
 * Measures a mono sample buffer and turns it into a step pattern. The energy and peak functions
 * skip positions outside 0..size-1, and sampleAt reads them as 0, so callers may pass ranges that
 * overhang the buffer. analyse cuts the buffer into equal steps and uses both measurements per
 * step: peak magnitude sets a zero-crossing threshold, and energy decides gate and slide.
 * noteForPeriod then turns each step's period into a MIDI note.
 */
#include "AnalysisBuffer.h"

#include <cmath>
#include <vector>

// A non-positive numSamples leaves data null and size 0. The `()` zero-fills the samples, and
// ownsData marks them for deletion in the destructor.
AnalysisBuffer::AnalysisBuffer(int numSamples, int rate)
    : data(numSamples > 0 ? new float[static_cast<size_t>(numSamples)]() : nullptr),
      size(numSamples > 0 ? numSamples : 0),
      sampleRate(rate),
      ownsData(1)
{
}

AnalysisBuffer::~AnalysisBuffer()
{
    if (ownsData)
        delete[] data;
}

float AnalysisBuffer::energy(int start, int count) const
{
    if (start == -1 && count == -1)
    {
        start = 0;
        count = size;
    }
    float sum = 0.0f;
    // The end is computed in 64 bits, so start + count near INT_MAX cannot overflow.
    for (int64_t i = start, end = static_cast<int64_t>(start) + count; i < end; ++i)
    {
        if (i < 0)
            continue;
        if (i >= size)
            break;
        sum += data[i] * data[i];
    }
    return sum;
}

float AnalysisBuffer::peakMagnitude(int start, int count) const
{
    if (start == -1 && count == -1)
    {
        start = 0;
        count = size;
    }
    // For a range that overhangs the buffer with count > 0, the result is 0, not -1e8.
    if (count <= 0)
        return -1e8f;
    float peak = 0.0f;
    for (int64_t i = start, end = static_cast<int64_t>(start) + count; i < end; ++i)
    {
        if (i < 0)
            continue;
        if (i >= size)
            break;   // the rest counts as silence
        const float m = std::fabs(data[i]);
        if (m > peak)
            peak = m;
    }
    return peak;
}

float AnalysisBuffer::maxValue(int count) const
{
    if (count < 1)
        return -1e8f;
    // Positions at or beyond size read as 0, so maxValue(size + 5) cannot be below 0.
    float best = sampleAt(0);
    for (int i = 1; i < count; ++i)
    {
        const float v = sampleAt(i);
        if (v > best)
            best = v;
    }
    return best;
}

float AnalysisBuffer::minValue(int count) const
{
    if (count < 1)
        return 1e8f;
    float best = sampleAt(0);
    for (int i = 1; i < count; ++i)
    {
        const float v = sampleAt(i);
        if (v < best)
            best = v;
    }
    return best;
}

int AnalysisBuffer::noteForPeriod(double rate, float period)
{
    // Semitones above MIDI note 0 (about 8.1758 Hz), with ln 2 as the divisor. For example, rate
    // 44100 and period 100 give 441 Hz, and 12·log2(441/8.1758) ≈ 69.03, which rounds to 69.
    const double n = (std::log(rate / static_cast<double>(period)) - std::log(8.175799369812012)) * 12.0
                     / 0.6931471824645996;
    const float rounded = static_cast<float>(n);
    // A period of 0 makes rate/period infinite, which falls here and gives note 1.
    if (! std::isfinite(rounded))
        return 1;
    if (rounded > 1e6f) return 1000000;
    if (rounded < -1e6f) return -1000000;
    // the nearest note: a tone in tune measures a little above or below its note number
    return static_cast<int>(std::lround(rounded));
}

bool AnalysisBuffer::analyse(int notes[], int gates[], int accents[], int slides[], int steps) const
{
    if (steps <= 0)
        return false;
    const int n = size > 0 && data != nullptr ? size : 0;
    // The step width is rounded up. With 1000 samples and 3 steps, w = 334, and the steps are
    // 0–334, 334–668 and 668–1000.
    const int64_t w = static_cast<int64_t>(std::ceil(static_cast<float>(n) / static_cast<float>(steps)));
    // The offset of each step's last quarter, which is where a slide is looked for.
    const float quarterStart = 0.75f * static_cast<float>(w);

    std::vector<int64_t> crossings;
    std::vector<float> periods;
    crossings.reserve(static_cast<size_t>(w > 0 ? w : 1));
    periods.reserve(static_cast<size_t>(w > 0 ? w : 1));

    bool previousSlideCandidate = false;
    for (int i = 0; i < steps; ++i)
    {
        const int64_t off = static_cast<int64_t>(i) * w;
        const int64_t end = off + w < n ? off + w : n;
        const int64_t len = end > off ? end - off : 0;

        // A negative threshold at a tenth of the step's peak. A crossing counts only after the
        // signal has dipped below it, so small wiggles around zero are ignored.
        const float threshold = -0.1f * peakMagnitude(static_cast<int>(off < n ? off : n), static_cast<int>(len));

        const int64_t h = static_cast<int64_t>(std::floor(static_cast<float>(off) + quarterStart));
        // The last 1000 samples of a step are left out of both energy tests. A step shorter than
        // that has no gate.
        const int64_t tailLen = end - h - 1000;
        const bool slideCandidate
            = tailLen > 0 && energy(static_cast<int>(h), static_cast<int>(tailLen)) / static_cast<float>(tailLen) > 0.001f;

        const int64_t bodyLen = len - 1000;
        const bool noteOn
            = bodyLen > 0 && energy(static_cast<int>(off), static_cast<int>(bodyLen)) / static_cast<float>(bodyLen) > 0.001f;

        crossings.clear();
        periods.clear();
        bool armed = false;
        bool accent = false;
        float previous = 0.0f;
        for (int64_t k = off; k < end; ++k)
        {
            const float x = data[k];
            if (x < threshold)
                armed = true;
            if (x >= 0.0f && previous < 0.0f && armed)
            {
                crossings.push_back(k);
                armed = false;
            }
            if (std::fabs(x) > 0.5f)
                accent = true;
            previous = x;
        }
        for (size_t c = 1; c < crossings.size(); ++c)
            periods.push_back(static_cast<float>(crossings[c] - crossings[c - 1]));

        float period = 0.0f;
        const size_t m = periods.size();
        // After a slide candidate, the pitch is still moving. If the periods fall (first > last),
        // the smallest is taken; otherwise the largest.
        if (previousSlideCandidate && m >= 1)
        {
            float smallest = periods[0], largest = periods[0];
            for (float p : periods)
            {
                if (p < smallest) smallest = p;
                if (p > largest) largest = p;
            }
            period = periods.front() > periods.back() ? smallest : largest;
        }
        else
        {
            float sum = 0.0f;
            int used = 0;
            float before = 0.0f;
            for (float p : periods)
            {
                // Only periods within 10 samples of the one before are averaged. The first is
                // compared with 0, so it counts only if it is under 10.
                if (std::fabs(p - before) < 10.0f)
                {
                    sum += p;
                    ++used;
                }
                before = p;
            }
            period = used > 0 ? sum / static_cast<float>(used) : 0.0f;
        }

        // A step with sound but no usable period has no pitch to report: it is read as a rest.
        if (noteOn && period > 0.0f)
        {
            notes[i] = noteForPeriod(static_cast<double>(sampleRate), period);
            gates[i] = 1;
            slides[i] = slideCandidate ? 1 : 0;
            accents[i] = accent ? 1 : 0;
        }
        else
        {
            notes[i] = 1;
            gates[i] = 0;
            slides[i] = 0;
            accents[i] = 0;
        }
        // The slide decision for step i changes how step i+1 picks its period.
        previousSlideCandidate = slideCandidate;
    }
    return true;
}
