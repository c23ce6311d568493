// Notes played from MIDI or the keypad, and their step recording.
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
class FixedTuning : public TuningClient
{
public:
    double noteFrequency(int note, int midiChannel) const override
    {
        lastNote = note;
        lastChannel = midiChannel;
        return 1000.0 + note;
    }
    mutable int lastNote = -1;
    mutable int lastChannel = -1;
};
} // namespace

TEST(NoteInput, NoteOnOpensTheGateWithAccentAboveTheThreshold)
{
    struct Case
    {
        int velocity;
        int threshold;
        int accent;
    };
    const Case cases[] = {{101, 100, 1}, {100, 100, 0}, {81, 80, 1}, {1, 100, 0}};
    for (const Case& c : cases)
    {
        auto voice = std::make_unique<Synth303>();
        voice->accentThreshold = c.threshold;
        voice->slide = 1;
        voice->slideIn = 1;
        voice->samplesSinceNote = 500;
        voice->noteOn(45, c.velocity);
        EXPECT_EQ(voice->noteHeld, 1);
        EXPECT_EQ(voice->lastNote, 45);
        EXPECT_EQ(voice->lastVelocity, c.velocity);
        EXPECT_EQ(voice->gateOn, 1);
        EXPECT_EQ(voice->trigger, 1);
        EXPECT_EQ(voice->stepGate, 1);
        EXPECT_EQ(voice->slide, 0);
        EXPECT_EQ(voice->slideIn, 0);
        EXPECT_EQ(voice->samplesSinceNote, 0);
        EXPECT_EQ(voice->stepAccent, c.accent) << c.velocity;
        EXPECT_EQ(voice->accentCarried, c.accent) << c.velocity;
        // pitch table entry 45 = 8.1757989 x 1.059463094359^45 = 110 Hz
        EXPECT_NEAR(voice->noteHz, 110.0f, 1e-3f);
    }
}

TEST(NoteInput, VelocityZeroChangesOnlyThePitch)
{
    auto voice = std::make_unique<Synth303>();
    voice->noteOn(57, 0);
    EXPECT_EQ(voice->noteHeld, 1);
    EXPECT_EQ(voice->gateOn, 0);
    EXPECT_EQ(voice->trigger, 0);
    EXPECT_NEAR(voice->noteHz, 220.0f, 1e-3f);
}

TEST(NoteInput, HeldNoteGlidesToTheNext)
{
    auto voice = std::make_unique<Synth303>();
    voice->noteOn(45, 90);
    voice->trigger = 0;
    voice->noteOn(57, 120);   // held: legato
    EXPECT_EQ(voice->trigger, 0);
    EXPECT_EQ(voice->slideIn, 1);
    EXPECT_EQ(voice->gateOn, 1);
    EXPECT_EQ(voice->stepAccent, 1);
    EXPECT_EQ(voice->accentCarried, 1);
    EXPECT_EQ(voice->lastNote, 57);
    EXPECT_EQ(voice->lastVelocity, 120);
    EXPECT_NEAR(voice->noteHz, 220.0f, 1e-3f);
}

TEST(NoteInput, PitchSources)
{
    auto voice = std::make_unique<Synth303>();
    // the alternative table (a tuning file)
    double table[128];
    for (int n = 0; n < 128; ++n)
        table[n] = 100.0 + n;
    voice->setTuningTable(table);
    EXPECT_EQ(voice->altPitchTable[127], 227.0);
    voice->useAltPitchTable = 1;
    voice->noteOn(60, 0);
    EXPECT_FLOAT_EQ(voice->noteHz, 160.0f);
    voice->noteHeld = 0;

    // MTS-ESP without a client: 440 x 2^((n - 69) / 12), n = note mod 128
    voice->mtsEnabled = 1;
    voice->noteOn(81, 0);
    EXPECT_NEAR(voice->noteHz, 880.0f, 1e-3f);
    voice->noteHeld = 0;
    voice->noteOn(69 - 128, 0);   // -59 mod 128 = 69
    EXPECT_NEAR(voice->noteHz, 440.0f, 1e-3f);
    voice->noteHeld = 0;

    // with a client: its answer, for channel 0
    FixedTuning tuning;
    voice->mtsClient = &tuning;
    voice->noteOn(70, 0);
    EXPECT_FLOAT_EQ(voice->noteHz, 1070.0f);
    EXPECT_EQ(tuning.lastNote, 70);
    EXPECT_EQ(tuning.lastChannel, 0);
}

