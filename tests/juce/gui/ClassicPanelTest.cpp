// The classic keypad: what each click sends, the readout drags, the note preview, the held
// length keys and the hover outline. Expected values are worked out by hand from the panel's
// hit areas (panel units, times the scale) and the command rules.
#include "ClassicPanelHarness.h"

#include "RuntimeRandom.h"

#include <algorithm>
#include <functional>

using namespace classicpanel;

namespace
{
// One click: the point in panel units, the modifiers, what to set up first, the area the
// press selects, the command it records (-1 none), the undo text it stores ("" none) and a
// check of its effect. Every case starts from the known pattern (step i pitch i, length 16,
// cursor 0, stopped, auto-advance off).
struct ClickCase
{
    // The trace label, followed by the point in panel units that Harness::pixel turns into pixels
    // at the test's scale.
    const char* name;
    float ux, uy;
    Mods mods;
    std::function<void(Harness&)> setup;
    // The value expected in the view's pressedArea while the press is held.
    int area;
    int command;
    const char* undo;
    // Receives a copy of the current pattern taken after setup and before the press.
    std::function<void(Harness&, const Pattern& before)> check;
};

// For cases that start from the known pattern as it is.
void noSetup(Harness&) {}

// Reads from whatever pattern is current, so a case that changes currentPattern would read a
// different slot.
int pitchOf(Harness& h, int step)
{
    return h.pattern().steps[step].pitch;
}

int flagsOf(Harness& h, int step)
{
    return h.pattern().steps[step].flags;
}

// Compares the raw bytes of the whole Pattern. Steps past the length, and any other fields, must
// match as well.
bool samePattern(const Pattern& a, const Pattern& b)
{
    return std::memcmp(&a, &b, sizeof(Pattern)) == 0;
}

const ClickCase kClickCases[] = {
    // ---- note keys: pitch 0 at the cursor, the same key walks up an octave
    { "C key", 148.5f, 97.0f, kPlain, noSetup, 0, kCmdNoteC, "",
      [](Harness& h, const Pattern&) {
          // Step 0 already holds pitch 0, which is the C name, so the C key walks it up an octave
          // to 12.
          EXPECT_EQ(pitchOf(h, 0), 12);
          EXPECT_EQ(h.synth.editCursor, 0);
          EXPECT_EQ(h.synth.lastNote, 48);   // 12 + 36
          EXPECT_EQ(h.view->previewNote, 48);
      } },
    { "E key, a new note name", 218.5f, 97.0f, kPlain, noSetup, 4, kCmdNoteE, "",
      [](Harness& h, const Pattern&) {
          // Pitch 0 is not E, so the key sets E in the lowest octave, 4, and the note is 4 + 36 =
          // 40.
          EXPECT_EQ(pitchOf(h, 0), 4);
          EXPECT_EQ(h.synth.lastNote, 40);
      } },
    { "F sharp key with Shift moves on", 270.5f, 45.0f, kShift, noSetup, 6, kCmdNoteFSharp, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 0), 6);
          EXPECT_EQ(h.synth.editCursor, 1);
          EXPECT_EQ(h.synth.lastNote, 37);   // the preview plays step 1 (pitch 1)
      } },
    { "A key with the right button moves on", 323.5f, 97.0f, kRight, noSetup, 9, kCmdNoteA, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 0), 9);
          EXPECT_EQ(h.synth.editCursor, 1);
      } },
    { "high C on pitch 12 gives 24", 394.5f, 97.0f, kPlain, [](Harness& h) { h.synth.editCursor = 12; }, 12,
      kCmdNoteHighC, "",
      [](Harness& h, const Pattern&) {
          // Pitch 12 counts as the same name as high C, so it walks up an octave to 24. The note
          // is 24 + 36 = 60.
          EXPECT_EQ(pitchOf(h, 12), 24);
          EXPECT_EQ(h.synth.lastNote, 60);
      } },
    { "D key with Shift on the last step stays there", 183.5f, 97.0f, kShift,
      [](Harness& h) { h.synth.editCursor = 15; }, 2, kCmdNoteD, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 15), 2);
          // The length is 16, so Shift on step 15 has nowhere to move and the cursor stays.
          EXPECT_EQ(h.synth.editCursor, 15);
          EXPECT_EQ(h.synth.lastNote, 38);
      } },
    { "C key with auto-advance previews the step it wrote", 148.5f, 97.0f, kPlain,
      [](Harness& h) {
          h.synth.autoAdvance = 1;
          h.synth.editCursor = 3;
      },
      0, kCmdNoteC, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 3), 0);
          EXPECT_EQ(h.synth.editCursor, 4);
          // With auto-advance the preview is 0 + 36 = 36, from step 3 just written. Shift in the F
          // sharp case instead previews the step it moved to.
          EXPECT_EQ(h.synth.lastNote, 36);
      } },
    // ---- step flags and their Shift / right-button variants
    { "down toggles", 430.5f, 97.0f, kPlain, [](Harness& h) { h.synth.editCursor = 2; }, 13, kCmdToggleDown, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 2), kStepDown); } },
    { "down with Shift moves on", 430.5f, 97.0f, kShift, [](Harness& h) { h.synth.editCursor = 2; }, 13,
      kCmdCursorNextClamped, "",
      [](Harness& h, const Pattern& before) {
          EXPECT_EQ(h.synth.editCursor, 3);
          // The Shift variant only moves the cursor. The byte compare shows no flag was toggled.
          EXPECT_TRUE(samePattern(h.pattern(), before));
      } },
    { "up toggles", 465.5f, 97.0f, kPlain, noSetup, 14, kCmdToggleUp, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 0), kStepUp); } },
    { "up with the right button inserts a slide", 465.5f, 97.0f, kRight,
      [](Harness& h) { h.synth.editCursor = 2; }, 14, kCmdInsertSlide, "",
      [](Harness& h, const Pattern&) {
          // Step 1 gains the slide and a copy of its pitch is inserted at step 2. Steps 2..14 move
          // to 3..15, old step 15 falls off, and step 16 past the length keeps pitch 30.
          EXPECT_EQ(pitchOf(h, 1), 1);
          EXPECT_EQ(flagsOf(h, 1), kStepSlide);
          EXPECT_EQ(pitchOf(h, 2), 1);
          EXPECT_EQ(pitchOf(h, 3), 2);
          EXPECT_EQ(pitchOf(h, 15), 14);
          EXPECT_EQ(pitchOf(h, 16), 30);
          EXPECT_EQ(h.synth.editCursor, 3);
      } },
    { "accent toggles", 500.5f, 97.0f, kPlain, noSetup, 15, kCmdToggleAccent, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 0), kStepAccent); } },
    { "accent with Shift inserts a rest", 500.5f, 97.0f, kShift,
      [](Harness& h) {
          h.synth.editCursor = 2;
          h.pattern().steps[1].flags = kStepGate;
      },
      15, kCmdInsertRest, "",
      [](Harness& h, const Pattern&) {
          // Step 1 keeps its gate. The inserted step 2 copies step 1's pitch with no flags, and
          // the following steps shift on by one.
          EXPECT_EQ(flagsOf(h, 1), kStepGate);
          EXPECT_EQ(pitchOf(h, 2), 1);
          EXPECT_EQ(flagsOf(h, 2), 0);
          EXPECT_EQ(pitchOf(h, 3), 2);
          EXPECT_EQ(h.synth.editCursor, 3);
      } },
    { "slide toggles", 536.5f, 97.0f, kPlain, noSetup, 16, kCmdToggleSlide, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 0), kStepSlide); } },
    { "slide with Shift toggles too", 536.5f, 97.0f, kShift, noSetup, 16, kCmdToggleSlide, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 0), kStepSlide); } },
    { "gate toggles", 516.0f, 37.5f, kPlain, noSetup, 17, kCmdToggleGate, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 0), kStepGate); } },
    { "gate with the right button toggles too", 516.0f, 37.5f, kRight, noSetup, 17, kCmdToggleGate, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(flagsOf(h, 0), kStepGate); } },
    // ---- cursor keys
    { "back from step 0 wraps to 15", 590.0f, 48.5f, kPlain, noSetup, 18, kCmdCursorBack, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(h.synth.editCursor, 15); } },
    { "next writes a rest when no note sounds", 590.5f, 97.0f, kPlain,
      [](Harness& h) {
          h.synth.editCursor = 4;
          // 0x40 is a bit with no name here. It shows which bits the cursor key clears and which
          // it keeps.
          h.pattern().steps[4].flags = kStepGate | kStepAccent | 0x40;
      },
      19, kCmdCursorNext, "",
      [](Harness& h, const Pattern&) {
          // With no note sounding, the step becomes pitch 0 and loses gate and accent, while the
          // 0x40 bit survives.
          EXPECT_EQ(pitchOf(h, 4), 0);
          EXPECT_EQ(flagsOf(h, 4), 0x40);
          EXPECT_EQ(h.synth.editCursor, 5);
      } },
    { "next ties a sounding note", 590.5f, 97.0f, kPlain,
      [](Harness& h) {
          h.synth.editCursor = 4;
          h.synth.gateOn = 1;
          h.pattern().steps[3].flags = kStepGate;
      },
      19, kCmdCursorNext, "",
      [](Harness& h, const Pattern&) {
          // gateOn makes the key tie. Step 4 takes step 3's pitch with a gate, and step 3 gains
          // the slide that carries the note into it.
          EXPECT_EQ(pitchOf(h, 4), 3);
          EXPECT_EQ(flagsOf(h, 4), kStepGate);
          EXPECT_EQ(flagsOf(h, 3), kStepGate | kStepSlide);
          EXPECT_EQ(h.synth.editCursor, 5);
      } },
    { "next ties step 0 to the last step", 590.5f, 97.0f, kPlain, [](Harness& h) { h.synth.gateOn = 1; }, 19,
      kCmdCursorNext, "",
      [](Harness& h, const Pattern&) {
          // The previous step of step 0 wraps to step 15. Step 0 takes its pitch (15), and step 15
          // gains the slide.
          EXPECT_EQ(pitchOf(h, 0), 15);
          EXPECT_EQ(flagsOf(h, 15), kStepSlide);
          EXPECT_EQ(h.synth.editCursor, 1);
      } },
    { "next with step record only moves on", 590.5f, 97.0f, kPlain,
      [](Harness& h) {
          h.synth.editCursor = 4;
          h.synth.stepRecord = 1;
      },
      19, kCmdCursorNext, "",
      [](Harness& h, const Pattern& before) {
          EXPECT_TRUE(samePattern(h.pattern(), before));
          EXPECT_EQ(h.synth.editCursor, 5);
      } },
    // ---- pattern keys with undo
    { "clear", 34.0f, 21.5f, kPlain, [](Harness& h) { h.synth.editCursor = 6; }, 20, kCmdClearPattern,
      "Clear Pattern",
      [](Harness& h, const Pattern&) {
          for (int i = 0; i < 16; ++i)
          {
              // Clear works only within the length. Steps 0..15 become pitch 0 with a gate, and
              // step 16 keeps its 30.
              EXPECT_EQ(pitchOf(h, i), 0);
              EXPECT_EQ(flagsOf(h, i), kStepGate);
          }
          EXPECT_EQ(pitchOf(h, 16), 30);
          EXPECT_EQ(h.synth.editCursor, 0);
          EXPECT_EQ(h.editor.getInfoText(), "Tip: Use Shift+Clear to set all notes off");
          // The tip is shown for 25 ticks, half the 50 a load failure gets.
          EXPECT_EQ(h.editor.infoTicks, 25);
      } },
    { "clear with Shift sets all notes off", 34.0f, 21.5f, kShift,
      [](Harness& h) { h.pattern().setTriplet(true); }, 20, -1, "Clear Pattern",
      [](Harness& h, const Pattern&) {
          for (int i = 0; i < 16; ++i)
          {
              EXPECT_EQ(pitchOf(h, i), 0);
              EXPECT_EQ(flagsOf(h, i), 0);
          }
          EXPECT_EQ(pitchOf(h, 16), 30);
          EXPECT_EQ(flagsOf(h, 16), kStepAccent);
          EXPECT_FALSE(h.pattern().isTriplet());
          EXPECT_EQ(h.editor.getInfoText(), "");
      } },
    { "clear with the right button is a plain clear", 34.0f, 21.5f, kRight, noSetup, 20, kCmdClearPattern,
      "Clear Pattern",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(flagsOf(h, 5), kStepGate);
          EXPECT_EQ(h.editor.getInfoText(), "Tip: Use Shift+Clear to set all notes off");
      } },
    { "run", 33.5f, 97.0f, kPlain, noSetup, 21, kCmdRunStop, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(h.synth.running, 1); } },
    { "stop", 33.5f, 97.0f, kShift, [](Harness& h) { h.synth.running = 1; }, 21, kCmdRunStop, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(h.synth.running, 0); } },
    { "randomise", 97.0f, 21.5f, kPlain, noSetup, 22, kCmdRandomize, "Randomize Pattern",
      [](Harness& h, const Pattern&) { EXPECT_EQ(h.pattern().getLength(), 16); } },
    { "length down", 79.5f, 78.5f, kPlain, noSetup, 23, kCmdLengthDown, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(h.pattern().getLength(), 15);
          // The countdown of 10 starts the held-key repeat that the ClassicPanelLengthRepeat tests
          // follow.
          EXPECT_EQ(h.view->repeatCountdown, 10);
      } },
    { "length up", 114.5f, 78.5f, kRight, noSetup, 24, kCmdLengthUp, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(h.pattern().getLength(), 17);
          EXPECT_EQ(h.view->repeatCountdown, 10);
      } },
    { "alter shuffles the steps", 97.0f, 48.5f, kPlain, noSetup, 25, kCmdShuffleSteps, "Alter Pattern",
      [](Harness& h, const Pattern&) {
          int pitches[16];
          for (int i = 0; i < 16; ++i)
              pitches[i] = pitchOf(h, i);
          // Sorted pitches equal to 0..15 prove the 16 steps were permuted and none was lost or
          // duplicated.
          std::sort(pitches, pitches + 16);
          for (int i = 0; i < 16; ++i)
              EXPECT_EQ(pitches[i], i);
          EXPECT_EQ(pitchOf(h, 16), 30);
      } },
    { "alter with the right button shuffles", 97.0f, 48.5f, kRight, noSetup, 25, kCmdShuffleSteps,
      "Alter Pattern", [](Harness&, const Pattern&) {} },
    // seed 1: the first draw is (1 * 214013 + 2531011) >> 16 = 41, 41 mod 15 = 11
    { "alter with Shift doubles a random step", 97.0f, 48.5f, kShift, [](Harness&) { RuntimeRandom::seed(1); },
      25, -1, "Alter Pattern",
      [](Harness& h, const Pattern&) {
          // Step 11 is doubled. Steps 0..10 stay, step 11 gains a slide, step 12 is its copy
          // without flags, the later steps shift by one, and step 16 past the length is untouched.
          for (int i = 0; i < 11; ++i)
              EXPECT_EQ(pitchOf(h, i), i);
          EXPECT_EQ(pitchOf(h, 11), 11);
          EXPECT_EQ(flagsOf(h, 11), kStepSlide);
          EXPECT_EQ(pitchOf(h, 12), 11);
          EXPECT_EQ(flagsOf(h, 12), 0);
          EXPECT_EQ(pitchOf(h, 13), 12);
          EXPECT_EQ(pitchOf(h, 15), 14);
          EXPECT_EQ(pitchOf(h, 16), 30);
      } },
    { "alter with Shift at length 1 does nothing", 97.0f, 48.5f, kShift,
      [](Harness& h) { h.pattern().setLength(1); }, 25, -1, "",
      [](Harness& h, const Pattern& before) { EXPECT_TRUE(samePattern(h.pattern(), before)); } },
    { "copy", 430.5f, 30.0f, kPlain, noSetup, 26, kCmdCopyPattern, "",
      [](Harness& h, const Pattern&) { EXPECT_TRUE(samePattern(gPatternClipboard, h.pattern())); } },
    { "paste", 464.5f, 30.0f, kPlain,
      [](Harness&) {
          // gPatternClipboard is global, so this setup overwrites whatever the copy case left in
          // it.
          gPatternClipboard.initEmpty();
          gPatternClipboard.setLength(8);
          for (auto& step : gPatternClipboard.steps)
              step.pitch = 7;
      },
      27, kCmdPastePattern, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(h.pattern().getLength(), 8);
          EXPECT_EQ(pitchOf(h, 0), 7);
          // Step 40 lies past the clipboard's length of 8. Its pitch 7 shows paste copies the
          // whole step array and not just the steps within the length.
          EXPECT_EQ(pitchOf(h, 40), 7);
      } },
    { "rotate left", 21.0f, 53.5f, kPlain, noSetup, 28, kCmdRotateLeft, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 0), 1);
          // The rotation stays within the length: step 0 moves to 15 and step 16 is not involved.
          EXPECT_EQ(pitchOf(h, 15), 0);
      } },
    { "rotate right", 46.0f, 53.5f, kPlain, noSetup, 29, kCmdRotateRight, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 0), 15);
          EXPECT_EQ(pitchOf(h, 1), 0);
      } },
    { "auto-advance", 107.0f, 107.5f, kPlain, noSetup, 30, kCmdAutoAdvance, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(h.synth.autoAdvance, 1); } },
    { "transpose up", 33.5f, 48.0f, kPlain, noSetup, 31, kCmdTransposeUp, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(pitchOf(h, 0), 1);
          EXPECT_EQ(pitchOf(h, 15), 16);
          EXPECT_EQ(pitchOf(h, 16), 30);
      } },
    { "transpose down (0 wraps to 36)", 33.5f, 59.0f, kPlain, noSetup, 32, kCmdTransposeDown, "",
      [](Harness& h, const Pattern&) {
          // Pitch 0 minus one wraps to 36, the top of the range transpose keeps.
          EXPECT_EQ(pitchOf(h, 0), 36);
          EXPECT_EQ(pitchOf(h, 1), 0);
      } },
    { "step record on", 590.0f, 21.5f, kPlain, [](Harness& h) { h.synth.editCursor = 5; }, 33, -1, "Step Record",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(h.synth.stepRecord, 1);
          // Turning step record on moves the cursor from 5 to step 0 and stores a "Step Record"
          // undo.
          EXPECT_EQ(h.synth.editCursor, 0);
      } },
    { "step record off stores no undo", 590.0f, 21.5f, kRight,
      [](Harness& h) {
          h.synth.stepRecord = 1;
          h.synth.editCursor = 5;
      },
      33, -1, "",
      [](Harness& h, const Pattern&) {
          EXPECT_EQ(h.synth.stepRecord, 0);
          // Turning it off also puts the cursor at 0 but stores no undo.
          EXPECT_EQ(h.synth.editCursor, 0);
      } },
    // ---- overlaps: transpose beats rotate; a readout beats a grown row
    { "rotate left and transpose up overlap: transpose", 27.0f, 50.0f, kPlain, noSetup, 31, kCmdTransposeUp, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(pitchOf(h, 0), 1); } },
    { "rotate left and transpose down overlap: transpose", 27.0f, 55.0f, kPlain, noSetup, 32, kCmdTransposeDown,
      "", [](Harness& h, const Pattern&) { EXPECT_EQ(pitchOf(h, 1), 0); } },
    { "rotate right and transpose up overlap: transpose", 39.0f, 50.0f, kPlain, noSetup, 31, kCmdTransposeUp, "",
      [](Harness& h, const Pattern&) { EXPECT_EQ(pitchOf(h, 0), 1); } },
    { "length readout inside grown length +", 100.0f, 80.0f, kPlain, noSetup, CCustomDisplay::kLengthReadout, -1,
      "",
      [](Harness& h, const Pattern& before) {
          EXPECT_TRUE(samePattern(h.pattern(), before));
          // The press on the readout records the drag's start value instead of acting as the
          // length key the point would otherwise hit.
          EXPECT_EQ(h.view->dragStartLength, 16);
      } },
    { "step readout inside grown back", 590.0f, 60.0f, kPlain, [](Harness& h) { h.synth.editCursor = 3; },
      CCustomDisplay::kStepReadout, -1, "",
      [](Harness& h, const Pattern& before) {
          EXPECT_TRUE(samePattern(h.pattern(), before));
          EXPECT_EQ(h.view->dragStartStep, 3);
          EXPECT_EQ(h.synth.editCursor, 3);
      } },
    { "outside every area", 250.0f, 10.0f, kPlain, noSetup, -1, -1, "",
      [](Harness& h, const Pattern& before) {
          EXPECT_TRUE(samePattern(h.pattern(), before));
          EXPECT_EQ(h.synth.editCursor, 0);
      } },
};
} // namespace

