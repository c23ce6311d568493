// The band-limited wavetable sets and their read rule.
#include "Synth303.h"
#include "WavetableSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct SetCase
{
    const char* name;
    WavetableSet* (*create)();
    bool square;
    int maxTables;
    int longest;
    int shortest;
};

const SetCase kSets[] = {
    {"A saw", &WavetableSet::createSetA, false, 181, 2432, 49},
    {"B square", &WavetableSet::createSetB, true, 164, 1320, 174},
    {"C saw", &WavetableSet::createSetC, false, 194, 2522, 54},
    {"D square", &WavetableSet::createSetD, true, 193, 2519, 53},
};

// Magnitude of harmonic h of one table (plain DFT bin), scaled to the sine amplitude.
double harmonicMagnitude(const float* cycle, int length, int h)
{
    const double pi = 3.14159265358979323846;
    double re = 0.0;
    double im = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double angle = 2.0 * pi * h * n / length;
        re += cycle[n] * std::cos(angle);
        im += cycle[n] * std::sin(angle);
    }
    return 2.0 * std::sqrt(re * re + im * im) / length;
}
} // namespace

TEST(Wavetables, SizesAndMap)
{
    for (const SetCase& c : kSets)
    {
        SCOPED_TRACE(c.name);
        WavetableSet* set = c.create();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->mapSize, 22050);
        EXPECT_LE(set->getTableCount(), c.maxTables);
        EXPECT_GE(set->getTableCount(), 20);
        EXPECT_EQ(set->lengths[0], c.longest);
        int total = 0;
        for (int t = 0; t < set->getTableCount(); ++t)
        {
            EXPECT_EQ(set->offsets[t], total);
            EXPECT_GE(set->lengths[t], c.shortest);
            total += set->lengths[t];
        }
        EXPECT_EQ(set->getSampleCount(), total);
        // long periods (low notes) read table 0; the map never goes back to a richer
        // table as the period shortens; the shortest periods read the last table
        EXPECT_EQ(set->map[22049], 0);
        EXPECT_EQ(set->map[0], set->getTableCount() - 1);
        for (int key = 1; key < 22050; ++key)
            ASSERT_LE(set->map[key], set->map[key - 1]) << key;
        set->release();
    }
}

TEST(Wavetables, EveryTableIsBandLimitedForItsPeriods)
{
    for (const SetCase& c : kSets)
    {
        SCOPED_TRACE(c.name);
        WavetableSet* set = c.create();
        for (int t = 0; t < set->getTableCount(); ++t)
        {
            // the shortest period key that reads this table
            int shortestKey = -1;
            for (int key = 3; key < 22050; ++key)
                if (set->map[key] == t)
                {
                    shortestKey = key;
                    break;
                }
            if (shortestKey < 0)
                continue;
            const int length = set->lengths[t];
            const float* cycle = set->samples + set->offsets[t];
            // harmonic h of period P lies at 44100 h / P Hz: every h >= P / 2 would
            // reach Nyquist; none may be present (up to what the table can hold)
            const int firstForbidden = (shortestKey + 1) / 2;
            for (int h = firstForbidden; h < length / 2; ++h)
                ASSERT_LT(harmonicMagnitude(cycle, length, h), 1e-4) << "table " << t << " harmonic " << h;
            // the fundamental: saw 2/pi, square 4/pi
            EXPECT_NEAR(harmonicMagnitude(cycle, length, 1), c.square ? 4.0 / M_PI : 2.0 / M_PI, 1e-4) << t;
            if (t > 0 && t + 1 < set->getTableCount())
                t += 6;   // a sample of the tables keeps the test quick
        }
        set->release();
    }
}

TEST(Wavetables, ShapesOfTheRichestTables)
{
    WavetableSet* saw = WavetableSet::createSetA();
    // a rising saw: about -0.5 at a quarter cycle, +0.5 at three quarters
    EXPECT_NEAR(saw->read(22049, 0.25f), -0.5f, 0.01f);
    EXPECT_NEAR(saw->read(22049, 0.75f), 0.5f, 0.01f);
    saw->release();
    WavetableSet* square = WavetableSet::createSetB();
    EXPECT_NEAR(square->read(22049, 0.25f), 1.0f, 0.02f);
    EXPECT_NEAR(square->read(22049, 0.75f), -1.0f, 0.02f);
    square->release();
}

TEST(Wavetables, ReadRule)
{
    WavetableSet* set = WavetableSet::createSetA();
    const int t = set->map[5000];
    const int length = set->lengths[t];
    const float* cycle = set->samples + set->offsets[t];
    // phase (i + 0.25) / length blends samples i and i + 1 as 3:1
    const int i = 10;
    const float phase = (i + 0.25f) / length;
    const float x = phase * length;
    const float f = x - static_cast<int>(x);
    EXPECT_FLOAT_EQ(set->read(5000, phase),
                    static_cast<float>(cycle[i] * (1.0 - f) + f * static_cast<double>(cycle[i + 1])));
    // keys out of range read the end tables
    EXPECT_EQ(set->read(30000, 0.3f), set->read(22049, 0.3f));
    EXPECT_EQ(set->read(-5, 0.3f), set->read(0, 0.3f));
    // a phase of exactly 1 reads the last sample blended fully into the first
    EXPECT_EQ(set->read(5000, 1.0f), cycle[0]);
    // phases outside 0..1 read inside the table, one cycle over
    EXPECT_NEAR(set->read(5000, 1.5f), set->read(5000, 0.5f), 1e-5f);
    EXPECT_NEAR(set->read(5000, -0.25f), set->read(5000, 0.75f), 1e-5f);
    EXPECT_NEAR(set->read(5000, 7.125f), set->read(5000, 0.125f), 1e-4f);
    EXPECT_TRUE(std::isfinite(set->read(5000, std::nanf(""))));
    set->release();
}

TEST(Wavetables, VoicesShareTheSets)
{
    auto first = std::make_unique<Synth303>();
    auto second = std::make_unique<Synth303>();
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(first->wavetableSet[w], second->wavetableSet[w]);
    const float before = second->wavetableSet[0]->read(100, 0.3f);
    first.reset();
    EXPECT_EQ(second->wavetableSet[0]->read(100, 0.3f), before);
}
