// The plug-in window's construction and layout: rectangles worked out by hand from the
// 754-unit reference layout at three window widths, the stored window size, the about area,
// the pattern rocker and the small operations.

#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CMovieBitmap.h"
#include "CPatchDisplay.h"
#include "CPatternDigits.h"
#include "CPatternGridView.h"
#include "CCustomDisplay.h"
#include "CSplashView.h"
#include "EditorRig.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Every test in this file starts from a first start: SetUp empties the test data folder, so no
// skin, stored size or pattern folder is left over from an earlier test.
class EditorLayout : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
};

// One window size and the bounds expected at it; `view` is checked against both the classic view
// and the about box, which share one rectangle.
struct LayoutCase
{
    int width, height;
    juce::Rectangle<int> cutoff, patch, digits, led, view, grid, corner;
};
}

// Worked for d = 2: cutoff left floor(525.5) = 525, right ceil(625.5) = 626, so width 101 while
// height is 100; LED left floor(1134.8) = 1134, right ceil(1148.8) = 1149, so 15 x 14. Heights
// scale too (276, 414, 552), and the resize corner stays 16 x 16 in the bottom-right at every
// width.
TEST_F(EditorLayout, RectanglesAtThreeWidths)
{
    // d = W / 754: 1, 1.5 and 2. The cutoff strip is 100 x 6300 pixels with 63 frames:
    // left floor(262.75 d), top floor(61 d), right ceil(262.75 d + 50 d), bottom ceil(61 d + 50 d).
    // The MIDI LED lamp is (567.4 d, 15.5 d, 7 d, 7 d); its bounds just contain it.
    const LayoutCase cases[] = {
        { 754, 276, { 262, 61, 51, 50 }, { 244, 6, 216, 25 }, { 460, 6, 51, 25 }, { 567, 15, 8, 8 },
          { 66, 130, 622, 133 }, { 66, 130, 622, 137 }, { 738, 260, 16, 16 } },
        { 1131, 414, { 394, 91, 76, 76 }, { 366, 9, 324, 37 }, { 690, 9, 76, 37 }, { 851, 23, 11, 11 },
          { 99, 195, 933, 199 }, { 99, 195, 933, 205 }, { 1115, 398, 16, 16 } },
        { 1508, 552, { 525, 122, 101, 100 }, { 488, 12, 432, 50 }, { 920, 12, 102, 50 }, { 1134, 31, 15, 14 },
          { 132, 260, 1244, 266 }, { 132, 260, 1244, 274 }, { 1492, 536, 16, 16 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        // The rig stores width and height in uiWidth and uiHeight before the editor is built, so
        // the window opens at that stored size; `true` writes the fixture skin first.
        EditorRig rig(true, c.width, c.height);
        auto& editor = rig.open();
        // A fatal check: with a wrong window size every rectangle below would be off too, so the
        // whole test stops rather than reporting each one.
        ASSERT_EQ(editor.getWidth(), c.width);
        ASSERT_EQ(editor.getHeight(), c.height);
        EXPECT_EQ(editor.findPanelControl("cutoffKnob")->getBounds(), c.cutoff);
        EXPECT_EQ(editor.getPatchDisplay()->getBounds(), c.patch);
        EXPECT_EQ(editor.getPatternDigits()->getBounds(), c.digits);
        EXPECT_EQ(editor.getMidiLed()->getBounds(), c.led);
        EXPECT_EQ(editor.getClassicView()->getBounds(), c.view);
        EXPECT_EQ(editor.getAboutBox()->getBounds(), c.view);
        EXPECT_EQ(editor.getPatternGridView()->getBounds(), c.grid);
        EXPECT_EQ(editor.getResizeCorner()->getBounds(), c.corner);
        // The patch display's scale is d itself: 1.0, 1.5 and 2.0 for the three cases.
        EXPECT_FLOAT_EQ(editor.getPatchDisplay()->scale, static_cast<float>(c.width) / 754.0f);
    }
}

TEST_F(EditorLayout, StoredWindowSize)
{
    {
        // A stored 0 x 0 means no stored size: the window opens at the middle size (d = 1.5) and
        // writes that size back into the processor.
        EditorRig rig(true, 0, 0);
        auto& editor = rig.open();
        EXPECT_EQ(editor.getWidth(), 1131);
        EXPECT_EQ(editor.getHeight(), 414);
        EXPECT_EQ(rig.processor->uiWidth, 1131);
        EXPECT_EQ(rig.processor->uiHeight, 414);
    }
    {
        // the large size is the largest the limits allow
        EditorRig rig(true, 1508, 552);
        auto& editor = rig.open();
        EXPECT_EQ(editor.getWidth(), 1508);
        EXPECT_EQ(editor.getHeight(), 552);
        // The limits keep the 754 : 276 shape, from 150 pixels wide up to d = 2; a larger stored
        // size could not be kept.
        EXPECT_EQ(editor.getConstrainer().getMaximumWidth(), 1508);
        EXPECT_EQ(editor.getConstrainer().getMaximumHeight(), 552);
        EXPECT_EQ(editor.getConstrainer().getMinimumWidth(), 150);
        EXPECT_DOUBLE_EQ(editor.getConstrainer().getFixedAspectRatio(), 754.0 / 276.0);
    }
}

TEST_F(EditorLayout, TimerKeepsThePositiveStoredSize)
{
    EditorRig rig(true, 754, 276);
    auto& editor = rig.open();
    // The timer is called by hand straight after setSize, so the copy into the processor is
    // checked without waiting for a real tick.
    editor.setSize(1131, 414);
    editor.timerCallback();
    EXPECT_EQ(rig.processor->uiWidth, 1131);
    EXPECT_EQ(rig.processor->uiHeight, 414);
    // a stored 0 x 0 is never replaced by the timer
    rig.processor->uiWidth = 0;
    rig.processor->uiHeight = 0;
    // Only the width is checked after the second tick.
    editor.timerCallback();
    EXPECT_EQ(rig.processor->uiWidth, 0);
}

// The about area scales with d: at 754 a click counts for x up to 104 and y up to 98; at 1508 for
// x from 40 to 209 and y up to 197, so each edge doubles (20 to 40, 105 to 210, 99 to 198).
TEST_F(EditorLayout, AboutAreaClicks)
{
    struct Click
    {
        int width, height;
        float x, y;
        int expected;
    };
    const Click clicks[] = {
        { 754, 276, 20, 55, 1 },   { 754, 276, 104, 98, 1 }, { 754, 276, 105, 55, 0 }, { 754, 276, 20, 99, 0 },
        { 1508, 552, 40, 110, 1 }, { 1508, 552, 209, 197, 1 }, { 1508, 552, 210, 110, 0 }, { 1508, 552, 40, 198, 0 },
        { 1508, 552, 39, 150, 0 },
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(juce::String(c.width) + " " + juce::String(c.x) + "," + juce::String(c.y));
        EditorRig rig(true, c.width, c.height);
        auto& editor = rig.open();
        // mouseDown is called directly with a left-button event at (x, y) in editor coordinates;
        // no real mouse is involved.
        editor.mouseDown(mouseAt(editor, c.x, c.y, leftButton));
        EXPECT_EQ(editor.aboutFlag, c.expected);
    }
}

// The rocker's values are 0 for the upper half (pattern up), 2 for the lower half (pattern down)
// and 1 for release; patterns stay within 0 to 127.
TEST_F(EditorLayout, PatternRockerStepsWithinTheBank)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto* rocker = editor.getPatternRocker();
    ASSERT_NE(rocker, nullptr);
    EXPECT_EQ(rocker->getControlId(), 1000);
    EXPECT_EQ(editor.findPanelControl("patternUpDown"), nullptr);   // found by ID only

    rig.synth().currentPattern = 127;
    // At the top of the bank an upper press leaves the pattern at 127, but it still sets the
    // repeat counter to 10.
    editor.valueChanged(1000, 0.0f);   // upper half
    EXPECT_EQ(rig.synth().currentPattern, 127);
    EXPECT_EQ(editor.rockerRepeatCounter, 10);

    rig.synth().currentPattern = 0;
    // The counter is reset first, so the next check shows that the lower press set it to 10 itself
    // rather than the earlier press.
    editor.rockerRepeatCounter = 0;
    editor.valueChanged(1000, 2.0f);   // lower half
    EXPECT_EQ(rig.synth().currentPattern, 0);
    EXPECT_EQ(editor.rockerRepeatCounter, 10);

    rig.synth().currentPattern = 5;
    editor.valueChanged(1000, 0.0f);
    EXPECT_EQ(rig.synth().currentPattern, 6);
    editor.valueChanged(1000, 2.0f);
    EXPECT_EQ(rig.synth().currentPattern, 5);
    // The counter is given a distinct value so that a release which touched it would show.
    editor.rockerRepeatCounter = 3;
    editor.valueChanged(1000, 1.0f);   // release: nothing
    EXPECT_EQ(rig.synth().currentPattern, 5);
    EXPECT_EQ(editor.rockerRepeatCounter, 3);
    editor.valueChanged(77, 0.0f);     // no other id does anything
    EXPECT_EQ(rig.synth().currentPattern, 5);
}

// Only waveformSwitch, tuningKnob and cutoffKnob give a parameter index here (7, 0 and 1);
// volumeKnob gets -1.
TEST_F(EditorLayout, ControlParameterIndexAnswersForThreeControls)
{
    EditorRig rig;
    auto& editor = rig.open();
    EXPECT_EQ(editor.getControlParameterIndex(*editor.findPanelControl("waveformSwitch")), 7);
    EXPECT_EQ(editor.getControlParameterIndex(*editor.findPanelControl("tuningKnob")), 0);
    EXPECT_EQ(editor.getControlParameterIndex(*editor.findPanelControl("cutoffKnob")), 1);
    EXPECT_EQ(editor.getControlParameterIndex(*editor.findPanelControl("volumeKnob")), -1);
}

TEST_F(EditorLayout, InfoTextWithAndWithoutTicks)
{
    EditorRig rig;
    auto& editor = rig.open();
    // The mode and tick count are set first, so the test knows the state it starts from.
    editor.InfoTextMode = kInfoStatus;
    editor.infoTicks = 0;
    // With 0 ticks the text is shown and the mode stays kInfoStatus; a positive tick count
    // switches the mode to kInfoMessage and stores the count.
    editor.setInfoText("hello", 0);
    EXPECT_EQ(editor.getPatchDisplay()->displayText, "hello");
    EXPECT_EQ(editor.InfoTextMode, kInfoStatus);
    editor.setInfoText("message", 12);
    EXPECT_EQ(editor.InfoTextMode, kInfoMessage);
    EXPECT_EQ(editor.infoTicks, 12);
    editor.setInfoTextSuppressed(true);
    // While suppressed, neither the shown text nor the tick count changes.
    editor.setInfoText("hidden", 30);
    EXPECT_EQ(editor.getPatchDisplay()->displayText, "message");
    EXPECT_EQ(editor.infoTicks, 12);
}

TEST_F(EditorLayout, PanelControlsAreBuiltInTableOrderAndBound)
{
    EditorRig rig;
    auto& editor = rig.open();
    // The editor builds one control for each row of kPanelControls: each control has that row's
    // name as its component ID and that row's parameter ID, and all are visible.
    ASSERT_EQ(editor.getPanelControlCount(), 14);
    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE(i);
        auto* control = editor.getPanelControl(i);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getComponentID(), kPanelControls[i].name);
        EXPECT_EQ(control->getParameterIndex(), kPanelControls[i].parameterId);
        EXPECT_TRUE(control->isVisible());
    }
    // the tuning knob double-clicks back to its centre
    EXPECT_TRUE(editor.findPanelControl("tuningKnob")->isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ(editor.findPanelControl("tuningKnob")->getDoubleClickReturnValue(), 0.5);

    // the attachments bind the knobs: a parameter change moves its knob, and the reverse
    auto* cutoff = editor.findPanelControl("cutoffKnob");
    // Parameter 1 is the cutoff, matching its index above. sendNotificationSync updates the
    // parameter at once, so the reverse direction can be checked on the next line.
    rig.processor->parameterObjects[1]->setValueNotifyingHost(0.25f);
    EXPECT_NEAR(cutoff->getValue(), 0.25, 1e-6);
    cutoff->setValue(0.75, juce::sendNotificationSync);
    EXPECT_NEAR(rig.processor->getParameterValue(kParameterCutoff), 0.75f, 1e-6f);
    // the highpass knob and the drive knob are bound too
    rig.processor->parameterObjects[8]->setValueNotifyingHost(0.5f);
    EXPECT_NEAR(editor.findPanelControl("highpassKnob")->getValue(), 0.5, 1e-6);
    rig.processor->parameterObjects[9]->setValueNotifyingHost(0.125f);
    EXPECT_NEAR(editor.findPanelControl("driveKnob")->getValue(), 0.125, 1e-6);
}

