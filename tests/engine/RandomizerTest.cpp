// The advanced pattern randomiser: fixed-seed output, densities, scales, ranges and the
// handling of out-of-range settings from a restored state.

#include "AdvancedRandom.h"
#include "Pattern.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The generator x := x * 196314165 + 907633515 (mod 2^32), run from seed 12345:
//  draw  value        mod5 mod4 mod12
//   1    2044445496    1    0    0
//   2    2842275331    1    3    7
//   3    2479683082    2    2   10
//   4    4116937597    2    1    1
//   5     113600588    3    0    8
//   6    2548247335    0    3    7
//   7    2745593470    0    2   10
//   8    2493594497    2    1    5
//   9    1146894624    4    0    0
//  10    1007007499    4    3    7
//  11     190510258    3    2   10
//  12     881841221    1    1    5
//  13    2761091508    3    0    0
//  14     769693103    3    3   11
//  15    2971901094    4    2    6
//  16    3914361289    4    1    1
//  17    2497048072    2    0    4
//  18     481807123    3    3    7
//  19    3156556378    3    2   10
constexpr uint32_t kSeed = 12345;
constexpr uint32_t kDraw1 = 2044445496u;
constexpr uint32_t kDraw19 = 3156556378u;

AdvancedRandom applied()
{
    AdvancedRandom settings;
    settings.apply = 1;
    return settings;
}

void setAllowed(AdvancedRandom& settings, std::initializer_list<int> notes)
{
    for (int& s : settings.scale)
        s = 0;
    for (int n : notes)
        settings.scale[n] = 1;
}

int countFlag(const Pattern& p, int first, int last, uint8_t flag)
{
    int count = 0;
    for (int i = first; i < last; ++i)
        count += (p.steps[i].flags & flag) != 0 ? 1 : 0;
    return count;
}

} // namespace

TEST(AdvancedRandomSettings, DefaultsAndLayout)
{
    const AdvancedRandom s;
    EXPECT_EQ(sizeof(AdvancedRandom), 30 * sizeof(int));
    EXPECT_EQ(s.patLength, 16);
    EXPECT_EQ(s.upperRange, 1);
    EXPECT_EQ(s.lowerRange, 1);
    EXPECT_EQ(s.upperRange2, 1);
    EXPECT_EQ(s.lowerRange2, 1);
    EXPECT_EQ(s.noteDensity, 100);
    EXPECT_EQ(s.gateDensity, 100);
    EXPECT_EQ(s.slideDensity, 0);
    EXPECT_EQ(s.accentDensity, 50);
    for (int n : s.scale)
        EXPECT_EQ(n, 1);
    EXPECT_EQ(s.fixedScale, 0);
    EXPECT_EQ(s.randomizeNote, 1);
    EXPECT_EQ(s.randomizeGate, 1);
    EXPECT_EQ(s.randomizeSlide, 1);
    EXPECT_EQ(s.randomizeAccent, 1);
    EXPECT_EQ(s.root, 0);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.seed, 12345);
    EXPECT_EQ(s.apply, 0);
    // Field order is the stored order: patLength first, apply last.
    const int* raw = reinterpret_cast<const int*>(&s);
    EXPECT_EQ(raw[0], 16);
    EXPECT_EQ(raw[5], 100);
    EXPECT_EQ(raw[8], 50);
    EXPECT_EQ(raw[28], 12345);
}

// Length 4 with the default settings, traced through the draw table above:
//  octaves, draws 1..4 (mod 5 minus 2): -1, -1, 0, 0 -> pitches -12, -12, 0, 0
//  4 note positions (mod 4), each followed by one note draw (every note allowed):
//    d5 -> 0, d6 note 7: step 0 = -5
//    d7 -> 2, d8 note 5: step 2 = 5
//    d9 -> 0 taken, d10 -> 3, d11 note 10: step 3 = 10
//    d12 -> 1, d13 note 0: step 1 = -12
//  gate 100 %: d14..d17 -> 3, 2, 1, 0: all four gated
//  slide 0 %: no draw, no slide
//  accent 50 % -> 2 positions: d18 -> 3, d19 -> 2
TEST(PatternRandomizeAdvanced, FixedSeedLengthFourWorkedByHand)
{
    Pattern p;
    p.header |= (7u << 8) | Pattern::kTripletBit;  // shuffle 7 and triplet survive
    p.steps[1].flags = kStepUp | kStepSlide;
    p.steps[10].pitch = 9;
    p.steps[10].flags = kStepGate | kStepAccent;

    AdvancedRandom s = applied();
    s.patLength = 4;
    uint32_t state = kSeed;
    p.randomizeAdvanced(s, state);

    EXPECT_EQ(p.getLength(), 4);
    EXPECT_EQ(p.getShuffle(), 7);
    EXPECT_TRUE(p.isTriplet());
    const int pitches[4] = { -5, -12, 5, 10 };
    const uint8_t flags[4] = { kStepGate, kStepGate, kStepGate | kStepAccent, kStepGate | kStepAccent };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.steps[i].pitch, pitches[i]) << "step " << i;
        EXPECT_EQ(p.steps[i].flags, flags[i]) << "step " << i;
    }
    // Beyond the length nothing changes.
    EXPECT_EQ(p.steps[10].pitch, 9);
    EXPECT_EQ(p.steps[10].flags, kStepGate | kStepAccent);
    EXPECT_EQ(state, kDraw19);
}

