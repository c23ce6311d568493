// The standalone program: the framework's plug-in window hosting one instance on the
// computer's audio and MIDI devices (every MIDI input is opened), with 44,100 Hz and 512-sample blocks preferred, no input
// and one or two output channels. A quit request (window close, the desktop's quit or
// SIGTERM / SIGINT) saves the plug-in state under "filterState" before the program ends.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "DataFolderLocator.h"
#include "PluginProcessor.h"
#include "RegularFile.h"
#include "SavedStateFile.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void onQuitSignal(int)
{
    quitSignalled = 1;
}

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

class ZEL3xStandaloneApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    ZEL3xStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // a quit request that comes while the window is being built is kept for the timer
        std::signal(SIGTERM, onQuitSignal);
        std::signal(SIGINT, onQuitSignal);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.sampleRate = 44100.0;
        setup.bufferSize = 512;

        juce::Array<juce::StandalonePluginHolder::PluginInOuts> layouts;
        layouts.add({ 0, 1 });
        layouts.add({ 0, 2 });
        mainWindow = std::make_unique<ZEL3xStandaloneWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            userSettings(), false, juce::String(), &setup, layouts,
            true /* open every MIDI input that appears */);
        mainWindow->setVisible(true);
        startTimer(100);
    }

    void shutdown() override
    {
        stopTimer();
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr && mainWindow->pluginHolder != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // The settings file, read only when it is a regular file (or not there yet): a FIFO, a
    // device or a folder under its name would block the start or never end. Such a run starts
    // from the defaults and neither reads nor writes that thing.
    juce::PropertiesFile* userSettings()
    {
        auto options = appProperties.getStorageParameters();
        const juce::File file = options.getDefaultFile();
        if (! file.exists() || regularfile::isRegular(file))
            return appProperties.getUserSettings();
        options.doNotSave = true;
        unreadSettings = std::make_unique<juce::PropertiesFile>(juce::File(), options);
        return unreadSettings.get();
    }

    void timerCallback() override
    {
        if (quitSignalled != 0)
        {
            quitSignalled = 0;
            stopTimer();
            systemRequestedQuit();
        }
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::PropertiesFile> unreadSettings;
    std::unique_ptr<ZEL3xStandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZEL3xStandaloneApp();
}