TEST_F(EditorLayout, ViewSelectorShowsTheStoredView)
{
    EditorRig rig;
    // Set before the editor opens: the stored value 3 appears on the pattern knob as 0.75 and as
    // the last view.
    rig.processor->PatternKnob = 3.0f;
    auto& editor = rig.open();
    EXPECT_DOUBLE_EQ(editor.findPanelControl("patternKnob")->getValue(), 0.75);
    EXPECT_EQ(editor.lastView, 3);
}

// The cutoff knob uses fixture strip 3, a 63-frame strip. Values 0, 0.5 and 1 show frames 0, 31
// and 62. dontSendNotification changes only what the knob shows, and the pixel is read at the
// knob's centre from a snapshot of the whole window at scale 1.
TEST_F(EditorLayout, KnobsShowTheirValues)
{
    // a knob's pixels differ between values: the fixture strip colours frame k uniquely
    EditorRig rig(true, 754, 276);
    auto& editor = rig.open();
    auto* cutoff = editor.findPanelControl("cutoffKnob");
    const auto centre = cutoff->getBounds().getCentre();
    auto colourAt = [&](float value)
    {
        cutoff->setValue(value, juce::dontSendNotification);
        const auto snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        return snapshot.getPixelAt(centre.x, centre.y);
    };
    const auto zero = colourAt(0.0f);
    const auto half = colourAt(0.5f);
    const auto full = colourAt(1.0f);
    EXPECT_EQ(zero, frameColour(3, 0));
    EXPECT_EQ(half, frameColour(3, 31));
    EXPECT_EQ(full, frameColour(3, 62));
}

