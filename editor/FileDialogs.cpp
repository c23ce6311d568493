#include "FileDialogs.h"

#include "DataFolderLocator.h"

namespace
{
juce::Array<juce::File> chosenFiles(const juce::FileChooser& fc)
{
    juce::Array<juce::File> files;
    for (const auto& file : fc.getResults())
        if (file != juce::File())
            files.add(file);
    return files;
}

// The browser's file-name box: the one text editor among its own children.
juce::TextEditor* findNameBox(juce::FileBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*>(child))
            return box;
    return nullptr;
}

// The dialog's button that confirms the choice ("Save", "Open").
juce::TextButton* findConfirmButton(juce::FileChooserDialogBox& dialog, const juce::FileBrowserComponent& browser)
{
    if (auto* content = dialog.getContentComponent())
        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child))
                if (button->getButtonText() == browser.getActionVerb())
                    return button;
    return nullptr;
}
} // namespace

juce::File FileDialogs::withSaveExtension(const juce::File& file, const juce::String& extension)
{
    if (extension.isEmpty() || file == juce::File() || file.getFileName().endsWithIgnoreCase(extension))
        return file;
    return file.getSiblingFile(file.getFileName() + extension);
}

juce::File FileDialogs::fileToWrite(const juce::File& chosen, const juce::String& extension, bool replace)
{
    if (!replace || extension.isEmpty() || chosen == juce::File() || chosen.getFileName().endsWithIgnoreCase(extension))
        return withSaveExtension(chosen, extension);
    return chosen.withFileExtension(extension);
}

// ---------------------------------------------------------------- closing hook

void ClosingHookFileDialogs::chooseFiles(const Request& request, ChooserCallback callback)
{
    auto hook = onChooserClosed;
    target->chooseFiles(request, [hook, callback](const juce::Array<juce::File>& files)
    {
        if (hook)
            hook();
        if (callback)
            callback(files);
    });
}

void ClosingHookFileDialogs::showMessageBox(const juce::String& title, const juce::String& text)
{
    target->showMessageBox(title, text);
}

// ---------------------------------------------------------------- the framework's browser

// The framework's file browser in its dialog box, built here rather than inside a FileChooser
// so that its name box, its list and its confirm button can be reached.
class JuceFileDialogs::BrowserDialog : private juce::FileBrowserListener, private juce::KeyListener
{
public:
    BrowserDialog(const Request& request, int flags)
        : filter(request.filters, {}, {}),
          browser(flags, request.startLocation, &filter, request.preview),
          hearing(browser, *this),
          title(request.title),
          dialog(request.title, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0, request.parent),
          saving((flags & juce::FileBrowserComponent::saveMode) != 0),
          several((flags & juce::FileBrowserComponent::canSelectMultipleItems) != 0),
          extension(request.saveExtension),
          replaceExtension(request.replaceExtension),
          openExtension(request.openExtension),
          onNoSuchFile(request.onNoSuchFile)
    {
        nameBox = findNameBox(browser);
        confirm = findConfirmButton(dialog, browser);
        listBox = dynamic_cast<juce::ListBox*>(browser.getDisplayComponent());

        // The framework locks the name box while several files may be chosen; it takes a
        // typed name here as well, and the choice is then worked out by chosenToOpen.
        if (several && nameBox != nullptr)
            nameBox->setReadOnly(false);
        dialog.nameBox = nameBox != nullptr && !nameBox->isReadOnly() ? nameBox : nullptr;

        if (saving && extension.isNotEmpty() && confirm != nullptr)
        {
            // The extension goes into the typed name before the dialog's own confirm step,
            // so that its warning about an existing file sees the name that will be written.
            auto confirmChoice = confirm->onClick;
            confirm->onClick = [this, confirmChoice]
            {
                completeTypedName();
                if (confirmChoice)
                    confirmChoice();
                returnFocusAfterQuestion();
            };
        }

        if (!saving && dialog.nameBox != nullptr)
        {
            // Return opens the file the box names, a path included; otherwise the browser's
            // own rule (a folder is entered)
            auto enterName = nameBox->onReturnKey;
            nameBox->onReturnKey = [this, enterName]
            {
                if (!chosenToOpen().isEmpty() && confirm != nullptr)
                    confirm->triggerClick();
                else if (namesNothing())
                {
                    // said where the user looks, the dialog's title, as well as to the caller
                    // (the status line under the dialog)
                    dialog.setHeader(FileDialogs::noSuchFileText(nameBox->getText()));
                    onNoSuchFile(nameBox->getText());
                }
                else if (enterName)
                    enterName();
            };
            // a name being edited is no longer the highlighted file: the list lets go of it (see
            // keyPressed), also for an edit that came without a key
            auto textChanged = nameBox->onTextChange;
            nameBox->onTextChange = [this, textChanged]
            {
                if (nameBox->hasKeyboardFocus(false) && nameBox->getText() != highlightedNames())
                    letListGo();
                // a name being mended: the report in the title has done its work
                dialog.setHeader(title);
                if (textChanged)
                    textChanged();
            };
            nameBox->addKeyListener(this);
            if (listBox != nullptr)
                listBox->addKeyListener(this);
        }
        ready = true;
        updateConfirm();
    }

