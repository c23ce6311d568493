// The window's readers of outside files meet a FIFO, a folder or a device under their file
// name: "Gui.ini", a skin's key file, a skin picture, and the files the option menu, the
// chooser's preview and a drop on the keypad hand on. Each is refused at once, without being
// opened, with that reader's own failure outcome, and the pattern bank stays as it was.
#include "MenuTestSupport.h"

#include "CBitmapSlider.h"
#include "CCustomDisplay.h"
#include "DefaultSkinInstaller.h"
#include "MenuCommand.h"
#include "NotRegularFiles.h"
#include "ParameterIds.h"
#include "RegularFile.h"
#include "SharedSkinImages.h"
#include "SkinImageReader.h"
#include "SkinTextReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace menutest;
using notregular::Kind;

namespace
{
class NotRegularPanelFiles : public EditorFixture, public testing::WithParamInterface<Kind>
{
protected:
    void TearDown() override
    {
        EditorFixture::TearDown();
        testDataFolder().getChildFile("Gui.ini").deleteRecursively();
        testDataFolder().getChildFile("Mine.zel3skin").deleteRecursively();
        // the next window installs the default skin's picture again
        const juce::File strip = testDataFolder().getChildFile("ZEL3-DevuvaZad-2/kb03d.png");
        if (!regularfile::isRegular(strip))
            strip.deleteRecursively();
    }

    // Makes the thing at file; then opens the window (the constructor reads the skin files)
    // while the FIFO is watched. False when a FIFO was opened.
    bool openWindowWith(const juce::File& file)
    {
        EXPECT_TRUE(notregular::make(file, GetParam()));
        return !notregular::readWith(file, GetParam(), [this] { build(); });
    }

    ScratchFolder scratch;
};

std::string kindName(const testing::TestParamInfo<Kind>& info)
{
    return notregular::nameOf(info.param);
}
} // namespace

TEST_P(NotRegularPanelFiles, GuiIniCountsAsMissing)
{
    EXPECT_TRUE(openWindowWith(testDataFolder().getChildFile("Gui.ini")));
    // the defaults: the default skin and the constructor's colours
    EXPECT_EQ(gSkinFileName, juce::String(kDefaultSkinFile));
    EXPECT_TRUE(editor->isZel3Skin());
    EXPECT_EQ(editor->getTextColour(), juce::Colour(255, 255, 0));
    EXPECT_FALSE(editor->isDrawingCarriedSkin());
}

TEST_P(NotRegularPanelFiles, ASkinKeyFileCountsAsMissing)
{
    // "Gui.ini" names a skin whose key file would set the text colour
    const juce::String guiIni = "Skin = \"Mine.zel3skin\"\r\nTextColorR = 7\r\n";
    const juce::File mine = testDataFolder().getChildFile("Mine.zel3skin");
    ASSERT_TRUE(testDataFolder().createDirectory().wasOk());

    // the window as it is when that key file is missing
    ASSERT_TRUE(testDataFolder().getChildFile("Gui.ini").replaceWithText(guiIni));
    build();
    const juce::String missingSkin = gSkinFileName;
    const juce::Colour missingColour = editor->getTextColour();
    editor.reset();
    EXPECT_EQ(missingSkin, juce::String(kDefaultSkinFile));

    // a regular key file is taken, so the comparison below can tell
    ASSERT_TRUE(testDataFolder().getChildFile("Gui.ini").replaceWithText(guiIni));
    ASSERT_TRUE(mine.replaceWithText("TextColorG = 9\r\n"));
    build();
    EXPECT_EQ(gSkinFileName, "Mine.zel3skin");
    EXPECT_EQ(editor->getTextColour().getGreen(), 9);
    editor.reset();

    ASSERT_TRUE(testDataFolder().getChildFile("Gui.ini").replaceWithText(guiIni));
    EXPECT_TRUE(openWindowWith(mine));
    EXPECT_EQ(gSkinFileName, missingSkin);
    EXPECT_EQ(editor->getTextColour(), missingColour);
}

TEST_P(NotRegularPanelFiles, ASkinPictureIsAnEmptyPicture)
{
    const juce::File picture = scratch.file("knob.png");
    ASSERT_TRUE(notregular::make(picture, GetParam()));
    juce::SharedResourcePointer<SharedSkinImages> shared;
    juce::Image direct, cached, prefetched;
    EXPECT_FALSE(notregular::readWith(picture, GetParam(), [&]
    {
        direct = SkinImageReader::read(picture);
        cached = shared->get(picture);
        shared->prefetch({ picture });
        prefetched = shared->get(picture);
    }));
    EXPECT_FALSE(direct.isValid());
    EXPECT_FALSE(cached.isValid());
    EXPECT_FALSE(prefetched.isValid());

    EXPECT_FALSE(notregular::readWith(picture, GetParam(), [&]
    {
        SkinTextReader reader(picture);
        EXPECT_FALSE(reader.isOpen());
        EXPECT_TRUE(reader.atEnd());
    }));
}

