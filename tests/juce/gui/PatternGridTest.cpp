// The step grid: gestures worked out by hand in panel units at scale 1 and 1.5. A point given in
// units u is sent as the pixel ceil(u * s) (floor for negative u), which the view reads back as
// u = trunc(pixel / s). Cell of column c, row j: x = 105 + 32c, y = 4 + 18j (rows 2..6 slide down
// with the pitch overlay), 28 x 12; a column's hit area is x' 105 + 32c .. 136 + 32c, a row's
// y' 5 + 18r .. 22 + 18r.
#include <gtest/gtest.h>

#include "CPatternGridView.h"
#include "Pattern.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

namespace
{
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kShiftLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys kCtrlShiftLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                                        | juce::ModifierKeys::shiftModifier);

class PatternGridTest : public ::testing::TestWithParam<float>
{
protected:
    PatternGridTest()
    {
        view.setSequencer(&synth);
        // as the editor does it: scale first, then the bounds
        view.setScale(s);
        view.setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(137 * s));
        synth.currentPattern = 3;
        pattern().initEmpty();
        pattern().setLength(16);
        synth.stepIndex = 0;
        synth.stepRecord = 0;
        synth.running = 0;
    }

    Pattern& pattern() { return synth.patternBank[3]; }

    float pixel(int u) const
    {
        const float p = static_cast<float>(u) * s;
        return u >= 0 ? std::ceil(p) : std::floor(p);
    }

    juce::MouseEvent event(int ux, int uy, juce::ModifierKeys mods = kLeft)
    {
        const juce::Point<float> pos(pixel(ux), pixel(uy));
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now,
                                pos, now, 1, false);
    }

    void move(int ux, int uy) { view.mouseMove(event(ux, uy, juce::ModifierKeys())); }
    void press(int ux, int uy, juce::ModifierKeys mods = kLeft)
    {
        move(ux, uy);
        view.mouseDown(event(ux, uy, mods));
    }
    void drag(int ux, int uy, juce::ModifierKeys mods = kLeft) { view.mouseDrag(event(ux, uy, mods)); }
    void release(int ux, int uy) { view.mouseUp(event(ux, uy)); }

    juce::Image snapshot() { return view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f); }

    bool gate(int step) { return (pattern().steps[step].flags & kStepGate) != 0; }

    const float s = GetParam();
    PluginProcessor processor;
    PluginEditor editor { processor };
    Synth303& synth = *processor.getSynth();
    CPatternGridView view { nullptr, &editor };
};

// ------------------------------------------------------------------ layout and hover ids

TEST_P(PatternGridTest, LayoutInUnits)
{
    EXPECT_EQ(view.cellRect(0, 0), juce::Rectangle<float>(105, 4, 28, 12));
    EXPECT_EQ(view.cellRect(15, 6), juce::Rectangle<float>(585, 112, 28, 12));
    EXPECT_EQ(view.labelRect(1), juce::Rectangle<float>(50, 20, 50, 16));
    EXPECT_EQ(view.rowBackgroundRect(2), juce::Rectangle<float>(102, 38, 515, 16));
    EXPECT_EQ(view.thumbRect(), juce::Rectangle<float>(105, 128, 125, 6));
    view.pageOffset = 48;   // 48 / 64 * 507 + 105
    EXPECT_FLOAT_EQ(view.thumbRect().getX(), 485.25f);

    // the overlay slides the flag rows down by trunc(level * 100) units, never the first two
    view.pitchDrawLevel = 0.55;
    EXPECT_FLOAT_EQ(view.cellRect(0, 1).getY(), 22.0f);
    EXPECT_FLOAT_EQ(view.cellRect(0, 2).getY(), 4.0f + 36.0f + 55.0f);
    view.pitchDrawLevel = 1.0;
    EXPECT_FLOAT_EQ(view.cellRect(0, 6).getY(), 4.0f + 108.0f + 100.0f);
    view.pitchDrawLevel = 0.0;

    // buttons in pixels after a layout pass
    EXPECT_EQ(view.buttonRects[1], juce::Rectangle<float>(3 * s, 47 * s, 40 * s, 40 * s));
}