    ~BrowserDialog() override
    {
        if (nameBox != nullptr)
            nameBox->removeKeyListener(this);
        if (listBox != nullptr)
            listBox->removeKeyListener(this);
        dialog.exitModalState(0);
    }

    // The name box's text made to name the file that will be written.
    void completeTypedName()
    {
        if (nameBox == nullptr || nameBox->getText().isEmpty())
            return;
        const juce::File typed = browser.getSelectedFile(0);
        const juce::File written = FileDialogs::fileToWrite(typed, extension, replaceExtension);
        if (written == typed)
            return;
        // only the file's own name changes; a typed folder stays as it was typed
        const juce::String text = nameBox->getText();
        const juce::String typedName = typed.getFileName();
        nameBox->setText(typedName.isNotEmpty() && text.endsWith(typedName)
                             ? text.dropLastCharacters(typedName.length()) + written.getFileName()
                             : written.getFullPathName(),
                         true);
    }

    // When the confirm step has asked whether to replace a file, the name box takes the keys
    // again once the question is answered (after "Cancel" the user goes on typing there).
    void returnFocusAfterQuestion()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        auto* question = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(0));
        if (question == nullptr || nameBox == nullptr)
            return;
        juce::Component::SafePointer<juce::TextEditor> box(nameBox);
        manager->attachCallback(question, juce::ModalCallbackFunction::create([box](int)
        {
            if (box != nullptr && box->isShowing() && !box->isCurrentlyBlockedByAnotherModalComponent())
                box->grabKeyboardFocus();
        }));
    }

    juce::Array<juce::File> results() const
    {
        if (several)
            return chosenToOpen();
        juce::Array<juce::File> files;
        for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
            if (browser.getSelectedFile(i) != juce::File())
                files.add(browser.getSelectedFile(i));
        return files;
    }

    // The dialog box that hands its keyboard focus on to the file-name box: the box is what
    // the user types into first.
    class DialogBox : public juce::FileChooserDialogBox
    {
    public:
        DialogBox(const juce::String& title, juce::FileBrowserComponent& content, bool warn, juce::Component* parent)
            : juce::FileChooserDialogBox(title, {}, content, warn,
                                         content.findColour(juce::AlertWindow::backgroundColourId), parent)
        {
        }

        void focusGained(FocusChangeType) override
        {
            if (nameBox != nullptr && nameBox->isShowing())
                nameBox->grabKeyboardFocus();
        }

        // The text over the list (the title it opened with).
        void setHeader(const juce::String& text)
        {
            auto* content = getContentComponent();
            if (content == nullptr || content->getName() == text)
                return;
            content->setName(text);
            content->resized();   // lays the header out again
            content->repaint();
        }

        juce::TextEditor* nameBox = nullptr;
    };