TEST(PatternRandomizeAdvanced, ApplyOffChangesNothing)
{
    Pattern p;
    p.steps[3].pitch = 7;
    p.steps[3].flags = kStepAccent;
    Pattern before;
    before.copyFrom(p);

    AdvancedRandom s;  // apply 0
    s.patLength = 4;
    uint32_t state = kSeed;
    p.randomizeAdvanced(s, state);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(Pattern)), 0);
    EXPECT_EQ(state, kSeed);
}

TEST(PatternRandomizeAdvanced, SameSeedSamePatternOtherSeedOtherPattern)
{
    AdvancedRandom s = applied();
    s.slideDensity = 30;
    Pattern a, b, c;
    uint32_t sa = 777, sb = 777, sc = 778;
    a.randomizeAdvanced(s, sa);
    b.randomizeAdvanced(s, sb);
    c.randomizeAdvanced(s, sc);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Pattern)), 0);
    EXPECT_EQ(sa, sb);
    EXPECT_NE(std::memcmp(&a, &c, sizeof(Pattern)), 0);
}

TEST(PatternRandomizeAdvanced, RangesOffAndNoNotesGiveRootOnly)
{
    Pattern p;
    for (auto& step : p.steps)
        step.flags = kStepUp | kStepDown;
    AdvancedRandom s = applied();
    s.upperRange = s.lowerRange = s.upperRange2 = s.lowerRange2 = 0;
    s.noteDensity = 0;
    s.root = 5;
    uint32_t state = 99;
    p.randomizeAdvanced(s, state);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(p.steps[i].pitch, 5) << "step " << i;
        EXPECT_EQ(p.steps[i].flags & (kStepUp | kStepDown), 0) << "step " << i;
    }
    EXPECT_EQ(p.steps[16].flags, kStepUp | kStepDown);
}

TEST(PatternRandomizeAdvanced, DensitiesGiveExactCounts)
{
    Pattern p;
    for (auto& step : p.steps)
        step.flags = kStepSlide;
    AdvancedRandom s = applied();  // length 16, gate 100, slide 0, accent 50
    uint32_t state = 4242;
    p.randomizeAdvanced(s, state);
    EXPECT_EQ(countFlag(p, 0, 16, kStepGate), 16);
    EXPECT_EQ(countFlag(p, 0, 16, kStepSlide), 0);
    EXPECT_EQ(countFlag(p, 0, 16, kStepAccent), 8);
    EXPECT_EQ(countFlag(p, 16, 64, kStepSlide), 48);  // beyond the length: untouched
    EXPECT_EQ(countFlag(p, 16, 64, kStepGate), 0);

    // 25 % of 12 steps = 3 gates, 10 % of 12 = 1 slide (integer division).
    s.patLength = 12;
    s.gateDensity = 25;
    s.slideDensity = 10;
    s.accentDensity = 0;
    p.randomizeAdvanced(s, state);
    EXPECT_EQ(countFlag(p, 0, 12, kStepGate), 3);
    EXPECT_EQ(countFlag(p, 0, 12, kStepSlide), 1);
    EXPECT_EQ(countFlag(p, 0, 12, kStepAccent), 0);
}

TEST(PatternRandomizeAdvanced, SwitchedOffPartsStayAsTheyWere)
{
    Pattern p;
    for (int i = 0; i < 16; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>(i);
        p.steps[i].flags = (i % 2) ? kStepGate : kStepAccent;
    }
    Pattern before;
    before.copyFrom(p);
    AdvancedRandom s = applied();
    s.randomizeNote = s.randomizeGate = s.randomizeSlide = s.randomizeAccent = 0;
    uint32_t state = kSeed;
    p.randomizeAdvanced(s, state);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(Pattern)), 0);
    EXPECT_EQ(state, kSeed);
}

