// Files from outside on their way into the plug-in window: "Gui.ini", skin key files, ZEL2
// token files, skin pictures and saved states, each through the same path as its fuzz target
// (tests/juce/common/HostileInputRig). The inputs that the fuzz targets kept under
// tests/fixtures/regressions/ must give a clear outcome; the fuzz targets' seeds show that the
// path reaches the real readers.

#include "DefaultSkinInstaller.h"
#include "EditorRig.h"
#include "HostileInputRig.h"
#include "TestDataFolder.h"

#include <gtest/gtest.h>


using namespace editortest;

namespace
{
const juce::File kFixtures(ZEL3X_TEST_FIXTURES);

// Finds the regression inputs for one entry by the file name pattern "<prefix>-*", in the
// regressions folder only and not its sub folders; sorting fixes the replay order from run to run.
juce::Array<juce::File> keptInputs(hostile::Entry entry)
{
    auto files = kFixtures.getChildFile("regressions")
                     .findChildFiles(juce::File::findFiles, false, juce::String(hostile::prefixOf(entry)) + "-*");
    files.sort();
    return files;
}

class HostileInputReplay : public ::testing::Test
{
protected:
    // The data folder is cleared before the rig is built, so no Gui.ini or skin left by an earlier
    // test is read.
    void SetUp() override
    {
        clearDataFolder();
        rig = std::make_unique<hostile::HostileInputRig>(testDataFolder(), kFixtures.getChildFile("skins/Fixture.skn"));
    }
    void TearDown() override
    {
        // The rig is destroyed before the folder is cleared, so the clearing comes after
        // everything the rig does.
        rig.reset();
        clearDataFolder();
    }

    hostile::Outcome run(hostile::Entry entry, const juce::MemoryBlock& bytes)
    {
        return rig->run(entry, bytes.getData(), bytes.getSize());
    }
    // The length comes from strlen, so the terminating NUL is not part of the input.
    static juce::MemoryBlock text(const char* s) { return juce::MemoryBlock(s, std::strlen(s)); }
    // If the file can't be read, the bytes are not checked here; the outcome of the run then shows
    // it.
    static juce::MemoryBlock file(const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData(bytes);
        return bytes;
    }
    static juce::String writtenGuiIni(const hostile::Outcome& outcome)
    {
        return outcome.guiIni.toString();
    }

    std::unique_ptr<hostile::HostileInputRig> rig;
};
}

TEST_F(HostileInputReplay, KeptInputsGiveAClearOutcome)
{
    // The count is recorded as a test property, so an empty regressions folder shows as zero
    // replays instead of passing unnoticed.
    int replayed = 0;
    for (const auto entry : hostile::kEntries)
    {
        for (const auto& input : keptInputs(entry))
        {
            SCOPED_TRACE(input.getFileName().toStdString());
            const auto outcome = run(entry, file(input));
            // An empty string means the rules found nothing; any other string names the problem
            // and is printed in the failure message.
            EXPECT_EQ(hostile::problemWith(entry, outcome, rig->dataFolder()), juce::String());
            // A skin picture is only decoded, so only the other entries must also have written
            // Gui.ini.
            if (entry != hostile::Entry::SkinImage)
            {
                EXPECT_TRUE(outcome.guiIniWritten);
            }
            ++replayed;
        }
    }
    RecordProperty("replayed", replayed);
}

// The seeds of the fuzz targets take the road their files name.
TEST_F(HostileInputReplay, GuiIniNamingTheFixtureSkinOpensItsPanelAtTheStoredSize)
{
    const auto outcome = run(hostile::Entry::GuiIni, text("Skin = \"Fixture.skn\"\r\n"));
    EXPECT_TRUE(outcome.zel2);
    EXPECT_FALSE(outcome.zel3);
    // the stored size; then twice that, within the panel's 600 x 300
    EXPECT_EQ(outcome.width, 188);
    EXPECT_EQ(outcome.height, 69);
    EXPECT_EQ(outcome.resizedWidth, 376);
    EXPECT_EQ(outcome.resizedHeight, 138);
    // The written Gui.ini keeps the Skin line and adds an empty Background line.
    EXPECT_EQ(writtenGuiIni(outcome), "Skin = \"Fixture.skn\"\r\nBackground = \"\"\r\n");
    EXPECT_EQ(hostile::problemWith(hostile::Entry::GuiIni, outcome, rig->dataFolder()), juce::String());
}

TEST_F(HostileInputReplay, DefaultKeyFileOpensTheBuiltInPanel)
{
    const void* data = nullptr;
    int size = 0;
    // The installer hands out a pointer and an int size for its built-in key file; the size is
    // cast to size_t for the MemoryBlock.
    ASSERT_TRUE(DefaultSkinInstaller::getCarriedFile(DefaultSkinInstaller::kSkinFileName, data, size));
    const auto outcome = run(hostile::Entry::SkinKeyFile, juce::MemoryBlock(data, static_cast<size_t>(size)));
    EXPECT_TRUE(outcome.zel3);
    EXPECT_FALSE(outcome.zel2);
    EXPECT_EQ(outcome.width, 188);
    EXPECT_EQ(outcome.height, 69);
    EXPECT_TRUE(writtenGuiIni(outcome).startsWith("Skin = \"Keys.zel3skin\"\r\n"));
}

TEST_F(HostileInputReplay, FixtureTokenFileOpensFirstAtItsBackgroundsScaledSize)
{
    const auto outcome = run(hostile::Entry::SkinTokens, file(kFixtures.getChildFile("skins/Fixture.skn")));
    EXPECT_TRUE(outcome.zel2);
    // BACKGROUND 400 x 200 at SKIN_SCALE 1.5; the panel is also the largest size
    EXPECT_EQ(outcome.width, 600);
    EXPECT_EQ(outcome.height, 300);
    EXPECT_EQ(outcome.resizedWidth, 600);
    EXPECT_EQ(outcome.resizedHeight, 300);
    EXPECT_TRUE(writtenGuiIni(outcome).startsWith("Skin = \"Tokens.skn\"\r\n"));
}

