// Every window size stays within the resize limits, wherever it comes from: the menu's large
// size and a drag on the resize corner, a stored size (also from a damaged saved state), a
// ZEL2 skin's BACKGROUND rectangle and SKIN_SCALE, the menu's sizes with a ZEL2 panel.

#include "EditorRig.h"
#include "MenuCommand.h"
#include "ZEL2Display.h"

#include <gtest/gtest.h>

#include <string>

using namespace editortest;

namespace
{
class WindowSize : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }

    // A ZEL2 token file with the given scale and BACKGROUND size and one knob, named in
    // "Gui.ini".
    static void writeZel2Skin(const char* scale, int width, int height)
    {
        const auto data = testDataFolder();
        data.getChildFile("size.skn")
            .replaceWithText(juce::String("SKIN_SCALE ") + scale + "\r\nBACKGROUND \"\" , 0,0," + juce::String(width) + ","
                             + juce::String(height) + "\r\nTUNINGKNOB \"\" , 10,20,30,40\r\n");
        data.getChildFile("Gui.ini").replaceWithText("Skin = \"size.skn\"\r\n");
    }
};

// A drag on the component from (x, y) by (dx, dy), as the mouse reports it while the button is
// held.
juce::MouseEvent dragFrom(juce::Component& c, float x, float y, float dx, float dy)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, { x + dx, y + dy }, leftButton, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                            { x, y }, now, 1, true);
}

// Drags the resize corner by (dx, dy) and lets go.
void dragCorner(PluginEditor& editor, float dx, float dy)
{
    juce::Component& corner = *editor.getResizeCorner();
    corner.mouseDown(mouseAt(corner, 8.0f, 8.0f, leftButton));
    corner.mouseDrag(dragFrom(corner, 8.0f, 8.0f, dx, dy));
    corner.mouseUp(dragFrom(corner, 8.0f, 8.0f, dx, dy));
}
} // namespace

TEST_F(WindowSize, LargeSizeLiesWithinTheLimitsAndTheCornerKeepsIt)
{
    EditorRig rig(true, 0, 0);
    auto& editor = rig.open();
    const auto& limits = editor.getConstrainer();
    EXPECT_EQ(limits.getMinimumWidth(), 150);
    EXPECT_EQ(limits.getMinimumHeight(), 50);
    EXPECT_EQ(limits.getMaximumWidth(), 1508);
    EXPECT_EQ(limits.getMaximumHeight(), 552);
    // 1508 x 552 is exactly the panel's proportions: 1508 * 276 = 552 * 754 = 416208
    EXPECT_DOUBLE_EQ(limits.getFixedAspectRatio(), 754.0 / 276.0);

    editor.handleMenuCommand(kMenuLargeSize);
    EXPECT_EQ(editor.getWidth(), 1508);
    EXPECT_EQ(editor.getHeight(), 552);

    // the first touch of the corner does not snap the window (it went to 1503 x 550 before)
    dragCorner(editor, 0.0f, 0.0f);
    EXPECT_EQ(editor.getWidth(), 1508);
    EXPECT_EQ(editor.getHeight(), 552);
    // a drag outwards stays at the largest size
    dragCorner(editor, 40.0f, 40.0f);
    EXPECT_EQ(editor.getWidth(), 1508);
    EXPECT_EQ(editor.getHeight(), 552);

    // and the smaller menu sizes are unchanged by the limits too
    editor.handleMenuCommand(kMenuSmallSize);
    EXPECT_EQ(editor.getBounds().getWidth(), 754);
    EXPECT_EQ(editor.getBounds().getHeight(), 276);
    editor.handleMenuCommand(kMenuDefaultSize);
    EXPECT_EQ(editor.getBounds().getWidth(), 1131);
    EXPECT_EQ(editor.getBounds().getHeight(), 414);
}

TEST_F(WindowSize, StoredSizeIsHeldWithinTheLimits)
{
    const struct
    {
        int storedWidth, storedHeight;
        int width, height;
    } cases[] = {
        { 0, 0, 1131, 414 },          // nothing stored: the default size
        { 754, 276, 754, 276 },       // the menu's sizes stay as they are
        { 1508, 552, 1508, 552 },
        { 200000, 414, 1508, 414 },   // each side on its own
        { 4096, 4096, 1508, 552 },
        { 100, 20, 150, 50 },
        { -5, 300, 150, 300 },
        { 0, 400, 150, 400 },         // only 0 x 0 means the default
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.storedWidth) + " x " + std::to_string(c.storedHeight));
        clearDataFolder();
        EditorRig rig(true, c.storedWidth, c.storedHeight);
        auto& editor = rig.open();
        EXPECT_EQ(editor.getWidth(), c.width);
        EXPECT_EQ(editor.getHeight(), c.height);
        // the stored size now follows the window
        EXPECT_EQ(rig.processor->uiWidth, c.width);
        EXPECT_EQ(rig.processor->uiHeight, c.height);
    }
}