TEST(PatternRandomizeAdvanced, FixedScaleWalksAllowedNotesUpward)
{
    Pattern p;
    AdvancedRandom s = applied();
    s.fixedScale = 1;
    s.upperRange = s.lowerRange = s.upperRange2 = s.lowerRange2 = 0;
    s.noteDensity = 0;  // not used by the fixed scale
    s.randomizeGate = s.randomizeSlide = s.randomizeAccent = 0;
    setAllowed(s, { 0, 4, 7 });
    uint32_t state = kSeed;
    p.randomizeAdvanced(s, state);
    const int expected[3] = { 0, 4, 7 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.steps[i].pitch, expected[i % 3]) << "step " << i;

    // With no allowed note every step keeps root and octave only.
    Pattern q;
    setAllowed(s, {});
    s.root = 2;
    q.randomizeAdvanced(s, state);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q.steps[i].pitch, 2) << "step " << i;
}

// Seed 4, length 1, only the note part generated:
//  draw 1 mod 5 = 0 -> octave -2 (pitch -24), draw 2 -> position 0,
//  draws 3..18 mod 12: 9 8 3 2 9 8 7 2 5 8 7 10 5 0 11 6
//  Note 11 turns up at the 15th note draw (draw 17): it is added.
//  Note 6 turns up only at the 16th (draw 18): the pitch stays.
//  No allowed note at all: 16 note draws, the pitch stays.
TEST(PatternRandomizeAdvanced, NoteSearchUsesOnlyTheFirstFifteenDraws)
{
    struct Case
    {
        std::initializer_list<int> allowed;
        int pitch;
        uint32_t finalState;
    };
    const Case cases[] = {
        { { 11 }, -24 + 11, 2167965263u },
        { { 6 }, -24, 1783295430u },
        { {}, -24, 1783295430u },
    };
    for (const Case& c : cases)
    {
        Pattern p;
        AdvancedRandom s = applied();
        s.patLength = 1;
        s.randomizeGate = s.randomizeSlide = s.randomizeAccent = 0;
        setAllowed(s, c.allowed);
        uint32_t state = 4;
        p.randomizeAdvanced(s, state);
        EXPECT_EQ(p.steps[0].pitch, c.pitch);
        EXPECT_EQ(state, c.finalState);
    }
}

TEST(PatternRandomizeAdvanced, OutOfRangeStoredSettingsStayInsideThePattern)
{
    // Length above 64 and densities above 100: limited to 64 steps and 100 percent,
    // so every step is gated, slid and accented and the position search ends.
    Pattern p;
    AdvancedRandom s = applied();
    s.patLength = 200;
    s.gateDensity = 250;
    s.slideDensity = 1000;
    s.accentDensity = 101;
    s.noteDensity = 400;
    uint32_t state = kSeed;
    p.randomizeAdvanced(s, state);
    EXPECT_EQ(p.getLength(), 64);
    EXPECT_EQ(countFlag(p, 0, 64, kStepGate), 64);
    EXPECT_EQ(countFlag(p, 0, 64, kStepSlide), 64);
    EXPECT_EQ(countFlag(p, 0, 64, kStepAccent), 64);

    // Negative densities choose nothing.
    s.patLength = 8;
    s.gateDensity = -20;
    s.slideDensity = 0;
    s.accentDensity = -1;
    p.randomizeAdvanced(s, state);
    EXPECT_EQ(countFlag(p, 0, 8, kStepGate), 0);
    EXPECT_EQ(countFlag(p, 0, 8, kStepAccent), 0);

    // A length of 0 or below: the pattern gets length 1, step 0 its octave (one draw)
    // and no positions are drawn at all.
    for (int length : { 0, -5 })
    {
        Pattern q;
        q.steps[0].flags = kStepGate | kStepAccent;
        AdvancedRandom z = applied();
        z.patLength = length;
        uint32_t st = kSeed;
        q.randomizeAdvanced(z, st);
        EXPECT_EQ(q.getLength(), 1);
        EXPECT_EQ(q.steps[0].pitch, -12);  // draw 1 mod 5 = 1 -> octave -1
        EXPECT_EQ(q.steps[0].flags, 0);
        EXPECT_EQ(st, kDraw1);
    }
}
