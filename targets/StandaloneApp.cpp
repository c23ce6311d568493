// The standalone program: the framework's plug-in window hosting one instance on the
// computer's audio and MIDI devices (every MIDI input is opened), with 44,100 Hz and 512-sample blocks preferred, no input
// and one or two output channels. A quit request (window close, the desktop's quit or
// SIGTERM / SIGINT) first ends every open chooser, menu and dialog as their Cancel does, then
// saves the plug-in state under "filterState" and ends the program.
#include "ZEL3xStandaloneWindow.h"

#include "RegularFile.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void onQuitSignal(int)
{
    quitSignalled = 1;
}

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

    // Whatever is open in the window ends first, as its Cancel ends it; the state is saved
    // once nothing is left open, and the program then ends.
    void systemRequestedQuit() override
    {
        zel3xstandalone::quitOnceNothingIsOpen(mainWindow != nullptr ? mainWindow->pluginHolder.get() : nullptr,
                                               [this] { quit(); });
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
