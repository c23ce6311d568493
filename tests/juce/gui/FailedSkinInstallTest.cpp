// A first start that cannot install the whole default skin (a full disk): the window says why on
// its status line and draws the pictures the program carries, never the half-installed folder;
// a picture the user had there is kept; the next start with room writes what is missing.
#include "CBitmapSlider.h"
#include "DefaultSkinInstaller.h"
#include "EditorRig.h"
#include "FileDialogs.h"
#include "InfoTextMode.h"
#include "ScriptedWrites.h"

#include <gtest/gtest.h>

#include <optional>

using namespace editortest;

namespace
{
// Every control of the built-in panel as it draws itself at the window's size.
std::vector<juce::Image> controlPictures(PluginEditor& editor)
{
    std::vector<juce::Image> pictures;
    for (int i = 0; i < kPanelControlCount; ++i)
    {
        auto* control = editor.getPanelControl(i);
        pictures.push_back(control != nullptr ? control->createComponentSnapshot(control->getLocalBounds(), true, 1.0f)
                                              : juce::Image());
    }
    return pictures;
}

// Records the message boxes; no chooser is ever opened here.
struct BoxRecorder : FileDialogs
{
    void chooseFiles(const Request&, ChooserCallback) override {}
    void showMessageBox(const juce::String& title, const juce::String& text) override { shown.emplace_back(title, text); }
    std::vector<std::pair<juce::String, juce::String>> shown;
};

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.isValid() != b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

juce::File imageFolder()
{
    return testDataFolder().getChildFile(DefaultSkinInstaller::kSkinName);
}

class FailedSkinInstall : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }

    // The panel of a good first start, to compare with.
    static std::vector<juce::Image> goodPanel(int width, int height, std::vector<juce::Colour>* window = nullptr,
                                              const std::vector<juce::Point<int>>& points = {})
    {
        clearDataFolder();
        EditorRig rig(false, width, height);
        auto& editor = rig.open();
        EXPECT_FALSE(editor.isDrawingCarriedSkin());
        auto pictures = controlPictures(editor);
        if (window != nullptr)
        {
            const auto snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
            for (const auto& p : points)
                window->push_back(snapshot.getPixelAt(p.x, p.y));
        }
        rig.close();
        clearDataFolder();
        return pictures;
    }
};
} // namespace

TEST_F(FailedSkinInstall, TheWindowSaysWhyDrawsTheCarriedPicturesAndTheNextStartFinishes)
{
    const auto good = goodPanel(1131, 414);

    // A first start on a full disk: the disk runs full while each of the last eight pictures
    // is written (512 bytes reach its temporary file, then every write fails with ENOSPC). The
    // user already had a "kb03d.png" of their own there.
    const juce::StringArray names = DefaultSkinInstaller::imageFileNames();
    ASSERT_EQ(names.size(), 18);
    ASSERT_TRUE(imageFolder().createDirectory().wasOk());
    scriptedwrites::Script fullDisk;
    for (int i = 10; i < 18; ++i)
        fullDisk.fullFor.insert(names[i].toStdString());
    const juce::File own = imageFolder().getChildFile("kb03d.png");
    writePng(own, fixtureStrip(3, 100, 100, 63));
    juce::MemoryBlock ownBytes;
    ASSERT_TRUE(own.loadFileAsData(ownBytes));

    {
        scriptedwrites::Scripted scripted(fullDisk);
        EditorRig rig(false, 1131, 414);
        auto& editor = rig.open();
        // the message is set for 200 ticks; the constructor's own timer call took one
        EXPECT_EQ(editor.getInfoText(),
                  "Could not install the default skin: could not write kb08d.png (No space left on device) (+7 more)");
        EXPECT_EQ(editor.InfoTextMode, kInfoMessage);
        EXPECT_EQ(editor.infoTicks, 199);
        EXPECT_TRUE(editor.isDrawingCarriedSkin());

        // every control looks as after a good install: the carried pictures, the user's
        // cutoff strip included, never the folder's
        const auto drawn = controlPictures(editor);
        ASSERT_EQ(drawn.size(), good.size());
        for (size_t i = 0; i < good.size(); ++i)
        {
            SCOPED_TRACE(kPanelControls[i].name);
            EXPECT_TRUE(good[i].isValid());
            EXPECT_TRUE(samePixels(drawn[i], good[i]));
        }
        EXPECT_NE(editor.findPanelControl("cutoffKnob")->getImage()->getPixelAt(50, 50), frameColour(3, 0));
    }

    // nothing half-written, the user's picture untouched
    for (int i = 10; i < 18; ++i)
    {
        EXPECT_FALSE(imageFolder().getChildFile(names[i]).exists()) << names[i];
    }
    // the key file, the seventeen pictures the user lacked and "Gui.ini" were written
    EXPECT_GE(fullDisk.temporaries.size(), 19u);
    for (const auto& temporary : fullDisk.temporaries)
        EXPECT_TRUE(scriptedwrites::gone(temporary)) << temporary;
    EXPECT_EQ(imageFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 10);
    juce::MemoryBlock after;
    ASSERT_TRUE(own.loadFileAsData(after));
    EXPECT_EQ(after, ownBytes);

    // The next start, with room on the disk: the missing pictures are written, the window
    // reports nothing and draws the now whole folder, with the user's own cutoff strip.
    {
        EditorRig rig(false, 1131, 414);
        auto& editor = rig.open();
        EXPECT_EQ(editor.InfoTextMode, kInfoVersion);
        EXPECT_FALSE(editor.isDrawingCarriedSkin());
        EXPECT_TRUE(DefaultSkinInstaller::hasWholeImageFolder(testDataFolder()));
        EXPECT_EQ(editor.findPanelControl("cutoffKnob")->getImage()->getPixelAt(50, 50), frameColour(3, 0));
        EXPECT_EQ(editor.findPanelControl("cutoffKnob")->getImage()->getPixelAt(50, 3150), frameColour(3, 31));
    }
    juce::MemoryBlock last;
    ASSERT_TRUE(own.loadFileAsData(last));
    EXPECT_EQ(last, ownBytes);
}