TEST_P(PatternGridTest, HoverIdsAndCells)
{
    struct Case
    {
        int x, y, id, column, row;
    };
    const Case cases[] = {
        { 20, 20, 1002, -1, -1 },    // run/stop (3, 2, 40, 40)
        { 42, 41, 1002, -1, -1 },    // its last unit
        { 43, 20, -1, -1, -1 },      // right edge excluded
        { 20, 44, -1, -1, -1 },      // between run/stop and clear
        { 20, 60, 1003, -1, -1 },    // clear (3, 47, 40, 40)
        { 20, 110, 1004, -1, -1 },   // length (3, 92, 40, 40)
        { 60, 30, 1001, -1, -1 },    // "Pitch" label (50, 20, 50, 16)
        { 60, 50, -1, -1, -1 },      // "Gate" label: nothing
        { 150, 130, 1000, -1, -1 },  // thumb (105, 128, 125, 6)
        { 300, 131, 1005, -1, -1 },  // track (105, 128, 509, 16)
        { 110, 48, -1, 0, 2 },       // gate cell of step 1
        { 300, 30, -1, 6, 1 },       // (300 - 105) / 32 = 6.09, (30 - 5) / 18 = 1.39
        { 612, 125, -1, 15, 6 },
    };
    for (const Case& c : cases)
    {
        move(c.x, c.y);
        EXPECT_EQ(view.hoveredButtonId, c.id) << c.x << "," << c.y;
        EXPECT_EQ(view.hoverColumn, c.column) << c.x << "," << c.y;
        EXPECT_EQ(view.hoverRow, c.row) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(view.hoverTarget, c.id >= 0 || c.column >= 0 ? 1.0f : 0.0f) << c.x << "," << c.y;
    }
    view.mouseExit(event(0, 0, juce::ModifierKeys()));
    EXPECT_EQ(view.hoverColumn, -1);
    EXPECT_FLOAT_EQ(view.hoverTarget, 0.0f);
}

// ------------------------------------------------------------------ flags

TEST_P(PatternGridTest, GatePaintingAcrossColumns)
{
    for (int k : { 0, 1, 3, 4 })
        pattern().steps[k].flags = kStepGate;
    pattern().steps[1].flags |= kStepAccent;

    press(110, 48);   // gate of step 1 (column 0): it was on, so the stroke switches gates off
    EXPECT_EQ(view.dragMode, 102);
    EXPECT_EQ(view.paintState, 1);
    EXPECT_FALSE(gate(0));

    drag(142, 48);    // into column 1: writes column 0 (again off) and moves on
    EXPECT_EQ(view.hoverColumn, 1);
    EXPECT_TRUE(gate(1));
    drag(174, 48);    // column 2: writes column 1
    EXPECT_FALSE(gate(1));
    EXPECT_EQ(pattern().steps[1].flags, kStepAccent);   // the accent stays
    drag(206, 50);    // column 3: writes column 2 (already off); step 3 not yet
    EXPECT_FALSE(gate(2));
    EXPECT_TRUE(gate(3));
    drag(210, 50);    // still column 3: now it is written
    EXPECT_FALSE(gate(3));
    EXPECT_TRUE(gate(4));

    // over the step-number row nothing is written and the column stays
    drag(242, 10);
    EXPECT_TRUE(gate(4));
    EXPECT_EQ(view.hoverColumn, 3);
    release(242, 10);
}

