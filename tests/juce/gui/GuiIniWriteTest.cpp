// The window rewrites "Gui.ini" when it closes (and after a skin choice): the whole file is
// replaced through a temporary file of the write's own, never written through a link.
#include "EditorRig.h"
#include "ScriptedWrites.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;

namespace
{
class GuiIniWrite : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override
    {
        clearDataFolder();
        outside().deleteRecursively();
    }

    static juce::File ini() { return testDataFolder().getChildFile("Gui.ini"); }
    // Files of the user's outside the data folder, where links point.
    static juce::File outside() { return testDocumentsFolder().getChildFile("outside"); }

    static void link(const juce::File& from, const juce::File& to)
    {
        ASSERT_EQ(::symlink(to.getFullPathName().toRawUTF8(), from.getFullPathName().toRawUTF8()), 0);
    }

    static bool isLink(const juce::File& file)
    {
        struct stat info {};
        return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK(info.st_mode);
    }
};

const char* const kWritten = "Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"\"\r\nTextColorR = 10\r\n";
} // namespace

TEST_F(GuiIniWrite, ClosingTheWindowNeverWritesThroughALink)
{
    // "Gui.ini" itself is a link to the user's file, and a link to another file of theirs waits
    // at the temporary name every write once used
    ASSERT_TRUE(outside().createDirectory().wasOk());
    const juce::File theirIni = outside().getChildFile("my-gui.ini");
    const juce::File victim = outside().getChildFile("victim.txt");
    const juce::String theirText("Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"\"\r\nTextColorR = 10\r\n");
    ASSERT_TRUE(theirIni.replaceWithText(theirText, false, false, nullptr));
    ASSERT_TRUE(victim.replaceWithText("the user's own file", false, false, nullptr));
    link(ini(), theirIni);
    link(testDataFolder().getChildFile("Gui.ini.part~"), victim);

    scriptedwrites::Script script;
    {
        scriptedwrites::Scripted scripted(script);
        EditorRig rig(true);
        rig.open();
        rig.close();
    }

    // the link is replaced by a file of its own; neither file behind a link changed
    EXPECT_FALSE(isLink(ini()));
    EXPECT_TRUE(ini().existsAsFile());
    EXPECT_EQ(ini().loadFileAsString(), juce::String(kWritten));
    EXPECT_EQ(theirIni.loadFileAsString(), theirText);
    EXPECT_EQ(victim.loadFileAsString(), "the user's own file");
    EXPECT_TRUE(isLink(testDataFolder().getChildFile("Gui.ini.part~")));

    // the write went to a new, empty regular file beside "Gui.ini", since moved into place
    int writes = 0;
    for (size_t i = 0; i < script.temporaries.size(); ++i)
    {
        const juce::File temporary(script.temporaries[i]);
        if (!temporary.getFileName().startsWith("Gui.ini."))
            continue;
        ++writes;
        EXPECT_EQ(temporary.getParentDirectory(), testDataFolder());
        EXPECT_TRUE(temporary.getFileName().endsWith(".part~"));
        EXPECT_TRUE(S_ISREG(script.firstSeen[i].st_mode));
        EXPECT_EQ(script.firstSeen[i].st_size, 0);
        EXPECT_EQ(script.firstSeen[i].st_nlink, 1u);
        EXPECT_TRUE(scriptedwrites::gone(script.temporaries[i]));
    }
    EXPECT_EQ(writes, 1);
}

TEST_F(GuiIniWrite, AFullDiskLeavesTheOldFileAsItWas)
{
    const juce::String before("Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"\"\r\nTextColorR = 10\r\n");
    ASSERT_TRUE(ini().replaceWithText(before, false, false, nullptr));

    EditorRig rig(true);
    auto& editor = rig.open();

    scriptedwrites::Script script;
    script.fullFor.insert("Gui.ini");
    script.roomBytes = 20;
    {
        scriptedwrites::Scripted scripted(script);
        EXPECT_FALSE(editor.writeGuiIni("Gui.ini"));
        rig.close();   // the window's own write at closing fails the same way, silently
    }

    EXPECT_EQ(ini().loadFileAsString(), before);
    ASSERT_EQ(script.temporaries.size(), 2u);
    for (const auto& temporary : script.temporaries)
        EXPECT_TRUE(scriptedwrites::gone(temporary)) << temporary;
    for (const auto& entry : juce::RangedDirectoryIterator(testDataFolder(), true, "*", juce::File::findFiles))
        EXPECT_FALSE(entry.getFile().getFileName().contains(".part~")) << entry.getFile().getFullPathName();
}
