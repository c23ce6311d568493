// The framework's file browser as the panel opens it (not the test double): when it saves, the
// file-name box has the keyboard focus, and a typed name gets the command's extension before
// the browser checks for a file it would replace.
#include "MenuTestSupport.h"

#include "FileDialogs.h"

using namespace menutest;

namespace
{
template <typename Type>
Type* findChild(juce::Component& root, std::function<bool(Type&)> matches = nullptr)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*>(child))
            if (matches == nullptr || matches(*typed))
                return typed;
        if (auto* deeper = findChild<Type>(*child, matches))
            return deeper;
    }
    return nullptr;
}

void deliver(int messages)
{
    for (int i = 0; i < messages; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
}

// A window on the desktop that the browser opens inside, as it opens inside the panel.
struct HostWindow
{
    HostWindow()
    {
        window.setBounds(20, 20, 1131, 600);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
    }
    ~HostWindow() { window.removeFromDesktop(); }
    juce::Component window;
};

// One save chooser of the framework's browser and what it answered.
struct SaveChooser
{
    SaveChooser(JuceFileDialogs& dialogs, juce::Component& parent, const juce::File& folder)
    {
        FileDialogs::Request request;
        request.title = "Save Pattern...";
        request.startLocation = folder;
        request.filters = "*.pat";
        request.mode = FileDialogs::Mode::save;
        request.parent = &parent;
        request.saveExtension = ".pat";
        dialogs.chooseFiles(request, [this](const juce::Array<juce::File>& files)
        {
            ++answers;
            chosen = files;
        });
        dialog = dialogs.getOpenBrowserDialog();
        if (dialog == nullptr)
            return;
        nameBox = findChild<juce::TextEditor>(*dialog);
        auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
        if (browser == nullptr)
            return;
        const juce::String verb = browser->getActionVerb();
        saveButton = findChild<juce::TextButton>(*dialog, [verb](juce::TextButton& b) { return b.getButtonText() == verb; });
        cancelButton = findChild<juce::TextButton>(*dialog, [](juce::TextButton& b) { return b.getButtonText() == "Cancel"; });
    }

    bool complete() const { return dialog != nullptr && nameBox != nullptr && saveButton != nullptr && cancelButton != nullptr; }

    // delivers messages until the chooser has answered (at most `messages` of them)
    bool answeredWithin(int messages)
    {
        for (int i = 0; i < messages && answers == 0; ++i)
            deliver(1);
        return answers > 0;
    }

    juce::FileChooserDialogBox* dialog = nullptr;
    juce::TextEditor* nameBox = nullptr;
    juce::TextButton* saveButton = nullptr;
    juce::TextButton* cancelButton = nullptr;
    int answers = 0;
    juce::Array<juce::File> chosen;
};
} // namespace

TEST(FileBrowserDialog, SavingStartsWithTheFocusInTheNameBox)
{
    ASSERT_TRUE(ignoreXErrors());
    ScratchFolder scratch;
    HostWindow host;
    JuceFileDialogs dialogs;
    SaveChooser chooser(dialogs, host.window, scratch.root);
    ASSERT_TRUE(chooser.complete());
    EXPECT_TRUE(chooser.nameBox->hasKeyboardFocus(false));

    // the focus comes back to the name box whenever the dialog itself is given it
    host.window.grabKeyboardFocus();
    chooser.dialog->grabKeyboardFocus();
    EXPECT_TRUE(chooser.nameBox->hasKeyboardFocus(false));

    chooser.cancelButton->triggerClick();
    ASSERT_TRUE(chooser.answeredWithin(200));
    EXPECT_TRUE(chooser.chosen.isEmpty());
    EXPECT_EQ(dialogs.getOpenBrowserDialog(), nullptr);
}

TEST(FileBrowserDialog, TypedNameGetsTheExtensionBeforeTheOverwriteCheck)
{
    ASSERT_TRUE(ignoreXErrors());
    ScratchFolder scratch;
    HostWindow host;
    JuceFileDialogs dialogs;

    // a new name, confirmed with the Save button
    {
        SaveChooser chooser(dialogs, host.window, scratch.root);
        ASSERT_TRUE(chooser.complete());
        chooser.nameBox->setText("mybass", true);
        chooser.saveButton->triggerClick();
        ASSERT_TRUE(chooser.answeredWithin(200));
        ASSERT_EQ(chooser.chosen.size(), 1);
        EXPECT_EQ(chooser.chosen[0], scratch.file("mybass.pat"));
    }

    // a name that already ends in the extension, confirmed with the return key in the box
    {
        SaveChooser chooser(dialogs, host.window, scratch.root);
        ASSERT_TRUE(chooser.complete());
        chooser.nameBox->setText("Ready.PAT", true);
        chooser.nameBox->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(chooser.answeredWithin(200));
        ASSERT_EQ(chooser.chosen.size(), 1);
        EXPECT_EQ(chooser.chosen[0], scratch.file("Ready.PAT"));
    }

    // "old" names an existing "old.pat": the browser asks before it answers
    ASSERT_TRUE(scratch.file("old.pat").replaceWithText("; ZEL3 Meta tag: 1\r\n0 0 0 0 0 1\r\n"));
    SaveChooser chooser(dialogs, host.window, scratch.root);
    ASSERT_TRUE(chooser.complete());
    chooser.nameBox->setText("old", true);
    chooser.saveButton->triggerClick();
    auto* manager = juce::ModalComponentManager::getInstance();
    juce::AlertWindow* warning = nullptr;
    for (int i = 0; i < 200 && warning == nullptr; ++i)
    {
        deliver(1);
        warning = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(0));
    }
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->getName(), "File already exists");
    EXPECT_EQ(chooser.nameBox->getText(), "old.pat");   // the name the warning is about
    EXPECT_EQ(chooser.answers, 0);

    // "Cancel" in the warning keeps the browser open; "Overwrite" then answers with the file
    warning->exitModalState(0);
    deliver(20);
    EXPECT_EQ(chooser.answers, 0);
    EXPECT_NE(dialogs.getOpenBrowserDialog(), nullptr);
    chooser.saveButton->triggerClick();
    warning = nullptr;
    for (int i = 0; i < 200 && warning == nullptr; ++i)
    {
        deliver(1);
        warning = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(0));
    }
    ASSERT_NE(warning, nullptr);
    warning->exitModalState(1);
    ASSERT_TRUE(chooser.answeredWithin(200));
    ASSERT_EQ(chooser.chosen.size(), 1);
    EXPECT_EQ(chooser.chosen[0], scratch.file("old.pat"));
}

TEST(FileBrowserDialog, ANewChooserReplacesAnOpenOne)
{
    ASSERT_TRUE(ignoreXErrors());
    ScratchFolder scratch;
    HostWindow host;
    JuceFileDialogs dialogs;
    SaveChooser first(dialogs, host.window, scratch.root);
    ASSERT_TRUE(first.complete());
    SaveChooser second(dialogs, host.window, scratch.root);
    ASSERT_TRUE(second.complete());
    second.cancelButton->triggerClick();
    ASSERT_TRUE(second.answeredWithin(200));
    deliver(20);
    EXPECT_EQ(first.answers, 0);
    EXPECT_EQ(host.window.getNumChildComponents(), 0);
}