TEST_P(PatternGridTest, FlagPaintingSwitchesOnAndOtherRows)
{
    // accent row 5: y' 95 .. 112; a press on an off accent paints accents on
    press(140 - 32, 100);   // x' 108: column 0
    EXPECT_EQ(view.dragMode, 105);
    EXPECT_EQ(view.paintState, 0);
    EXPECT_EQ(pattern().steps[0].flags, kStepAccent);
    drag(150, 100);         // column 1: writes column 0
    drag(180, 100);         // column 2: writes column 1
    EXPECT_EQ(pattern().steps[1].flags, kStepAccent);
    EXPECT_EQ(pattern().steps[2].flags, 0);
    // moving down into the slide row (113 .. 130 is row 6) writes that row in the last column
    drag(182, 115);
    EXPECT_EQ(pattern().steps[2].flags, kStepSlide);
    EXPECT_EQ(view.hoverRow, 6);

    // the down and up rows use their own bits
    press(110, 70);   // row 3
    EXPECT_EQ(pattern().steps[0].flags, kStepAccent | kStepDown);
    press(110, 80);   // row 4
    EXPECT_EQ(pattern().steps[0].flags, kStepAccent | kStepDown | kStepUp);
}

TEST_P(PatternGridTest, ModifiersStopFlagPainting)
{
    for (const auto& mods : { kShiftLeft, kCtrlLeft })
    {
        pattern().initEmpty();
        pattern().setLength(16);
        press(110, 48);
        EXPECT_TRUE(gate(0));   // the press still toggles
        drag(142, 48, mods);
        drag(174, 48, mods);
        drag(206, 48, mods);
        EXPECT_EQ(view.hoverColumn, 0);
        for (int k = 1; k < 4; ++k)
            EXPECT_FALSE(gate(k)) << k;
    }
}

// ------------------------------------------------------------------ the pitch row

TEST_P(PatternGridTest, PitchDragByUnits)
{
    pattern().steps[2].pitch = 5;
    press(180, 30);   // pitch cell of step 3 (column 2)
    EXPECT_EQ(view.dragMode, 101);
    EXPECT_EQ(view.dragStartPitch, 5);

    struct Step
    {
        int y, pitch;
    };
    const Step steps[] = {
        { 30, 5 },    // no movement
        { 33, 5 },    // 3 units down: 0.75, trunc 0
        { 34, 4 },    // 4 units down: one semitone lower
        { 41, 3 },    // 11 units: 2.75, trunc 2
        { 27, 5 },    // 3 units up: -0.75, trunc 0
        { 26, 6 },    // 4 units up
        { 10, 10 },   // 20 units up
    };
    for (const Step& st : steps)
    {
        drag(180, st.y);
        EXPECT_EQ(pattern().steps[2].pitch, st.pitch) << st.y;
    }
    // sideways movement keeps the step that was pressed
    drag(400, 10);
    EXPECT_EQ(pattern().steps[2].pitch, 10);
    EXPECT_EQ(pattern().steps[9].pitch, 0);
}

TEST_P(PatternGridTest, PitchDragAnchorFollowsTheLimits)
{
    pattern().steps[4].pitch = 30;
    press(240, 30);   // column 4
    drag(240, -10);   // 40 units up: 30 + 10 = 40, held at 36
    EXPECT_EQ(pattern().steps[4].pitch, 36);
    EXPECT_EQ(view.dragStartPitch, 36);
    EXPECT_EQ(view.dragStartY, -10);
    drag(240, -6);    // 4 units back down: 35 at once
    EXPECT_EQ(pattern().steps[4].pitch, 35);

    pattern().steps[5].pitch = -10;
    press(272, 30);   // column 5
    drag(272, 50);    // 20 units down: -15, held at -12
    EXPECT_EQ(pattern().steps[5].pitch, -12);
    EXPECT_EQ(view.dragStartY, 50);
    drag(272, 46);    // 4 units up: -11
    EXPECT_EQ(pattern().steps[5].pitch, -11);
}

TEST_P(PatternGridTest, PitchOutsideTheDragRangeSurvivesAClick)
{
    // a transposition can leave pitches beyond -12..36; a press and a sideways movement that
    // moves no whole semitone must give them back as they were
    pattern().steps[0].pitch = 40;
    pattern().steps[1].pitch = -20;
    press(110, 30);
    drag(112, 31);
    EXPECT_EQ(pattern().steps[0].pitch, 40);
    press(142, 30);
    drag(150, 32);
    EXPECT_EQ(pattern().steps[1].pitch, -20);
    drag(150, 34);    // one semitone down: into the range at its limit
    EXPECT_EQ(pattern().steps[1].pitch, -12);
}

