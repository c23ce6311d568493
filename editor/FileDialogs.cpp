#include "FileDialogs.h"

JuceFileDialogs::JuceFileDialogs() = default;
JuceFileDialogs::~JuceFileDialogs() = default;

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
    chooser = std::make_unique<juce::FileChooser>(request.title, request.startLocation, request.filters,
                                                  request.useNativeDialog && request.preview == nullptr,
                                                  false, request.parent);
    auto done = [callback](const juce::FileChooser& fc)
    {
        juce::Array<juce::File> files;
        for (const auto& file : fc.getResults())
            if (file != juce::File())
                files.add(file);
        if (callback)
            callback(files);
    };
    chooser->launchAsync(flags, done, request.preview);
}

void JuceFileDialogs::showMessageBox(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, text);
}
