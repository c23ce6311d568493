// The pattern record and its in-place edits.
#include "Pattern.h"
#include "RuntimeRandom.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace
{
// Steps A, B, C, ... told apart by pitch; flags kept simple.
Pattern lettered(int length)
{
    // Pitch equals the index on all kMaxSteps slots, so steps past the length act as markers for
    // edits that should stop at the length.
    Pattern p;
    p.setLength(length);
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>(i);
        p.steps[i].flags = kStepGate;
    }
    return p;
}

std::string pitches(const Pattern& p, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('A' + p.steps[i].pitch);
    return s;
}

// The buffer is filled with 'x' so that unwritten bytes would show. Since the expected names have
// three characters, each call must write three characters and a terminating zero.
std::string name(int pitch, int flags, bool pitchOnly = false)
{
    PatternStep step;
    step.pitch = static_cast<int8_t>(pitch);
    step.flags = static_cast<uint8_t>(flags);
    char out[4] = {'x', 'x', 'x', 'x'};
    if (pitchOnly)
        PatternStep::pitchName(step, out);
    else
        PatternStep::noteName(step, out);
    return std::string(out);
}
} // namespace

TEST(PatternRecord, LayoutAndConstruction)
{
    // 132 bytes is a 4-byte header followed by 64 two-byte steps. A change to the layout fails the
    // build here.
    static_assert(sizeof(Pattern) == 132, "");
    static_assert(offsetof(Pattern, header) == 0, "");
    static_assert(offsetof(Pattern, steps) == 4, "");
    // Each flag is a single bit from 1 to 32, so the flags combine with | and a step's byte can
    // still carry the unnamed bit 0x40.
    EXPECT_EQ(kStepGate, 1);
    EXPECT_EQ(kStepUp, 2);
    EXPECT_EQ(kStepDown, 4);
    EXPECT_EQ(kStepSlide, 8);
    EXPECT_EQ(kStepAccent, 16);
    EXPECT_EQ(kStepTie, 32);

    Pattern p;
    // A new pattern has header 16, meaning length 16 with no shuffle or triplet, and all steps
    // zero. initEmpty zeroes the header as well.
    EXPECT_EQ(p.header, 16u);
    for (const PatternStep& s : p.steps)
    {
        EXPECT_EQ(s.pitch, 0);
        EXPECT_EQ(s.flags, 0);
    }
    p.steps[5].pitch = 3;
    p.initEmpty();
    EXPECT_EQ(p.header, 0u);
    EXPECT_EQ(p.steps[5].pitch, 0);
}

TEST(PatternRecord, HeaderFields)
{
    Pattern p;
    // length 20, shuffle 90, triplet: 20 | 90 << 8 | 1 << 31 = 0x80005A14
    p.setLength(20);
    p.setShuffle(90);
    p.setTriplet(true);
    // 20 is 0x14 in the low byte, 90 is 0x5A in the next byte, and triplet is bit 31.
    EXPECT_EQ(p.header, 0x80005A14u);
    EXPECT_EQ(p.getLength(), 20);
    EXPECT_EQ(p.getShuffle(), 90);
    EXPECT_TRUE(p.isTriplet());
    // the shuffle is the second byte in memory
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&p.header)[1], 90);
    p.setLength(0);
    // setLength holds its argument to 1..64, so 0 becomes 1 and 200 becomes 64, while shuffle and
    // triplet stay.
    EXPECT_EQ(p.getLength(), 1);
    p.setLength(200);
    EXPECT_EQ(p.getLength(), 64);
    EXPECT_EQ(p.getShuffle(), 90);
    EXPECT_TRUE(p.isTriplet());
    p.setTriplet(false);
    // The header now reads 0x40 = 64 for the length, 0x5A for the shuffle, and no triplet bit.
    EXPECT_EQ(p.header, 0x00005A40u);

    // a damaged 7-bit length field plays within 1..64
    p.header = 0;
    // getPlayLength clamps the raw field instead of trusting it: 0 plays as 1 step, and 100 plays
    // as 64.
    EXPECT_EQ(p.getPlayLength(), 1);
    p.header = 100;
    EXPECT_EQ(p.getPlayLength(), 64);
}

