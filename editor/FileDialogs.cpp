#include "FileDialogs.h"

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
// so that its name box and its confirm button can be reached.
class JuceFileDialogs::BrowserDialog
{
public:
    BrowserDialog(const Request& request, int flags)
        : filter(request.filters, {}, {}),
          browser(flags, request.startLocation, &filter, request.preview),
          dialog(request.title, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0, request.parent),
          saving((flags & juce::FileBrowserComponent::saveMode) != 0)
    {
        dialog.nameBox = saving ? findNameBox(browser) : nullptr;
        if (saving && request.saveExtension.isNotEmpty())
        {
            // The extension goes into the typed name before the dialog's own confirm step,
            // so that its warning about an existing file sees the name that will be written.
            if (auto* confirm = findConfirmButton(dialog, browser))
            {
                auto confirmChoice = confirm->onClick;
                const juce::String extension = request.saveExtension;
                confirm->onClick = [this, confirmChoice, extension]
                {
                    completeTypedName(extension);
                    if (confirmChoice)
                        confirmChoice();
                };
            }
        }
    }

    ~BrowserDialog() { dialog.exitModalState(0); }

    void completeTypedName(const juce::String& extension)
    {
        auto* nameBox = dialog.nameBox;
        if (nameBox == nullptr || nameBox->getText().isEmpty())
            return;
        const juce::File typed = browser.getSelectedFile(0);
        if (FileDialogs::withSaveExtension(typed, extension) != typed)
            nameBox->setText(nameBox->getText() + extension, true);
    }

    juce::Array<juce::File> results() const
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
            if (browser.getSelectedFile(i) != juce::File())
                files.add(browser.getSelectedFile(i));
        return files;
    }

    // The dialog box that hands its keyboard focus on to the file-name box while saving:
    // the box is what the user types into first.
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

        juce::TextEditor* nameBox = nullptr;
    };

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    DialogBox dialog;
    const bool saving;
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
        launchBrowser(request, flags, std::move(callback));
        return;
    }

    chooser = std::make_unique<juce::FileChooser>(request.title, request.startLocation, request.filters, true, false,
                                                  request.parent);
    const bool saving = request.mode == Mode::save;
    const juce::String extension = request.saveExtension;
    chooser->launchAsync(flags, [callback, saving, extension](const juce::FileChooser& fc)
    {
        juce::Array<juce::File> files = chosenFiles(fc);
        if (saving && files.size() == 1 && extension.isNotEmpty())
        {
            const juce::File typed = files.getFirst();
            const juce::File file = FileDialogs::withSaveExtension(typed, extension);
            if (file != typed && file.exists())
            {
                // the platform's dialog warned about the typed name, not about this one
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
