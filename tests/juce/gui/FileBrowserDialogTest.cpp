// The framework's file browser as the panel opens it (not the test double): when it saves, the
// file-name box has the keyboard focus, and a typed name gets the command's extension before
// the browser checks for a file it would replace, so that its question names the file written.
// The pattern chooser takes the keyboard: a typed name or path and Return loads it, and the
// arrow keys move through the list with the preview. Keys go to the focused component through
// the window, as the platform hands them on.
#include "MenuTestSupport.h"

#include "FileDialogs.h"
#include "MenuCommand.h"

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

// A key pressed on the keyboard: handed to the window's focused component (and its parents).
bool press(juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress(key);
}

bool pressKey(juce::Component& window, int keyCode, juce::ModifierKeys modifiers = {})
{
    return press(window, juce::KeyPress(keyCode, modifiers, 0));
}

// Typed on the keyboard, one key per character.
void typeText(juce::Component& window, const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        press(window, juce::KeyPress(static_cast<int>(*p), {}, *p));
}

// The look of the windows that records the text of every alert window opened with it.
struct AlertRecorder : juce::LookAndFeel_V4
{
    AlertRecorder() { juce::LookAndFeel::setDefaultLookAndFeel(this); }
    ~AlertRecorder() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType icon, int buttons,
                                         juce::Component* associated) override
    {
        messages.add(message);
        return juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, icon, buttons,
                                                       associated);
    }

    juce::StringArray messages;
};

// The alert window shown modally, once one is (at most `messages` messages delivered).
juce::AlertWindow* alertWithin(int messages)
{
    auto* manager = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < messages; ++i)
    {
        for (int m = 0; m < manager->getNumModalComponents(); ++m)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(m)))
                return alert;
        deliver(1);
    }
    return nullptr;
}

// Clicks the alert window's button with that text.
bool clickAlertButton(juce::AlertWindow& alert, const juce::String& text)
{
    if (auto* button = findChild<juce::TextButton>(alert, [&](juce::TextButton& b) { return b.getButtonText() == text; }))
    {
        button->triggerClick();
        return true;
    }
    return false;
}

