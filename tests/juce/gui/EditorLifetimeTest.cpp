// The plug-in window's lifetime as a host drives it: opened and closed many times, two windows
// of two instances at once, the shared skin scanner kept for the window still open; nothing
// stays allocated after a window closes.

#include "EditorRig.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace editortest;

namespace
{
size_t bytesInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class EditorLifetime : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
};
}

TEST_F(EditorLifetime, OpenAndCloseTwentyTimesLeavesNothingBehind)
{
    EditorRig rig(false, 1131, 414);   // the default skin, installed by the first window
    for (int i = 0; i < 3; ++i)
    {
        rig.open();
        rig.editor->timerCallback();
        rig.close();
    }
    const size_t before = bytesInUse();
    for (int i = 0; i < 20; ++i)
    {
        auto& editor = rig.open();
        editor.timerCallback();
        editor.setSize(754, 276);
        editor.timerCallback();
        rig.close();
    }
    const size_t after = bytesInUse();
    // one window holds tens of megabytes of images; a leak of even one shows far above this
    EXPECT_LT(after, before + 2 * 1024 * 1024) << "before " << before << " after " << after;
}

TEST_F(EditorLifetime, TwoWindowsOfTwoInstances)
{
    EditorRig first(false, 754, 276);
    EditorRig second(false, 1131, 414);
    auto& a = first.open();
    auto& b = second.open();
    EXPECT_TRUE(a.getSkinList().getDirectory() == b.getSkinList().getDirectory());
    a.timerCallback();
    b.timerCallback();

    // closing one leaves the other's skin scanning running
    first.close();
    b.getSkinList().refresh();
    // the scan runs on its own thread: a busy machine only makes it take longer
    for (int i = 0; i < 12000 && b.getSkinList().isStillLoading(); ++i)
        juce::Thread::sleep(5);
    EXPECT_FALSE(b.getSkinList().isStillLoading());
    EXPECT_GE(b.getSkinList().getNumFiles(), 1);   // the default skin's key file
    b.timerCallback();
    second.close();
}

TEST_F(EditorLifetime, PatternFolderListsTheSavedPatterns)
{
    EditorRig rig(false, 754, 276);
    auto& editor = rig.open();
    EXPECT_EQ(editor.getPatternList().getDirectory(), rig.processor->patternFolder);
    EXPECT_TRUE(rig.processor->patternFolder.isDirectory());   // made on first start
    EXPECT_TRUE(testDataFolder().getChildFile("Audio Patterns").isDirectory());
}
