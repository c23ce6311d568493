// The plug-in window of the built ZEL3x.vst3 as a host opens it: shown on the desktop with each
// view selected by a stored state, resized to the three sizes of the option menu and closed;
// opened and closed many times; two instances' windows open at once; a state restored while it
// is open; closed while the host's window embedding still has a call queued for it; the plug-in's
// own X window changing only as the host resizes it.
#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "PluginWindowWatch.h"
#include "../common/HostEars.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <dlfcn.h>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Without a window manager the X server answers some window requests with errors; outside an
// application object nobody replaces Xlib's default error handler, which ends the process.
int ignoreXError(void*, void*)
{
    return 0;
}

void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")))
            setHandler(ignoreXError);
}

void runMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Runs the messages for the given time, then on until the window has the size (a busy machine
// delivers the resize later); gives up after ten seconds or more.
void settleAt(juce::Component& window, int milliseconds, int width, int height)
{
    runMessages(milliseconds);
    for (int round = 0; round < 2000 && (window.getWidth() != width || window.getHeight() != height); ++round)
        runMessages(5);
}

class Vst3EditorTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ignoreXErrors();
        plugin = new HostedPlugin();
    }
    static void TearDownTestSuite() { delete plugin; }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        auto instance = plugin->createInstance(44100.0, 512);
        if (instance != nullptr)
            instance->prepareToPlay(44100.0, 512);
        return instance;
    }

    static HostedPlugin* plugin;
};

HostedPlugin* Vst3EditorTest::plugin = nullptr;

// A host's plug-in window: the plug-in's view inside a top-level component on the desktop.
struct HostWindow
{
    explicit HostWindow(juce::AudioProcessorEditor* view) : editor(view)
    {
        frame.setOpaque(true);
        frame.addAndMakeVisible(editor.get());
        frame.setSize(editor->getWidth(), editor->getHeight());
        frame.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        frame.setVisible(true);
    }
    ~HostWindow()
    {
        frame.removeFromDesktop();
        frame.removeChildComponent(editor.get());
        editor.reset();
    }

    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A watch on the plug-in's own X window inside the host's window, once the host's window embeds
// it (runs the messages until then; gives up after a minute or more).
std::unique_ptr<PluginWindowWatch> watchPluginWindow(HostWindow& window)
{
    for (int step = 0; step < 12000; ++step)
    {
        for (auto* child : window.editor->getChildren())
            if (auto* embedding = dynamic_cast<juce::XEmbedComponent*>(child))
                if (auto watch = std::make_unique<PluginWindowWatch>(embedding->getHostWindowID()); watch->isValid())
                    return watch;
        runMessages(5);
    }
    return nullptr;
}
} // namespace

TEST_F(Vst3EditorTest, OpensAtItsStoredSizeWithEveryViewResizesAndCloses)
{
    for (int view : { 0, 1, 2, 3, 4, -1 })
    {
        SCOPED_TRACE(view);
        auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        // the stored view, as a saved project brings it back
        ASSERT_TRUE(HostedPlugin::applySettings(*instance, { { "PatternKnob", view } }));
        ASSERT_TRUE(instance->hasEditor());
        {
            HostWindow window(instance->createEditorIfNeeded());
            ASSERT_NE(window.editor, nullptr);
            settleAt(*window.editor, 150, 1131, 414);
            // a new instance opens at the default size
            EXPECT_EQ(window.editor->getWidth(), 1131);
            EXPECT_EQ(window.editor->getHeight(), 414);
            // a host's resize keeps the panel's limits (at most 1508 x 552, in the panel's
            // proportions): the menu's three sizes pass unchanged, a larger one is held
            const struct
            {
                juce::Point<int> asked, got;
            } sizes[] = { { { 754, 276 }, { 754, 276 } }, { { 1508, 552 }, { 1508, 552 } },
                          { { 1131, 414 }, { 1131, 414 } }, { { 3016, 1104 }, { 1508, 552 } } };
            for (const auto& size : sizes)
            {
                window.editor->setSize(size.asked.x, size.asked.y);
                settleAt(*window.editor, 100, size.got.x, size.got.y);
                EXPECT_EQ(window.editor->getWidth(), size.got.x);
                EXPECT_EQ(window.editor->getHeight(), size.got.y);
            }
        }
        runMessages(50);
        // the plug-in's own window was built: its first start installed the skin, and closing it
        // wrote "Gui.ini"
        const auto data = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                              .getChildFile("Documents/Quarnix/ZEL3x");
        EXPECT_TRUE(data.getChildFile("ZEL3-DevuvaZad-2/background.png").existsAsFile());
        EXPECT_TRUE(data.getChildFile("Gui.ini").existsAsFile());
        // the instance still plays after its window closed
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        instance->processBlock(buffer, midi);
    }
}

