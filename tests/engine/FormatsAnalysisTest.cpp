// The audio-to-pattern analysis on synthetic audio made here.
#include "AnalysisBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A square wave starting with its low half: half = period / 2 low samples, the rest high.
void writeSquare(AnalysisBuffer& b, int start, int count, int period, float level)
{
    for (int i = 0; i < count; ++i)
    {
        const int phase = i % period;
        b.data[start + i] = phase < period / 2 ? -level : level;
    }
}
} // namespace

TEST(AnalysisBuffer, MeasurementsTreatOutsideAsSilence)
{
    AnalysisBuffer b(4, 44100);
    b.data[0] = 0.5f;
    b.data[1] = -2.0f;
    b.data[2] = 1.0f;
    b.data[3] = -0.25f;
    EXPECT_FLOAT_EQ(b.energy(-1, -1), 0.25f + 4.0f + 1.0f + 0.0625f);
    EXPECT_FLOAT_EQ(b.energy(1, 2), 5.0f);
    EXPECT_FLOAT_EQ(b.energy(2, 100), 1.0625f);
    EXPECT_FLOAT_EQ(b.energy(-5, 6), 0.25f);
    EXPECT_FLOAT_EQ(b.energy(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(b.peakMagnitude(-1, -1), 2.0f);
    EXPECT_FLOAT_EQ(b.peakMagnitude(2, 50), 1.0f);
    EXPECT_FLOAT_EQ(b.peakMagnitude(10, 5), 0.0f);
    EXPECT_FLOAT_EQ(b.peakMagnitude(0, 0), -1e8f);
    EXPECT_FLOAT_EQ(b.maxValue(4), 1.0f);
    EXPECT_FLOAT_EQ(b.minValue(4), -2.0f);
    EXPECT_FLOAT_EQ(b.maxValue(0), -1e8f);
    EXPECT_FLOAT_EQ(b.minValue(0), 1e8f);
    EXPECT_FLOAT_EQ(b.minValue(10), -2.0f);
    AnalysisBuffer negative(2, 44100);
    negative.data[0] = -1.0f;
    negative.data[1] = -3.0f;
    EXPECT_FLOAT_EQ(negative.maxValue(5), 0.0f);   // positions beyond the size count as 0
}

TEST(AnalysisBuffer, NoteFromPeriodIsTheNearestNote)
{
    // (ln(44100 / p) - ln(8.175799)) * 12 / ln 2, rounded to the nearest note: a tone in tune
    // measures a hair above or below its note, and either way reads as that note.
    struct Case { float period; int note; };
    const Case cases[] = {
        { 400.0f, 45 },       // 45.04
        { 401.0f, 45 },       // 44.996 (truncated, this read 44)
        { 337.5f, 48 },       // 47.98
        { 358.0f, 47 },       // 46.96
        { 342.10526f, 48 },   // 47.75
        { 401.5f, 45 },       // 44.97
        { 20000.0f, -23 },    // -22.69: below note 0 the nearest note is lower still
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnalysisBuffer::noteForPeriod(44100.0, c.period), c.note) << c.period;
    EXPECT_EQ(AnalysisBuffer::noteForPeriod(44100.0, 0.0f), 1);   // no pitch: never divides by zero
}

// A test loop of sixteen tones in tune, one per step, at the MIDI notes 36 to 51 (65.4 Hz to
// 155.6 Hz: periods 674.2 down to 283.5 samples at 44.1 kHz), 0.4 loud (below the accent
// level 0.5). Each step is 8000 samples. Crossings fall on whole samples, so the measured
// period is within a sample or two of the true one (at most 0.12 semitones at these
// periods): every tone reads back as its own note. A tone that sounds for 5000 samples leaves
// its last quarter silent: no slide, and its period is the mean. A tone over the whole step
// makes a slide candidate, and the next step takes its extreme period instead: the same notes.
TEST(AnalysisBuffer, TonesInTuneReadBackAsTheirNotes)
{
    constexpr int kSteps = 16;
    constexpr int kStepLength = 8000;
    const double pi = 3.14159265358979323846;
    struct Case { const char* name; int soundLength; int slide; };
    const Case cases[] = {
        { "gated tones", 5000, 0 },
        { "tones over the whole step", kStepLength, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnalysisBuffer b(kSteps * kStepLength, 44100);
        for (int k = 0; k < kSteps; ++k)
        {
            const double hz = 8.175798915636872 * std::pow(2.0, (36 + k) / 12.0);
            for (int j = 0; j < c.soundLength; ++j)
                b.data[k * kStepLength + j] = static_cast<float>(0.4 * std::sin(2.0 * pi * hz * j / 44100.0));
        }
        int notes[kSteps], gates[kSteps], accents[kSteps], slides[kSteps];
        ASSERT_TRUE(b.analyse(notes, gates, accents, slides, kSteps));
        for (int k = 0; k < kSteps; ++k)
        {
            EXPECT_EQ(notes[k], 36 + k) << "step " << k;
            EXPECT_EQ(gates[k], 1) << "step " << k;
            EXPECT_EQ(accents[k], 0) << "step " << k;
            EXPECT_EQ(slides[k], c.slide) << "step " << k;
        }
    }
}

TEST(AnalysisBuffer, SquareWavesGiveNoteGateSlideAndAccent)
{
    // Three steps of 8000 samples: a quiet square of period 400 over the whole step, a loud
    // square of period 401 over the whole step, silence.
    AnalysisBuffer b(24000, 44100);
    writeSquare(b, 0, 8000, 400, 0.3f);
    writeSquare(b, 8000, 8000, 401, 0.8f);

    int notes[3] = { -7, -7, -7 }, gates[3] = { -7, -7, -7 }, accents[3] = { -7, -7, -7 }, slides[3] = { -7, -7, -7 };
    ASSERT_TRUE(b.analyse(notes, gates, accents, slides, 3));
    // Step 0: mean period 400 (the first period is compared with 0 and left out), sound in
    // the last quarter: a slide candidate; level 0.3 is no accent.
    EXPECT_EQ(notes[0], 45);
    EXPECT_EQ(gates[0], 1);
    EXPECT_EQ(slides[0], 1);
    EXPECT_EQ(accents[0], 0);
    // Step 1: after a slide candidate the extreme period (401, 44.996) counts; level 0.8
    // accents.
    EXPECT_EQ(notes[1], 45);
    EXPECT_EQ(gates[1], 1);
    EXPECT_EQ(slides[1], 1);
    EXPECT_EQ(accents[1], 1);
    // Step 2: silence.
    EXPECT_EQ(notes[2], 1);
    EXPECT_EQ(gates[2], 0);
    EXPECT_EQ(slides[2], 0);
    EXPECT_EQ(accents[2], 0);
}

TEST(AnalysisBuffer, SilentTailIsNoSlideAndMeanPeriodFollows)
{
    // Step 0 sounds only in its first half (no slide candidate); step 1 then takes the mean.
    AnalysisBuffer b(16000, 44100);
    writeSquare(b, 0, 4000, 400, 0.3f);
    writeSquare(b, 8000, 8000, 400, 0.3f);
    int notes[2], gates[2], accents[2], slides[2];
    ASSERT_TRUE(b.analyse(notes, gates, accents, slides, 2));
    EXPECT_EQ(notes[0], 45);
    EXPECT_EQ(gates[0], 1);
    EXPECT_EQ(slides[0], 0);
    EXPECT_EQ(notes[1], 45);
    EXPECT_EQ(slides[1], 1);
}

TEST(AnalysisBuffer, StepsWithoutUsablePeriodAreRests)
{
    int notes[4] = { 9, 9, 9, 9 }, gates[4] = { 9, 9, 9, 9 }, accents[4] = { 9, 9, 9, 9 }, slides[4] = { 9, 9, 9, 9 };
    AnalysisBuffer b(8000, 44100);
    EXPECT_FALSE(b.analyse(notes, gates, accents, slides, 0));
    EXPECT_FALSE(b.analyse(notes, gates, accents, slides, -3));
    EXPECT_EQ(notes[0], 9);

    // Loud but constant: energy, no crossing, no period.
    for (int i = 0; i < 8000; ++i)
        b.data[i] = 0.6f;
    ASSERT_TRUE(b.analyse(notes, gates, accents, slides, 1));
    EXPECT_EQ(gates[0], 0);
    EXPECT_EQ(notes[0], 1);

    // Steps shorter than 1000 samples never hold a note.
    AnalysisBuffer tiny(1800, 44100);
    writeSquare(tiny, 0, 1800, 100, 0.9f);
    ASSERT_TRUE(tiny.analyse(notes, gates, accents, slides, 2));
    EXPECT_EQ(gates[0], 0);
    EXPECT_EQ(gates[1], 0);

    // More steps than samples, and an empty buffer.
    int many[64], g[64], a[64], s[64];
    ASSERT_TRUE(tiny.analyse(many, g, a, s, 64));
    AnalysisBuffer empty;
    ASSERT_TRUE(empty.analyse(many, g, a, s, 64));
    EXPECT_EQ(g[63], 0);
}

TEST(AnalysisBuffer, ZeroAfterNegativeCountsAsCrossing)
{
    // Period of 300 made of 150 samples at -0.5 then 150 at exactly 0.
    AnalysisBuffer b(6000, 44100);
    for (int i = 0; i < 6000; ++i)
        b.data[i] = (i % 300) < 150 ? -0.5f : 0.0f;
    int notes[1], gates[1], accents[1], slides[1];
    ASSERT_TRUE(b.analyse(notes, gates, accents, slides, 1));
    EXPECT_EQ(gates[0], 1);
    // ln(44100/300 / 8.175799) * 12 / ln 2 = 50.02 -> 50
    EXPECT_EQ(notes[0], 50);
}

TEST(AnalysisBuffer, StepAfterSlideCandidateTakesTheExtremePeriod)
{
    // Two steps of 8000 samples. Step 0 is a square of period 400 up to its end (a slide
    // candidate) or silence. Step 1 glides:
    //  rising: period 300 for 3000 samples, then 400: crossings 8150 + 300j (j 0..9), then
    //    11200 + 400j (j 0..11); periods 9 x 300, 350, 11 x 400. First < last: the largest,
    //    400, gives note 45. The mean path keeps 8 x 300 and 10 x 400 (each within 10 of the
    //    one before): 6400 / 18 = 355.56, note 47.08 -> 47.
    //  falling: period 400 for 4000 samples, then 300: periods 9 x 400, 350, 12 x 300. First >
    //    last: the smallest, 300, gives note 50 (50.02). The mean keeps 8 x 400 and 11 x 300:
    //    6500 / 19 = 342.1, note 47.75 -> 48.
    struct Case { const char* name; bool slideBefore; bool rising; int note; };
    const Case cases[] = {
        { "rising after a slide candidate", true, true, 45 },
        { "rising after silence", false, true, 47 },
        { "falling after a slide candidate", true, false, 50 },
        { "falling after silence", false, false, 48 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnalysisBuffer b(16000, 44100);
        if (c.slideBefore)
            writeSquare(b, 0, 8000, 400, 0.3f);
        if (c.rising)
        {
            writeSquare(b, 8000, 3000, 300, 0.3f);
            writeSquare(b, 11000, 5000, 400, 0.3f);
        }
        else
        {
            writeSquare(b, 8000, 4000, 400, 0.3f);
            writeSquare(b, 12000, 4000, 300, 0.3f);
        }
        int notes[2], gates[2], accents[2], slides[2];
        ASSERT_TRUE(b.analyse(notes, gates, accents, slides, 2));
        EXPECT_EQ(gates[0], c.slideBefore ? 1 : 0);
        EXPECT_EQ(slides[0], c.slideBefore ? 1 : 0);
        EXPECT_EQ(gates[1], 1);
        EXPECT_EQ(notes[1], c.note);
        EXPECT_EQ(slides[1], 1);    // step 1 sounds in its own last quarter
        EXPECT_EQ(accents[1], 0);   // 0.3 is not above 0.5
    }
}
