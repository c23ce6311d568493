// The data folder search: the machine-wide settings file, then the user's, then the
// documents folder; and the pattern folder inside the data folder. The user's settings and
// documents folders by the XDG rules, with user-dirs.dirs read only when it is a regular file.
#include <gtest/gtest.h>

#include "DataFolderLocator.h"
#include "NotRegularFiles.h"
#include "PluginProcessor.h"
#include "ScopedHome.h"
#include "TestDataFolder.h"

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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
    ScopedHome home;
    ASSERT_TRUE(home.child("Documents").createDirectory());
    auto sources = DataFolderLocator::platformSources();
    EXPECT_EQ(sources.machineSettings.getFullPathName(), "/etc/xdg/Quarnix/ZEL3x/Settings.ini");
    EXPECT_EQ(sources.userSettings, home.child(".config/Quarnix/ZEL3x/Settings.ini"));
    EXPECT_EQ(sources.documentsFolder, home.child("Documents"));

    // XDG_CONFIG_HOME moves the user's settings file and user-dirs.dirs with it
    ScopedHome::set("XDG_CONFIG_HOME", home.child("conf").getFullPathName());
    ASSERT_TRUE(home.child("Docs").createDirectory());
    ASSERT_TRUE(home.child("conf/user-dirs.dirs").create().wasOk());
    ASSERT_TRUE(home.child("conf/user-dirs.dirs").replaceWithText("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
    sources = DataFolderLocator::platformSources();
    EXPECT_EQ(sources.userSettings, home.child("conf/Quarnix/ZEL3x/Settings.ini"));
    EXPECT_EQ(sources.documentsFolder, home.child("Docs"));
    // a relative path is no setting
    ScopedHome::set("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(DataFolderLocator::userSettingsFolder(), home.child(".config"));
}

// The documents folder from the user's user-dirs.dirs, as xdg-user-dirs writes it.
TEST(UserDocumentsFolder, LineOfUserDirs)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* folder;   // under the home folder
    };
    const Case cases[] = {
        { "as xdg-user-dirs writes it", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Docs" },
        { "among comments and other folders, CR LF",
          "# written by xdg-user-dirs-update\r\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\r\n  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"\r\n", "Docs" },
        { "unquoted, the home folder itself", "XDG_DOCUMENTS_DIR=$HOME\n", "" },
        { "single quotes", "XDG_DOCUMENTS_DIR='$HOME/Docs'\n", "Docs" },
        { "no line for it", "XDG_MUSIC_DIR=\"$HOME/Docs\"\n", "Documents" },
        { "a longer key", "XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"\n", "Documents" },
        { "a commented-out line", "#XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Documents" },
        { "a folder that is not there", "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", "Documents" },
        { "the first line that names a folder",
          "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=\"$HOME/Desk\"\n", "Docs" },
        { "a relative path", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "Documents" },
        { "$HOME followed by more letters", "XDG_DOCUMENTS_DIR=\"$HOMEDocs\"\n", "Documents" },
        { "an empty file", "", "Documents" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedHome home;
        ASSERT_TRUE(home.child("Docs").createDirectory());
        ASSERT_TRUE(home.child("Desk").createDirectory());
        ASSERT_TRUE(home.userDirs().create().wasOk());
        ASSERT_TRUE(home.userDirs().replaceWithText(c.text));
        const juce::File expected = *c.folder == 0 ? home.path() : home.child(c.folder);
        EXPECT_EQ(DataFolderLocator::userDocumentsFolder(), expected);
    }

    // an absolute path stays as it is
    ScopedHome home;
    const juce::File elsewhere = home.child("else/where");
    ASSERT_TRUE(elsewhere.createDirectory());
    ASSERT_TRUE(home.userDirs().create().wasOk());
    ASSERT_TRUE(home.userDirs().replaceWithText("XDG_DOCUMENTS_DIR=\"" + elsewhere.getFullPathName() + "/\"\n"));
    EXPECT_EQ(DataFolderLocator::userDocumentsFolder(), elsewhere);
}

TEST(UserDocumentsFolder, EnvironmentWinsOverUserDirs)
{
    ScopedHome home;
    ASSERT_TRUE(home.child("Docs").createDirectory());
    ASSERT_TRUE(home.child("EnvDocs").createDirectory());
    ASSERT_TRUE(home.userDirs().create().wasOk());
    ASSERT_TRUE(home.userDirs().replaceWithText("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));

    ScopedHome::set("XDG_DOCUMENTS_DIR", home.child("EnvDocs").getFullPathName());
    EXPECT_EQ(DataFolderLocator::userDocumentsFolder(), home.child("EnvDocs"));
    std::vector<char> out(1024);
    DataFolderLocator::locate(DataFolderLocator::platformSources(), out.data(), 1024);
    EXPECT_EQ(std::string(out.data()), home.child("EnvDocs").getFullPathName().toStdString() + "/Quarnix/ZEL3x/");

    // a variable that names no folder, or a relative one, leaves the file's line
    ScopedHome::set("XDG_DOCUMENTS_DIR", home.child("Missing").getFullPathName());
    EXPECT_EQ(DataFolderLocator::userDocumentsFolder(), home.child("Docs"));
    ScopedHome::set("XDG_DOCUMENTS_DIR", "EnvDocs");
    EXPECT_EQ(DataFolderLocator::userDocumentsFolder(), home.child("Docs"));
}

// Whatever user-dirs.dirs is when it is not a regular file (a FIFO, a link to an endless device,
// a folder), the lookup does not open it and answers at once as if it were not there.
TEST(UserDocumentsFolder, UserDirsThatIsNotARegularFileCountsAsMissing)
{
    enum class Thing { fifo, endlessDevice, nullDevice, folder };
    struct Case
    {
        const char* what;
        Thing thing;
    };
    const Case cases[] = {
        { "FIFO", Thing::fifo },
        { "link to /dev/zero", Thing::endlessDevice },
        { "link to /dev/null", Thing::nullDevice },
        { "folder", Thing::folder },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedHome home;
        ASSERT_TRUE(home.child(".config").createDirectory());
        const auto path = home.userDirs().getFullPathName().toStdString();
        switch (c.thing)
        {
            case Thing::fifo: ASSERT_TRUE(notregular::make(home.userDirs(), notregular::Kind::fifo)); break;
            case Thing::endlessDevice: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
            case Thing::nullDevice: ASSERT_TRUE(notregular::make(home.userDirs(), notregular::Kind::device)); break;
            case Thing::folder: ASSERT_TRUE(notregular::make(home.userDirs(), notregular::Kind::folder)); break;
        }

        juce::File documents;
        std::string dataFolder;
        const auto lookUp = [&]
        {
            documents = DataFolderLocator::userDocumentsFolder();
            std::vector<char> out(1024);
            DataFolderLocator::locate(DataFolderLocator::platformSources(), out.data(), 1024);
            dataFolder = out.data();
        };
        bool opened = false;
        if (c.thing == Thing::fifo)
            opened = notregular::readerOpenedFifo(home.userDirs(), lookUp);
        else
            lookUp();
        EXPECT_FALSE(opened) << "the FIFO was opened";
        EXPECT_EQ(documents, home.child("Documents"));
        if (! juce::File("/etc/xdg/Quarnix/ZEL3x/Settings.ini").exists())
        {
            EXPECT_EQ(dataFolder, home.child("Documents").getFullPathName().toStdString() + "/Quarnix/ZEL3x/");
        }
    }
}

// A host creating the plug-in, or the standalone program starting, with a FIFO in place of
// user-dirs.dirs: the constructor finishes, with the data folder in ~/Documents.
TEST(UserDocumentsFolder, ProcessorStartsWithAFifoInPlaceOfUserDirs)
{
    ScopedHome home;
    ASSERT_TRUE(notregular::make(home.userDirs(), notregular::Kind::fifo));
    DataFolderLocator::setSourcesOverride(nullptr);   // the platform's own sources
    std::unique_ptr<PluginProcessor> processor;
    const bool opened = notregular::readerOpenedFifo(home.userDirs(), [&] { processor = std::make_unique<PluginProcessor>(); });
    const DataFolderLocator::Sources runSources { juce::File(), juce::File(), testDocumentsFolder() };
    DataFolderLocator::setSourcesOverride(&runSources);

    EXPECT_FALSE(opened) << "the FIFO was opened";
    ASSERT_NE(processor, nullptr);
    if (! juce::File("/etc/xdg/Quarnix/ZEL3x/Settings.ini").exists())
    {
        EXPECT_EQ(std::string(processor->getDataFolder()),
                  home.child("Documents").getFullPathName().toStdString() + "/Quarnix/ZEL3x/");
    }
}
