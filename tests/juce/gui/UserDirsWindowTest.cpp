// The window opens, and its file commands start, without the framework's lookup of the user's
// folders, which opens ~/.config/user-dirs.dirs with a blocking read: with a FIFO there the
// window is built and "Export Pattern as MIDI" proposes ~/Documents, the FIFO never opened; a
// regular user-dirs.dirs still names the documents folder.
#include "MenuTestSupport.h"

#include "MenuCommand.h"
#include "NotRegularFiles.h"
#include "ScopedHome.h"

using namespace menutest;

namespace
{
class UserDirsWindow : public EditorFixture
{
protected:
    ScopedHome home;
};
} // namespace

TEST_F(UserDirsWindow, AFifoInPlaceOfUserDirsIsNeverOpened)
{
    ASSERT_TRUE(notregular::make(home.userDirs(), notregular::Kind::fifo));
    const bool opened = notregular::readerOpenedFifo(home.userDirs(), [this]
    {
        build();
        editor->handleMenuCommand(kMenuExportMidi);
    });
    EXPECT_FALSE(opened) << "the FIFO was opened";
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(dialogs.hasOpenChooser());
    EXPECT_EQ(dialogs.lastRequest().startLocation, home.child("Documents"));
    dialogs.answer({});
}

TEST_F(UserDirsWindow, UserDirsNamesTheDocumentsFolder)
{
    ASSERT_TRUE(home.child("Docs").createDirectory());
    ASSERT_TRUE(home.userDirs().create().wasOk());
    ASSERT_TRUE(home.userDirs().replaceWithText("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
    build();
    editor->handleMenuCommand(kMenuExportMidi);
    ASSERT_TRUE(dialogs.hasOpenChooser());
    EXPECT_EQ(dialogs.lastRequest().startLocation, home.child("Docs"));
    dialogs.answer({});
}