TEST(ClassicPanelClicks, EachAreaSendsItsCommand)
{
    for (float s : kScales)
    {
        for (const auto& c : kClickCases)
        {
            SCOPED_TRACE(juce::String(c.name) + ", " + scaleName(s));
            // A fresh harness for each case and scale, so one case's presses and settings cannot
            // leak into the next. gPatternClipboard is the exception, being global.
            Harness h(s);
            c.setup(h);
            Pattern before;
            before.copyFrom(h.pattern());

            // Only the press is made, so the checks see the state while the key is held, for
            // example the preview note. The release comes later.
            h.press(c.ux, c.uy, c.mods);
            EXPECT_EQ(h.view->pressedArea, c.area);
            EXPECT_EQ(h.synth.lastPanelCommand, c.command);
            EXPECT_EQ(h.editor.getUndoActionName(), juce::String(c.undo));
            // Whenever an undo is stored, it must hold the pattern as it was after setup, before
            // the press changed it.
            if (juce::String(c.undo).isNotEmpty())
            {
                EXPECT_TRUE(samePattern(h.editor.getUndoPattern(), before)) << "the undo holds the pattern before";
            }
            c.check(h, before);
            h.release();
            // The release clears the pressed area whatever was pressed.
            EXPECT_EQ(h.view->pressedArea, -1);
        }
    }
}