TEST(NoteInput, StepRecordingWritesTheNote)
{
    struct Case
    {
        int note;
        int velocity;
        int pitch;
        int flags;
    };
    // p = note - 36; below 0 raised an octave with kStepDown, above 36 lowered with kStepUp
    const Case cases[] = {
        {30, 90, 6, kStepGate | kStepDown},
        {80, 90, 32, kStepGate | kStepUp},
        {100, 90, 36, kStepGate | kStepUp},    // 64 - 12 = 52, limited to 36
        {10, 90, 0, kStepGate | kStepDown},    // -26 + 12 = -14, limited to 0
        {48, 101, 12, kStepGate | kStepAccent},
        {72, 100, 36, kStepGate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.note);
        auto voice = std::make_unique<Synth303>();
        voice->stepRecord = 1;
        voice->editCursor = 3;
        Pattern& p = voice->patternBank[0];
        p.steps[3].flags = kStepUp | kStepDown | kStepAccent | kStepSlide | kStepTie | 0x40;
        voice->noteOn(c.note, c.velocity);
        EXPECT_EQ(p.steps[3].pitch, c.pitch);
        // noteOn clears the slide; tie and bit 6 stay
        EXPECT_EQ(p.steps[3].flags, c.flags | kStepTie | 0x40);
        EXPECT_EQ(voice->editCursor, 4);
        EXPECT_EQ(voice->recordCursor, 1);
    }
}

TEST(NoteInput, LegatoRecordingMarksTheSlide)
{
    auto voice = std::make_unique<Synth303>();
    voice->stepRecord = 1;
    Pattern& p = voice->patternBank[0];
    p.setLength(4);
    voice->editCursor = 0;
    voice->noteOn(40, 90);   // step 0, pitch 4
    voice->noteOn(43, 90);   // held: step 1, pitch 7; step 0 gains the slide
    EXPECT_EQ(p.steps[0].pitch, 4);
    EXPECT_EQ(p.steps[0].flags, kStepGate | kStepSlide);
    EXPECT_EQ(p.steps[1].pitch, 7);
    EXPECT_EQ(p.steps[1].flags, kStepGate);
    EXPECT_EQ(voice->editCursor, 2);
    voice->noteOn(43, 90);   // the same note again: not recorded
    EXPECT_EQ(voice->editCursor, 2);

    // legato on step 0: the step before it is the last one
    voice->editCursor = 0;
    voice->noteOn(45, 90);
    EXPECT_EQ(p.steps[0].pitch, 9);
    EXPECT_EQ(p.steps[3].flags & kStepSlide, kStepSlide);
    EXPECT_EQ(voice->editCursor, 1);
}

TEST(NoteInput, RecordingCursorsWrapAndStayInThePattern)
{
    auto voice = std::make_unique<Synth303>();
    voice->stepRecord = 1;
    Pattern& p = voice->patternBank[0];
    p.setLength(4);
    voice->editCursor = 3;
    voice->recordCursor = 3;
    voice->noteOn(50, 90);
    EXPECT_EQ(p.steps[3].pitch, 14);
    EXPECT_EQ(voice->editCursor, 0);
    EXPECT_EQ(voice->recordCursor, 0);

    // a cursor left beyond a shortened pattern records at cursor mod length (6 mod 4
    // = 2) and then moves on from 6: 7 is past length - 1 = 3, so it becomes 0
    voice->noteHeld = 0;
    voice->editCursor = 6;
    voice->noteOn(52, 90);
    EXPECT_EQ(p.steps[2].pitch, 16);
    EXPECT_EQ(p.steps[6].pitch, 0);
    EXPECT_EQ(voice->editCursor, 0);
    voice->noteHeld = 0;
    voice->editCursor = -5;   // -5 mod 4 -> 3
    voice->noteOn(53, 90);
    EXPECT_EQ(p.steps[3].pitch, 17);
}

TEST(NoteInput, EditCursorTempoAndAllNotesOff)
{
    auto voice = std::make_unique<Synth303>();
    voice->patternBank[0].setLength(8);
    voice->setEditCursor(20);
    EXPECT_EQ(voice->editCursor, 7);
    voice->setEditCursor(-3);
    EXPECT_EQ(voice->editCursor, 0);
    voice->setEditCursor(5);
    EXPECT_EQ(voice->editCursor, 5);

    voice->setTempo(140.0);   // 44100 / (140 / 60 x 4) = 4725
    EXPECT_EQ(voice->bpm, 140.0);
    EXPECT_DOUBLE_EQ(voice->samplesPerStep, 4725.0);
    voice->setTempo(1e-7);    // below 1e-6: ignored
    EXPECT_EQ(voice->bpm, 140.0);
    voice->setTempo(std::nan(""));
    EXPECT_EQ(voice->bpm, 140.0);

    voice->noteOn(40, 100);
    voice->slideIn = 1;
    voice->allNotesOff();
    EXPECT_EQ(voice->noteHeld, 0);
    EXPECT_EQ(voice->gateOn, 0);
    EXPECT_EQ(voice->slideIn, 0);
}