TEST_F(Vst3EditorTest, DamagedStoredSizeOpensWithinTheLimits)
{
    // a damaged project holds a window size of 200000: the window opens at the largest size
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(HostedPlugin::applySettings(*instance, { { "uiWidth", 200000 }, { "uiHeight", 200000 } }));
    {
        HostWindow window(instance->createEditorIfNeeded());
        ASSERT_NE(window.editor, nullptr);
        settleAt(*window.editor, 100, 1508, 552);
        EXPECT_EQ(window.editor->getWidth(), 1508);
        EXPECT_EQ(window.editor->getHeight(), 552);
    }
    runMessages(50);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
}

// A damaged project holds the setup page's settings at the ends of an int, with the setup page
// selected: the window opens and draws it, closes, and the plug-in plays on with the settings
// kept as they were read.
TEST_F(Vst3EditorTest, SetupSettingsAtTheEndsOfAnIntOpenTheWindowAndStay)
{
    for (int value : { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE(value);
        auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        std::map<juce::String, int> settings { { "PatternKnob", 4 } };
        for (const char* key : { "VCOMode", "SyncMode", "MidiMode", "UseVibrato", "VCAClicks", "VCANoise",
                                 "VCOPhaseReset", "OutputClipping" })
            settings[key] = value;
        ASSERT_TRUE(HostedPlugin::applySettings(*instance, settings));
        {
            HostWindow window(instance->createEditorIfNeeded());
            ASSERT_NE(window.editor, nullptr);
            settleAt(*window.editor, 150, 1131, 414);
            EXPECT_EQ(window.editor->getWidth(), 1131);
            window.editor->createComponentSnapshot(window.editor->getLocalBounds());
        }
        runMessages(50);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        instance->processBlock(buffer, midi);
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
        const juce::MemoryBlock block = HostedPlugin::componentState(*instance);
        auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getIntAttribute("VCOMode"), value);
        EXPECT_EQ(xml->getIntAttribute("OutputClipping"), value);
    }
}

TEST_F(Vst3EditorTest, OpensAndClosesTwentyTimes)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    for (int i = 0; i < 20; ++i)
    {
        HostWindow window(instance->createEditorIfNeeded());
        ASSERT_NE(window.editor, nullptr);
        runMessages(i % 5 == 0 ? 60 : 5);
    }
    runMessages(50);
}

TEST_F(Vst3EditorTest, TwoInstancesWithWindowsOpenAtOnce)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto window1 = std::make_unique<HostWindow>(first->createEditorIfNeeded());
    auto window2 = std::make_unique<HostWindow>(second->createEditorIfNeeded());
    runMessages(150);
    window1.reset();   // one closes while the other stays open
    runMessages(100);
    window2->editor->setSize(754, 276);
    settleAt(*window2->editor, 100, 754, 276);
    EXPECT_EQ(window2->editor->getWidth(), 754);
    window2.reset();
    runMessages(50);
}

TEST_F(Vst3EditorTest, InstancesComeAndGoWithTheirWindows)
{
    // the module's process-wide state lives only while an instance or window needs it
    for (int round = 0; round < 3; ++round)
    {
        auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        {
            HostWindow window(instance->createEditorIfNeeded());
            runMessages(60);
        }
        instance.reset();
        runMessages(20);
    }
}

