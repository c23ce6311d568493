// The window opens, and its file commands start, without the framework's lookup of the user's
// folders, which opens ~/.config/user-dirs.dirs with a blocking read: with a FIFO there the
// window is built and "Export Pattern as MIDI" proposes ~/Documents, the FIFO never opened; a
// regular user-dirs.dirs still names the documents folder.
#include "MenuTestSupport.h"

#include "FileDialogs.h"
#include "MenuCommand.h"
#include "NotRegularFiles.h"
#include "ScopedHome.h"

using namespace menutest;

namespace
{
// Each test gets its own ScopedHome; as a member it is built after the EditorFixture base and
// destroyed before it.
class UserDirsWindow : public EditorFixture
{
protected:
    ScopedHome home;
};
} // namespace

TEST_F(UserDirsWindow, AFifoInPlaceOfUserDirsIsNeverOpened)
{
    // The FIFO has to stand at the user-dirs path before build(), because the window and the
    // command both run inside the block below.
    ASSERT_TRUE(notregular::make(home.userDirs(), notregular::Kind::fifo));
    // Both build() and the menu command run inside the lambda, so an open of the FIFO by either
    // one makes the result true.
    const bool opened = notregular::readerOpenedFifo(home.userDirs(), [this]
    {
        build();
        editor->handleMenuCommand(kMenuExportMidi);
    });
    EXPECT_FALSE(opened) << "the FIFO was opened";
    // editor is set by build() inside the lambda, so it can only be checked once the block has
    // returned.
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(dialogs.hasOpenChooser());
    // With the FIFO never read, the export chooser starts in the home's Documents child.
    EXPECT_EQ(dialogs.lastRequest().startLocation, home.child("Documents"));
    // Answers the pending request with no files, so the test does not end with a request still
    // open.
    dialogs.answer({});
}