TEST(PatternRecord, CopyFromCopiesEverything)
{
    Pattern a = lettered(7);
    a.setShuffle(33);
    a.steps[63].flags = 0xFF;
    Pattern b;
    b.copyFrom(a);
    // The byte comparison includes step 63, far beyond length 7.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Pattern)), 0);
}

TEST(PatternEdits, ClearAndResetSteps)
{
    for (int gate : {0, 1, 5})
    {
        Pattern p = lettered(10);
        p.setTriplet(true);
        p.setShuffle(12);
        // Any non-zero gate argument, 5 included, writes plain kStepGate. The shuffle survives and
        // the triplet is cleared.
        p.clear(gate);
        EXPECT_FALSE(p.isTriplet());
        EXPECT_EQ(p.getShuffle(), 12);
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(p.steps[i].pitch, 0);
            EXPECT_EQ(p.steps[i].flags, gate ? kStepGate : 0);
        }
        EXPECT_EQ(p.steps[10].pitch, 10);   // beyond the length: untouched
    }
    Pattern p = lettered(3);
    p.steps[1].flags = kStepAccent | kStepSlide;
    p.setTriplet(true);
    // resetSteps acts like clear(1): within the length, each step gets pitch 0 and a bare gate,
    // and step 3 beyond length 3 keeps its pitch.
    p.resetSteps();
    EXPECT_FALSE(p.isTriplet());
    EXPECT_EQ(p.steps[1].flags, kStepGate);
    EXPECT_EQ(p.steps[1].pitch, 0);
    EXPECT_EQ(p.steps[3].pitch, 3);
}

TEST(PatternEdits, Transpose)
{
    struct Case
    {
        int pitch;
        int semitones;
        int expected;
    };
    // c < 0 -> c + 37, c > 36 -> 0
    const Case cases[] = {{36, 1, 0}, {0, -1, 36}, {-12, -1, 24}, {5, 1, 6}, {20, -1, 19}, {35, 1, 36}};
    for (const Case& c : cases)
    {
        Pattern p;
        p.setLength(1);
        p.steps[0].pitch = static_cast<int8_t>(c.pitch);
        p.steps[0].flags = kStepSlide;
        p.steps[1].pitch = 36;
        // From the cases: 36 + 1 = 37 is above 36 and becomes 0; 0 - 1 = -1 becomes 36; -12 - 1 =
        // -13 becomes -13 + 37 = 24. Flags and step 1, which lies past length 1, are untouched.
        p.transpose(c.semitones);
        EXPECT_EQ(p.steps[0].pitch, c.expected) << c.pitch << " " << c.semitones;
        EXPECT_EQ(p.steps[0].flags, kStepSlide);
        EXPECT_EQ(p.steps[1].pitch, 36);
    }
}

TEST(PatternEdits, RotateAndRepeat)
{
    Pattern p = lettered(4);
    // rotate(-1) moves the first length steps left and rotate(1) moves them right. E and F past
    // the length stay in place.
    p.rotate(-1);
    EXPECT_EQ(pitches(p, 6), "BCDAEF");
    p = lettered(4);
    p.rotate(1);
    EXPECT_EQ(pitches(p, 6), "DABCEF");

    p = lettered(1);
    // With length 1 there is nothing to rotate.
    p.rotate(1);
    EXPECT_EQ(pitches(p, 2), "AB");

    p = lettered(3);
    // Every one of the 64 slots gets step i mod 3, and the length stays 3.
    p.repeatSteps();
    EXPECT_EQ(pitches(p, 8), "ABCABCAB");
    EXPECT_EQ(p.steps[63].pitch, 0);   // 63 mod 3 = 0
    EXPECT_EQ(p.getLength(), 3);

    p = lettered(5);
    p.header = 0;   // damaged length: repeats step 0, no division by zero
    // A zero length field repeats step 0 into every slot.
    p.repeatSteps();
    EXPECT_EQ(pitches(p, 3), "AAA");
}

