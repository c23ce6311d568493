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
    };

    // The chosen files in the order the chooser gives them; empty when the user cancelled.
    using ChooserCallback = std::function<void(const juce::Array<juce::File>&)>;

    virtual ~FileDialogs() = default;
    virtual void chooseFiles(const Request& request, ChooserCallback callback) = 0;
    virtual void showMessageBox(const juce::String& title, const juce::String& text) = 0;
};

// The framework's asynchronous choosers and alert windows.
class JuceFileDialogs : public FileDialogs
{
public:
    JuceFileDialogs();
    ~JuceFileDialogs() override;

    void chooseFiles(const Request& request, ChooserCallback callback) override;
    void showMessageBox(const juce::String& title, const juce::String& text) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;   // alive until its callback has run
};