private:
    // Keeps this object among the browser's listeners. It is added before the dialog box adds
    // itself, and the browser tells its listeners the newest first, so this object hears each
    // change after the dialog box has set its confirm button.
    struct Hearing
    {
        Hearing(juce::FileBrowserComponent& b, juce::FileBrowserListener& l) : browser(b), listener(l)
        {
            browser.addListener(&listener);
        }
        ~Hearing() { browser.removeListener(&listener); }
        juce::FileBrowserComponent& browser;
        juce::FileBrowserListener& listener;
    };

    // The files of the list that the browser counts as chosen: highlighted, and let through by
    // the filter.
    juce::Array<juce::File> highlightedFiles() const
    {
        juce::Array<juce::File> files;
        if (auto* list = browser.getDisplayComponent())
            for (int i = 0; i < list->getNumSelectedFiles(); ++i)
            {
                const juce::File file = list->getSelectedFile(i);
                if (file.existsAsFile() && filter.isFileSuitable(file))
                    files.add(file);
            }
        return files;
    }

    // The text the browser puts in the name box for the highlighted files.
    juce::String highlightedNames() const
    {
        juce::StringArray names;
        for (const auto& file : highlightedFiles())
            names.add(file.getRelativePathFrom(browser.getRoot()));
        return names.joinIntoString(", ");
    }

    // What opening gives: the highlighted files while the name box shows them, else the
    // existing file that the box names (relative to the folder shown, or a whole path).
    juce::Array<juce::File> chosenToOpen() const
    {
        juce::Array<juce::File> files;
        if (nameBox == nullptr || nameBox->getText().isEmpty())
            return files;
        const juce::Array<juce::File> highlighted = highlightedFiles();
        if (!highlighted.isEmpty() && nameBox->getText() == highlightedNames())
            return highlighted;
        const juce::File typed = browser.getRoot().getChildFile(nameBox->getText());
        if (typed.existsAsFile())
            files.add(typed);
        else if (several && FileDialogs::withSaveExtension(typed, openExtension).existsAsFile())
            files.add(FileDialogs::withSaveExtension(typed, openExtension));
        return files;
    }

    // Whether the typed text names neither a file to open nor a folder to enter (nor is empty),
    // when the chooser reports that.
    bool namesNothing() const
    {
        if (!several || onNoSuchFile == nullptr || nameBox == nullptr || nameBox->getText().isEmpty())
            return false;
        return !browser.getRoot().getChildFile(nameBox->getText()).exists();
    }

    // Nothing highlighted in the list any more. The browser puts the highlighted files' names
    // back into the box whenever the box loses the focus while it opens files, which would throw
    // a typed name away.
    void letListGo()
    {
        if (listBox != nullptr && listBox->getNumSelectedRows() > 0)
            browser.deselectAllFiles();
    }

    // A key that edits the name box's text.
    static bool editsText(const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        if (modifiers.isCommandDown() || modifiers.isCtrlDown())
            return key.getKeyCode() == 'V' || key.getKeyCode() == 'v' || key.getKeyCode() == 'X' || key.getKeyCode() == 'x';
        const juce::juce_wchar character = key.getTextCharacter();
        return (character >= ' ' && character != 127 && !modifiers.isAltDown())
               || key.isKeyCode(juce::KeyPress::backspaceKey) || key.isKeyCode(juce::KeyPress::deleteKey);
    }

    void updateConfirm()
    {
        // the dialog box judges the box's text as one file name, which a list of several is not
        if (ready && several && confirm != nullptr)
            confirm->setEnabled(!chosenToOpen().isEmpty());
    }

    void selectionChanged() override { updateConfirm(); }
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File&) override { updateConfirm(); }
    void browserRootChanged(const juce::File&) override { updateConfirm(); }

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
    {
        // the keys that move through the list do so from the name box as well
        if (origin == nameBox && listBox != nullptr
            && (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey)
                || key.isKeyCode(juce::KeyPress::pageUpKey) || key.isKeyCode(juce::KeyPress::pageDownKey)))
            return listBox->keyPressed(key);

        // an edit of the typed name: the list lets go of its highlight first, and the box then
        // takes the key as usual
        if (origin == nameBox && editsText(key))
        {
            letListGo();
            return false;
        }

        // a character typed in the list starts a name in the box
        const juce::juce_wchar character = key.getTextCharacter();
        const auto modifiers = key.getModifiers();
        if (origin == listBox && nameBox != nullptr && character > ' ' && character != 127
            && !modifiers.isCommandDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown())
        {
            letListGo();
            nameBox->grabKeyboardFocus();
            nameBox->setText(juce::String::charToString(character), true);
            nameBox->moveCaretToEnd();
            return true;
        }
        return false;
    }

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    Hearing hearing;
    const juce::String title;

