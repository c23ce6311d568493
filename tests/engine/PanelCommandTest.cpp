// The step editor's panel commands.
#include "RuntimeRandom.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
// Returns the pattern the panel edits, picked by currentPattern, so an arrange step writes to the
// same record the command will change. Every caller here leaves currentPattern in 0..127.
Pattern& current(Synth303& v)
{
    return v.patternBank[v.currentPattern];
}

// Steps A, B, C, ... (pitch 0, 1, 2, ...) all gated.
void letter(Synth303& v, int length)
{
    // Fills every slot up to kMaxSteps, not just the first length steps, so that step `length`
    // keeps pitch `length` and shows whether a command reached past the end.
    Pattern& p = current(v);
    p.setLength(length);
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>(i);
        p.steps[i].flags = kStepGate;
    }
}

// Prints the first count steps as 'A' + pitch. Callers pass one more than the length, so the last
// letter is the untouched marker; for example, letter(v, 6) with letters(v, 7) ends in 'G'.
std::string letters(const Synth303& v, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('A' + v.patternBank[v.currentPattern].steps[i].pitch);
    return s;
}

// One row of the table. arrange prepares a fresh voice, code is sent once through
// handlePanelCommand, and check reads the voice afterwards without changing it.
struct CommandCase
{
    const char* name;
    std::function<void(Synth303&)> arrange;
    int code;
    std::function<void(const Synth303&)> check;
};

