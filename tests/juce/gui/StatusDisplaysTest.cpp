// The status line and the pattern-number display in the panel's top strip, driven directly.
#include <gtest/gtest.h>

#include "CPatchDisplay.h"
#include "CPatternDigits.h"
#include "KitTestSupport.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <memory>
#include <utility>
#include <vector>

using namespace kit_test;

namespace
{
class StatusDisplays : public ::testing::TestWithParam<float>
{
protected:
    // The processor is built before the editor, which takes it by reference. Both displays get the
    // editor as their second argument, so the tests read what they post through
    // `editor->getInfoText()`, `infoTicks` and `InfoTextMode`.
    void SetUp() override
    {
        s = GetParam();
        // `gViewStrokeWidth` is a global, so it is saved here and put back in `TearDown`;
        // otherwise the 1.5 set below would leak into later tests.
        savedStroke = gViewStrokeWidth;
        gViewStrokeWidth = 1.5f;   // what the editor sets on an ordinary display
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
        synth = processor->getSynth();

        digits = std::make_unique<CPatternDigits>(nullptr, editor.get());
        // Drags, wheel moves and presses on the play symbol act on this synth; `currentPattern`
        // and `running` are read back from it.
        digits->setSequencer(synth);
        // The bounds are truncated to whole pixels: at scale 1.5 this gives 76.5 → 76 wide and
        // 37.5 → 37 high. These are the w 76 and h 37 used by the zone and glyph arithmetic in the
        // tests.
        digits->setBounds(0, 0, static_cast<int>(51 * s), static_cast<int>(25 * s));
        digits->setScale(s);

        status = std::make_unique<CPatchDisplay>(nullptr, editor.get());
        // After this call a plain click reports under id 1001, as the click test below expects.
        status->setMenuButtonId();
        // The width is 216 at scale 1 and 324 at 1.5, so the left/right split at w div 2 falls at
        // 108 and 162.
        status->setBounds(0, 0, static_cast<int>(216 * s), static_cast<int>(25 * s));
        status->setScale(s);
    }

    // Restores the global stroke width, so the next test (including the same test at the other
    // scale) starts from the value it found.
    void TearDown() override { gViewStrokeWidth = savedStroke; }

    // x in the middle of the pattern number: 25 at scale 1, 37 at 1.5
    float middleX() const { return std::floor(25.0f * s); }

