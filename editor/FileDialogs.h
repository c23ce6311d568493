#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The file choosers and message boxes of the panel. A plug-in runs no modal loop: a chooser
// answers through its callback, a message box is never waited for. Tests put their own
// implementation in place of the framework's (PluginEditor::setFileDialogs).
class FileDialogs
{
public:
    enum class Mode
    {
        openOne,        // one existing file
        openSeveral,    // one or more existing files
        save            // a file name to write, with a warning before an existing file is replaced
    };

    struct Request
    {
        juce::String title;
        juce::File startLocation;
        juce::String filters;                              // "*.pat", "*.wav;*.aif;*.mp3"
        Mode mode = Mode::openOne;
        juce::FilePreviewComponent* preview = nullptr;     // shown beside the list; not owned
        juce::Component* parent = nullptr;                 // the dialog opens inside it
        bool useNativeDialog = false;                      // the platform's own dialog
        juce::String saveExtension;                        // save: ".pat"; the name gets it when it lacks it
        bool replaceExtension = false;                     // save: the name's own extension gives way to it
        // open several: a typed name that names no file finds the file of that name with this
        // extension (".pat": "acid" opens acid.pat, as the menu lists it)
        juce::String openExtension;
        // open several: Return on a typed name that names neither a file nor a folder; the
        // chooser stays open. The text as typed.
        std::function<void(const juce::String&)> onNoSuchFile;
    };

    // The chosen files in the order the chooser gives them; empty when the user cancelled.
    using ChooserCallback = std::function<void(const juce::Array<juce::File>&)>;

    virtual ~FileDialogs() = default;
    virtual void chooseFiles(const Request& request, ChooserCallback callback) = 0;
    virtual void showMessageBox(const juce::String& title, const juce::String& text) = 0;

    // What a chooser says of a typed name that names no file: "Could not find <typed>".
    static juce::String noSuchFileText(const juce::String& typed) { return "Could not find " + typed; }

    // The file with the extension appended when its name does not already end in it (in any
    // case): "mybass" -> "mybass.pat", "mybass.PAT" stays, "take.2" -> "take.2.pat".
    static juce::File withSaveExtension(const juce::File& file, const juce::String& extension);

    // The file that a save chooser writes for the chosen one: with the extension appended as
    // above, or, when replace is set, with the chosen name's own extension replaced by it
    // ("line.txt" -> "line.mid", "mybass.pat" -> "mybass.mid", "plain" -> "plain.mid").
    static juce::File fileToWrite(const juce::File& chosen, const juce::String& extension, bool replace);
    static juce::File fileToWrite(const Request& request, const juce::File& chosen)
    {
        return fileToWrite(chosen, request.saveExtension, request.replaceExtension);
    }
};

// Hands every request on to another FileDialogs and runs a hook when a chooser has closed,
// before the chooser's own callback.
class ClosingHookFileDialogs : public FileDialogs
{
public:
    ClosingHookFileDialogs(FileDialogs& target, std::function<void()> hook)
        : onChooserClosed(std::move(hook)), target(&target)
    {
    }

    void setTarget(FileDialogs& newTarget) { target = &newTarget; }
    FileDialogs& getTarget() const { return *target; }

    void chooseFiles(const Request& request, ChooserCallback callback) override;
    void showMessageBox(const juce::String& title, const juce::String& text) override;

    std::function<void()> onChooserClosed;

private:
    FileDialogs* target;
};

// The framework's choosers and alert windows. Its own file browser puts the keyboard focus in
// the file-name box, and gives a typed name the save extension before it checks for a file to
// overwrite, so that its question names the file that will be written. While it opens files the
// name box takes a typed name or path (Return opens it), and the up and down keys move through
// the list from the box as they do in the list itself.
class JuceFileDialogs : public FileDialogs
{
public:
    JuceFileDialogs();
    ~JuceFileDialogs() override;

    void chooseFiles(const Request& request, ChooserCallback callback) override;
    void showMessageBox(const juce::String& title, const juce::String& text) override;

    // The framework's file browser dialog while one is open, else null (tests look inside it).
    juce::FileChooserDialogBox* getOpenBrowserDialog() const;

private:
    class BrowserDialog;
    void launchBrowser(const Request& request, int flags, ChooserCallback callback);

    std::unique_ptr<juce::FileChooser> chooser;   // the platform's dialog, alive until its callback has run
    std::shared_ptr<BrowserDialog> browser;       // the framework's browser, alive until it closes
};