TEST_F(FailedSkinInstall, AZel2PanelWithoutAStatusLineSaysWhyInAMessageBox)
{
    // Gui.ini names a ZEL2 skin; the default skin's image folder cannot be made (a file has its
    // name, mkdir gives EEXIST)
    const juce::File fixture = juce::File(ZEL3X_TEST_FIXTURES).getChildFile("skins/Fixture.skn");
    ASSERT_TRUE(fixture.copyFileTo(testDataFolder().getChildFile("Fixture.skn")));
    ASSERT_TRUE(testDataFolder().getChildFile("Gui.ini").replaceWithText("Skin = \"Fixture.skn\"\r\n"));
    ASSERT_TRUE(imageFolder().replaceWithText("not a folder"));

    EditorRig rig(false, 0, 0);
    auto& editor = rig.open();
    BoxRecorder boxes;
    editor.setFileDialogs(&boxes);   // the box comes once the window is up
    ASSERT_FALSE(editor.isZel3Skin());
    EXPECT_FALSE(editor.isDrawingCarriedSkin());   // the ZEL2 skin draws its own pictures

    for (int round = 0; round < 2000 && boxes.shown.empty(); ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Quarnix Morvane 3");
    EXPECT_EQ(boxes.shown[0].second,
              "Could not install the default skin: could not make the folder ZEL3-DevuvaZad-2 (File exists)");
}

TEST_F(FailedSkinInstall, AReplacementBackgroundInTheSkinFolderIsStillRead)
{
    // "Gui.ini" names a background of the user's own inside the default skin's folder; while
    // the folder lacks a picture of the skin, only the skin's own pictures are the carried ones
    juce::Image red(juce::Image::ARGB, 1508, 552, true);
    red.clear(red.getBounds(), juce::Colour(0xFFFF0000u));
    auto windowPixel = [&](bool whole)
    {
        clearDataFolder();
        writePng(imageFolder().getChildFile("mybg.png"), red);
        EXPECT_TRUE(testDataFolder().getChildFile("Gui.ini").replaceWithText(
            "Skin = \"ZEL3-DevuvaZad-2.zel3skin\"\r\nBackground = \"ZEL3-DevuvaZad-2/mybg.png\"\r\n"));
        scriptedwrites::Script fullDisk;
        std::optional<scriptedwrites::Scripted> scripted;
        if (!whole)   // the logo cannot be written: a full disk
        {
            fullDisk.fullFor.insert("ZEL3-Logo-White.png");
            scripted.emplace(fullDisk);
        }
        EditorRig rig(false, 754, 276);
        auto& editor = rig.open();
        EXPECT_EQ(editor.isDrawingCarriedSkin(), !whole);
        return editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f).getPixelAt(700, 20);
    };
    std::vector<juce::Colour> plain;
    goodPanel(754, 276, &plain, { { 700, 20 } });
    const juce::Colour whole = windowPixel(true);
    EXPECT_NE(whole, plain[0]);   // the red background shows there
    EXPECT_EQ(windowPixel(false), whole);
}