// Rows that arrange nothing rely on a fresh voice whose pattern 0 has length 16 with every step
// gated: cursor back from 0 lands on 15, length up gives 17, and toggle gate leaves flags 0.
std::vector<CommandCase> commandCases()
{
    return {
        {"note key with auto-advance writes the pitch and moves on, wrapping at the length",
         [](Synth303& v) { v.autoAdvance = 1; v.editCursor = 15; current(v).steps[15].flags = kStepSlide; },
         kCmdNoteG,
         [](const Synth303& v) {
             // G writes pitch 7 and leaves the step's flags alone, so the slide stays and no gate
             // is added. With auto-advance, cursor 15 moves to 16, which is past length - 1 = 15,
             // so it wraps to 0.
             EXPECT_EQ(v.patternBank[0].steps[15].pitch, 7);
             EXPECT_EQ(v.patternBank[0].steps[15].flags, kStepSlide);
             EXPECT_EQ(v.editCursor, 0);
         }},
        {"note key: a new note name starts in the lowest octave",
         [](Synth303& v) { v.editCursor = 2; current(v).steps[2].pitch = 24; }, kCmdNoteF,
         [](const Synth303& v) {
             // The step held pitch 24 (a C), so F is a new note name and gets pitch 5, the lowest
             // octave. The cursor stays because auto-advance is off on a fresh voice.
             EXPECT_EQ(v.patternBank[0].steps[2].pitch, 5);
             EXPECT_EQ(v.editCursor, 2);
         }},
        {"clear with the default gate", [](Synth303& v) {
             letter(v, 10);
             current(v).setTriplet(true);
             v.editCursor = 4;
         },
         kCmdClearPattern,
         [](const Synth303& v) {
             const Pattern& p = v.patternBank[0];
             // Clearing also drops the triplet bit set in arrange.
             EXPECT_FALSE(p.isTriplet());
             for (int i = 0; i < 10; ++i)
                 EXPECT_TRUE(p.steps[i].pitch == 0 && p.steps[i].flags == kStepGate) << i;
             // Step 10 lies beyond the length of 10 and keeps the pitch letter() gave it.
             EXPECT_EQ(p.steps[10].pitch, 10);
             EXPECT_EQ(v.editCursor, 0);
         }},
        {"clear with default gate 0 leaves rests", [](Synth303& v) { letter(v, 4); v.defaultGate = 0; },
         kCmdClearPattern, [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[3].flags, 0); }},
        {"run/stop on a stopped sequencer starts at step 0",
         [](Synth303& v) { v.stepIndex = 9; v.stepSampleCounter = 77; }, kCmdRunStop,
         [](const Synth303& v) {
             EXPECT_EQ(v.running, 1);
             EXPECT_EQ(v.runRequest, 1);
             // The stepIndex and stepSampleCounter values of 9 and 77 from arrange are reset, so
             // playback begins at the first step.
             EXPECT_EQ(v.stepIndex, 0);
             EXPECT_EQ(v.stepSampleCounter, 0);
         }},
        {"run/stop on a running sequencer releases the note and keeps the position",
         [](Synth303& v) {
             // start() runs first so the command takes the stopping branch. stepIndex is set
             // afterwards, so the check on 9 shows that stopping does not rewind.
             v.start();
             v.stepIndex = 9;
             v.noteHeld = 1;
             v.gateOn = 1;
             v.slideIn = 1;
         },
         kCmdRunStop,
         [](const Synth303& v) {
             EXPECT_EQ(v.running, 0);
             EXPECT_EQ(v.runRequest, 0);
             EXPECT_EQ(v.noteHeld, 0);
             EXPECT_EQ(v.gateOn, 0);
             EXPECT_EQ(v.slideIn, 0);
             EXPECT_EQ(v.stepIndex, 9);
         }},
        {"auto-advance on", [](Synth303& v) { v.editCursor = 5; }, kCmdAutoAdvance,
         [](const Synth303& v) { EXPECT_EQ(v.autoAdvance, 1); EXPECT_EQ(v.editCursor, 5); }},
        {"auto-advance off homes the cursor", [](Synth303& v) { v.autoAdvance = 1; v.editCursor = 5; },
         kCmdAutoAdvance, [](const Synth303& v) { EXPECT_EQ(v.autoAdvance, 0); EXPECT_EQ(v.editCursor, 0); }},
        {"cursor home", [](Synth303& v) { v.editCursor = 5; }, kCmdCursorHome,
         [](const Synth303& v) { EXPECT_EQ(v.editCursor, 0); }},
        {"toggle gate", [](Synth303& v) { v.editCursor = 3; }, kCmdToggleGate,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[3].flags, 0); }},
        {"toggle down", [](Synth303& v) { v.editCursor = 3; }, kCmdToggleDown,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[3].flags, kStepGate | kStepDown); }},
        {"toggle up", [](Synth303& v) { v.editCursor = 3; current(v).steps[3].flags |= kStepUp; }, kCmdToggleUp,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[3].flags, kStepGate); }},
        {"toggle accent", [](Synth303& v) { v.editCursor = 3; }, kCmdToggleAccent,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[3].flags, kStepGate | kStepAccent); }},
        {"toggle slide", [](Synth303& v) { v.editCursor = 3; }, kCmdToggleSlide,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[3].flags, kStepGate | kStepSlide); }},
        {"cursor back wraps to the last step", [](Synth303& v) { v.editCursor = 0; }, kCmdCursorBack,
         [](const Synth303& v) { EXPECT_EQ(v.editCursor, 15); }},
        {"cursor next wraps to 0", [](Synth303& v) { v.editCursor = 15; }, kCmdCursorNext,
         [](const Synth303& v) { EXPECT_EQ(v.editCursor, 0); }},
        {"cursor next clamped stays on the last step", [](Synth303& v) { v.editCursor = 15; },
         kCmdCursorNextClamped, [](const Synth303& v) { EXPECT_EQ(v.editCursor, 15); }},
        {"length up stops at 64 and keeps shuffle and triplet",
         [](Synth303& v) { current(v).setLength(64); current(v).setShuffle(50); current(v).setTriplet(true); },
         kCmdLengthUp,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].header, 0x80000000u | (50u << 8) | 64u); }},
        {"length up", [](Synth303& v) {}, kCmdLengthUp,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].getLength(), 17); }},
        {"length down stops at 1 and keeps shuffle and triplet",
         [](Synth303& v) { current(v).setLength(1); current(v).setShuffle(50); current(v).setTriplet(true); },
         kCmdLengthDown,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].header, 0x80000000u | (50u << 8) | 1u); }},
        {"insert rest at step 0 only moves the cursor", [](Synth303& v) { letter(v, 6); v.editCursor = 0; },
         kCmdInsertRest,
         [](const Synth303& v) { EXPECT_EQ(letters(v, 7), "ABCDEFG"); EXPECT_EQ(v.editCursor, 1); }},
        {"insert rest in the middle", [](Synth303& v) { letter(v, 6); v.editCursor = 3; }, kCmdInsertRest,
         [](const Synth303& v) {
             // For length 6 with the cursor at 3, steps 2..4 move one place later: step 3 becomes
             // a copy of C, and F at the last step is overwritten. Step 3 keeps the copied pitch
             // but becomes a rest, and G past the length is untouched.
             EXPECT_EQ(letters(v, 7), "ABCCDEG");
             EXPECT_EQ(v.patternBank[0].steps[3].flags, 0);
             EXPECT_EQ(v.editCursor, 4);
         }},
        {"insert rest on the last step", [](Synth303& v) { letter(v, 6); v.editCursor = 5; }, kCmdInsertRest,
         [](const Synth303& v) {
             // At the last step, step 5 receives a copy of E as a rest, and the cursor stays at 5
             // instead of wrapping.
             EXPECT_EQ(letters(v, 7), "ABCDEEG");
             EXPECT_EQ(v.patternBank[0].steps[5].flags, 0);
             EXPECT_EQ(v.editCursor, 5);
         }},
        {"insert slide", [](Synth303& v) { letter(v, 6); v.editCursor = 3; }, kCmdInsertSlide,
         [](const Synth303& v) {
             // Insert slide makes the same shift as insert rest, but the step before the cursor
             // gains a slide and the copy at the cursor keeps its gate.
             EXPECT_EQ(letters(v, 7), "ABCCDEG");
             EXPECT_EQ(v.patternBank[0].steps[2].flags, kStepGate | kStepSlide);
             EXPECT_EQ(v.patternBank[0].steps[3].flags, kStepGate);
             EXPECT_EQ(v.editCursor, 4);
         }},
        {"randomize draws six values per step", [](Synth303& v) { RuntimeRandom::seed(1); current(v).setLength(2); },
         kCmdRandomize,
         [](const Synth303& v) {
             // seed 1 (worked out in PatternTest): step 0 pitch 2 gate accent down, step 1 pitch 5 gate down
             EXPECT_EQ(v.patternBank[0].steps[0].pitch, 2);
             // Seed 1 gives the six draws per step traced in PatternTest, so this command's result
             // matches Pattern::randomize for length 2.
             EXPECT_EQ(v.patternBank[0].steps[0].flags, kStepGate | kStepAccent | kStepDown);
             EXPECT_EQ(v.patternBank[0].steps[1].pitch, 5);
             EXPECT_EQ(v.patternBank[0].steps[1].flags, kStepGate | kStepDown);
         }},
        {"shuffle steps", [](Synth303& v) { RuntimeRandom::seed(1); letter(v, 4); }, kCmdShuffleSteps,
         [](const Synth303& v) { EXPECT_EQ(letters(v, 5), "BDCAE"); }},
        {"rotate left", [](Synth303& v) { letter(v, 4); }, kCmdRotateLeft,
         [](const Synth303& v) { EXPECT_EQ(letters(v, 5), "BCDAE"); }},
        {"rotate right", [](Synth303& v) { letter(v, 4); }, kCmdRotateRight,
         [](const Synth303& v) { EXPECT_EQ(letters(v, 5), "DABCE"); }},
        {"transpose up wraps 36 to 0", [](Synth303& v) { current(v).steps[0].pitch = 36; current(v).steps[1].pitch = 4; },
         kCmdTransposeUp,
         [](const Synth303& v) {
             // The transpose is one semitone up on every step of the default length 16: 36 + 1
             // passes 36 and wraps to 0, while 4 becomes 5.
             EXPECT_EQ(v.patternBank[0].steps[0].pitch, 0);
             EXPECT_EQ(v.patternBank[0].steps[1].pitch, 5);
         }},
        {"transpose down wraps 0 to 36", [](Synth303& v) {}, kCmdTransposeDown,
         [](const Synth303& v) { EXPECT_EQ(v.patternBank[0].steps[0].pitch, 36); }},
        {"repeat to fill", [](Synth303& v) { letter(v, 3); }, kCmdRepeatToFill,
         [](const Synth303& v) { EXPECT_EQ(letters(v, 7), "ABCABCA"); }},
        {"drift off", [](Synth303& v) {}, kCmdToggleDrift,
         [](const Synth303& v) { EXPECT_EQ(v.driftEnabled, 0); EXPECT_EQ(v.driftRatio[0], 1.0); }},
        {"drift back on", [](Synth303& v) { v.handlePanelCommand(kCmdToggleDrift); }, kCmdToggleDrift,
         [](const Synth303& v) { EXPECT_EQ(v.driftEnabled, 1); EXPECT_EQ(v.driftRatio[0], 1.0015); }},
        {"edits address the current pattern", [](Synth303& v) { v.currentPattern = 77; v.editCursor = 1; },
         kCmdToggleAccent,
         [](const Synth303& v) {
             // With currentPattern 77, the accent lands only in pattern 77, and pattern 0's step 1
             // keeps its default gate.
             EXPECT_EQ(v.patternBank[77].steps[1].flags, kStepGate | kStepAccent);
             EXPECT_EQ(v.patternBank[0].steps[1].flags, kStepGate);
         }},
    };
}
} // namespace

