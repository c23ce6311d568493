// The standalone program's window, closed by the desktop while the pattern chooser previews a
// file. A title bar's close button or Alt+F4 send the window the WM_DELETE_WINDOW message, which
// the framework takes as the user closing the window (closeButtonPressed). The test sends that
// message itself, through its own connection to the display, as a window manager does.
// The application object here quits through the program's own quit step and only counts the
// quit itself; the settings record every "filterState" the window saves.
#include <gtest/gtest.h>

#include "ZEL3xStandaloneWindow.h"

#include "IgnoreXErrors.h"
#include "MenuCommand.h"
#include "OwnTempFolder.h"
#include "ParameterIds.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
// The test's own connection to the display, with the close message's atoms made as a desktop
// has them before any program starts: the framework asks for the message only when they exist.
struct DesktopConnection
{
    DesktopConnection() : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSync(display, False);
    }
    ~DesktopConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // The window asked for the close message.
    bool takesCloseMessage(::Window window) const
    {
        Atom* atoms = nullptr;
        int count = 0;
        bool found = false;
        if (XGetWMProtocols(display, window, &atoms, &count) != 0)
        {
            for (int i = 0; i < count; ++i)
                found = found || atoms[i] == deleteWindow;
            XFree(atoms);
        }
        return found;
    }

    // What a title bar's close button or Alt+F4 send.
    void sendClose(::Window window) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);   // to the window's own program
        XFlush(display);
    }

    ::Display* display = nullptr;
    Atom protocols = None;
    Atom deleteWindow = None;
};

// Settings that keep every plug-in state saved into them, in order.
class RecordingSettings final : public juce::PropertiesFile
{
public:
    RecordingSettings(const juce::File& file, const Options& options) : juce::PropertiesFile(file, options) {}

    juce::StringArray savedStates;

protected:
    void propertyChanged() override
    {
        const juce::String state = getValue("filterState");
        if (state.isNotEmpty() && (savedStates.isEmpty() || savedStates[savedStates.size() - 1] != state))
            savedStates.add(state);
        juce::PropertiesFile::propertyChanged();
    }
};

// The application object: its quit is the program's, with the end of the program counted.
class QuitCountingApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ZEL3x"; }
    const juce::String getApplicationVersion() override { return "test"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String&) override {}
    void shutdown() override {}

    void systemRequestedQuit() override
    {
        ++quitRequests;
        zel3xstandalone::quitOnceNothingIsOpen(window != nullptr ? window->pluginHolder.get() : nullptr, [this]
        {
            ++quits;
            // what the window showed when the program would have ended
            chooserOpenAtQuit = editorChooserOpen ? editorChooserOpen() : false;
        });
    }

    ZEL3xStandaloneWindow* window = nullptr;
    std::function<bool()> editorChooserOpen;
    int quitRequests = 0;
    int quits = 0;
    bool chooserOpenAtQuit = true;
};

// Runs the message loop until the condition holds, for at most a generous time: a busy machine
// only takes longer.
bool pumpUntil(const std::function<bool()>& condition, int limitMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMs);
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return condition();
}

template <typename Type>
Type* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*>(child))
            return found;
        if (auto* found = findChild<Type>(*child))
            return found;
    }
    return nullptr;
}

// The pattern, name and sound of a saved state's current pattern.
struct CurrentPattern
{
    int index = -1;
    Pattern pattern;
    juce::String name;
    float cutoff = -1.0f;
    float resonance = -1.0f;
};

CurrentPattern currentPatternOf(PluginProcessor& processor)
{
    CurrentPattern current;
    Synth303& synth = *processor.getSynth();
    current.index = synth.currentPattern;
    current.pattern.copyFrom(synth.getCurrentPattern());
    current.name = processor.getPatternName(synth.currentPattern);
    current.cutoff = processor.parameterObjects[kParameterIndexCutoff]->getValue();
    current.resonance = processor.parameterObjects[kParameterIndexResonance]->getValue();
    return current;
}

CurrentPattern currentPatternOfSavedState(const juce::String& base64)
{
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(base64) || block.getSize() == 0)
        return {};
    PluginProcessor processor;
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    return currentPatternOf(processor);
}

bool samePattern(const Pattern& a, const Pattern& b)
{
    return std::memcmp(&a, &b, sizeof(Pattern)) == 0;
}
} // namespace

