#include "VcaNoiseRecording.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

// How the hiss is made: an integer-only pseudo-random generator (xorshift64*, fixed
// seed) gives uniform numbers; the sum of four of them is a near-Gaussian white
// noise. A share of it through a slow one-pole (about 150 Hz) adds the warmer
// low end of an amplifier's noise, and a one-pole at about 9 kHz rounds off the
// top. Both filters run over the loop twice and only the second pass is kept, so
// the filter states at the end of the loop match those at its start and the
// loop joins without a step. The mean is removed and the result scaled to
// kTargetRms, rounded and held within the 16-bit range. The same samples come out
// on every run.

namespace
{
struct Recording
{
    int16_t s[VcaNoiseRecording::kLength];

    Recording()
    {
        constexpr int n = VcaNoiseRecording::kLength;
        std::vector<double> white(n);    // work space, freed again once the samples are made
        std::vector<double> shaped(n);

        uint64_t x = 0x2545F4914F6CDD1DULL;
        auto uniform = [&x]() {
            x ^= x >> 12;
            x ^= x << 25;
            x ^= x >> 27;
            const uint64_t r = x * 0x2545F4914F6CDD1DULL;
            return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0) - 0.5;
        };
        for (int i = 0; i < n; ++i)
            white[i] = uniform() + uniform() + uniform() + uniform();

        double low = 0.0, top = 0.0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < n; ++i)
            {
                low += 0.02 * (white[i] - low);                   // ~150 Hz at 44.1 kHz
                const double mixed = white[i] + 3.0 * low;
                top += 0.72 * (mixed - top);                      // ~9 kHz
                shaped[i] = top;
            }
        }

        double mean = 0.0;
        for (int i = 0; i < n; ++i)
            mean += shaped[i];
        mean /= n;
        double power = 0.0;
        for (int i = 0; i < n; ++i)
        {
            shaped[i] -= mean;
            power += shaped[i] * shaped[i];
        }
        const double scale = VcaNoiseRecording::kTargetRms / std::sqrt(power / n);
        for (int i = 0; i < n; ++i)
        {
            double v = std::nearbyint(shaped[i] * scale);
            if (v > 32767.0)
                v = 32767.0;
            if (v < -32767.0)
                v = -32767.0;
            s[i] = static_cast<int16_t>(v);
        }
    }
};
} // namespace

void VcaNoiseRecording::compute(int16_t* out)
{
    const auto recording = std::make_unique<Recording>();
    std::copy(std::begin(recording->s), std::end(recording->s), out);
}