// ---- readout drags: length := (int)(start - dy * 0.25) in 1..64, step := (int)(start - dy * 0.125)
// in 0..length - 1; dy in pixels whatever the scale.
TEST(ClassicPanelClicks, ReadoutDragsFollowTheVerticalDistance)
{
    struct DragCase
    {
        bool lengthReadout;
        int dy;
        int expected;
    };
    const DragCase cases[] = {
        { true, -8, 18 },     // 16 + 2
        { true, 10, 13 },     // 16 - 2.5 = 13.5
        { true, -3, 16 },     // 16.75
        { true, 3, 15 },      // 15.25
        { true, -400, 64 },   // 116, held at 64
        { true, 100, 1 },     // -9, held at 1
        { false, -16, 5 },    // 3 + 2
        { false, 12, 1 },     // 3 - 1.5 = 1.5
        { false, -7, 3 },     // 3.875
        { false, 7, 2 },      // 2.125
        { false, -1000, 15 }, // held at length - 1
        { false, 100, 0 },    // -9.5 truncates to -9, held at 0
    };
    for (float s : kScales)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.lengthReadout ? "length" : "step") + " dy " + juce::String(c.dy) + ", "
                         + scaleName(s));
            Harness h(s);
            // The step drag starts from cursor 3, and the length drag must leave it there.
            h.synth.editCursor = 3;
            // -1 makes the length drag's switch of the MIDI learn target to 100 visible.
            h.processor.midiLearnTarget = -1;
            if (c.lengthReadout)
                h.press(98.0f, 80.0f);
            else
                h.press(590.0f, 65.0f);
            // Both drags are measured from the press point, not from each other. Only the last one
            // decides the value, so a dy of -8 gives 18 whether or not the -4 came first.
            h.dragBy(c.dy / 2);   // a step on the way does not matter
            h.dragBy(c.dy);
            if (c.lengthReadout)
            {
                EXPECT_EQ(h.pattern().getLength(), c.expected);
                EXPECT_EQ(h.processor.midiLearnTarget, 100);
                // The length drag leaves the cursor alone, and the step drag (below) leaves the
                // length and the learn target alone.
                EXPECT_EQ(h.synth.editCursor, 3);
            }
            else
            {
                EXPECT_EQ(h.synth.editCursor, c.expected);
                EXPECT_EQ(h.pattern().getLength(), 16);
                EXPECT_EQ(h.processor.midiLearnTarget, -1);
            }
            h.release();
        }
    }
}