TEST(PanelCommands, CommandTable)
{
    // Each row gets its own fresh voice, so no state carries from one command to the next.
    for (const CommandCase& c : commandCases())
    {
        SCOPED_TRACE(c.name);
        auto voice = std::make_unique<Synth303>();
        c.arrange(*voice);
        voice->handlePanelCommand(c.code);
        // Every command, including codes that do nothing else, is stored in lastPanelCommand.
        EXPECT_EQ(voice->lastPanelCommand, c.code);
        c.check(*voice);
    }
}

TEST(PanelCommands, NoteKeysWalkTheOctaves)
{
    struct Case
    {
        int code;
        // The step starts at pitch 0 with kStepUp. Repeated presses of one key climb an octave
        // each time and wrap: C cycles 12, 24, 0, F runs 5, 17, 29, and high C reaches 36 before
        // returning to 12.
        int expected[4];   // pitches after 1, 2, 3 and 4 presses, from pitch 0
    };
    const Case cases[] = {
        {kCmdNoteC, {12, 24, 0, 12}},
        {kCmdNoteF, {5, 17, 29, 5}},
        {kCmdNoteHighC, {12, 24, 36, 12}},
    };
    for (const Case& c : cases)
    {
        auto voice = std::make_unique<Synth303>();
        voice->patternBank[0].steps[0].flags = kStepGate | kStepUp;
        for (int press = 0; press < 4; ++press)
        {
            voice->handlePanelCommand(c.code);
            EXPECT_EQ(voice->patternBank[0].steps[0].pitch, c.expected[press]) << c.code << " press " << press;
        }
        // Note keys change only the pitch: the preset kStepUp survives, and the cursor stays
        // because auto-advance is off.
        EXPECT_EQ(voice->patternBank[0].steps[0].flags, kStepGate | kStepUp);
        EXPECT_EQ(voice->editCursor, 0);
    }
}

