#include "WavetableSet.h"

#include <cmath>
#include <vector>

// How the tables are made
// -----------------------
// Every table holds one cycle of the waveform, summed from its Fourier series
// (saw: -(2/pi) sum sin(h t)/h over all h, rising from -1 to +1; square:
// (4/pi) sum sin(h t)/h over odd h, +1 in the first half cycle). Table t keeps
// the harmonics 1..H[t]; H falls geometrically from longestLength / 4 in table 0
// to 1 in the last table (repeated integers are dropped). A table is 4 H[t]
// samples long (table 0 exactly longestLength, none shorter than shortestLength),
// so linear interpolation has four points per cycle of its highest harmonic.
//
// The map gives a period key P (samples per cycle at 44.1 kHz) the richest table
// whose highest harmonic stays below Nyquist for that period: the first t with
// 2 H[t] < P (harmonic h of period P sits at 44100 h / P Hz). Keys 0..2 map to
// the last table. Everything is computed once, deterministically, in double
// precision and stored as floats. The voice's four sets are made this way when the
// program is built and carried in it as constant data (view() reads them).

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

WavetableSet* WavetableSet::create(Shape shape, int maxTables, int longestLength, int shortestLength)
{
    if (maxTables < 1)
        maxTables = 1;
    if (maxTables > 256)
        maxTables = 256;
    if (shortestLength < 4)
        shortestLength = 4;
    if (longestLength < shortestLength)
        longestLength = shortestLength;

    const int topHarmonic = longestLength / 4 > 1 ? longestLength / 4 : 1;
    std::vector<int> harmonics;
    harmonics.push_back(topHarmonic);
    for (int t = 1; t < maxTables; ++t)
    {
        const double fraction = maxTables > 1 ? static_cast<double>(t) / (maxTables - 1) : 1.0;
        const int h = static_cast<int>(std::lround(topHarmonic * std::pow(1.0 / topHarmonic, fraction)));
        if (h >= 1 && h < harmonics.back())
            harmonics.push_back(h);
    }
    if (harmonics.back() != 1 && static_cast<int>(harmonics.size()) < maxTables)
        harmonics.push_back(1);

    auto* set = new WavetableSet();
    set->tableCount = static_cast<int>(harmonics.size());
    set->ownedLengths = new int[set->tableCount];
    set->ownedOffsets = new int[set->tableCount];
    set->ownedHarmonics = new int[set->tableCount];
    set->harmonics = set->ownedHarmonics;
    int total = 0;
    for (int t = 0; t < set->tableCount; ++t)
    {
        int length = t == 0 ? longestLength : 4 * harmonics[t];
        if (length < shortestLength)
            length = shortestLength;
        set->ownedLengths[t] = length;
        set->ownedOffsets[t] = total;
        set->ownedHarmonics[t] = harmonics[t];
        total += length;
    }
    set->sampleCount = total;
    set->ownedSamples = new float[total];

    std::vector<double> sine;
    std::vector<double> cycle;
    for (int t = 0; t < set->tableCount; ++t)
    {
        const int length = set->ownedLengths[t];
        sine.assign(length, 0.0);
        for (int m = 0; m < length; ++m)
            sine[m] = std::sin(2.0 * kPi * m / length);
        cycle.assign(length, 0.0);
        const int step = shape == Shape::Square ? 2 : 1;
        for (int h = 1; h <= harmonics[t]; h += step)
        {
            const double amplitude = shape == Shape::Square ? 4.0 / (kPi * h) : -2.0 / (kPi * h);
            int index = 0;   // (h n) mod length
            for (int n = 0; n < length; ++n)
            {
                cycle[n] += amplitude * sine[index];
                index += h;
                while (index >= length)
                    index -= length;
            }
        }
        float* out = set->ownedSamples + set->ownedOffsets[t];
        for (int n = 0; n < length; ++n)
            out[n] = static_cast<float>(cycle[n]);
    }

    set->ownedMap = new uint8_t[kMapSize];
    for (int key = 0; key < kMapSize; ++key)
    {
        int table = set->tableCount - 1;
        for (int t = 0; t < set->tableCount; ++t)
        {
            if (2 * harmonics[t] < key)
            {
                table = t;
                break;
            }
        }
        set->ownedMap[key] = static_cast<uint8_t>(table);
    }

    set->map = set->ownedMap;
    set->lengths = set->ownedLengths;
    set->offsets = set->ownedOffsets;
    set->samples = set->ownedSamples;
    set->mapSize = kMapSize;
    return set;
}

WavetableSet* WavetableSet::view(const Constants& constants)
{
    auto* set = new WavetableSet();
    set->tableCount = constants.tableCount;
    set->sampleCount = constants.sampleCount;
    set->map = constants.map;
    set->lengths = constants.lengths;
    set->offsets = constants.offsets;
    set->harmonics = constants.harmonics;
    set->samples = constants.samples;
    set->mapSize = kMapSize;
    return set;
}

WavetableSet::~WavetableSet()
{
    delete[] ownedMap;
    delete[] ownedLengths;
    delete[] ownedOffsets;
    delete[] ownedSamples;
    delete[] ownedHarmonics;
}

void WavetableSet::release()
{
    if (--referenceCount <= 0)
        delete this;
}

int WavetableSet::getTableIndex(int key) const
{
    if (key < 0)
        key = 0;
    if (key > mapSize - 1)
        key = mapSize - 1;
    return map[key];
}

float WavetableSet::read(int key, float phase) const
{
    const int table = getTableIndex(key);
    const int length = lengths[table];
    const float* cycle = samples + offsets[table];
    const float x = phase * static_cast<float>(length);
    // the phase normally lies in 0..1; anything else (exactly 1, a jump past 1 or
    // below 0, NaN) is read inside this table instead of running off its end
    int i = 0;
    float fraction = 0.0f;
    if (x >= 0.0f && x < static_cast<float>(length))
    {
        i = static_cast<int>(x);
        fraction = x - static_cast<float>(i);
    }
    else if (x == static_cast<float>(length))
    {
        i = length - 1;
        fraction = 1.0f;
    }
    else if (std::isfinite(x))
    {
        double wrapped = std::fmod(static_cast<double>(x), static_cast<double>(length));
        if (wrapped < 0.0)
            wrapped += length;
        i = static_cast<int>(wrapped);
        if (i >= length)
            i = length - 1;
        fraction = static_cast<float>(wrapped - i);
    }
    const int next = i + 1 < length ? i + 1 : 0;
    const double value = static_cast<double>(cycle[i]) * (1.0 - fraction)
                         + static_cast<double>(fraction) * static_cast<double>(cycle[next]);
    return static_cast<float>(value);
}