TEST(PatternEdits, NormalizeFlags)
{
    Pattern p;
    p.setLength(6);
    p.steps[0].flags = kStepGate | kStepSlide | kStepAccent;
    p.steps[1].flags = kStepGate | kStepSlide;
    p.steps[2].flags = kStepGate;
    p.steps[3].flags = kStepGate;
    p.steps[4].flags = kStepSlide | kStepAccent;   // a rest loses both
    p.steps[5].flags = kStepGate;
    // Step 0's accented slide passes the accent to step 1. Step 1 also slides, so step 2 gains the
    // accent too. Step 2 does not slide, so step 3 stays plain. Step 4 is a rest and loses both
    // its slide and its accent.
    p.normalizeFlags();
    EXPECT_EQ(p.steps[0].flags, kStepGate | kStepSlide | kStepAccent);
    EXPECT_EQ(p.steps[1].flags, kStepGate | kStepSlide | kStepAccent);
    EXPECT_EQ(p.steps[2].flags, kStepGate | kStepAccent);
    EXPECT_EQ(p.steps[3].flags, kStepGate);
    EXPECT_EQ(p.steps[4].flags, 0);
    EXPECT_EQ(p.steps[5].flags, kStepGate);

    // the chain rule does not look at gates: a rest after an accented slide gets the accent
    Pattern q;
    q.setLength(3);
    q.steps[0].flags = kStepGate | kStepSlide | kStepAccent;
    q.steps[1].flags = 0;
    q.steps[2].flags = kStepGate;
    q.normalizeFlags();
    // Step 1 gains the accent even though it is a rest. It has no slide, so step 2 stays plain.
    EXPECT_EQ(q.steps[1].flags, kStepAccent);
    EXPECT_EQ(q.steps[2].flags, kStepGate);

    // the chain stops at the length
    Pattern r;
    r.setLength(2);
    r.steps[0].flags = kStepGate | kStepSlide | kStepAccent;
    r.steps[1].flags = kStepGate | kStepSlide;
    r.steps[2].flags = kStepGate;
    r.normalizeFlags();
    // Step 1 still slides, but the chain stops at length 2, so step 2 gets no accent.
    EXPECT_EQ(r.steps[1].flags, kStepGate | kStepSlide | kStepAccent);
    EXPECT_EQ(r.steps[2].flags, kStepGate);
}

TEST(PatternEdits, SetFromAnalysis)
{
    struct Case
    {
        int note;
        int pitch;
        int octaveFlags;
    };
    // e = floor(note / 12): < 3 down, > 3 up, > 4 adds 12 to the pitch class
    const Case cases[] = {
        {50, 2, kStepUp},     // e 4
        {66, 18, kStepUp},    // e 5: 6 + 12
        {20, 8, kStepDown},   // e 1
        {36, 0, 0},           // e 3
        {47, 11, 0},
        {60, 12, kStepUp},
        {24, 0, kStepDown},
        {-5, 7, kStepDown},   // -5 mod 12 = -5, raised by 12
    };
    const int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    int notes[count];
    int gates[count];
    int accents[count];
    int slides[count];
    for (int i = 0; i < count; ++i)
    {
        notes[i] = cases[i].note;
        // Gates fall on even indices, accents on multiples of 3, and the slide only on index 1, so
        // each flag varies independently across the cases.
        gates[i] = i % 2 == 0;
        accents[i] = i % 3 == 0;
        slides[i] = i == 1;
    }
    Pattern p;
    p.steps[0].flags = kStepTie | kStepUp | kStepDown;   // tie kept, octave flags replaced
    p.setShuffle(7);
    // The length becomes count, the shuffle of 7 is kept, and step 0 keeps its tie while its
    // octave flags are rewritten from the note.
    p.setFromAnalysis(count, notes, gates, accents, slides);
    EXPECT_EQ(p.getLength(), count);
    EXPECT_EQ(p.getShuffle(), 7);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(cases[i].note);
        EXPECT_EQ(p.steps[i].pitch, cases[i].pitch);
        int flags = cases[i].octaveFlags;
        if (gates[i])
            flags |= kStepGate;
        if (accents[i])
            flags |= kStepAccent;
        if (slides[i])
            flags |= kStepSlide;
        if (i == 0)
            flags |= kStepTie;
        EXPECT_EQ(p.steps[i].flags, flags);
    }

    // a count above 64 fills 64 steps and no more
    int many[80] = {};
    Pattern big;
    // 80 entries fill 64 steps, and the length is held at 64.
    big.setFromAnalysis(80, many, many, many, many);
    EXPECT_EQ(big.getLength(), 64);
}