// A project or preset loaded while the window is open: the window follows the restored state
// on its next ticks, and that tells the host nothing (no parameter change, no gesture). The
// host's own copy of the parameters takes the restored values from the restore itself.
TEST_F(Vst3EditorTest, RestoreWithTheWindowOpenTellsTheHostNothingMore)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    auto& parameters = instance->getParameters();
    ASSERT_GT(parameters.size(), 2);
    juce::AudioProcessorParameter* cutoff = parameters[1];   // the plug-in's own come first
    cutoff->setValueNotifyingHost(0.875f);
    runMessages(50);
    juce::MemoryBlock saved;
    instance->getStateInformation(saved);

    HostWindow window(instance->createEditorIfNeeded());
    ASSERT_NE(window.editor, nullptr);
    runMessages(150);
    cutoff->setValueNotifyingHost(0.25f);   // the user turns the knob
    runMessages(150);

    instance->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.875f);
    {
        // from here on only the plug-in's window can speak: it ticks every 50 ms
        HostEars ears(*instance);
        runMessages(400);
        EXPECT_EQ(ears.changes, 0);
        EXPECT_EQ(ears.gestures, 0);
    }
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.875f);
}

// The host's embedding code answers each change the X server reports of the plug-in's window with
// a call it queues on the message thread. A host that closes the window before that call runs
// (here: right after the report, before any message is dispatched) must come to no harm.
TEST_F(Vst3EditorTest, ClosesWhileACallForAChangeOfThePluginWindowIsQueued)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(round);
        auto window = std::make_unique<HostWindow>(instance->createEditorIfNeeded());
        ASSERT_NE(window->editor, nullptr);
        auto watch = watchPluginWindow(*window);
        ASSERT_NE(watch, nullptr);
        ASSERT_TRUE(watch->narrowPluginWindow());
        // the host's embedding code learns of the plug-in's window from its own events
        bool handed = watch->handConfigureToHost();
        for (int step = 0; step < 12000 && !handed; ++step)
        {
            runMessages(5);
            handed = watch->handConfigureToHost();
        }
        ASSERT_TRUE(handed);
        window.reset();
        // the queued call runs now, its window gone
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
    }
}

// A host's resize brings the plug-in's window to the size the host settled on, and then the
// plug-in's window changes nothing of itself: each change the X server reports is one more call
// the host's embedding code queues. The change a resize brings is waited for; afterwards the
// messages run on for a while (a window that changed itself would do so meanwhile) and no further
// change may come. How the host's own resize gets there is the framework's business.
TEST_F(Vst3EditorTest, PluginWindowChangesOnlyAsTheHostResizesIt)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    HostWindow window(instance->createEditorIfNeeded());
    ASSERT_NE(window.editor, nullptr);
    auto watch = watchPluginWindow(window);
    ASSERT_NE(watch, nullptr);
    const struct
    {
        juce::Point<int> asked, got;
    } sizes[] = { { { 754, 276 }, { 754, 276 } },    { { 1508, 552 }, { 1508, 552 } }, { { 1131, 414 }, { 1131, 414 } },
                  { { 3016, 1104 }, { 1508, 552 } }, { { 1000, 300 }, { 820, 300 } },   { { 1131, 414 }, { 1131, 414 } } };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.asked.toString());
        window.editor->setSize(size.asked.x, size.asked.y);
        const WindowGeometry settled { 0, 0, size.got.x, size.got.y };
        std::vector<WindowGeometry> seen;
        for (int step = 0; step < 12000 && std::find(seen.begin(), seen.end(), settled) == seen.end(); ++step)
        {
            runMessages(5);
            const auto more = watch->takeConfigures();
            seen.insert(seen.end(), more.begin(), more.end());
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), settled);
        EXPECT_EQ(window.editor->getWidth(), size.got.x);
        EXPECT_EQ(window.editor->getHeight(), size.got.y);
        std::vector<WindowGeometry> afterwards;
        for (int step = 0; step < 40; ++step)
        {
            runMessages(5);
            const auto more = watch->takeConfigures();
            afterwards.insert(afterwards.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(afterwards.empty()) << afterwards.size() << " changes of its own, the first " << afterwards.front();
    }
}