TEST(NoteInput, RecordingCursorMovesOnFromWhereItWas)
{
    // Written step = cursor mod length; the cursor then goes to cursor + 1, or to 0
    // when that is past length - 1. Legato: the step before the written one slides.
    struct Case
    {
        int length;
        int cursor;
        bool legato;
        int written;
        int slideStep;   // -1: none
        int cursorAfter;
    };
    const Case cases[] = {
        {8, 2, false, 2, -1, 3},
        {8, 7, false, 7, -1, 0},
        {8, 12, false, 4, -1, 0},   // 12 mod 8 = 4; 13 > 7 -> 0 (not 5)
        {4, 63, false, 3, -1, 0},   // 63 mod 4 = 3
        {8, 12, true, 4, 3, 0},
        {8, 8, true, 0, 7, 0},      // 8 mod 8 = 0: the step before it is 7
        {8, 5, true, 5, 4, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.cursor << " " << c.legato);
        auto voice = std::make_unique<Synth303>();
        Pattern& p = voice->patternBank[0];
        p.setLength(c.length);
        for (PatternStep& step : p.steps)
            step.flags = 0;
        if (c.legato)
            voice->noteOn(40, 90);   // the held note, recorded with step recording off
        voice->stepRecord = 1;
        voice->editCursor = c.cursor;
        voice->recordCursor = 0;
        voice->noteOn(43, 90);       // pitch 7
        for (int k = 0; k < Pattern::kMaxSteps; ++k)
        {
            int flags = 0;
            if (k == c.written)
                flags = kStepGate;
            if (k == c.slideStep)
                flags |= kStepSlide;
            EXPECT_EQ(p.steps[k].flags, flags) << k;
        }
        EXPECT_EQ(p.steps[c.written].pitch, 7);
        EXPECT_EQ(voice->editCursor, c.cursorAfter);
        EXPECT_EQ(voice->recordCursor, 1);
    }
}

// The keypad's two halves of a recorded key: a note that only sounds, and the recording on its
// own.
TEST(NoteInput, SoundNoteNeverRecords)
{
    auto voice = std::make_unique<Synth303>();
    voice->stepRecord = 1;
    voice->editCursor = 2;
    voice->recordCursor = 2;
    Pattern& p = voice->patternBank[0];
    Pattern before;
    before.copyFrom(p);

    voice->soundNote(45, 90);   // a new note: gate, trigger, its pitch (110 Hz)
    EXPECT_EQ(voice->noteHeld, 1);
    EXPECT_EQ(voice->gateOn, 1);
    EXPECT_EQ(voice->trigger, 1);
    EXPECT_EQ(voice->lastNote, 45);
    EXPECT_NEAR(voice->noteHz, 110.0f, 1e-3f);

    voice->trigger = 0;
    voice->soundNote(57, 120);   // held: a glide to 220 Hz with the accent, no new trigger
    EXPECT_EQ(voice->trigger, 0);
    EXPECT_EQ(voice->slideIn, 1);
    EXPECT_EQ(voice->stepAccent, 1);
    EXPECT_EQ(voice->lastNote, 57);
    EXPECT_EQ(voice->lastVelocity, 120);
    EXPECT_NEAR(voice->noteHz, 220.0f, 1e-3f);

    EXPECT_EQ(std::memcmp(&p, &before, sizeof(Pattern)), 0);
    EXPECT_EQ(voice->editCursor, 2);
    EXPECT_EQ(voice->recordCursor, 2);
}

TEST(NoteInput, RecordNoteWritesOneStepAndLeavesTheVoiceAlone)
{
    auto voice = std::make_unique<Synth303>();
    voice->stepRecord = 0;   // the recording itself does not ask
    Pattern& p = voice->patternBank[0];
    p.setLength(4);
    p.steps[3].flags = kStepSlide | kStepAccent | kStepTie;
    voice->editCursor = 3;
    voice->recordCursor = 1;

    voice->recordNote(29, 90);   // 29 - 36 = -7 -> pitch 5 with kStepDown; slide and accent go
    EXPECT_EQ(p.steps[3].pitch, 5);
    EXPECT_EQ(p.steps[3].flags, kStepGate | kStepDown | kStepTie);
    EXPECT_EQ(voice->editCursor, 0);   // past the last step: back to 0
    EXPECT_EQ(voice->recordCursor, 2);
    EXPECT_EQ(voice->noteHeld, 0);
    EXPECT_EQ(voice->gateOn, 0);
    EXPECT_EQ(voice->trigger, 0);
    EXPECT_EQ(voice->lastNote, 0);
}