TEST(PatternEdits, Insertions)
{
    // insertRest(3): steps 2..length-2 one place later, step 3 loses its gate
    Pattern p = lettered(6);
    p.insertRest(3);
    EXPECT_EQ(pitches(p, 7), "ABCCDEG");
    EXPECT_EQ(p.steps[3].flags, 0);
    EXPECT_EQ(p.steps[2].flags, kStepGate);

    p = lettered(6);
    // insertTie shifts the steps like insertRest, but step 2 gains a slide and the copy at step 3
    // keeps its gate.
    p.insertTie(3);
    EXPECT_EQ(pitches(p, 7), "ABCCDEG");
    EXPECT_EQ(p.steps[2].flags, kStepGate | kStepSlide);
    EXPECT_EQ(p.steps[3].flags, kStepGate);

    p = lettered(6);
    p.insertRest(0);   // nothing before step 0
    EXPECT_EQ(pitches(p, 6), "ABCDEF");

    p = lettered(6);
    // shiftStepsRight makes only the shift; step 2 keeps its plain gate.
    p.shiftStepsRight(2);
    EXPECT_EQ(pitches(p, 7), "ABCCDEG");
    EXPECT_EQ(p.steps[2].flags, kStepGate);

    // insertSlideCopy with the generator seeded to 1: first draw 41, 41 mod 5 = 1
    RuntimeRandom::seed(1);
    p = lettered(6);
    // The draw 41 mod 5 picks step 1: it gains a slide and is copied into step 2, pushing C..E one
    // place later, while G past the length stays.
    p.insertSlideCopy();
    EXPECT_EQ(pitches(p, 7), "ABBCDEG");
    EXPECT_EQ(p.steps[1].flags, kStepGate | kStepSlide);
    EXPECT_EQ(p.steps[2].flags, kStepGate);

    p = lettered(1);
    // With one step, insertSlideCopy changes nothing.
    p.insertSlideCopy();   // needs two steps: no change
    EXPECT_EQ(pitches(p, 2), "AB");
    EXPECT_EQ(p.steps[0].flags, kStepGate);
}

TEST(PatternEdits, CountTiedSteps)
{
    Pattern p;
    p.setLength(6);
    p.steps[1].flags = kStepTie;
    p.steps[2].flags = kStepTie | kStepGate;
    p.steps[4].flags = kStepTie;
    p.steps[6].flags = kStepTie;   // beyond the length
    // The count is the start step plus the run of tied steps directly after it, stopping at the
    // length; the gate does not matter. From 0 that is steps 0..2 = 3, from 3 it is steps 3..4 =
    // 2, and from 5 it is 1, because step 6 is past the length.
    EXPECT_EQ(p.countTiedSteps(0), 3);
    EXPECT_EQ(p.countTiedSteps(1), 2);
    EXPECT_EQ(p.countTiedSteps(3), 2);
    EXPECT_EQ(p.countTiedSteps(5), 1);
}