TEST_F(EditorLayout, SkinFolderThatCannotBeMadeDrawsTheCarriedPictures)
{
    // the skin's image folder cannot exist (a file has its name): the window says so and draws
    // the pictures the program carries, as a good first start does; nothing crashes
    juce::Colour good[2];
    {
        // A clean first start with no fixture skin installs the default skin; two of its pixels
        // are kept as the reference.
        EditorRig rig(false, 754, 276);
        auto& editor = rig.open();
        const auto snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        good[0] = snapshot.getPixelAt(700, 20);
        good[1] = snapshot.getPixelAt(10, 270);
    }
    // The first window's installed skin is removed, so the second start must install it again and
    // hits the blocking file.
    clearDataFolder();
    EditorRig rig(false, 754, 276);
    testDataFolder().getChildFile("ZEL3-DevuvaZad-2.zel3skin").replaceWithText("");
    testDataFolder().getChildFile("ZEL3-DevuvaZad-2").replaceWithText("not a folder");
    auto& editor = rig.open();
    EXPECT_TRUE(editor.isDrawingCarriedSkin());
    // mkdir on the file's name gives EEXIST
    EXPECT_EQ(editor.getInfoText(), "Could not install the default skin: could not make the folder ZEL3-DevuvaZad-2 (File exists)");
    const auto snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    // A plain black reference pixel is ruled out, so the matches below compare drawn pictures and
    // not two blank windows.
    EXPECT_NE(good[0], juce::Colour(0xFF000000u));
    EXPECT_EQ(snapshot.getPixelAt(700, 20), good[0]);
    EXPECT_EQ(snapshot.getPixelAt(10, 270), good[1]);
}