TEST(StandaloneWindowClose, ClosedWhileThePatternChooserPreviewsSavesTheUsersPattern)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    const juce::File scratch = makeOwnTempFolder("zel3x-standalone-close");
    ASSERT_NE(scratch, juce::File());
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { scratch };

    // The file the chooser previews: 11 steps, no shuffle, cutoff 0.9 and resonance 0.8 in the
    // parameter file beside it (written as a user's files are, by hand).
    const juce::File patterns = scratch.getChildFile("Patterns");
    ASSERT_TRUE(patterns.createDirectory());
    const juce::File previewed = patterns.getChildFile("preview.pat");
    juce::String text = "; ZEL3 Meta tag: 11\r\n; Triplet: 0.000000 Shuffle: 0.000000 \r\n";
    for (int step = 0; step < 11; ++step)
        text << (step % 5) << " 0 0 " << (step % 2) << " 0 1\r\n";
    ASSERT_TRUE(previewed.replaceWithText(text, false, false, nullptr));
    ASSERT_TRUE(patterns.getChildFile("preview.param")
                    .replaceWithText("\"Cutoff\" = 0.90000000\r\n\"Resonance\" = 0.80000000\r\n", false, false, nullptr));

    ASSERT_TRUE(ignoreXErrors());
    DesktopConnection desktop;
    ASSERT_NE(desktop.display, nullptr);

    QuitCountingApp app;
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    RecordingSettings settings(scratch.getChildFile("ZEL3x.settings"), options);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.sampleRate = 44100.0;
    setup.bufferSize = 512;
    juce::Array<juce::StandalonePluginHolder::PluginInOuts> layouts;
    layouts.add({ 0, 1 });
    layouts.add({ 0, 2 });
    auto window = std::make_unique<ZEL3xStandaloneWindow>(
        "ZEL3x", juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        &settings, false, juce::String(), &setup, layouts, false);
    app.window = window.get();
    window->setVisible(true);

    auto* processor = dynamic_cast<PluginProcessor*>(window->getAudioProcessor());
    ASSERT_NE(processor, nullptr);
    auto* editor = dynamic_cast<PluginEditor*>(processor->getActiveEditor());
    ASSERT_NE(editor, nullptr);
    app.editorChooserOpen = [editor] { return editor->getFrameworkFileDialogs().getOpenBrowserDialog() != nullptr; };

    // The user's pattern: pattern 5 with 24 steps, shuffle 37, named "Acid Line", cutoff 0.3125
    // and resonance 0.875.
    Synth303& synth = *processor->getSynth();
    synth.currentPattern = 5;
    Pattern& users = synth.patternBank[5];
    users.setLength(24);
    users.setShuffle(37);
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        users.steps[i].pitch = static_cast<decltype(users.steps[i].pitch)>(i % 7);
        users.steps[i].flags = static_cast<decltype(users.steps[i].flags)>(kStepGate | (i % 3 == 0 ? kStepAccent : 0));
    }
    processor->setPatternName(5, "Acid Line");
    processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.3125f);
    processor->parameterObjects[kParameterIndexResonance]->setValueNotifyingHost(0.875f);
    const CurrentPattern before = currentPatternOf(*processor);
    ASSERT_EQ(before.pattern.getLength(), 24);
    ASSERT_EQ(before.pattern.getShuffle(), 37);

    // "Load Pattern" opens the framework's browser in the pattern folder (the folder of the last
    // file chosen); a highlighted file is previewed into the current pattern.
    editor->lastChosenFile = patterns.getChildFile("take.wav");
    editor->handleMenuCommand(kMenuLoadPattern);
    juce::FileChooserDialogBox* dialog = editor->getFrameworkFileDialogs().getOpenBrowserDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isCurrentlyModal(false));
    auto* list = findChild<juce::ListBox>(*dialog);
    ASSERT_NE(list, nullptr);
    // the folder's scan lists its one pattern file (the list counts its rows once it shows them)
    ASSERT_TRUE(pumpUntil([list] { return list->getInsertionIndexForPosition(1, list->getHeight() - 1) == 1; }));
    list->selectRow(0);
    ASSERT_TRUE(pumpUntil([&synth] { return synth.patternBank[5].getLength() == 11; })) << "no preview";
    EXPECT_EQ(synth.patternBank[5].getShuffle(), 0);
    EXPECT_EQ(processor->getPatternName(5), previewed.getFullPathName());
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.9f);
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexResonance]->getValue(), 0.8f);

    // The desktop closes the window.
    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto nativeWindow = reinterpret_cast<::Window>(peer->getNativeHandle());
    ASSERT_TRUE(pumpUntil([&] { return desktop.takesCloseMessage(nativeWindow); }))
        << "the window did not ask for the close message";
    desktop.sendClose(nativeWindow);
    // The program saves its state and quits in one step; a window that saved at once (as the
    // framework's does) is seen by its save.
    ASSERT_TRUE(pumpUntil([&] { return app.quits > 0 || !settings.savedStates.isEmpty(); }))
        << "neither a save nor a quit";
    EXPECT_GE(app.quitRequests, 1) << "the close did not take the program's quit path";
    EXPECT_EQ(app.quits, 1);
    EXPECT_FALSE(app.chooserOpenAtQuit) << "the chooser was still open when the program ended";

    // The chooser ended as its Cancel ends it: the pattern, its name and the sound are back.
    EXPECT_EQ(editor->getFrameworkFileDialogs().getOpenBrowserDialog(), nullptr);
    const CurrentPattern after = currentPatternOf(*processor);
    EXPECT_TRUE(samePattern(after.pattern, before.pattern));
    EXPECT_EQ(after.name, juce::String("Acid Line"));
    EXPECT_FLOAT_EQ(after.cutoff, 0.3125f);
    EXPECT_FLOAT_EQ(after.resonance, 0.875f);

    // Every state the window saved holds the user's pattern, never the previewed one.
    ASSERT_FALSE(settings.savedStates.isEmpty()) << "no state saved";
    for (int i = 0; i < settings.savedStates.size(); ++i)
    {
        const CurrentPattern saved = currentPatternOfSavedState(settings.savedStates[i]);
        EXPECT_EQ(saved.index, 5) << "save " << i;
        EXPECT_EQ(saved.pattern.getLength(), 24) << "save " << i;
        EXPECT_EQ(saved.pattern.getShuffle(), 37) << "save " << i;
        EXPECT_TRUE(samePattern(saved.pattern, before.pattern)) << "save " << i;
        EXPECT_EQ(saved.name, juce::String("Acid Line")) << "save " << i;
        EXPECT_FLOAT_EQ(saved.cutoff, 0.3125f) << "save " << i;
        EXPECT_FLOAT_EQ(saved.resonance, 0.875f) << "save " << i;
    }

    app.window = nullptr;
    window = nullptr;   // as the program's shutdown does
}