TEST(PatternEdits, RandomizeFromSeededGenerator)
{
    // the generator's first draws after seed 1:
    // 41 18467 6334 26500 19169 15724 | 11478 29358 26962 24464 5705 28145
    // step 0: 41 odd -> accent; 18467 % 4 = 3 -> gate; 6334 % 3 = 1 -> no slide;
    //         26500 even -> no up; 19169 odd -> down; 15724 % 14 = 2
    // step 1: 11478 even; 29358 % 4 = 2 -> gate; 26962 % 3 = 1; 24464 even;
    //         5705 odd -> down; 28145 % 14 = 5
    RuntimeRandom::seed(1);
    Pattern p;
    p.setLength(2);
    p.steps[2].pitch = 30;
    p.randomize();
    EXPECT_EQ(p.steps[0].pitch, 2);
    EXPECT_EQ(p.steps[0].flags, kStepGate | kStepAccent | kStepDown);
    EXPECT_EQ(p.steps[1].pitch, 5);
    EXPECT_EQ(p.steps[1].flags, kStepGate | kStepDown);
    // Only the first 2 steps are drawn, so step 2 keeps pitch 30.
    EXPECT_EQ(p.steps[2].pitch, 30);
}

TEST(PatternEdits, ShuffleStepsIsAPermutation)
{
    // seed 1, length 4: 41 % 4 = 1, 18467 % 4 = 3, 6334 % 4 = 2, 26500 % 4 = 0 -> B D C A
    RuntimeRandom::seed(1);
    Pattern p = lettered(4);
    p.shuffleSteps();
    EXPECT_EQ(pitches(p, 5), "BDCAE");

    RuntimeRandom::seed(12345);
    Pattern q = lettered(64);
    // Whatever the seed, the 64 pitches 0..63 must each appear once afterwards, so the shuffle
    // only reorders steps.
    q.shuffleSteps();
    bool seen[64] = {};
    for (const PatternStep& s : q.steps)
        seen[s.pitch] = true;
    for (bool b : seen)
        EXPECT_TRUE(b);
}

TEST(PatternStepNames, NoteAndPitchNames)
{
    EXPECT_EQ(name(0, 0), "C-3");
    // The octave is 3 + floor(pitch / 12), plus 1 for kStepUp and minus 1 for kStepDown. So 13
    // with down is C# in octave 3 + 1 - 1 = 3, and -1 is B in octave 2.
    EXPECT_EQ(name(13, kStepDown), "C#3");
    EXPECT_EQ(name(-1, 0), "B-2");
    EXPECT_EQ(name(-12, 0), "C-2");
    EXPECT_EQ(name(11, kStepUp), "B-4");
    // With both flags set, up and down cancel: 36 gives octave 3 + 3 = 6.
    EXPECT_EQ(name(36, kStepUp | kStepDown), "C-6");
    EXPECT_EQ(name(9, 0), "A-3");
    // the note name's octave digit is not limited: pitch 127 up is class 7 (G-),
    // octave 3 + 10 + 1 = 14, '0' + 14 = '>'; pitch -128 down is class 4 (E-),
    // octave 3 + floor(-10.67) - 1 = 3 - 11 - 1 = -9, '0' - 9 = '\''
    EXPECT_EQ(name(127, kStepUp), "G->");
    EXPECT_EQ(name(-128, kStepDown), "E-'");
    EXPECT_EQ(name(84, 0), "C-:");   // 3 + 7 = 10
    // pitchName: octave (pitch + 36) / 12 in 0..9, flags ignored
    EXPECT_EQ(name(0, kStepUp, true), "C-3");
    // pitchName uses (pitch + 36) / 12 held to 0..9. For -100, that is -64 / 12, held at 0, and
    // -100 = -9 x 12 + 8 gives class 8, G#.
    EXPECT_EQ(name(-36, 0, true), "C-0");
    EXPECT_EQ(name(100, 0, true), "E-9");   // (136 / 12 = 11) held at 9
    EXPECT_EQ(name(-100, 0, true), "G#0");
}