TEST_F(WindowSize, DamagedStateOpensAWindowWithinTheLimits)
{
    // uiWidth="200000" ended the program when the window opened; the panel's picture is
    // prepared at the window's size, so the window's limits bound it too
    const std::string text = "<ZEL3PLUGINSETTINGS uiWidth=\"200000\" uiHeight=\"200000\"/>";
    juce::MemoryBlock block;
    const juce::uint8 header[8] = { 0x56, 0x43, 0x32, 0x21, static_cast<juce::uint8>(text.size()), 0, 0, 0 };
    block.append(header, 8);
    block.append(text.data(), text.size());
    {
        EditorRig rig(true, 0, 0);
        rig.processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        auto& editor = rig.open();
        EXPECT_EQ(editor.getWidth(), 1508);
        EXPECT_EQ(editor.getHeight(), 552);
        EXPECT_EQ(editor.getWindowComposite().getWidth(), 1508);
        EXPECT_EQ(editor.getWindowComposite().getHeight(), 552);
    }

    // with a ZEL2 skin the panel's size is the largest window
    clearDataFolder();
    writeZel2Skin("1", 754, 276);
    EditorRig rig(false, 0, 0);
    rig.processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    auto& editor = rig.open();
    ASSERT_TRUE(editor.isZel2Skin());
    EXPECT_EQ(editor.getWidth(), 754);
    EXPECT_EQ(editor.getHeight(), 276);
}

TEST_F(WindowSize, Zel2ScaleAndBackgroundAreHeld)
{
    const struct
    {
        const char* scale;
        int backgroundWidth, backgroundHeight;
        juce::Rectangle<int> panel, knob;
    } cases[] = {
        { "2", 754, 276, { 0, 0, 1508, 552 }, { 20, 40, 60, 80 } },
        // 300 is held to 4: 754 x 276 becomes 3016 x 1104
        { "300", 754, 276, { 0, 0, 3016, 1104 }, { 40, 80, 120, 160 } },
        // below 0.25 is held to 0.25: 188.5 x 69 truncated, the knob 2.5, 5, 7.5, 10 truncated
        { "0.1", 754, 276, { 0, 0, 188, 69 }, { 2, 5, 7, 10 } },
        { "0", 754, 276, { 0, 0, 188, 69 }, { 2, 5, 7, 10 } },
        { "-3", 754, 276, { 0, 0, 188, 69 }, { 2, 5, 7, 10 } },
        // no side beyond 4096: 2000 x 4 = 8000
        { "4", 2000, 300, { 0, 0, 4096, 1200 }, { 40, 80, 120, 160 } },
        { "1", 100000, 5000, { 0, 0, 4096, 4096 }, { 10, 20, 30, 40 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale + std::string(" ") + std::to_string(c.backgroundWidth));
        clearDataFolder();
        writeZel2Skin(c.scale, c.backgroundWidth, c.backgroundHeight);
        EditorRig rig(false, 0, 0);
        auto& editor = rig.open();
        ASSERT_TRUE(editor.isZel2Skin());
        auto* panel = editor.getZel2Display();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getBounds(), c.panel);
        auto* knob = panel->findChildWithID("tuningKnob");
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getBounds(), c.knob);
        // the first window takes the panel's size, held to the minimum of 150 x 50
        EXPECT_EQ(editor.getWidth(), std::max(150, c.panel.getWidth()));
        EXPECT_EQ(editor.getHeight(), std::max(50, c.panel.getHeight()));
        EXPECT_EQ(editor.getConstrainer().getMaximumWidth(), std::max(150, c.panel.getWidth()));
        EXPECT_EQ(editor.getConstrainer().getMaximumHeight(), std::max(50, c.panel.getHeight()));
    }
}

TEST_F(WindowSize, MenuSizesStayWithinAZel2Panel)
{
    // a panel of 1131 x 414: the large size is held to it, the smaller ones fit
    writeZel2Skin("1.5", 754, 276);
    EditorRig rig(false, 0, 0);
    auto& editor = rig.open();
    ASSERT_TRUE(editor.isZel2Skin());
    editor.setTopLeftPosition(12, 34);
    const struct
    {
        int id;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { kMenuLargeSize, { 12, 34, 1131, 414 } },
        { kMenuSmallSize, { 12, 34, 754, 276 } },
        { kMenuDefaultSize, { 12, 34, 1131, 414 } },
    };
    for (const auto& c : cases)
    {
        editor.handleMenuCommand(c.id);
        EXPECT_EQ(editor.getBounds(), c.bounds) << "id " << c.id;
        editor.timerCallback();
        EXPECT_EQ(rig.processor->uiWidth, c.bounds.getWidth());
        EXPECT_EQ(rig.processor->uiHeight, c.bounds.getHeight());
    }
}

TEST_F(WindowSize, SkinOfNeitherKindIsHeldToTheLargestWindow)
{
    testDataFolder().getChildFile("odd.ZEL3SKIN").replaceWithText("; neither kind\r\n");
    testDataFolder().getChildFile("Gui.ini").replaceWithText("Skin = \"odd.ZEL3SKIN\"\r\n");
    {
        EditorRig rig(false, 200000, 300000);
        auto& editor = rig.open();
        ASSERT_FALSE(editor.isZel2Skin());
        ASSERT_FALSE(editor.isZel3Skin());
        EXPECT_EQ(editor.getWidth(), 4096);
        EXPECT_EQ(editor.getHeight(), 4096);
    }
    // nothing stored: a window of size 0, as before
    EditorRig rig(false, 0, 0);
    auto& editor = rig.open();
    EXPECT_EQ(editor.getWidth(), 0);
    EXPECT_EQ(editor.getHeight(), 0);
}