    float s = 1.0f;
    float savedStroke = 0.75f;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    Synth303* synth = nullptr;
    std::unique_ptr<CPatternDigits> digits;
    std::unique_ptr<CPatchDisplay> status;
};

// Every `TEST_P` below runs twice, once at scale 1.0 and once at 1.5.
INSTANTIATE_TEST_SUITE_P(Scales, StatusDisplays, ::testing::Values(1.0f, 1.5f));

struct Report
{
    int id;
    float value;
};

// Appends every `valueChanged` callback in arrival order, so a test can check the count, ids and
// values of what a display reported.
class RecordingListener : public ValueChangedListener
{
public:
    void valueChanged(int controlId, float value) override { reports.push_back({ controlId, value }); }
    std::vector<Report> reports;
};

// ---------------------------------------------------------------- pattern number

TEST_P(StatusDisplays, PatternDragMovesByHalfAPatternPerPixelTruncatedTowardZero)
{
    struct Row
    {
        int start;
        int dy;   // pixels down (negative: up), one drag event
        int expected;
    };
    // The rows match start − dy/2, truncated toward zero and then clamped to 0..127. For example,
    // 10 dragged 3 down is 8.5 → 8, 10 dragged 3 up is 11.5 → 11, and 10 dragged 1 up is 10.5 →
    // 10. At the limits, 120 dragged 40 up is 140 → 127 and 64 dragged 200 down is −36 → 0.
    const Row rows[] = {
        { 10, -20, 20 }, { 10, 20, 0 }, { 10, 1, 9 },    { 10, -1, 10 },  { 10, 3, 8 },
        { 10, -3, 11 },  { 0, 1, 0 },   { 127, -4, 127 }, { 120, -40, 127 }, { 64, 200, 0 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.start << " dragged " << row.dy);
        synth->currentPattern = row.start;
        // At y 12 and middleX the press lands between the play zone (x ≤ 13 s) and the lock zone
        // (x > w − 13 s), so it grabs the pattern number.
        digits->mouseDown(mouseAt(*digits, middleX(), 12));
        EXPECT_EQ(digits->pressZone, CPatternDigits::kPressPattern);
        digits->mouseDrag(mouseAt(*digits, middleX(), static_cast<float>(12 + row.dy)));
        EXPECT_EQ(synth->currentPattern, row.expected);
        // `dragLastY` follows the pointer to the last drag event's y, which is the reference for
        // the next event.
        EXPECT_EQ(digits->dragLastY, 12 + row.dy);
        digits->mouseUp(mouseAt(*digits, middleX(), static_cast<float>(12 + row.dy)));
        // Releasing clears the press zone, so the next row starts from a fresh press.
        EXPECT_EQ(digits->pressZone, CPatternDigits::kPressNone);
    }
}

// If each event were measured from the press instead, the steps of 1, 2 and 3 px would give 9.5 →
// 9, 9 and 8.5 → 8. The expected 9, 8, 7 shows that the reference moves with every event.
TEST_P(StatusDisplays, PatternDragReferenceMovesWithEveryEvent)
{
    synth->currentPattern = 10;
    digits->mouseDown(mouseAt(*digits, middleX(), 12));
    // one pixel down at a time lowers by one each time
    const int expected[] = { 9, 8, 7 };
    int y = 12;
    for (int e : expected)
    {
        ++y;
        digits->mouseDrag(mouseAt(*digits, middleX(), static_cast<float>(y)));
        EXPECT_EQ(synth->currentPattern, e);
    }
    // A drag posts the status for the new pattern: 7 semitones above C-2 is G-2. The message is
    // held for 50 ticks.
    EXPECT_EQ(editor->getInfoText(), "Pattern: 7 Midi Note: G-2");
    EXPECT_EQ(editor->infoTicks, 50);

    // after the release a drag does nothing
    digits->mouseUp(mouseAt(*digits, middleX(), static_cast<float>(y)));
    // Were the drag still live, 40 px up would add 20 patterns.
    digits->mouseDrag(mouseAt(*digits, middleX(), static_cast<float>(y - 40)));
    EXPECT_EQ(synth->currentPattern, 7);
    // nor after the pointer left
    digits->mouseDown(mouseAt(*digits, middleX(), 12));
    // Leaving between the press and the drag ends the gesture, so the drag 40 px up (from y 12 to
    // −28) changes nothing.
    digits->mouseExit(mouseAt(*digits, middleX(), 12));
    digits->mouseDrag(mouseAt(*digits, middleX(), -28));
    EXPECT_EQ(synth->currentPattern, 7);
}

TEST_P(StatusDisplays, PatternWheelMovesAtLeastOnePatternPerEvent)
{
    struct Row
    {
        int start;
        float deltaY;
        bool reversed;
        int expected;
    };
    // Any nonzero delta moves at least one pattern: 0.1 → +1, and a reversed wheel flips the sign.
    // A delta of 2.5 moves three. A delta of 0 moves none, and 127 stays at 127.
    const Row rows[] = {
        { 0, 0.1f, false, 1 },  { 0, -0.1f, false, 0 },  { 10, 0.1f, true, 9 }, { 10, -0.1f, true, 11 },
        { 10, 2.5f, false, 13 }, { 10, -2.5f, false, 7 }, { 127, 1.0f, false, 127 }, { 5, 0.0f, false, 5 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.start << " wheeled " << row.deltaY << (row.reversed ? " reversed" : ""));
        synth->currentPattern = row.start;
        // Clearing the text first means the prefix check proves that this wheel event posted it.
        // This holds even for rows where the pattern does not change.
        editor->setInfoText("", 0);
        digits->mouseWheelMove(mouseAt(*digits, middleX(), 12), wheel(row.deltaY, row.reversed));
        EXPECT_EQ(synth->currentPattern, row.expected);
        EXPECT_TRUE(editor->getInfoText().startsWith("Pattern: " + juce::String(row.expected) + " "));
    }
}

TEST_P(StatusDisplays, PatternStatusNamesTheMidiNoteThatSelectsIt)
{
    // Pattern n is named as MIDI note n, with C-2 at 0: the octave is n div 12 − 2 and the name is
    // n mod 12. For example, 127 gives octave 10 − 2 = 8 and remainder 7, which is G8.
    const std::pair<int, const char*> rows[] = {
        { 0, "C-2" }, { 1, "C#-2" }, { 11, "B-2" }, { 13, "C#-1" }, { 24, "C0" },
        { 60, "C3" }, { 71, "B3" },  { 127, "G8" },
    };
    for (const auto& row : rows)
    {
        synth->currentPattern = row.first;
        // Zeroing the counter first shows that `showPatternStatus` itself sets it to 50.
        editor->infoTicks = 0;
        digits->showPatternStatus();
        EXPECT_EQ(editor->getInfoText(), juce::String("Pattern: ") + juce::String(row.first) + " Midi Note: " + row.second);
        EXPECT_EQ(editor->infoTicks, 50);
        EXPECT_EQ(editor->InfoTextMode, kInfoMessage);
    }

    // a press on the number posts it too
    synth->currentPattern = 13;
    digits->mouseDown(mouseAt(*digits, middleX(), 12));
    EXPECT_EQ(editor->getInfoText(), "Pattern: 13 Midi Note: C#-1");
}

TEST_P(StatusDisplays, PlaySymbolStartsAndStopsTheSequencer)
{
    // the play zone is x <= 13 s: up to 13 at scale 1, 19 at scale 1.5
    const float lastPlayX = s == 1.0f ? 13.0f : 19.0f;
    // A press in the play zone toggles the sequencer: from stopped it sets both `running` and
    // `runRequest`. The second press, at x 0, stops it again.
    synth->setRunning(0);
    digits->mouseDown(mouseAt(*digits, lastPlayX, 12));
    EXPECT_EQ(digits->pressZone, CPatternDigits::kPressPlay);
    EXPECT_EQ(synth->running, 1);
    EXPECT_EQ(synth->runRequest, 1);
    digits->mouseUp(mouseAt(*digits, lastPlayX, 12));
    digits->mouseDown(mouseAt(*digits, 0, 12));
    EXPECT_EQ(synth->running, 0);
    digits->mouseUp(mouseAt(*digits, 0, 12));

    // one pixel further is the pattern number
    digits->mouseDown(mouseAt(*digits, lastPlayX + 1, 12));
    EXPECT_EQ(digits->pressZone, CPatternDigits::kPressPattern);
    EXPECT_EQ(synth->running, 0);
}

TEST_P(StatusDisplays, PlaySymbolIsFilledWhileRunning)
{
    // triangle (5, 10) (11, 13) (5, 16) at scale 1, (7.5, 15) (16.5, 19.5) (7.5, 24) at 1.5: a
    // pixel inside it clear of the 1.5 px outline
    const juce::Rectangle<int> inside = s == 1.0f ? juce::Rectangle<int>(6, 12, 1, 1) : juce::Rectangle<int>(11, 19, 1, 1);
    synth->setRunning(0);
    // While stopped, only the outline is drawn, so the interior pixel stays blank. While running,
    // it is fully opaque.
    EXPECT_FALSE(anyInk(snapshot(*digits), inside));
    synth->setRunning(1);
    const juce::Image image = snapshot(*digits);
    EXPECT_EQ(image.getPixelAt(inside.getX(), inside.getY()).getAlpha(), 255);
}

TEST_P(StatusDisplays, PadlockSwitchesThePatternLock)
{
    // the lock zone is x > w - 13 s: from 39 (w 51) at scale 1, from 57 (w 76) at 1.5
    const float firstLockX = s == 1.0f ? 39.0f : 57.0f;
    processor->PatternLock = 0;

    // One pixel left of the lock zone still grabs the pattern number and leaves the lock alone.
    digits->mouseDown(mouseAt(*digits, firstLockX - 1, 12));
    EXPECT_EQ(digits->pressZone, CPatternDigits::kPressPattern);
    EXPECT_EQ(processor->PatternLock, 0);
    digits->mouseUp(mouseAt(*digits, firstLockX - 1, 12));

    // The counter is zeroed so the 50 below shows that the lock press posted its own message.
    editor->infoTicks = 0;
    digits->mouseDown(mouseAt(*digits, firstLockX, 12));
    EXPECT_EQ(digits->pressZone, CPatternDigits::kPressLock);
    EXPECT_EQ(processor->PatternLock, 1);
    EXPECT_EQ(editor->getInfoText(), "Pattern Lock: On");
    EXPECT_EQ(editor->infoTicks, 50);
    EXPECT_EQ(editor->InfoTextMode, kInfoMessage);
    digits->mouseUp(mouseAt(*digits, firstLockX, 12));

    // The zone depends on x only: the right-most column at y 0 is in the lock zone, and this
    // second press toggles the lock back off.
    digits->mouseDown(mouseAt(*digits, static_cast<float>(digits->getWidth() - 1), 0));
    EXPECT_EQ(processor->PatternLock, 0);
    EXPECT_EQ(editor->getInfoText(), "Pattern Lock: Off");
}

TEST_P(StatusDisplays, PadlockShackleIsClosedWhileLocked)
{
    // glyph (u, v) -> (w - 8 s + 1.2 s u, h div 2 + 3 s - 1.2 s v). The shackle's points at 60 and
    // 120 degrees, (1, 5.598) and (-1, 5.598), land at (44.2, 8.28) and (41.8, 8.28) at scale 1
    // (w 51, h 25) and at (65.8, 12.42) and (62.2, 12.42) at scale 1.5 (w 76, h 37).
    const juce::Point<int> right = s == 1.0f ? juce::Point<int>(44, 8) : juce::Point<int>(65, 12);
    const juce::Point<int> left = s == 1.0f ? juce::Point<int>(41, 8) : juce::Point<int>(62, 12);
    // A distinct ink colour lets the channel checks below tell the shackle's pixel apart from
    // other drawing.
    const juce::Colour ink(0xFF3050F0u);
    digits->setTextColour(ink);

    processor->PatternLock = 0;
    juce::Image open = snapshot(*digits);
    EXPECT_GT(open.getPixelAt(right.x, right.y).getAlpha(), 100);
    // With the lock open, the shackle's left point has no ink; only the right point is drawn.
    EXPECT_FALSE(anyInk(open, { left.x, left.y, 1, 1 }));

    // The column at w − 2 is inside the lock zone, so this press closes the lock.
    digits->mouseDown(mouseAt(*digits, static_cast<float>(digits->getWidth() - 2), 12));
    ASSERT_EQ(processor->PatternLock, 1);
    juce::Image closed = snapshot(*digits);
    EXPECT_GT(closed.getPixelAt(right.x, right.y).getAlpha(), 100);
    const juce::Colour leftPixel = closed.getPixelAt(left.x, left.y);
    EXPECT_GT(leftPixel.getAlpha(), 100);
    // Red and blue are checked to within 3 to allow for anti-aliasing at the shackle's edge.
    EXPECT_NEAR(leftPixel.getBlue(), 0xF0, 3);
    EXPECT_NEAR(leftPixel.getRed(), 0x30, 3);

    digits->setDisplayText("012");
    // Writes the rendered "012" readout out as an image file.
    writeSnapshot(snapshot(*digits), s == 1.0f ? "digits-1.png" : "digits-15.png");
}

// ---------------------------------------------------------------- status line

TEST_P(StatusDisplays, PlainClickReportsTheMenuButtonPressAndRelease)
{
    // A press reports (1001, 1.0) and a release (1001, 0.0). Leaving the display adds a third
    // report with value 0; its id is not checked.
    RecordingListener listener;
    status->setListener(&listener);
    status->mouseDown(mouseAt(*status, 10, 10));
    status->mouseUp(mouseAt(*status, 10, 10));
    status->mouseExit(mouseAt(*status, 10, 10));
    ASSERT_EQ(listener.reports.size(), 3u);
    EXPECT_EQ(listener.reports[0].id, 1001);
    EXPECT_EQ(listener.reports[0].value, 1.0f);
    EXPECT_EQ(listener.reports[1].id, 1001);
    EXPECT_EQ(listener.reports[1].value, 0.0f);
    EXPECT_EQ(listener.reports[2].value, 0.0f);

    // without a listener a press is ignored
    status->setListener(nullptr);
    // With the listener cleared, neither press nor release adds a report.
    status->mouseDown(mouseAt(*status, 10, 10));
    status->mouseUp(mouseAt(*status, 10, 10));
    EXPECT_EQ(listener.reports.size(), 3u);
}

TEST_P(StatusDisplays, RightClickOnTheLeftHalfSwitchesTheMidiModeAndStopsTheSequencer)
{
    // left half: x < w div 2 = 108 at scale 1, 162 at 1.5
    const float lastLeftX = s == 1.0f ? 107.0f : 161.0f;
    RecordingListener listener;
    status->setListener(&listener);
    // Everything starts set, and `infoTicks` starts at 30, so each reset below is visible.
    processor->MidiMode = kMidiModePattern;
    synth->noteModeFlag = 0;
    synth->setRunning(1);
    synth->noteHeld = 1;
    synth->gateOn = 1;
    synth->slideIn = 1;
    editor->infoTicks = 30;

    // A right click at the last left-half pixel switches to note mode, stops the sequencer and
    // clears the held note, gate and slide. It also zeroes `infoTicks` and sends nothing to the
    // listener.
    status->mouseDown(mouseAt(*status, lastLeftX, 10, rightButton()));
    EXPECT_EQ(processor->MidiMode, kMidiModeNote);
    EXPECT_EQ(synth->noteModeFlag, 1);
    EXPECT_EQ(synth->running, 0);
    EXPECT_EQ(synth->runRequest, 0);
    EXPECT_EQ(synth->noteHeld, 0);
    EXPECT_EQ(synth->gateOn, 0);
    EXPECT_EQ(synth->slideIn, 0);
    EXPECT_EQ(editor->infoTicks, 0);
    EXPECT_TRUE(listener.reports.empty());
    status->mouseUp(mouseAt(*status, lastLeftX, 10, rightButton()));

    // back to the pattern mode (Shift-click this time): the sequencer stays stopped and the
    // voice's note state is left alone
    synth->gateOn = 1;
    synth->noteHeld = 1;
    editor->infoTicks = 30;
    // A Shift-left click at x 0 acts like the right click here, but the note state set just above
    // stays set.
    status->mouseDown(mouseAt(*status, 0, 10, shiftLeft()));
    EXPECT_EQ(processor->MidiMode, kMidiModePattern);
    EXPECT_EQ(synth->noteModeFlag, 0);
    EXPECT_EQ(synth->running, 0);
    EXPECT_EQ(synth->gateOn, 1);
    EXPECT_EQ(synth->noteHeld, 1);
    EXPECT_EQ(editor->infoTicks, 0);

    // in that direction too a running sequencer is stopped
    processor->MidiMode = kMidiModeNote;
    synth->setRunning(1);
    status->mouseDown(mouseAt(*status, 0, 10, rightButton()));
    EXPECT_EQ(processor->MidiMode, kMidiModePattern);
    EXPECT_EQ(synth->running, 0);
    EXPECT_EQ(synth->runRequest, 0);
    EXPECT_EQ(processor->SyncMode, kSyncModeHost);
}

TEST_P(StatusDisplays, ShiftClickOnTheRightHalfSwitchesTheSyncMode)
{
    // This is w div 2: the first right-half pixel, 108 at scale 1 and 162 at 1.5.
    const float firstRightX = s == 1.0f ? 108.0f : 162.0f;
    processor->SyncMode = kSyncModeHost;
    const int midiMode = processor->MidiMode;
    editor->infoTicks = 30;
    // A Shift-left click in the right half flips host sync to MIDI trigger and zeroes `infoTicks`.
    // The MIDI mode stays as it was.
    status->mouseDown(mouseAt(*status, firstRightX, 10, shiftLeft()));
    EXPECT_EQ(processor->SyncMode, kSyncModeMidiTrigger);
    EXPECT_EQ(editor->infoTicks, 0);
    EXPECT_EQ(processor->MidiMode, midiMode);
    // A right click on the last column flips the sync mode back.
    status->mouseDown(mouseAt(*status, static_cast<float>(status->getWidth() - 1), 10, rightButton()));
    EXPECT_EQ(processor->SyncMode, kSyncModeHost);
}

TEST_P(StatusDisplays, StatusTextIsDrawnLeftJustifiedAtTheTopInTheTextColour)
{
    const juce::Colour orange(0xFFFF8000u);
    status->setTextColour(orange);
    status->setDisplayText("MMMM");
    const juce::Image image = snapshot(*status);
    writeSnapshot(image, s == 1.0f ? "status-1.png" : "status-15.png");
    // `inkBounds` bounds every drawn pixel. The limits scale with s: at 1.5 the ink must start by
    // x 3 and y 6 and end by y 22.
    const juce::Rectangle<int> ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.getX(), static_cast<int>(2 * s));          // left-justified
    EXPECT_LE(ink.getY(), static_cast<int>(4 * s));          // at the top, not centred
    EXPECT_LE(ink.getBottom(), static_cast<int>(14 * s) + 1);
    EXPECT_LT(ink.getRight(), status->getWidth() / 2);
    // no background
    EXPECT_EQ(image.getPixelAt(status->getWidth() - 1, status->getHeight() - 1).getAlpha(), 0);
    // the solid pixels are the text colour
    bool found = false;
    // Anti-aliased edges are partly transparent, so only the first fully opaque pixel is compared
    // with the text colour.
    for (int y = ink.getY(); y < ink.getBottom() && !found; ++y)
        for (int x = ink.getX(); x < ink.getRight() && !found; ++x)
            if (image.getPixelAt(x, y).getAlpha() == 255)
            {
                EXPECT_EQ(image.getPixelAt(x, y).getARGB(), orange.getARGB());
                found = true;
            }
    EXPECT_TRUE(found);

    status->setDisplayText("ZEL3 3.3.2.6  PC 64-bit ");
    // Writes a longer status string out as an image file, at each scale.
    writeSnapshot(snapshot(*status), s == 1.0f ? "status-version-1.png" : "status-version-15.png");
}
}