TEST_F(HostileInputReplay, SessionStateOpensAtItsStoredSize)
{
    const auto outcome = run(hostile::Entry::PluginState, file(kFixtures.getChildFile("states/session.state")));
    EXPECT_TRUE(outcome.zel3);
    // the state's 754 x 276, dragged to half of it: the panel's own aspect ratio
    EXPECT_EQ(outcome.width, 754);
    EXPECT_EQ(outcome.height, 276);
    // 754 / 2 = 377 and 276 / 2 = 138.
    EXPECT_EQ(outcome.resizedWidth, 377);
    EXPECT_EQ(outcome.resizedHeight, 138);
    EXPECT_EQ(hostile::problemWith(hostile::Entry::PluginState, outcome, rig->dataFolder()), juce::String());
}

TEST_F(HostileInputReplay, SmallPictureDecodesToItsSize)
{
    // A 3 x 2 picture, cleared to transparent and encoded as PNG, gives the decoder a small valid
    // input.
    juce::Image image(juce::Image::ARGB, 3, 2, true);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    const auto outcome = run(hostile::Entry::SkinImage, out.getMemoryBlock());
    EXPECT_TRUE(outcome.imageValid);
    EXPECT_EQ(outcome.imageWidth, 3);
    EXPECT_EQ(outcome.imageHeight, 2);
}

// The rule checks themselves, on outcomes made by hand.
TEST(HostileInputRules, ProblemsAreNamed)
{
    // This folder is never created; problemWith only receives it as the data folder.
    const juce::File folder("/tmp/zel3x-rules/Quarnix/ZEL3x");
    // The stored and resized sizes are the same; a null guiIni means no Gui.ini was written.
    auto window = [](int w, int h, const char* guiIni)
    {
        hostile::Outcome o;
        o.windowOpened = true;
        o.width = o.resizedWidth = w;
        o.height = o.resizedHeight = h;
        o.guiIniWritten = guiIni != nullptr;
        if (guiIni != nullptr)
            o.guiIni = juce::MemoryBlock(guiIni, std::strlen(guiIni));
        return o;
    };
    struct Case
    {
        const char* name;
        hostile::Outcome outcome;
        bool clear;
    };
    // 240 characters plus ".skn" give a skin path that the "too long a path" case expects to be
    // rejected.
    const std::string longName(240, 'a');
    const std::string longGuiIni = "Skin = \"" + longName + ".skn\"\r\n";
    // 4096 on a side passes and 4097 fails in either direction; a missing Gui.ini, an empty name,
    // a sub folder and proper UTF-8 pass; Latin-1 bytes, an overlong slash, ".." with either
    // slash, absolute or home paths, and a missing Skin line fail.
    const Case cases[] = {
        { "largest window", window(4096, 4096, "Skin = \"a.skn\"\r\n"), true },
        { "too wide", window(4097, 10, nullptr), false },
        { "too high", window(10, 4097, nullptr), false },
        { "no Gui.ini written", window(10, 10, nullptr), true },
        { "empty skin name", window(10, 10, "Skin = \"\"\r\n"), true },
        { "sub folder", window(10, 10, "Skin = \"skins/a.skn\"\r\n"), true },
        { "Latin-1 name", window(10, 10, "Skin = \"Voil\xe0.skn\"\r\n"), false },
        { "overlong slash", window(10, 10, "Skin = \"\xc0\xaf.skn\"\r\n"), false },
        { "UTF-8 name", window(10, 10, "Skin = \"Voil\xc3\xa0.skn\"\r\n"), true },
        { "climbs out", window(10, 10, "Skin = \"../a.skn\"\r\n"), false },
        { "climbs out later", window(10, 10, "Skin = \"x\\..\\a.skn\"\r\n"), false },
        { "absolute", window(10, 10, "Skin = \"/etc/a.skn\"\r\n"), false },
        { "home", window(10, 10, "Skin = \"~/a.skn\"\r\n"), false },
        { "too long a path", window(10, 10, longGuiIni.c_str()), false },
        { "no Skin line", window(10, 10, "Background = \"\"\r\n"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hostile::problemWith(hostile::Entry::GuiIni, c.outcome, folder).isEmpty(), c.clear);
    }

    hostile::Outcome closed;
    // A default Outcome has no window opened, which counts as a problem for a saved state.
    EXPECT_FALSE(hostile::problemWith(hostile::Entry::PluginState, closed, folder).isEmpty());   // no window

    hostile::Outcome picture;
    // A default Outcome has imageValid false, and with no picture there is nothing to judge.
    EXPECT_TRUE(hostile::problemWith(hostile::Entry::SkinImage, picture, folder).isEmpty());   // no picture
    picture.imageValid = true;
    picture.imageWidth = 32768;
    // 32768 x 2048 = 67,108,864 pixels is exactly at the limit; one more row goes over it, and
    // 32769 x 1 fails by width alone.
    picture.imageHeight = 2048;   // 64 M pixels exactly
    EXPECT_TRUE(hostile::problemWith(hostile::Entry::SkinImage, picture, folder).isEmpty());
    picture.imageHeight = 2049;
    EXPECT_FALSE(hostile::problemWith(hostile::Entry::SkinImage, picture, folder).isEmpty());
    picture.imageWidth = 32769;
    picture.imageHeight = 1;
    EXPECT_FALSE(hostile::problemWith(hostile::Entry::SkinImage, picture, folder).isEmpty());
}