TEST_P(PatternGridTest, ShiftTransposesThePatternFromThePress)
{
    for (int k = 0; k < 20; ++k)
        pattern().steps[k].pitch = static_cast<int8_t>(k);
    press(300, 30);             // any pitch cell
    drag(300, 38, kShiftLeft);  // 8 units down: 2 semitones lower, every step within the length
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(pattern().steps[k].pitch, k - 2) << k;
    for (int k = 16; k < 20; ++k)
        EXPECT_EQ(pattern().steps[k].pitch, k) << k;
    drag(300, 22, kShiftLeft);  // 8 units up from the press: +2 against the press, not +4
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(pattern().steps[k].pitch, k + 2) << k;

    // no limit but the step's 8 bits: the top stays at 127 instead of wrapping round
    pattern().steps[0].pitch = 120;
    press(110, 30);
    drag(110, -10, kShiftLeft);   // 40 units up: +10
    EXPECT_EQ(pattern().steps[0].pitch, 127);
    EXPECT_EQ(pattern().steps[1].pitch, 1 + 2 + 10);
}

TEST_P(PatternGridTest, CtrlInsertsAStep)
{
    for (int k = 0; k < 17; ++k)
    {
        pattern().steps[k].pitch = static_cast<int8_t>(k);
        pattern().steps[k].flags = static_cast<uint8_t>(k & 0x1F);
    }
    press(206, 30, kCtrlLeft);   // pitch cell of step 4 (index 3)
    EXPECT_EQ(pattern().steps[3].pitch, 3);
    EXPECT_EQ(pattern().steps[4].pitch, 3);   // present twice
    for (int k = 5; k < 16; ++k)
    {
        EXPECT_EQ(pattern().steps[k].pitch, k - 1) << k;
        EXPECT_EQ(pattern().steps[k].flags, (k - 1) & 0x1F) << k;
    }
    EXPECT_EQ(pattern().steps[16].pitch, 16);   // beyond the length: untouched
    EXPECT_EQ(pattern().steps[2].pitch, 2);

    // on the last step within the length nothing moves
    press(105 + 15 * 32 + 2, 30, kCtrlLeft);
    EXPECT_EQ(pattern().steps[15].pitch, 14);
    EXPECT_EQ(pattern().steps[14].pitch, 13);
}

TEST_P(PatternGridTest, ShiftAfterCtrlInsertKeepsTheInsertion)
{
    for (int k = 0; k < 16; ++k)
        pattern().steps[k].pitch = static_cast<int8_t>(k);
    press(110, 30, kCtrlShiftLeft);   // insert at step 1
    drag(110, 30, kCtrlShiftLeft);    // transposes by nothing
    EXPECT_EQ(pattern().steps[0].pitch, 0);
    EXPECT_EQ(pattern().steps[1].pitch, 0);
    EXPECT_EQ(pattern().steps[15].pitch, 14);
    drag(110, 26, kCtrlShiftLeft);    // one semitone up
    EXPECT_EQ(pattern().steps[1].pitch, 1);
    EXPECT_EQ(pattern().steps[15].pitch, 15);
}

// ------------------------------------------------------------------ pitch drawing