TEST(ClassicPanelClicks, DraggingAKeyChangesNothingMore)
{
    Harness h(1.0f);
    h.processor.midiLearnTarget = -1;
    // The length key applies once on the press, and the drag that follows neither changes the
    // length again nor sets the learn target.
    h.press(79.5f, 78.5f);   // length -
    h.dragBy(-50);
    EXPECT_EQ(h.pattern().getLength(), 15);
    EXPECT_EQ(h.processor.midiLearnTarget, -1);
}

// ---- the held length keys: the click changes the length and sets the countdown to 10; the
// 10th tick call changes it again and from then on every call does, until the release.
TEST(ClassicPanelLengthRepeat, HeldKeysRepeatAfterTenTicks)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.press(79.5f, 78.5f);   // length -
        EXPECT_EQ(h.pattern().getLength(), 15);
        // Ticks 1..9 only count the delay down. Nothing repeats yet.
        for (int t = 1; t <= 9; ++t)
        {
            h.view->tick(true);
            EXPECT_EQ(h.pattern().getLength(), 15) << "tick " << t;
        }
        // After nine visible ticks the countdown stands at 10 - 9 = 1, and a hidden tick leaves it
        // there.
        h.view->tick(false);   // a hidden panel does not count
        EXPECT_EQ(h.view->repeatCountdown, 1);
        h.view->tick(true);
        EXPECT_EQ(h.pattern().getLength(), 14);
        h.view->tick(true);
        EXPECT_EQ(h.pattern().getLength(), 13);
        // Twenty more repeats would go from 13 to -7, so the length stops at its minimum of 1.
        for (int t = 0; t < 20; ++t)
            h.view->tick(true);
        EXPECT_EQ(h.pattern().getLength(), 1);   // held at 1
        h.release();
        // After the release a tick clears the countdown without changing the length.
        h.view->tick(true);
        EXPECT_EQ(h.view->repeatCountdown, 0);
        EXPECT_EQ(h.pattern().getLength(), 1);
    }
}

