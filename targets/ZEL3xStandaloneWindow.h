// The standalone program's window, and the step of its quit that ends whatever is open in it
// before the state is saved. Used by the program (StandaloneApp.cpp) and by its tests.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "DataFolderLocator.h"
#include "PluginProcessor.h"
#include "SavedStateFile.h"

#include <functional>

namespace zel3xstandalone
{
// One step of the program's quit (a window close, the desktop's quit, SIGTERM or SIGINT).
// Every open chooser, menu and dialog ends first, the way its Cancel ends it. Their callbacks
// run on the next message (a pattern chooser's Cancel puts back the pattern, its name and the
// sound it previewed), so the application is asked to quit again a moment later. Only once none
// is left open is the plug-in state saved (under "filterState" in the settings) and `quit`
// called.
inline void quitOnceNothingIsOpen(juce::StandalonePluginHolder* holder, const std::function<void()>& quit)
{
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay(100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    if (holder != nullptr)
        holder->savePluginState();
    quit();
}
} // namespace zel3xstandalone

// The framework's plug-in window with its options menu, whose two state-file items are our
// own: "Load a saved state..." reads the file through the regular-file reader and refuses a
// FIFO, a device, a folder, a file larger than a host's state or one that holds no state with
// a message, keeping the current state (the framework's item read any file whole, so a FIFO
// blocked the window and /dev/zero grew without end, and took any other file without a word);
// "Save current state..." writes as the framework's item does.
// Both choosers start at the last state file, else at the documents folder found without the
// framework's lookup, which can block on a FIFO in the user's settings.
class ZEL3xStandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    // The title bar's close button, or the desktop's close (Alt+F4, WM_DELETE_WINDOW, which
    // reaches the window even while a chooser is open in it), takes the application's quit
    // path. The framework's window saved the state at once and quit: a pattern the chooser was
    // previewing was saved as the user's, and the chooser's Cancel came only afterwards.
    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
        else
            StandaloneFilterWindow::closeButtonPressed();
    }

private:
    enum MenuItem
    {
        audioSettings = 1,
        saveState,
        loadState,
        resetState
    };

    void buttonClicked(juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem(audioSettings, TRANS("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem(saveState, TRANS("Save current state..."));
        menu.addItem(loadState, TRANS("Load a saved state..."));
        menu.addSeparator();
        menu.addItem(resetState, TRANS("Reset to default state"));
        menu.showMenuAsync(juce::PopupMenu::Options(),
                           juce::ModalCallbackFunction::forComponent(menuChosen, this));
    }

    static void menuChosen(int item, ZEL3xStandaloneWindow* window)
    {
        if (window == nullptr)
            return;
        window->repaint();   // the menu has closed
        switch (item)
        {
            case audioSettings:
                window->pluginHolder->showAudioSettingsDialog();
                window->repaintWhenDismissed(juce::Component::getCurrentlyModalComponent());   // the settings dialog
                break;
            case saveState: window->askUserToSaveState(); break;
            case loadState: window->askUserToLoadState(); break;
            case resetState: window->resetToDefaultState(); break;
            default: break;
        }
    }

    juce::File lastStateFile() const
    {
        juce::File file;
        if (auto* settings = pluginHolder->settings.get())
            file = juce::File(settings->getValue("lastStateFile"));
        return file != juce::File() ? file : DataFolderLocator::userDocumentsFolder();
    }

    void rememberStateFile(const juce::File& file)
    {
        if (auto* settings = pluginHolder->settings.get())
            settings->setValue("lastStateFile", file.getFullPathName());
    }

    // Without a compositor nothing else redraws the part of the window that a menu, a chooser,
    // a message box or the settings dialog covered: the window repaints itself whole when one
    // of them closes.
    juce::ModalComponentManager::Callback* repaintCallback()
    {
        juce::Component::SafePointer<ZEL3xStandaloneWindow> window(this);
        return juce::ModalCallbackFunction::create([window](int)
        {
            if (window != nullptr)
                window->repaint();
        });
    }
    void repaintWhenDismissed(juce::Component* modal)
    {
        if (modal != nullptr)
            juce::ModalComponentManager::getInstance()->attachCallback(modal, repaintCallback());
    }
    void showWarning(const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, {}, nullptr,
                                               repaintCallback());
    }

    // The framework's browser (used where the platform has no dialog of its own) would hang on
    // a FIFO in the user's settings: then no chooser opens, and a message says why.
    bool chooserCanOpen()
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            return true;
        const juce::String refusal = DataFolderLocator::whyFrameworkBrowserCannotOpen();
        if (refusal.isEmpty())
            return true;
        showWarning(TRANS("Error"), refusal);
        return false;
    }

    void askUserToSaveState()
    {
        if (! chooserCanOpen())
            return;
        auto& chooser = pluginHolder->stateFileChooser;
        chooser = std::make_unique<juce::FileChooser>(TRANS("Save current state"), lastStateFile(), juce::String());
        const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
        chooser->launchAsync(flags, [this](const juce::FileChooser& fc)
        {
            repaint();   // the chooser has closed
            const juce::File file = fc.getResult();
            if (file == juce::File())
                return;
            rememberStateFile(file);
            juce::MemoryBlock state;
            pluginHolder->processor->getStateInformation(state);
            if (! file.replaceWithData(state.getData(), state.getSize()))
                showWarning(TRANS("Error whilst saving"), TRANS("Couldn't write to the specified file!"));
        });
    }

    void askUserToLoadState()
    {
        if (! chooserCanOpen())
            return;
        auto& chooser = pluginHolder->stateFileChooser;
        chooser = std::make_unique<juce::FileChooser>(TRANS("Load a saved state"), lastStateFile(), juce::String());
        const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        chooser->launchAsync(flags, [this](const juce::FileChooser& fc)
        {
            repaint();   // the chooser has closed
            const juce::File file = fc.getResult();
            if (file == juce::File())
                return;
            rememberStateFile(file);
            auto* processor = dynamic_cast<PluginProcessor*>(pluginHolder->processor.get());
            if (processor == nullptr)
                return;
            const juce::String refusal = savedstate::load(*processor, file);
            if (refusal.isNotEmpty())
                showWarning(TRANS("Error whilst loading"), refusal);
        });
    }
};