TEST_P(PatternGridTest, PitchDrawingFromTheOverlay)
{
    pattern().steps[4].flags = kStepGate;
    press(60, 30);   // the "Pitch" label
    EXPECT_EQ(view.pitchDrawMode, 1);

    struct Case
    {
        int column, y, pitch;
    };
    const Case cases[] = {
        { 4, 44, 36 },    // the top
        { 5, 122, -12 },  // the bottom
        { 6, 83, 12 },    // half way: 0.5 * 48 - 12
        { 7, 110, -4 },   // 1 - 66/78 = 0.1538; * 48 - 12 = -4.6, toward zero
        { 8, 50, 32 },    // 1 - 6/78 = 0.923; 44.3 - 12 = 32.3
    };
    for (const Case& c : cases)
    {
        press(105 + 32 * c.column + 10, c.y);
        EXPECT_EQ(view.dragMode, 107) << c.y;
        EXPECT_EQ(pattern().steps[c.column].pitch, c.pitch) << c.y;
    }
    // a flag cell cannot be toggled while the overlay is on
    EXPECT_EQ(pattern().steps[4].flags, kStepGate);

    // outside 44 .. 122 a press draws nothing
    pattern().steps[9].pitch = 7;
    press(105 + 32 * 9 + 10, 43);
    EXPECT_EQ(view.dragMode, -1);
    EXPECT_EQ(pattern().steps[9].pitch, 7);
    EXPECT_EQ(pattern().steps[9].flags, 0);
    // the pitch row itself keeps its drag
    press(105 + 32 * 9 + 10, 30);
    EXPECT_EQ(view.dragMode, 101);
}

TEST_P(PatternGridTest, PitchDrawingDrag)
{
    press(60, 30);   // overlay on
    press(110, 44);  // step 1 := 36, remembered column 0
    EXPECT_EQ(pattern().steps[0].pitch, 36);
    drag(142, 122);  // writes the remembered column (step 1 := -12), then moves to column 1
    EXPECT_EQ(pattern().steps[0].pitch, -12);
    EXPECT_EQ(pattern().steps[1].pitch, 0);
    EXPECT_EQ(view.hoverColumn, 1);
    drag(174, 83);   // step 2 := 12, column 2
    EXPECT_EQ(pattern().steps[1].pitch, 12);
    // Shift keeps drawing into the same step
    drag(206, 44, kShiftLeft);
    drag(238, 60, kShiftLeft);   // 1 - 16/78 = 0.795; 38.15 - 12 = 26.15
    EXPECT_EQ(pattern().steps[2].pitch, 26);
    EXPECT_EQ(pattern().steps[3].pitch, 0);
    EXPECT_EQ(view.hoverColumn, 2);
    // above and below the overlay the pitch stays at the limits
    drag(238, 0);
    EXPECT_EQ(pattern().steps[2].pitch, 36);
    drag(238, 200);
    EXPECT_EQ(pattern().steps[7].pitch, 0);
    EXPECT_EQ(pattern().steps[4].pitch, -12);   // column 4 was remembered from the previous event
}

TEST_P(PatternGridTest, OverlayOpensAndClosesByTicks)
{
    press(60, 30);
    for (int i = 1; i <= 10; ++i)
    {
        view.tick(true);
        EXPECT_NEAR(view.pitchDrawLevel, 0.1 * i, 1e-9) << i;
    }
    EXPECT_EQ(view.pitchDrawLevel, 1.0);   // fully open on the tenth tick: the flag cells go
    view.tick(true);
    EXPECT_EQ(view.pitchDrawLevel, 1.0);
    view.tick(false);   // a hidden view does not animate
    press(60, 30);
    EXPECT_EQ(view.pitchDrawMode, 0);
    view.tick(false);
    EXPECT_DOUBLE_EQ(view.pitchDrawLevel, 1.0);
    view.tick(true);
    EXPECT_NEAR(view.pitchDrawLevel, 0.9, 1e-9);
    // the flag rows slide up again: trunc(0.9 * 100) units below their place
    EXPECT_FLOAT_EQ(view.cellRect(0, 2).getY(), 40.0f + 90.0f);
}

// ------------------------------------------------------------------ buttons