TEST(ClassicPanelLengthRepeat, HoldingPlusAt63StaysAt64)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.pattern().setLength(63);
        h.press(114.5f, 78.5f);   // length +
        EXPECT_EQ(h.pattern().getLength(), 64);
        // Fifteen ticks pass the 10-tick delay and repeat several times, yet the length stays at
        // its maximum of 64.
        for (int t = 0; t < 15; ++t)
            h.view->tick(true);
        EXPECT_EQ(h.pattern().getLength(), 64);
        h.release();
    }
}

TEST(ClassicPanelLengthRepeat, ReleasedBeforeTheDelayNoRepeat)
{
    Harness h(1.0f);
    h.press(114.5f, 78.5f);
    for (int t = 0; t < 5; ++t)
        h.view->tick(true);
    // Released after 5 of the 10 ticks, so the repeat never starts and only the click's change (16
    // to 17) remains.
    h.release();
    for (int t = 0; t < 10; ++t)
        h.view->tick(true);
    EXPECT_EQ(h.pattern().getLength(), 17);
    EXPECT_EQ(h.view->repeatCountdown, 0);
}

// ---- the preview note
TEST(ClassicPanelPreview, StoppedKeyPlaysUntilRelease)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.press(148.5f, 97.0f);   // C: pitch 0 -> 12, note 48
        // A press while stopped holds a note at velocity 100 and opens the gate.
        EXPECT_EQ(h.synth.noteHeld, 1);
        EXPECT_EQ(h.synth.gateOn, 1);
        EXPECT_EQ(h.synth.lastNote, 48);
        EXPECT_EQ(h.synth.lastVelocity, 100);
        EXPECT_EQ(h.view->previewNote, 48);
        // slideIn is set while the key is held so the test can show that the release clears it as
        // well.
        h.synth.slideIn = 1;
        h.release();
        EXPECT_EQ(h.synth.noteHeld, 0);
        EXPECT_EQ(h.synth.gateOn, 0);
        EXPECT_EQ(h.synth.slideIn, 0);
        EXPECT_EQ(h.view->previewNote, -1);
    }
}