TEST_P(NotRegularPanelFiles, APictureOfTheDefaultSkinBringsTheCarriedPictures)
{
    // the default skin's folder lacks a real "kb03d.png": the window draws the carried strips
    ASSERT_TRUE(DefaultSkinInstaller::install(testDataFolder()));
    const juce::File strip = testDataFolder().getChildFile("ZEL3-DevuvaZad-2/kb03d.png");
    ASSERT_TRUE(strip.deleteFile());
    EXPECT_TRUE(openWindowWith(strip));
    EXPECT_TRUE(editor->isDrawingCarriedSkin());
    auto* cutoff = editor->findPanelControl("cutoffKnob");
    ASSERT_NE(cutoff, nullptr);
    const juce::Image carried = DefaultSkinInstaller::loadDefaultImage("kb03d.png");
    ASSERT_TRUE(cutoff->getImage()->isValid());
    EXPECT_EQ(cutoff->getImage()->getBounds(), carried.getBounds());
    EXPECT_EQ(cutoff->getImage()->getPixelAt(50, 3150), carried.getPixelAt(50, 3150));
}

TEST_P(NotRegularPanelFiles, MenuCommandsAndDropsRefuseIt)
{
    build();
    synth().currentPattern = 7;
    synth().patternBank[7] = makePattern(5, 3, 16);
    processor->PatternNames[7] = "/before/seven.pat";
    processor->MidiCCMap[74] = kParameterIndexCutoff;
    processor->TuningTable[60] = 300.0;
    processor->TuningMode = 0;

    struct Case
    {
        const char* what;
        const char* fileName;
        std::function<void(const juce::File&)> act;   // runs the command on the file
        const char* status;                            // the status line after it; null: none
        const char* box;                               // the message box after it; null: none
    };
    const Case cases[] = {
        { "Load Pattern", "bass.pat",
          [this](const juce::File& f) { editor->handleMenuCommand(kMenuLoadPattern); dialogs.answer({ f }); },
          "Could not load bass.pat", nullptr },
        { "Load Pattern's preview", "bass.pat",
          [this](const juce::File& f)
          {
              editor->handleMenuCommand(kMenuLoadPattern);
              dialogs.highlight(f);
              dialogs.answer({});
          },
          nullptr, nullptr },
        { "Load MidiCC Map", "controls.map",
          [this](const juce::File& f) { editor->handleMenuCommand(kMenuLoadMidiMap); dialogs.answer({ f }); },
          "Could not load controls.map", nullptr },
        { "Load Tuning File", "just.tun",
          [this](const juce::File& f) { editor->handleMenuCommand(kMenuLoadTuning); dialogs.answer({ f }); },
          nullptr, "Could not load .tun file" },
        { "Import", "song.rbs",
          [this](const juce::File& f) { editor->handleMenuCommand(kMenuImportPatterns); dialogs.answer({ f }); },
          "Could not import song.rbs", nullptr },
        { "Import of a ZEL1 pattern", "old.pat",
          [this](const juce::File& f) { editor->handleMenuCommand(kMenuImportPatterns); dialogs.answer({ f }); },
          "Could not import old.pat", nullptr },
        { "drop on the keypad", "dropped.pat",
          [this](const juce::File& f)
          {
              auto* keypad = editor->getClassicView();
              ASSERT_NE(keypad, nullptr);
              keypad->filesDropped({ f.getFullPathName() }, 10, 10);
          },
          "Could not load dropped.pat", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::File file = scratch.file(c.fileName);
        ASSERT_TRUE(notregular::make(file, GetParam()));
        const auto bank = bankCopy(synth());
        int cc[128];
        std::copy(std::begin(processor->MidiCCMap), std::end(processor->MidiCCMap), cc);
        editor->setInfoText("before", 0);
        dialogs.boxes.clear();

        EXPECT_FALSE(notregular::readWith(file, GetParam(), [&] { c.act(file); })) << "the FIFO was opened";

        EXPECT_TRUE(sameBank(bank, synth()));
        EXPECT_EQ(processor->PatternNames[7], "/before/seven.pat");
        EXPECT_TRUE(std::equal(std::begin(cc), std::end(cc), processor->MidiCCMap));
        EXPECT_EQ(processor->TuningTable[60], 300.0);
        EXPECT_EQ(processor->TuningMode, 0);
        EXPECT_EQ(editor->getInfoText(), juce::String(c.status != nullptr ? c.status : "before"));
        if (c.box != nullptr)
        {
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].second, juce::String(c.box));
        }
        else
        {
            EXPECT_TRUE(dialogs.boxes.empty());
        }
        file.deleteRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularPanelFiles, testing::ValuesIn(notregular::kAllKinds), kindName);