TEST_P(PatternGridTest, LengthDrag)
{
    pattern().setShuffle(50);
    pattern().setTriplet(true);
    press(20, 110);
    EXPECT_EQ(view.hoveredButtonId, 1004);
    EXPECT_EQ(view.paintState, 16);

    struct Step
    {
        int y, length;
    };
    const Step steps[] = {
        { 110, 16 },   // no movement
        { 107, 16 },   // 3 units up: 0.75
        { 106, 17 },   // 4 units up
        { 90, 21 },    // 20 units up
        { 111, 16 },   // 1 unit down: still 16 (whole steps from the press)
        { 114, 15 },   // 4 units down
        { 131, 11 },   // 21 units down: 5.25
        { -300, 64 },
        { 400, 1 },
    };
    for (const Step& st : steps)
    {
        drag(20, st.y);
        EXPECT_EQ(pattern().getLength(), st.length) << st.y;
        EXPECT_EQ(pattern().getShuffle(), 50);
        EXPECT_TRUE(pattern().isTriplet());
    }
}

TEST_P(PatternGridTest, LengthButtonBottomAtScaleOne)
{
    // the length button reaches down to unit 131, below the page bar's top (128)
    press(20, 130);
    EXPECT_EQ(view.hoveredButtonId, 1004);
    drag(20, 122);
    EXPECT_EQ(pattern().getLength(), 18);
    EXPECT_EQ(view.pageOffset, 0);
}

TEST_P(PatternGridTest, PageBarTrackClick)
{
    struct Step
    {
        int x, offset;
    };
    // right of the thumb: the next page; the thumb is 125 units wide from 105 + offset / 64 * 507
    const Step steps[] = {
        { 300, 16 },   // thumb 105 .. 230
        { 400, 32 },   // thumb 231.75 .. 356.75
        { 600, 48 },   // thumb 358.5 .. 483.5
        { 612, 48 },   // thumb 485.25 .. 610.25: right of it, held at 48
        { 200, 32 },   // left of it
        { 400, 32 },   // on the thumb (358.5 .. 483.5): a thumb drag, no page change
    };
    for (const Step& st : steps)
    {
        press(st.x, 131);
        EXPECT_EQ(view.pageOffset, st.offset) << st.x;
        release(st.x, 131);
    }
    EXPECT_EQ(view.hoveredButtonId, 1000);
    // left of the thumb from offset 10 goes to the page start before it, held at 0
    view.pageOffset = 10;   // thumb 184.2 .. 309.2
    press(150, 136);
    EXPECT_EQ(view.hoveredButtonId, 1005);
    EXPECT_EQ(view.pageOffset, 0);
}

TEST_P(PatternGridTest, PageBarThumbDrag)
{
    press(150, 130);
    EXPECT_EQ(view.hoveredButtonId, 1000);
    drag(230, 130);   // 80 units: 80 * 4 / 32 = 10 steps
    EXPECT_EQ(view.pageOffset, 10);
    drag(157, 110);   // 7 units right of the press: 0.875
    EXPECT_EQ(view.pageOffset, 0);
    drag(2000, 130);
    EXPECT_EQ(view.pageOffset, 48);
    drag(-200, 130);
    EXPECT_EQ(view.pageOffset, 0);
    release(-200, 130);

    // from offset 10: a small movement either way keeps the offset
    view.pageOffset = 10;   // thumb from 184.2
    press(200, 131);
    EXPECT_EQ(view.hoveredButtonId, 1000);
    drag(199, 131);
    EXPECT_EQ(view.pageOffset, 10);
    drag(193, 131);   // 7 units left: -0.875
    EXPECT_EQ(view.pageOffset, 10);
    drag(192, 131);   // 8 units left
    EXPECT_EQ(view.pageOffset, 9);

    // a paged grid edits the steps it shows
    view.pageOffset = 16;
    press(110, 48);
    EXPECT_TRUE(gate(16));
    EXPECT_FALSE(gate(0));
}

TEST_P(PatternGridTest, RunStop)
{
    press(20, 20);
    EXPECT_EQ(synth.running, 1);
    press(20, 20);
    EXPECT_EQ(synth.running, 0);
}