TEST(ClassicPanelPreview, RunningSequencerGetsNoPreview)
{
    Harness h(1.0f);
    // The sequencer is running and owns the sounding note (lastNote 5, gate open).
    h.synth.running = 1;
    h.synth.lastNote = 5;
    h.synth.gateOn = 1;   // the sequencer's own note
    h.press(148.5f, 97.0f);
    // The key still writes the step (pitch 0 to 12) but leaves the sequencer's note and gate
    // alone. The release does not close that gate either.
    EXPECT_EQ(h.pattern().steps[0].pitch, 12);
    EXPECT_EQ(h.synth.lastNote, 5);
    EXPECT_EQ(h.synth.noteHeld, 0);
    EXPECT_EQ(h.view->previewNote, -1);
    h.release();
    EXPECT_EQ(h.synth.gateOn, 1);
}

TEST(ClassicPanelPreview, OctaveFlagsAndTheMidiRange)
{
    struct Case
    {
        int pitch;
        uint8_t flags;
        int note;
    };
    // Shift+C previews step 1 (the cursor has moved on): pitch + 12 up - 12 down + 36, in 0..127
    const Case cases[] = {
        { 5, kStepUp, 53 }, { 5, kStepDown, 29 }, { 120, kStepUp, 127 }, { -100, kStepDown, 0 }, { 91, 0, 127 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        Harness h(1.0f);
        // Only step 1 is prepared, because Shift+C writes step 0 and then moves on, so the preview
        // plays step 1.
        h.pattern().steps[1].pitch = static_cast<int8_t>(c.pitch);
        h.pattern().steps[1].flags = c.flags;
        h.press(148.5f, 97.0f, kShift);
        EXPECT_EQ(h.synth.editCursor, 1);
        EXPECT_EQ(h.synth.lastNote, c.note);
        EXPECT_EQ(h.view->previewNote, c.note);
        h.release();
    }
}

// ---- step recording from the keys: one key writes one step and moves on one step. The key's
// command picks the step's pitch; the note (pitch + 36, octave flags) is then recorded there by
// the recording rule: gate on, slide off, accent only above velocity 100 (the preview's is 100).
namespace
{
struct StepRecordCase
{
    const char* name;
    float ux, uy;                     // the key, in panel units
    Mods mods;
    int autoAdvance;
    int running;
    int cursor;
    std::function<void(Harness&)> setup;
    // The index that must change. Every other index in the whole step array must keep its value.
    int written;                      // the one step that changes
    int pitch;
    uint8_t flags;
    int cursorAfter;
    // When this is -1, lastNote must keep the 7 the test sets beforehand.
    int previewNote;                  // -1: none sounds
};

// The C and D keys in panel units, the same points the click cases use.
constexpr float kKeyC[2] = { 148.5f, 97.0f };
constexpr float kKeyD[2] = { 183.5f, 97.0f };

const StepRecordCase kStepRecordCases[] = {
    // D on step 0 (pitch 0): pitch 2, note 38
    { "auto-advance on", kKeyD[0], kKeyD[1], kPlain, 1, 0, 0, noSetup, 0, 2, kStepGate, 1, 38 },
    { "auto-advance off", kKeyD[0], kKeyD[1], kPlain, 0, 0, 0, noSetup, 0, 2, kStepGate, 1, 38 },
    // without auto-advance the same note name still walks up: step 2 holds D, so D gives 14
    { "auto-advance off walks the octave", kKeyD[0], kKeyD[1], kPlain, 0, 0, 2, noSetup, 2, 14, kStepGate, 3, 50 },
    { "Shift moves on once", kKeyD[0], kKeyD[1], kShift, 1, 0, 0, noSetup, 0, 2, kStepGate, 1, 38 },
    { "right button, auto-advance off, moves on once", kKeyD[0], kKeyD[1], kRight, 0, 0, 0, noSetup, 0, 2,
      kStepGate, 1, 38 },
    { "the last step wraps to the first", kKeyD[0], kKeyD[1], kPlain, 1, 0, 15, noSetup, 15, 2, kStepGate, 0, 38 },
    // a running sequencer records the key as well, but no preview sounds
    { "running", kKeyD[0], kKeyD[1], kPlain, 0, 1, 4, noSetup, 4, 2, kStepGate, 5, -1 },
    // C on a step with up, accent and slide: pitch 0 up = note 48, recorded as pitch 12
    // without the up flag; accent and slide go
    { "flags are those of a recorded note", kKeyC[0], kKeyC[1], kPlain, 1, 0, 0,
      [](Harness& h) { h.pattern().steps[0].flags = kStepUp | kStepAccent | kStepSlide; }, 0, 12, kStepGate, 1,
      48 },
    // a cursor beyond a shortened pattern writes at cursor mod length: 20 mod 16 = 4
    { "a cursor beyond the length", kKeyD[0], kKeyD[1], kPlain, 0, 0, 20, noSetup, 4, 2, kStepGate, 5, 38 },
};
} // namespace

TEST(ClassicPanelStepRecord, OneKeyWritesOneStepAndMovesOne)
{
    for (const auto& c : kStepRecordCases)
    {
        SCOPED_TRACE(c.name);
        Harness h(1.0f);
        h.synth.stepRecord = 1;
        h.synth.autoAdvance = c.autoAdvance;
        h.synth.running = c.running;
        h.synth.editCursor = c.cursor;
        // A value no key here produces, so a preview that did not happen would show as lastNote
        // changing from 7.
        h.synth.lastNote = 7;
        c.setup(h);
        Pattern before;
        before.copyFrom(h.pattern());

        h.press(c.ux, c.uy, c.mods);
        // Every step except the written one, including those past the length, must be byte for
        // byte as before.
        for (int k = 0; k < Pattern::kMaxSteps; ++k)
        {
            if (k == c.written)
                continue;
            EXPECT_EQ(pitchOf(h, k), before.steps[k].pitch) << "step " << k;
            EXPECT_EQ(flagsOf(h, k), before.steps[k].flags) << "step " << k;
        }
        EXPECT_EQ(pitchOf(h, c.written), c.pitch);
        EXPECT_EQ(flagsOf(h, c.written), c.flags);
        EXPECT_EQ(h.synth.editCursor, c.cursorAfter);
        // Recording leaves step record and auto-advance as they were, whichever way the cursor
        // moved.
        EXPECT_EQ(h.synth.stepRecord, 1);
        EXPECT_EQ(h.synth.autoAdvance, c.autoAdvance);
        EXPECT_EQ(h.view->previewNote, c.previewNote);
        if (c.previewNote >= 0)
        {
            EXPECT_EQ(h.synth.noteHeld, 1);
            EXPECT_EQ(h.synth.gateOn, 1);
            EXPECT_EQ(h.synth.lastNote, c.previewNote);
        }
        else
        {
            EXPECT_EQ(h.synth.noteHeld, 0);
            EXPECT_EQ(h.synth.lastNote, 7);
        }
        h.release();
        // The release stops the held preview even in the running case, where none was started.
        EXPECT_EQ(h.synth.noteHeld, 0);
    }
}

// As a musician would: step record on from its key, auto-advance set by its key or not, then
// D, E, F and D again: steps 01 to 04 hold the four notes and the cursor stands on step 05.
TEST(ClassicPanelStepRecord, KeysInARowFillStepsInARow)
{
    for (bool autoAdvance : { true, false })
    {
        SCOPED_TRACE(autoAdvance ? "auto-advance on" : "auto-advance off");
        Harness h(1.0f);
        // Starting at step 9 shows that the step record key puts the cursor back to step 0.
        h.synth.editCursor = 9;
        h.click(590.0f, 21.5f);   // step record: on, cursor to step 0
        ASSERT_EQ(h.synth.stepRecord, 1);
        ASSERT_EQ(h.synth.editCursor, 0);
        if (autoAdvance)
            h.click(107.0f, 107.5f);
        ASSERT_EQ(h.synth.autoAdvance, autoAdvance ? 1 : 0);

        // D on pitch 0 -> 2; E on pitch 1 -> 4; F on pitch 2 -> 5; D on pitch 3 -> 2
        const struct
        {
            float ux, uy;
            int pitch, note;
        } keys[] = { { 183.5f, 97.0f, 2, 38 }, { 218.5f, 97.0f, 4, 40 }, { 253.5f, 97.0f, 5, 41 },
                     { 183.5f, 97.0f, 2, 38 } };
        for (int i = 0; i < 4; ++i)
        {
            h.press(keys[i].ux, keys[i].uy);
            // Each key moves the cursor one step with or without auto-advance, so after key i it
            // stands on step i + 1.
            EXPECT_EQ(h.synth.editCursor, i + 1) << "key " << i;
            EXPECT_EQ(h.synth.lastNote, keys[i].note) << "key " << i;
            EXPECT_EQ(h.synth.gateOn, 1) << "key " << i;
            h.release();
        }
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(pitchOf(h, i), keys[i].pitch) << "step " << i;
            EXPECT_EQ(flagsOf(h, i), kStepGate) << "step " << i;
        }
        // Step 4 keeps the known pattern's pitch 4 with no flags, so the fourth key did not write
        // past step 3.
        EXPECT_EQ(pitchOf(h, 4), 4);
        EXPECT_EQ(flagsOf(h, 4), 0);
    }
}