TEST(PanelCommands, CodesWithoutEffectAreOnlyRecorded)
{
    // Negative and large values are included, so unhandled codes must fall through without
    // indexing anything.
    for (int code : {29, 35, 41, 50, 51, 52, 54, 999, 1001, -1, -1000})
    {
        auto voice = std::make_unique<Synth303>();
        voice->editCursor = 3;
        Pattern before;
        before.copyFrom(voice->patternBank[0]);
        voice->handlePanelCommand(code);
        EXPECT_EQ(voice->lastPanelCommand, code);
        // The byte comparison covers the header and all steps, not just the first length steps.
        EXPECT_EQ(std::memcmp(&before, &voice->patternBank[0], sizeof(Pattern)), 0) << code;
        EXPECT_EQ(voice->editCursor, 3);
        EXPECT_EQ(voice->running, 0);
    }
}

TEST(PanelCommands, CopyInOneVoicePasteInAnother)
{
    auto first = std::make_unique<Synth303>();
    auto second = std::make_unique<Synth303>();
    letter(*first, 13);
    first->patternBank[0].setShuffle(21);
    first->patternBank[0].setTriplet(true);
    first->patternBank[0].steps[60].flags = kStepTie;
    first->handlePanelCommand(kCmdCopyPattern);
    // The clipboard is the global gPatternClipboard and not a member, so the paste still finds the
    // data after the copying voice is destroyed.
    first.reset();   // the clipboard outlives the voice that filled it
    second->currentPattern = 9;
    second->handlePanelCommand(kCmdPastePattern);
    // The paste copies the whole record: the header, the steps within length 13, and step 60's tie
    // beyond it.
    EXPECT_EQ(std::memcmp(&second->patternBank[9], &gPatternClipboard, sizeof(Pattern)), 0);
    // The header packs triplet in bit 31, shuffle 21 in bits 8 and up, and length 13 in the low
    // bits.
    EXPECT_EQ(second->patternBank[9].header, 0x80000000u | (21u << 8) | 13u);
    EXPECT_EQ(second->patternBank[9].steps[12].pitch, 12);
    EXPECT_EQ(second->patternBank[9].steps[60].flags, kStepTie);
}