// One save chooser of the framework's browser and what it answered.
struct SaveChooser
{
    SaveChooser(JuceFileDialogs& dialogs, juce::Component& parent, const juce::File& folder,
                const juce::String& extension = ".pat", bool replaceExtension = false)
    {
        FileDialogs::Request request;
        request.title = "Save Pattern...";
        request.startLocation = folder;
        request.filters = "*" + extension;
        request.mode = FileDialogs::Mode::save;
        request.parent = &parent;
        request.saveExtension = extension;
        request.replaceExtension = replaceExtension;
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

// Each save chooser that adds an extension asks about the file it will write, never about the
// name as typed: a file of the typed name alone is no question, the written one always is.
TEST(FileBrowserDialog, EverySaveChooserAsksAboutTheFileItWrites)
{
    ASSERT_TRUE(ignoreXErrors());
    ScratchFolder scratch;
    HostWindow host;
    AlertRecorder alerts;
    JuceFileDialogs dialogs;
    const struct
    {
        const char* extension;
        bool replace;            // the export that puts its extension in place of the typed one
        const char* typed;
        const char* existing;    // files already in the folder, ";" between them
        const char* written;
        bool viaReturn;          // confirmed with Return in the name box, else with the button
    } cases[] = {
        { ".mid", true, "mybass.pat", "mybass.pat;mybass.mid", "mybass.mid", false },
        { ".mid", true, "mybass.pat", "mybass.pat;mybass.mid", "mybass.mid", true },
        { ".mid", true, "mybass.pat", "mybass.pat", "mybass.mid", true },
        { ".mid", true, "take", "take;take.mid", "take.mid", false },
        { ".mid", true, "Loud.MID", "Loud.MID", "Loud.MID", true },
        { ".pat", false, "mybass", "mybass", "mybass.pat", true },
        { ".pat", false, "take.2", "take.2.pat", "take.2.pat", false },
        { ".map", false, "controllers", "controllers;controllers.map", "controllers.map", true },
        { ".repatch", false, "bass", "bass.repatch", "bass.repatch", false },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.typed << " with " << c.extension << " among " << c.existing);
        const juce::File folder = scratch.file("case" + juce::String(n++));
        ASSERT_TRUE(folder.createDirectory());
        for (const auto& name : juce::StringArray::fromTokens(c.existing, ";", ""))
            ASSERT_TRUE(folder.getChildFile(name).replaceWithText("kept"));
        const juce::File written = folder.getChildFile(c.written);
        const bool asks = written.exists();
        alerts.messages.clear();

        SaveChooser chooser(dialogs, host.window, folder, c.extension, c.replace);
        ASSERT_TRUE(chooser.complete());
        ASSERT_TRUE(chooser.nameBox->hasKeyboardFocus(false));
        typeText(host.window, c.typed);
        EXPECT_EQ(chooser.nameBox->getText(), c.typed);
        auto confirm = [&]
        {
            if (c.viaReturn)
                pressKey(host.window, juce::KeyPress::returnKey);
            else
                chooser.saveButton->triggerClick();
        };
        confirm();

        if (asks)
        {
            // the question names the file that would be replaced; "Cancel" keeps it and the chooser
            juce::AlertWindow* warning = alertWithin(200);
            ASSERT_NE(warning, nullptr);
            ASSERT_EQ(alerts.messages.size(), 1);
            EXPECT_TRUE(alerts.messages[0].contains(written.getFullPathName() + "\n")) << alerts.messages[0];
            EXPECT_EQ(chooser.nameBox->getText(), c.written);
            ASSERT_TRUE(clickAlertButton(*warning, "Cancel"));
            deliver(20);
            EXPECT_EQ(chooser.answers, 0);
            EXPECT_EQ(written.loadFileAsString(), "kept");
            EXPECT_TRUE(chooser.nameBox->hasKeyboardFocus(false)) << "the box takes the keys again";

            // asked again, "Overwrite" answers with the written file
            confirm();
            warning = alertWithin(200);
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(alerts.messages.size(), 2);
            ASSERT_TRUE(clickAlertButton(*warning, "Overwrite"));
        }
        ASSERT_TRUE(chooser.answeredWithin(200));
        if (!asks)
        {
            EXPECT_TRUE(alerts.messages.isEmpty()) << alerts.messages[0];
        }
        ASSERT_EQ(chooser.chosen.size(), 1);
        EXPECT_EQ(chooser.chosen[0], written);
        EXPECT_EQ(FileDialogs::fileToWrite(chooser.chosen[0], c.extension, c.replace), written);
    }
}

namespace
{
// An editor in a window of its own on the desktop, with the framework's choosers in place.
class RealChoosers : public EditorFixture
{
protected:
    void open()
    {
        ASSERT_TRUE(ignoreXErrors());
        build();
        editor->setFileDialogs(nullptr);
        editor->stopTimer();
        // large enough for the framework's browser rather than the platform's dialog
        editor->setSize(1508, 552);
        editor->setTopLeftPosition(20, 20);
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        EditorFixture::TearDown();
    }

    juce::FileChooserDialogBox* browserDialog() { return editor->getFrameworkFileDialogs().getOpenBrowserDialog(); }

    bool chooserClosedWithin(int messages)
    {
        for (int i = 0; i < messages && browserDialog() != nullptr; ++i)
            deliver(1);
        return browserDialog() == nullptr;
    }

