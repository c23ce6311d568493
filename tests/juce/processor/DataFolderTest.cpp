// The data folder search: the machine-wide settings file, then the user's, then the
// documents folder; and the pattern folder inside the data folder.
#include <gtest/gtest.h>

#include "DataFolderLocator.h"
#include "PluginProcessor.h"
#include "TestDataFolder.h"

namespace
{
class DataFolderTest : public testing::Test
{
protected:
    juce::TemporaryFile root { "zel3x-datafolder" };
    DataFolderLocator::Sources sources;

    void SetUp() override
    {
        root.getFile().createDirectory();
        sources.machineSettings = root.getFile().getChildFile("etc/Settings.ini");
        sources.userSettings = root.getFile().getChildFile("home/.config/Settings.ini");
        sources.documentsFolder = root.getFile().getChildFile("home/Documents");
    }
    void TearDown() override { root.getFile().deleteRecursively(); }

    static void write(const juce::File& file, const char* text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithData(text, std::strlen(text)));
    }

    std::string locate(int size = 1024)
    {
        std::vector<char> out(static_cast<size_t>(size), 'x');
        DataFolderLocator::locate(sources, out.data(), size);
        return out.data();
    }

    std::string documentsFallback() const
    {
        return sources.documentsFolder.getFullPathName().toStdString() + "/Quarnix/ZEL3x/";
    }
};
} // namespace

TEST_F(DataFolderTest, NoSettingsGivesTheDocumentsFolder)
{
    EXPECT_EQ(locate(), documentsFallback());
}

TEST_F(DataFolderTest, MachineValueGetsATrailingSeparator)
{
    write(sources.machineSettings, "InstallPath=/opt/zel3x\n");
    EXPECT_EQ(locate(), "/opt/zel3x/");
}

TEST_F(DataFolderTest, ValueEndingWithSeparatorIsUsedUnchanged)
{
    write(sources.machineSettings, "InstallPath=/opt/zel3x/\n");
    EXPECT_EQ(locate(), "/opt/zel3x/");
}

TEST_F(DataFolderTest, MachineValueWinsOverTheUsers)
{
    write(sources.machineSettings, "InstallPath=/opt/machine\n");
    write(sources.userSettings, "InstallPath=/home/user/zel\n");
    EXPECT_EQ(locate(), "/opt/machine/");
}

TEST_F(DataFolderTest, UserValueWhenTheMachineHasNone)
{
    write(sources.userSettings, "[Settings]\r\nInstallPath = /home/user/zel\r\n");
    EXPECT_EQ(locate(), "/home/user/zel/");
    // A machine file without the value counts as no value.
    write(sources.machineSettings, "; nothing here\nOther=/x\n");
    EXPECT_EQ(locate(), "/home/user/zel/");
}

TEST_F(DataFolderTest, EmptyMachineValueGivesTheDocumentsFolder)
{
    // The machine's read succeeds with an empty text: the user's file is not consulted.
    write(sources.machineSettings, "InstallPath=\n");
    write(sources.userSettings, "InstallPath=/home/user/zel\n");
    EXPECT_EQ(locate(), documentsFallback());
}

TEST_F(DataFolderTest, QuotedValueWithBlanks)
{
    write(sources.machineSettings, "InstallPath = \"/opt/my data\"\r\n");
    EXPECT_EQ(locate(), "/opt/my data/");
}

TEST_F(DataFolderTest, SettingsTextThatIsNotUtf8IsReadAsLatin1)
{
    // a folder name saved in Latin-1, and one with an overlong NUL in it: each byte is one
    // character, written back out as UTF-8
    write(sources.machineSettings, "InstallPath=/opt/Caf\xE9\n");
    EXPECT_EQ(locate(), "/opt/Caf\xC3\xA9/");
    write(sources.machineSettings, "InstallPath=/opt/a\xC0\x80z\n");
    EXPECT_EQ(locate(), "/opt/a\xC3\x80\xC2\x80z/");
    // well-formed UTF-8 stays as it is
    write(sources.machineSettings, "\xEF\xBB\xBFInstallPath=/opt/Caf\xC3\xA9\n");
    EXPECT_EQ(locate(), "/opt/Caf\xC3\xA9/");
}

TEST_F(DataFolderTest, ValueThatDoesNotFitCountsAsAFailedRead)
{
    write(sources.machineSettings, "InstallPath=/a/very/long/folder/name/that/does/not/fit\n");
    write(sources.userSettings, "InstallPath=/short\n");
    EXPECT_EQ(locate(20), "/short/");
    EXPECT_EQ(locate(1024), "/a/very/long/folder/name/that/does/not/fit/");
}

TEST_F(DataFolderTest, ProcessorUsesTheOverrideAndItsPatternFolder)
{
    const auto folder = root.getFile().getChildFile("data");
    write(sources.machineSettings, ("InstallPath=" + folder.getFullPathName() + "\n").toRawUTF8());
    DataFolderLocator::setSourcesOverride(&sources);
    {
        PluginProcessor processor;
        EXPECT_EQ(std::string(processor.getDataFolder()), folder.getFullPathName().toStdString() + "/");
        EXPECT_EQ(processor.getPatternFolder(), folder.getChildFile("Patterns"));
    }
    // Back to the run's own folder.
    const DataFolderLocator::Sources runSources { juce::File(), juce::File(), testDocumentsFolder() };
    DataFolderLocator::setSourcesOverride(&runSources);
    PluginProcessor processor;
    EXPECT_EQ(std::string(processor.getDataFolder()), testDataFolder().getFullPathName().toStdString() + "/");
    EXPECT_FALSE(folder.exists());   // the folder is neither created nor tested
}

TEST(DataFolderPlatform, SettingsFilesAndDocumentsFolder)
{
    const auto sources = DataFolderLocator::platformSources();
    EXPECT_EQ(sources.machineSettings.getFullPathName(), "/etc/xdg/Quarnix/ZEL3x/Settings.ini");
    EXPECT_EQ(sources.userSettings,
              juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                  .getChildFile("Quarnix/ZEL3x/Settings.ini"));
    EXPECT_EQ(sources.documentsFolder, juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
}