// ---- hover: the outline of the row a press would act on brightens by 40 x the hover level
TEST(ClassicPanelHover, RowUnderThePointerBrightensAndFades)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        // The 27 intro paints are run first so the intro chase does not colour the outlines being
        // sampled.
        h.finishIntro();
        h.hover(34.0f, 21.5f);   // clear
        EXPECT_EQ(h.view->hoveredArea, 20);
        EXPECT_EQ(h.view->hoverTarget, 1.0f);
        // Each tick moves the hover level halfway to its target: 0 to 0.5 to 0.75. After the
        // target drops to 0, one tick gives 0.375.
        h.view->tick(true);
        h.view->tick(true);
        EXPECT_FLOAT_EQ(h.view->hoverLevel, 0.75f);
        // top edge of the clear outline (19, 14) x s: grey 80 + 40 x 0.75 = 110
        const auto image = h.snapshot();
        const auto edge = image.getPixelAt(static_cast<int>(30 * s), static_cast<int>(14 * s));
        // Alpha FF, then grey 110 (0x6E) in each channel. The second check's 0x50 is the plain
        // grey 80.
        EXPECT_EQ(edge.getARGB(), 0xFF6E6E6Eu);
        // other outlines stay at 80
        EXPECT_EQ(image.getPixelAt(static_cast<int>(97 * s), static_cast<int>(14 * s)).getARGB(), 0xFF505050u);

        // beside the rotate key, only inside its (ungrown) margin: nothing a press would act on
        h.hover(10.0f, 45.0f);
        EXPECT_EQ(h.view->hoverTarget, 0.0f);
        // The area stays recorded so its outline can fade out while the level falls towards 0.
        EXPECT_EQ(h.view->hoveredArea, 20);   // keeps fading out
        h.view->tick(true);
        EXPECT_FLOAT_EQ(h.view->hoverLevel, 0.375f);

        // over a readout no outline is brightened
        h.hover(114.5f, 78.5f);
        // The length + key itself is an outlined area (24). The point over the readout inside it
        // reports -1.
        EXPECT_EQ(h.view->hoveredArea, 24);
        h.hover(100.0f, 80.0f);
        EXPECT_EQ(h.view->hoveredArea, -1);
    }
}