    ScratchFolder scratch;
};
} // namespace

TEST_F(RealChoosers, MidiExportProposesThePatternNameAndAsksAboutTheMidFile)
{
    open();
    AlertRecorder alerts;
    synth().currentPattern = 3;
    current().steps[0].flags = kStepGate;
    processor->PatternNames[3] = scratch.file("acid.pat").getFullPathName();
    // the last file chosen was a pattern whose load failed: only its folder is used
    ASSERT_TRUE(scratch.file("mybass.pat").replaceWithText("not a pattern"));
    editor->lastChosenFile = scratch.file("mybass.pat");
    ASSERT_TRUE(scratch.file("mybass.mid").replaceWithText("older export"));

    editor->handleMenuCommand(kMenuExportMidi);
    juce::FileChooserDialogBox* dialog = browserDialog();
    ASSERT_NE(dialog, nullptr);
    auto* nameBox = findChild<juce::TextEditor>(*dialog);
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->getText(), "acid.mid");
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getRoot(), scratch.root);

    // the user picks the pattern's file name in place of the proposal
    ASSERT_TRUE(nameBox->hasKeyboardFocus(false));
    pressKey(*dialog, 'a', juce::ModifierKeys::commandModifier);
    typeText(*dialog, "mybass.pat");
    pressKey(*dialog, juce::KeyPress::returnKey);
    juce::AlertWindow* warning = alertWithin(200);
    ASSERT_NE(warning, nullptr);
    ASSERT_EQ(alerts.messages.size(), 1);
    EXPECT_TRUE(alerts.messages[0].contains(scratch.file("mybass.mid").getFullPathName())) << alerts.messages[0];
    EXPECT_FALSE(alerts.messages[0].contains("mybass.pat")) << alerts.messages[0];
    ASSERT_TRUE(clickAlertButton(*warning, "Cancel"));
    deliver(20);
    EXPECT_EQ(scratch.file("mybass.mid").loadFileAsString(), "older export");

    pressKey(*dialog, juce::KeyPress::returnKey);
    warning = alertWithin(200);
    ASSERT_NE(warning, nullptr);
    ASSERT_TRUE(clickAlertButton(*warning, "Overwrite"));
    ASSERT_TRUE(chooserClosedWithin(200));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(scratch.file("mybass.mid").loadFileAsData(bytes));
    ASSERT_GE(bytes.getSize(), 4u);
    EXPECT_EQ(std::memcmp(bytes.getData(), "MThd", 4), 0);
    EXPECT_EQ(scratch.file("mybass.pat").loadFileAsString(), "not a pattern");
}

namespace
{
// A click of the left button on the middle of a component, handed to its window as the
// platform hands it on (so the click moves the keyboard focus as a real one does).
void clickOn(juce::Component& window, juce::Component& target)
{
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto where = window.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
    const juce::int64 now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 1);
}
} // namespace