TEST_P(PatternGridTest, ClearWithUndo)
{
    pattern().setLength(10);
    pattern().setShuffle(30);
    pattern().setTriplet(true);
    for (int k = 0; k < 12; ++k)
    {
        pattern().steps[k].pitch = static_cast<int8_t>(k + 3);
        pattern().steps[k].flags = kStepAccent | kStepSlide;
    }
    const Pattern before = pattern();
    press(20, 60);
    EXPECT_EQ(editor.getUndoActionName(), juce::String("Clear Pattern"));
    EXPECT_EQ(std::memcmp(&editor.getUndoPattern(), &before, sizeof(Pattern)), 0);
    EXPECT_EQ(editor.getUndoPatternIndex(), 3);
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ(pattern().steps[k].pitch, 0) << k;
        EXPECT_EQ(pattern().steps[k].flags, kStepGate) << k;
    }
    for (int k = 10; k < 12; ++k)
        EXPECT_EQ(pattern().steps[k].pitch, k + 3) << k;
    EXPECT_FALSE(pattern().isTriplet());
    EXPECT_EQ(pattern().getLength(), 10);
    EXPECT_EQ(pattern().getShuffle(), 30);
    EXPECT_FLOAT_EQ(view.hoverLevel, 0.0f);
}

// ------------------------------------------------------------------ tick

TEST_P(PatternGridTest, TickClearsPatternChangedAndMovesThePlayCell)
{
    processor.patternChanged = 1;
    view.tick(false);
    EXPECT_EQ(processor.patternChanged, 1);
    synth.stepIndex = 3;
    view.tick(true);
    EXPECT_EQ(processor.patternChanged, 0);
    // ((3 - 0) * 32 + 105) * s - 10
    EXPECT_EQ(view.playCellRect, juce::Rectangle<float>(201 * s - 10, 4 * s, 28 * s, 12 * s));
    synth.stepIndex = 4;
    view.pageOffset = 2;
    view.tick(true);
    EXPECT_EQ(view.previousPlayCellRect, juce::Rectangle<float>(201 * s - 10, 4 * s, 28 * s, 12 * s));
    EXPECT_EQ(view.playCellRect, juce::Rectangle<float>(169 * s - 10, 4 * s, 28 * s, 12 * s));

    // the hover level halves its distance to the target on each visible tick
    move(110, 48);
    view.tick(true);
    EXPECT_FLOAT_EQ(view.hoverLevel, 0.5f);
    view.tick(true);
    EXPECT_FLOAT_EQ(view.hoverLevel, 0.75f);
}

// ------------------------------------------------------------------ pixels

TEST_P(PatternGridTest, PlayCellAndEndMarkers)
{
    pattern().setLength(10);
    synth.stepIndex = 2;
    const juce::Image image = snapshot();
    // play marker of step 3: triangle (x + 6s, y + 6s), (x - 2s, y + 3s), (x - 2s, y + 10s) with
    // x = 169s, y = 4s; the pixel at (x, y + 6s) lies well inside it
    const int px = static_cast<int>(169 * s);
    const int py = static_cast<int>(10 * s);
    EXPECT_EQ(image.getPixelAt(px, py).getARGB(), 0xFF9AE5B4u);
    // the same place in the next column shows the row's background
    EXPECT_EQ(image.getPixelAt(px + static_cast<int>(32 * s), py).getARGB(), 0xFF222428u);
    // end marker on step 10: (x + w - 6s, y + 6s), (x + w + 2s, y + 3s), (x + w + 2s, y + 10s),
    // x + w = 421s; its pixel at (x + w - 1s, y + 6s)
    EXPECT_EQ(image.getPixelAt(static_cast<int>(420 * s), py).getARGB(), 0xFF00B4FFu);
    EXPECT_NE(image.getPixelAt(static_cast<int>(452 * s), py).getARGB(), 0xFF00B4FFu);

    // step recording shows the edit cursor in red instead of the play position
    synth.stepRecord = 1;
    synth.editCursor = 5;   // column 5: x = 265
    const juce::Image recording = snapshot();
    EXPECT_EQ(recording.getPixelAt(static_cast<int>(265 * s), py).getARGB(), 0xFFDB0000u);
    EXPECT_EQ(recording.getPixelAt(px, py).getARGB(), 0xFF222428u);
}