TEST_F(EditorLayout, DefaultSkinShowsEveryKnobAtItsValue)
{
    // the first start installs the project's own skin; each knob's pixels change with its value
    EditorRig rig(false, 1131, 414);
    auto& editor = rig.open();
    ASSERT_TRUE(testDataFolder().getChildFile("ZEL3-DevuvaZad-2/kb03d.png").existsAsFile());
    for (const char* name : { "tuningKnob", "cutoffKnob", "resonanceKnob", "envmodKnob", "decayKnob", "accentKnob",
                              "volumeKnob", "driveKnob", "distortionKnob", "highpassKnob", "patternKnob" })
    {
        SCOPED_TRACE(name);
        auto* knob = editor.findPanelControl(name);
        ASSERT_NE(knob, nullptr);
        // The knob must be wide enough that its snapshot holds a meaningful number of pixels to
        // compare.
        ASSERT_GT(knob->getWidth(), 20);
        auto pixelsAt = [&](double value)
        {
            knob->setValue(value, juce::dontSendNotification);
            return knob->createComponentSnapshot(knob->getLocalBounds(), true, 1.0f);
        };
        const auto low = pixelsAt(0.0);
        const auto high = pixelsAt(1.0);
        int differing = 0;
        for (int y = 0; y < low.getHeight(); ++y)
            for (int x = 0; x < low.getWidth(); ++x)
                differing += low.getPixelAt(x, y) != high.getPixelAt(x, y) ? 1 : 0;
        // More than 20 pixels must differ between values 0 and 1, so a single stray pixel cannot
        // pass as a moved knob.
        EXPECT_GT(differing, 20);
    }
}