public:
    DialogBox dialog;

private:
    const bool saving;
    const bool several;
    const juce::String extension;
    const bool replaceExtension;
    const juce::String openExtension;
    const std::function<void(const juce::String&)> onNoSuchFile;
    juce::TextEditor* nameBox = nullptr;
    juce::TextButton* confirm = nullptr;
    juce::ListBox* listBox = nullptr;
    bool ready = false;
};

JuceFileDialogs::JuceFileDialogs() = default;
JuceFileDialogs::~JuceFileDialogs() = default;

juce::FileChooserDialogBox* JuceFileDialogs::getOpenBrowserDialog() const
{
    return browser != nullptr ? &browser->dialog : nullptr;
}

void JuceFileDialogs::launchBrowser(const Request& request, int flags, ChooserCallback callback)
{
    browser = std::make_shared<BrowserDialog>(request, flags);
    auto& dialog = browser->dialog;
    dialog.centreWithDefaultSize(nullptr);

    const std::weak_ptr<BrowserDialog> opened(browser);
    dialog.enterModalState(true,
                           juce::ModalCallbackFunction::create([this, opened, callback](int result)
                           {
                               // a dialog replaced by a newer one (or gone with this object) answers nothing
                               auto self = opened.lock();
                               if (self == nullptr || self != browser)
                                   return;
                               const juce::Array<juce::File> files = result != 0 ? self->results() : juce::Array<juce::File>();
                               browser.reset();
                               if (callback)
                                   callback(files);
                           }),
                           false);

    if (dialog.nameBox != nullptr && dialog.nameBox->isShowing())
        dialog.nameBox->grabKeyboardFocus();
}

void JuceFileDialogs::chooseFiles(const Request& request, ChooserCallback callback)
{
    int flags = juce::FileBrowserComponent::canSelectFiles;
    switch (request.mode)
    {
        case Mode::openOne:
            flags |= juce::FileBrowserComponent::openMode;
            break;
        case Mode::openSeveral:
            flags |= juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectMultipleItems;
            break;
        case Mode::save:
            flags |= juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
            break;
    }

    // A chooser still open is replaced: its callback never runs.
    chooser.reset();
    browser.reset();

    const bool native = request.useNativeDialog && request.preview == nullptr && juce::FileChooser::isPlatformDialogAvailable();
    if (!native)
    {
        // the framework's browser would hang on a FIFO in the user's settings: the chooser
        // answers as if cancelled, and says why
        const juce::String refusal = DataFolderLocator::whyFrameworkBrowserCannotOpen();
        if (refusal.isNotEmpty())
        {
            showMessageBox(request.title, refusal);
            if (callback)
                callback({});
            return;
        }
        launchBrowser(request, flags, std::move(callback));
        return;
    }

    chooser = std::make_unique<juce::FileChooser>(request.title, request.startLocation, request.filters, true, false,
                                                  request.parent);
    const bool saving = request.mode == Mode::save;
    const juce::String extension = request.saveExtension;
    const bool replace = request.replaceExtension;
    // The platform's dialog would ask about the name as typed; when the name gets an extension
    // the question is asked here instead, about the file that will be written.
    const bool askHere = saving && extension.isNotEmpty();
    if (askHere)
        flags &= ~juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync(flags, [callback, askHere, extension, replace](const juce::FileChooser& fc)
    {
        juce::Array<juce::File> files = chosenFiles(fc);
        if (askHere && files.size() == 1)
        {
            const juce::File file = FileDialogs::fileToWrite(files.getFirst(), extension, replace);
            if (file.exists())
            {
                juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "File already exists",
                                                   "There's already a file called: " + file.getFullPathName()
                                                       + "\n\nAre you sure you want to overwrite it?",
                                                   "Overwrite", "Cancel", nullptr,
                                                   juce::ModalCallbackFunction::create([callback, file](int answer)
                                                   {
                                                       if (callback)
                                                           callback(answer != 0 ? juce::Array<juce::File>{ file }
                                                                                : juce::Array<juce::File>());
                                                   }));
                return;
            }
            files.set(0, file);
        }
        if (callback)
            callback(files);
    });
}

void JuceFileDialogs::showMessageBox(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, text);
}