TEST_P(PatternGridTest, CellBrightness)
{
    pattern().setLength(10);
    for (int k : { 1, 2, 12 })
        pattern().steps[k].flags = kStepGate;
    move(142 + 4, 48);   // hover the gate cell of column 1
    view.tick(true);     // hover level 0.5
    const juce::Image image = snapshot();
    auto centre = [this, &image](int column, int row) {
        return image.getPixelAt(static_cast<int>((105 + 32 * column + 14) * s), static_cast<int>((4 + 18 * row + 6) * s))
            .getARGB();
    };
    // steel(b) = (trunc(0.86b), trunc(0.9b), b)
    EXPECT_EQ(centre(2, 2), 0xFF787E8Cu);   // steel(140) = (120, 126, 140)
    EXPECT_EQ(centre(1, 2), 0xFF9299AAu);   // hovered: steel(trunc(0.5 * 60 + 140)) = steel(170) = (146, 153, 170)
    EXPECT_EQ(centre(12, 2), 0xFF3C3F46u);  // beyond the length: steel(70) = (60, 63, 70)
    EXPECT_EQ(centre(3, 2), 0xFF222428u);   // gate off: the row background shows inside the outline
    // the thumb
    EXPECT_EQ(image.getPixelAt(static_cast<int>(160 * s), static_cast<int>(131 * s)).getARGB(), 0xFF818796u);
    // the run button: steel(150) with the black triangle in its centre (23s, 22s)
    EXPECT_EQ(image.getPixelAt(static_cast<int>(8 * s), static_cast<int>(22 * s)).getARGB(), 0xFF818796u);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(24 * s), static_cast<int>(22 * s)).getARGB(), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Scales, PatternGridTest, ::testing::Values(1.0f, 1.5f));

// A picture for the eye: with ZEL3X_SNAPSHOT_DIR set, the grid at scale 1.5 with a varied pattern.
TEST(PatternGridSnapshot, WritesPictureWhenAsked)
{
    const char* folder = std::getenv("ZEL3X_SNAPSHOT_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "ZEL3X_SNAPSHOT_DIR not set";
    PluginProcessor processor;
    PluginEditor editor(processor);
    CPatternGridView view(nullptr, &editor);
    Synth303& synth = *processor.getSynth();
    view.setSequencer(&synth);
    view.setScale(1.5f);
    view.setBounds(0, 0, 933, 205);
    Pattern& p = synth.getCurrentPattern();
    p.initEmpty();
    p.setLength(14);
    const int pitches[16] = { 0, 12, 3, 0, 7, -5, 15, 10, 0, 24, 5, 3, -12, 36, 2, 1 };
    const uint8_t flags[16] = { kStepGate | kStepAccent, kStepGate, kStepGate | kStepSlide, 0, kStepGate | kStepUp,
                                kStepGate, kStepGate | kStepDown | kStepAccent, kStepGate | kStepSlide, kStepGate,
                                0, kStepGate | kStepAccent, kStepGate, kStepGate | kStepUp, kStepGate, kStepGate,
                                kStepGate | kStepSlide };
    for (int k = 0; k < 16; ++k)
    {
        p.steps[k].pitch = static_cast<int8_t>(pitches[k]);
        p.steps[k].flags = flags[k];
    }
    synth.stepIndex = 5;
    synth.running = 1;
    const juce::Point<float> at(174 * 1.5f, 48 * 1.5f);
    const juce::Time now = juce::Time::getCurrentTime();
    view.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                    1.0f, 0, 0, 0, 0, &view, &view, now, at, now, 1, false));
    view.tick(true);
    view.tick(true);
    auto write = [&](const char* name) {
        const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
        juce::File file = juce::File(folder).getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(image, out);
    };
    write("pattern-grid.png");
    view.pitchDrawMode = 1;
    for (int i = 0; i < 10; ++i)
        view.tick(true);
    write("pattern-grid-overlay.png");
    view.pitchDrawLevel = 0.4;
    write("pattern-grid-overlay-opening.png");
}
} // namespace