TEST(PanelCommands, CursorBeyondAShortenedPatternComesBackFirst)
{
    // cursor on step 15, then the pattern is cut to 4 steps: no command may touch
    // steps 4..63, and the cursor comes back to the last step before it is used
    auto voice = std::make_unique<Synth303>();
    letter(*voice, 16);
    voice->editCursor = 15;
    // Shortening the pattern leaves editCursor at 15, past the new last step 3.
    voice->patternBank[0].setLength(4);
    Pattern before;
    before.copyFrom(voice->patternBank[0]);
    voice->handlePanelCommand(kCmdToggleAccent);
    // The cursor is brought back to 3 before the toggle, so the accent lands on the last valid
    // step.
    EXPECT_EQ(voice->patternBank[0].steps[3].flags, kStepGate | kStepAccent);
    // Steps 4..63 are compared byte for byte, so any write past the length shows up here.
    EXPECT_EQ(std::memcmp(&before.steps[4], &voice->patternBank[0].steps[4], 60 * sizeof(PatternStep)), 0);
    EXPECT_EQ(voice->editCursor, 3);

    voice->editCursor = 40;
    voice->handlePanelCommand(kCmdCursorBack);
    // 40 is first held at 3, then cursor back moves it to 2.
    EXPECT_EQ(voice->editCursor, 2);
    voice->editCursor = 40;
    voice->handlePanelCommand(kCmdCursorNext);
    // 40 is held at 3, and the next step, 4, is past the end, so it wraps to 0.
    EXPECT_EQ(voice->editCursor, 0);
    voice->editCursor = 63;
    voice->handlePanelCommand(kCmdInsertRest);
    // 63 is held at 3, and inserting at the last step keeps the cursor there, as in the table row
    // for step 5.
    EXPECT_EQ(voice->editCursor, 3);
    voice->editCursor = -7;
    voice->handlePanelCommand(kCmdNoteD);
    // A negative cursor is raised to 0, where D writes pitch 2.
    EXPECT_EQ(voice->patternBank[0].steps[0].pitch, 2);

    // and no edit of pattern 0 spills into its neighbour
    for (int code = 0; code <= 60; ++code)
    {
        voice->editCursor = 63;
        // Each code 0..60 is sent with the cursor at 63. kCmdRunStop is replaced by
        // kCmdCursorHome, so the sequencer is never started.
        voice->handlePanelCommand(code == kCmdRunStop ? kCmdCursorHome : code);
    }
    Pattern neighbour;
    neighbour.copyFrom(voice->patternBank[1]);
    // Pattern 1 must still be the default: length 16 and every step gated.
    EXPECT_EQ(neighbour.getLength(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(neighbour.steps[i].flags, kStepGate);
}

TEST(PanelCommands, AnOutOfRangeCurrentPatternIsHeldInTheBank)
{
    auto voice = std::make_unique<Synth303>();
    voice->currentPattern = 500;
    voice->handlePanelCommand(kCmdToggleAccent);
    // A currentPattern of 500 is held at 127, the last bank entry, and the edit goes to that
    // pattern.
    EXPECT_EQ(voice->currentPattern, 127);
    EXPECT_EQ(voice->patternBank[127].steps[0].flags, kStepGate | kStepAccent);
}