TEST(ClassicPanelHover, PressedRowOutline)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.finishIntro();
        h.press(97.0f, 21.5f);   // randomise: outline (82, 14, 30, 15)
        const auto image = h.snapshot();
        // The outline of a held key is drawn in its own colour, not the grey of the hover
        // brightening.
        EXPECT_EQ(image.getPixelAt(static_cast<int>(97 * s), static_cast<int>(14 * s)).getARGB(), 0xFFA0A0FFu);
        h.release();
    }
}

TEST(ClassicPanelTick, PatternChangedIsClearedOnlyWhenVisible)
{
    Harness h(1.0f);
    h.processor.patternChanged = 1;
    // A hidden tick leaves both the pattern-changed flag and the frame counter alone.
    h.view->tick(false);
    EXPECT_EQ(h.processor.patternChanged, 1);
    EXPECT_EQ(h.view->frameCounter, 0);
    // A visible tick clears the flag and advances the counter by one.
    h.view->tick(true);
    EXPECT_EQ(h.processor.patternChanged, 0);
    EXPECT_EQ(h.view->frameCounter, 1);
}

TEST(ClassicPanelTables, HitAreasLedsAndIntro)
{
    EXPECT_EQ(CCustomDisplay::kPanelHitAreas[0].id, 200);
    EXPECT_EQ(CCustomDisplay::kPanelHitAreas[33].id, 224);
    EXPECT_EQ(CCustomDisplay::kPanelHitAreas[19].width, 45.0f);
    // Every hit area has kind 0, empty text and value 0.
    for (const auto& area : CCustomDisplay::kPanelHitAreas)
    {
        EXPECT_EQ(area.kind, 0);
        EXPECT_EQ(area.text[0], 0);
        EXPECT_EQ(area.value, 0.0f);
    }
    EXPECT_EQ(CCustomDisplay::kPanelLedPositions[20][0], 592.0f);
    EXPECT_EQ(CCustomDisplay::kPanelLedPositions[21][0], 0.0f);
    EXPECT_EQ(CCustomDisplay::kLedIntroSequence[11], 16);
    EXPECT_EQ(CCustomDisplay::kLedIntroSequence[26], 20);
    // Among these rows only 30 is grown. 28 and 32 are not, which matches the rotate and transpose
    // overlaps the click cases resolve.
    EXPECT_FALSE(CCustomDisplay::isGrownRow(28));
    EXPECT_FALSE(CCustomDisplay::isGrownRow(32));
    EXPECT_TRUE(CCustomDisplay::isGrownRow(30));
    // grown at 1.5: (int)(141 * 1.5) - (int)(8 * 1.5) = 211 - 12 = 199, width 22 + 24 = 46
    EXPECT_EQ(CCustomDisplay::hitRectangle(0, 1.5f, true), juce::Rectangle<int>(199, 111, 46, 69));
}