TEST_F(UserDirsWindow, UserDirsNamesTheDocumentsFolder)
{
    ASSERT_TRUE(home.child("Docs").createDirectory());
    // juce::File::create also makes the missing parent folders, here the .config folder.
    ASSERT_TRUE(home.userDirs().create().wasOk());
    ASSERT_TRUE(home.userDirs().replaceWithText("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
    build();
    editor->handleMenuCommand(kMenuExportMidi);
    ASSERT_TRUE(dialogs.hasOpenChooser());
    // The expected value is the home's Docs child, so the $HOME in the file's text must resolve to
    // this test's home.
    EXPECT_EQ(dialogs.lastRequest().startLocation, home.child("Docs"));
    dialogs.answer({});
}

namespace
{
// The look of the windows, recording the text of every alert window opened with it.
struct AlertTexts : juce::LookAndFeel_V4
{
    // While this object lives, every alert window built with the default look goes through
    // createAlertWindow below.
    AlertTexts() { juce::LookAndFeel::setDefaultLookAndFeel(this); }
    ~AlertTexts() override
    {
        // Cancels the modal alerts and pumps the message loop so that they are dismissed before
        // the default look is reset and this object goes away.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        for (int i = 0; i < 20; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType icon, int buttons,
                                         juce::Component* associated) override
    {
        // Records the text as "title: message", the form compared at the end of the parameterised
        // test.
        texts.add(title + ": " + message);
        return juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, icon, buttons,
                                                       associated);
    }

    juce::StringArray texts;
};

enum class UserDirs
{
    fifo,
    folder,
    linkToNull,
    // /dev/zero can be read without end, so a reader that reads the whole file would never finish.
    linkToZero,
    // The 64 * 1024 + 1 characters give 65537 bytes, one byte over the 64 KiB named in the
    // expected alert.
    tooLarge,
    regular,
    absent
};

struct ChooserCase
{
    const char* name;
    UserDirs userDirs;
    // Whether the browser is expected to be built; when it is not, the request is answered at
    // once.
    bool opens;
};

// Lets gtest print a case by its name.
void PrintTo(const ChooserCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameworkBrowser : public ::testing::TestWithParam<ChooserCase>
{
};
} // namespace

// The framework's own file browser reads ~/.config/user-dirs.dirs (blocking, whole) when it is
// built. With anything there but a small regular file it is not built: the request answers at
// once as if cancelled, and a message box says why. A regular file or none opens the browser.
TEST_P(FrameworkBrowser, IsBuiltOnlyOverARegularUserDirsFile)
{
    ASSERT_TRUE(ignoreXErrors());
    const ChooserCase& c = GetParam();
    ScopedHome home;
    const juce::File userDirs = home.userDirs();
    // The .config folder has to exist before any of the entries below can be made inside it.
    ASSERT_TRUE(userDirs.getParentDirectory().createDirectory().wasOk());
    const std::string path = userDirs.getFullPathName().toStdString();
    switch (c.userDirs)
    {
        case UserDirs::fifo: ASSERT_TRUE(notregular::make(userDirs, notregular::Kind::fifo)); break;
        case UserDirs::folder: ASSERT_TRUE(notregular::make(userDirs, notregular::Kind::folder)); break;
        case UserDirs::linkToNull: ASSERT_TRUE(notregular::make(userDirs, notregular::Kind::device)); break;
        // symlink returns 0 on success; the link's target is the device itself.
        case UserDirs::linkToZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
        case UserDirs::tooLarge:
            ASSERT_TRUE(userDirs.replaceWithText(juce::String::repeatedString("#", 64 * 1024 + 1)));
            break;
        case UserDirs::regular:
            ASSERT_TRUE(userDirs.replaceWithText("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"));
            break;
        // Only the parent folder exists.
        case UserDirs::absent: break;
    }

    // alerts is declared before dialogs, so dialogs is destroyed first and alerts then cancels
    // whatever modal windows are left.
    AlertTexts alerts;
    JuceFileDialogs dialogs;
    FileDialogs::Request request;
    request.title = "Load Pattern...";
    request.filters = "*.pat";
    request.mode = FileDialogs::Mode::openSeveral;
    request.startLocation = home.path();
    int answers = 0;
    // Starts with a sentinel file, so an empty answer can be told apart from no answer at all.
    juce::Array<juce::File> answered { juce::File("/not/answered") };
    auto choose = [&]
    {
        dialogs.chooseFiles(request, [&](const juce::Array<juce::File>& files)
        {
            ++answers;
            answered = files;
        });
    };
    if (c.userDirs == UserDirs::fifo)
        EXPECT_FALSE(notregular::readerOpenedFifo(userDirs, choose)) << "the FIFO was opened";
    else
        choose();
    // The cancelling answer and the alert may arrive as messages, so the loop is pumped before the
    // checks.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);

    if (c.opens)
    {
        EXPECT_NE(dialogs.getOpenBrowserDialog(), nullptr);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.joinIntoString("\n");
    }
    else
    {
        EXPECT_EQ(dialogs.getOpenBrowserDialog(), nullptr);
        EXPECT_EQ(answers, 1);
        EXPECT_TRUE(answered.isEmpty());
        EXPECT_EQ(alerts.texts, juce::StringArray("Load Pattern...: The file chooser cannot open: " + userDirs.getFullPathName()
                                                  + " is not a regular file of at most 64 KiB."));
    }
}

// The last argument names each instance after its case, for example .../fifo.
INSTANTIATE_TEST_SUITE_P(UserDirs, FrameworkBrowser,
                         ::testing::Values(ChooserCase { "fifo", UserDirs::fifo, false },
                                           ChooserCase { "folder", UserDirs::folder, false },
                                           ChooserCase { "linkToNull", UserDirs::linkToNull, false },
                                           ChooserCase { "linkToZero", UserDirs::linkToZero, false },
                                           ChooserCase { "tooLarge", UserDirs::tooLarge, false },
                                           ChooserCase { "regular", UserDirs::regular, true },
                                           ChooserCase { "absent", UserDirs::absent, true }),
                         [](const ::testing::TestParamInfo<ChooserCase>& info) { return std::string(info.param.name); });