// The pattern chooser, used from the keyboard: each session starts from the pattern that the
// one before left, and ends with what the user's keys chose.
TEST_F(RealChoosers, PatternChooserTakesTheKeyboard)
{
    ScratchFolder other;
    ASSERT_TRUE(writePatternFile(scratch.file("a.pat"), makePattern(3, 1), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(scratch.file("b.pat"), makePattern(5, 2), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(scratch.file("c.pat"), makePattern(7, 3), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(other.file("d.pat"), makePattern(9, 4), 0.5f, 0.5f));
    ASSERT_TRUE(scratch.file("notes.txt").replaceWithText("; not a pattern\r\n"));
    open();
    synth().currentPattern = 10;
    synth().patternBank[10] = makePattern(4, 9, 16);

    struct Chooser
    {
        juce::FileChooserDialogBox* dialog = nullptr;
        juce::TextEditor* nameBox = nullptr;
        juce::ListBox* list = nullptr;
    };
    // opens the chooser and waits for its list: a.pat, b.pat and c.pat (notes.txt is filtered out)
    auto openChooser = [this](Chooser& c)
    {
        // a pattern not loaded from a file, and the last file a recording: the chooser opens on
        // the recording's folder, nothing highlighted
        processor->PatternNames[10] = {};
        editor->lastChosenFile = scratch.file("take.wav");
        editor->handleMenuCommand(kMenuLoadPattern);
        c.dialog = browserDialog();
        ASSERT_NE(c.dialog, nullptr);
        c.nameBox = findChild<juce::TextEditor>(*c.dialog);
        c.list = findChild<juce::ListBox>(*c.dialog);
        ASSERT_NE(c.nameBox, nullptr);
        ASSERT_NE(c.list, nullptr);
        // the list shows its rows once it has taken the scan in: the place below its last row
        // is then row 3
        auto* list = c.list;
        ASSERT_TRUE(pumpUntil([list] { return list->getInsertionIndexForPosition(1, list->getHeight() - 1) == 3; }));
        ASSERT_TRUE(c.nameBox->hasKeyboardFocus(false)) << "the name box takes the keys first";
        ASSERT_FALSE(c.nameBox->isReadOnly());
    };
    auto window = [this]() -> juce::Component& { return *editor; };
    auto key = [&](int code, juce::ModifierKeys modifiers = {}) { pressKey(window(), code, modifiers); };
    auto selectAll = [&] { key('a', juce::ModifierKeys::commandModifier); };
    auto names = [this] { return processor->PatternNames[10]; };

    // a name typed in the box, then Return
    {
        Chooser c;
        openChooser(c);
        typeText(window(), "b.pat");
        EXPECT_EQ(c.nameBox->getText(), "b.pat");
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        expectLoaded(synth().patternBank[10], 5, 2, "typed b.pat");
        EXPECT_EQ(names(), scratch.file("b.pat").getFullPathName());
        EXPECT_EQ(editor->lastChosenFile, scratch.file("b.pat"));
    }

    // a whole path typed, then Return: one Return opens it
    {
        Chooser c;
        openChooser(c);
        typeText(window(), other.file("d.pat").getFullPathName());
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        expectLoaded(synth().patternBank[10], 9, 4, "typed path of d.pat");
        EXPECT_EQ(names(), other.file("d.pat").getFullPathName());
    }

    // the arrow keys from the box: each highlighted file is heard at once; the list stops at its
    // last file; Return loads the highlighted one
    {
        Chooser c;
        openChooser(c);
        const struct
        {
            int key;
            const char* highlighted;
            int length, seed;   // what the current pattern holds afterwards
        } steps[] = {
            { juce::KeyPress::downKey, "a.pat", 3, 1 }, { juce::KeyPress::downKey, "b.pat", 5, 2 },
            { juce::KeyPress::downKey, "c.pat", 7, 3 }, { juce::KeyPress::downKey, "c.pat", 7, 3 },
            { juce::KeyPress::upKey, "b.pat", 5, 2 },   { juce::KeyPress::upKey, "a.pat", 3, 1 },
        };
        for (const auto& s : steps)
        {
            key(s.key);
            EXPECT_EQ(c.nameBox->getText(), s.highlighted);
            expectLoaded(synth().patternBank[10], s.length, s.seed, s.highlighted);
        }
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        expectLoaded(synth().patternBank[10], 3, 1, "a.pat highlighted and opened");
        EXPECT_EQ(names(), scratch.file("a.pat").getFullPathName());
    }

    // a click in the list gives it the keys: the arrows move there, and a character typed there
    // starts a name in the box
    {
        Chooser c;
        openChooser(c);
        auto* row = c.list->getComponentForRowNumber(1);
        ASSERT_NE(row, nullptr);
        clickOn(window(), *row);
        EXPECT_TRUE(c.list->hasKeyboardFocus(true));
        EXPECT_EQ(c.nameBox->getText(), "b.pat");
        expectLoaded(synth().patternBank[10], 5, 2, "clicked b.pat");
        key(juce::KeyPress::downKey);
        EXPECT_EQ(c.nameBox->getText(), "c.pat");
        expectLoaded(synth().patternBank[10], 7, 3, "c.pat by the arrow in the list");
        typeText(window(), "b.pat");
        EXPECT_TRUE(c.nameBox->hasKeyboardFocus(false));
        EXPECT_EQ(c.nameBox->getText(), "b.pat");
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        expectLoaded(synth().patternBank[10], 5, 2, "b.pat typed after the list");
    }

    // a file that is not pattern text: refused by name, and the pattern is what it was before
    // the chooser opened, not what the preview left
    {
        const Pattern before = synth().patternBank[10];
        Chooser c;
        openChooser(c);
        key(juce::KeyPress::downKey);
        expectLoaded(synth().patternBank[10], 3, 1, "a.pat previewed");
        selectAll();
        typeText(window(), "notes.txt");
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        EXPECT_TRUE(samePattern(synth().patternBank[10], before));
        EXPECT_TRUE(names().isEmpty()) << names();   // as when the chooser opened
        EXPECT_EQ(editor->getInfoText(), "Could not load notes.txt");
    }

    // Shift with the arrows highlights several files; Return loads them into this pattern and the next
    {
        Chooser c;
        openChooser(c);
        key(juce::KeyPress::downKey);
        key(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
        EXPECT_EQ(c.nameBox->getText(), "a.pat, b.pat");
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        expectLoaded(synth().patternBank[10], 3, 1, "first of two");
        expectLoaded(synth().patternBank[11], 5, 2, "second of two");
    }
}

namespace
{
// The pattern chooser of the menu, opened on a folder, with its parts found once its list shows
// `rows` files.
struct PatternChooser
{
    juce::FileChooserDialogBox* dialog = nullptr;
    juce::TextEditor* nameBox = nullptr;
    juce::ListBox* list = nullptr;
    juce::FileBrowserComponent* browser = nullptr;
};

void openPatternChooser(PluginEditor& editor, const juce::File& startFile, int rows, PatternChooser& c)
{
    // the chooser starts in the folder of the last file, not at the file the pattern came from
    editor.getProcessor().PatternNames[editor.getSynth().currentPattern] = {};
    editor.lastChosenFile = startFile;
    editor.handleMenuCommand(kMenuLoadPattern);
    c.dialog = editor.getFrameworkFileDialogs().getOpenBrowserDialog();
    ASSERT_NE(c.dialog, nullptr);
    c.nameBox = findChild<juce::TextEditor>(*c.dialog);
    c.list = findChild<juce::ListBox>(*c.dialog);
    c.browser = findChild<juce::FileBrowserComponent>(*c.dialog);
    ASSERT_NE(c.nameBox, nullptr);
    ASSERT_NE(c.list, nullptr);
    ASSERT_NE(c.browser, nullptr);
    auto* list = c.list;
    ASSERT_TRUE(pumpUntil([list, rows] { return list->getInsertionIndexForPosition(1, list->getHeight() - 1) == rows; }));
    ASSERT_TRUE(c.nameBox->hasKeyboardFocus(false));
}
} // namespace

// A name typed as the menu lists pattern files (without ".pat") opens its file; a name that
// finds no file says so on the status line, and the chooser stays open for another try.
TEST_F(RealChoosers, PatternChooserFindsTypedNamesAsTheMenuListsThem)
{
    ASSERT_TRUE(writePatternFile(scratch.file("acid.pat"), makePattern(3, 1), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(scratch.file("acid.line.pat"), makePattern(5, 2), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(scratch.file("sub/deep.pat"), makePattern(7, 3), 0.5f, 0.5f));
    open();
    synth().currentPattern = 10;
    auto window = [this]() -> juce::Component& { return *editor; };
    auto key = [&](int code, juce::ModifierKeys modifiers = {}) { pressKey(window(), code, modifiers); };

    const struct
    {
        const char* typed;
        const char* opened;   // relative to the folder; null: nothing opens
        int length, seed;
    } cases[] = {
        { "acid", "acid.pat", 3, 1 },
        { "acid.pat", "acid.pat", 3, 1 },
        { "acid.line", "acid.line.pat", 5, 2 },
        { "sub/deep", "sub/deep.pat", 7, 3 },
        { "sub/none", nullptr, 0, 0 },
        { "nothing", nullptr, 0, 0 },
        { "acid.wav", nullptr, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        synth().patternBank[10] = makePattern(9, 9);
        const Pattern before = synth().patternBank[10];
        editor->setInfoText("", 0);
        PatternChooser chooser;
        openPatternChooser(*editor, scratch.file("take.wav"), 3, chooser);   // acid, acid.line and the folder sub
        typeText(window(), c.typed);
        key(juce::KeyPress::returnKey);
        if (c.opened != nullptr)
        {
            ASSERT_TRUE(chooserClosedWithin(200));
            expectLoaded(synth().patternBank[10], c.length, c.seed, c.typed);
            EXPECT_EQ(processor->PatternNames[10], scratch.file(c.opened).getFullPathName());
            EXPECT_FALSE(editor->getInfoText().startsWith("Could not")) << editor->getInfoText();
            continue;
        }
        deliver(20);
        ASSERT_NE(browserDialog(), nullptr) << "the chooser stays open";
        EXPECT_EQ(editor->getInfoText(), juce::String("Could not find ") + c.typed);
        EXPECT_EQ(editor->infoTicks, 50);
        EXPECT_TRUE(samePattern(synth().patternBank[10], before));
        EXPECT_TRUE(chooser.nameBox->hasKeyboardFocus(false));
        EXPECT_EQ(chooser.nameBox->getText(), c.typed);   // the name is there to be mended
        // the dialog covers the status line: its header says it too, until the name is mended
        EXPECT_EQ(browserDialog()->getContentComponent()->getName(), juce::String("Could not find ") + c.typed);

        // mended, the name opens
        key('a', juce::ModifierKeys::commandModifier);
        typeText(window(), "acid");
        deliver(20);   // the box tells of its change by a message
        EXPECT_EQ(browserDialog()->getContentComponent()->getName(), "Load Pattern...");
        key(juce::KeyPress::returnKey);
        ASSERT_TRUE(chooserClosedWithin(200));
        expectLoaded(synth().patternBank[10], 3, 1, "mended to acid");
    }

    // a folder's name enters the folder, as before, with no report
    editor->setInfoText("", 0);
    PatternChooser chooser;
    openPatternChooser(*editor, scratch.file("take.wav"), 3, chooser);
    typeText(window(), "sub");
    key(juce::KeyPress::returnKey);
    deliver(20);
    ASSERT_NE(browserDialog(), nullptr);
    EXPECT_EQ(chooser.browser->getRoot(), scratch.file("sub"));
    EXPECT_EQ(editor->getInfoText(), "");
    chooser.dialog->exitModalState(0);
    ASSERT_TRUE(chooserClosedWithin(200));
}

// The user arrows through files of other swings onto a file that is refused and opens it: the
// pattern is the one the chooser opened on, and the report stays on the status line for its
// 50 ticks (the timer's ticks are the test's own).
TEST_F(RealChoosers, RefusalAfterArrowingPastOtherSwingsKeepsItsReport)
{
    ASSERT_TRUE(writePatternFile(scratch.file("a.pat"), makePattern(3, 1, 0), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(scratch.file("b.pat"), makePattern(5, 2, 16), 0.5f, 0.5f));
    ASSERT_TRUE(scratch.file("c.pat").replaceWithText("not a pattern"));
    open();
    synth().currentPattern = 10;
    synth().patternBank[10] = makePattern(4, 9, 8);
    editor->timerCallback();
    deliver(20);
    const Pattern before = synth().patternBank[10];
    auto key = [this](int code) { pressKey(*editor, code); };
    auto tick = [this]
    {
        editor->timerCallback();
        deliver(20);
    };

    PatternChooser chooser;
    openPatternChooser(*editor, scratch.file("take.wav"), 3, chooser);
    key(juce::KeyPress::downKey);
    expectLoaded(synth().patternBank[10], 3, 1, "a.pat previewed");
    tick();
    key(juce::KeyPress::downKey);
    expectLoaded(synth().patternBank[10], 5, 2, "b.pat previewed");
    EXPECT_EQ(synth().patternBank[10].getShuffle(), 16);
    tick();
    EXPECT_EQ(editor->getInfoText(), "Pattern Shuffle: 16");
    key(juce::KeyPress::downKey);
    EXPECT_EQ(chooser.nameBox->getText(), "c.pat");
    tick();
    key(juce::KeyPress::returnKey);
    ASSERT_TRUE(chooserClosedWithin(200));
    EXPECT_TRUE(samePattern(synth().patternBank[10], before));
    EXPECT_EQ(editor->getInfoText(), "Could not load c.pat");
    for (int t = 1; t <= 49; ++t)
    {
        tick();
        ASSERT_EQ(editor->getInfoText(), "Could not load c.pat") << "after tick " << t;
    }
    tick();
    tick();
    EXPECT_TRUE(editor->getInfoText().contains("BPM")) << editor->getInfoText();
    EXPECT_TRUE(samePattern(synth().patternBank[10], before));
}

// The host closes the plug-in's window while the framework's pattern chooser previews a file:
// the chooser goes with the window and never answers, and the pattern, its name and the sound
// are as they were before the chooser opened.
TEST_F(RealChoosers, WindowClosedWhileThePatternChooserPreviewsUndoesThePreview)
{
    ASSERT_TRUE(writePatternFile(scratch.file("a.pat"), makePattern(3, 1, 16), 0.9f, 0.8f));
    ASSERT_TRUE(writePatternFile(scratch.file("b.pat"), makePattern(5, 2), 0.1f, 0.2f));
    open();
    synth().currentPattern = 10;
    synth().patternBank[10] = makePattern(4, 9, 8);
    const Pattern before = synth().patternBank[10];
    float parametersBefore[kParameterCount];
    for (int i = 0; i < kParameterCount; ++i)
        parametersBefore[i] = processor->parameterObjects[i]->getValue();

    PatternChooser chooser;
    openPatternChooser(*editor, scratch.file("take.wav"), 2, chooser);
    pressKey(*editor, juce::KeyPress::downKey);
    expectLoaded(synth().patternBank[10], 3, 1, "a.pat previewed");
    ASSERT_EQ(processor->PatternNames[10], scratch.file("a.pat").getFullPathName());

    editor->removeFromDesktop();
    editor.reset();
    deliver(20);
    EXPECT_TRUE(samePattern(synth().patternBank[10], before));
    EXPECT_EQ(processor->PatternNames[10], juce::String());
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(processor->parameterObjects[i]->getValue(), parametersBefore[i]) << kParameterNames[i];
}

// The framework's pattern chooser opens on pattern 10 and previews nothing. Meanwhile the
// musician step-records into pattern 10 over MIDI and the host automates the cutoff. Its Cancel
// button, or the window closing, ends it without a word to the pattern or the sound: the
// recording and the automation stay.
TEST_F(RealChoosers, ChooserThatPreviewedNothingLeavesTheRecordingAndTheAutomation)
{
    ASSERT_TRUE(writePatternFile(scratch.file("a.pat"), makePattern(3, 1, 16), 0.9f, 0.8f));
    const struct { const char* name; bool windowCloses; } cases[] = {
        { "Cancel", false },
        { "the window closes", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        open();
        processor->prepareToPlay(44100.0, 512);
        synth().currentPattern = 10;
        const Pattern before = makePattern(4, 9, 8);
        synth().patternBank[10] = before;
        processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.1f);

        PatternChooser chooser;
        openPatternChooser(*editor, scratch.file("take.wav"), 1, chooser);
        ASSERT_TRUE(samePattern(synth().patternBank[10], before));

        // pedal down, a key, pedal up: one step recorded into pattern 10
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 43, static_cast<juce::uint8>(100)), 10);
        midi.addEvent(juce::MidiMessage::noteOff(1, 43), 100);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 200);
        processor->processBlock(buffer, midi);
        ASSERT_FALSE(samePattern(synth().patternBank[10], before)) << "nothing was recorded";
        const Pattern recorded = synth().patternBank[10];
        processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.77f);

        if (c.windowCloses)
        {
            editor->removeFromDesktop();
            editor.reset();
            deliver(20);
        }
        else
        {
            auto* cancel = findChild<juce::TextButton>(*chooser.dialog, [](juce::TextButton& b) {
                return b.getButtonText() == "Cancel";
            });
            ASSERT_NE(cancel, nullptr);
            clickOn(*editor, *cancel);
            ASSERT_TRUE(chooserClosedWithin(200));
        }
        EXPECT_TRUE(samePattern(synth().patternBank[10], recorded));
        EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.77f);
        TearDown();
    }
}
