// A state restored while the window is open (the standalone's "Load a saved state...", a host
// loading a preset or a project): within one timer tick every control bound to a parameter,
// the view selector and the views show the restored state. The restore sets the parameters
// without telling the host, and showing it tells the host nothing either; the controls'
// echoes reach neither the status line nor MIDI learn.

#include "CBitmapSlider.h"
#include "CPatchDisplay.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CustomKnob.h"
#include "EditorRig.h"
#include "HostEars.h"
#include "InfoTextMode.h"
#include "ParameterIds.h"
#include "ZEL2Display.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Stands in for a view's image cache to see what the view asks to have redrawn.
struct RedrawRecorder : juce::CachedComponentImage
{
    explicit RedrawRecorder(juce::Component& c) : component(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        whole = true;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        whole = whole || area.contains(component.getLocalBounds());
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    bool whole = false;
};

RedrawRecorder* recordRedraws(juce::Component& c)
{
    auto* recorder = new RedrawRecorder(c);
    c.setCachedComponentImage(recorder);   // the component owns it
    recorder->whole = false;               // (putting it in place redraws the component)
    return recorder;
}

juce::Slider* slider(juce::Component& parent, const char* id)
{
    return dynamic_cast<juce::Slider*>(parent.findChildWithID(id));
}

// lets the asynchronous slider notifications arrive, as the message loop would
void deliver()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// The state the user saved: knob values on the controls' 0.001 grid, the pattern grid as the
// view, a pattern of its own with its own swing.
juce::MemoryBlock savedState()
{
    PluginProcessor saved;
    const struct { int index; float value; } values[] = {
        { kParameterIndexCutoff, 0.875f }, { kParameterIndexResonance, 0.125f }, { kParameterIndexVolume, 0.625f },
        { kParameterIndexWaveform, 1.0f }, { kParameterIndexDetune, 0.25f },     { kParameterIndexGateTrim, 0.75f },
        { kParameterIndexDrive, 0.375f },
    };
    for (const auto& v : values)
        saved.parameterObjects[v.index]->setValue(v.value);
    saved.PatternKnob = 1.0f;
    Pattern& pattern = saved.getSynth()->patternBank[0];
    pattern.steps[3].pitch = 7;
    pattern.header = (pattern.header & ~Pattern::kShuffleMask) | (40u << Pattern::kShuffleShift);
    juce::MemoryBlock block;
    saved.getStateInformation(block);
    return block;
}
} // namespace

TEST(StateRestoreWindow, OpenPanelShowsARestoredStateWithinOneTick)
{
    clearDataFolder();
    EditorRig rig(true, 754, 276);
    PluginEditor& editor = rig.open();
    PluginProcessor& p = *rig.processor;
    const juce::MemoryBlock state = savedState();
    for (int i = 0; i < 81; ++i)   // past the version text: the status line shows
        editor.timerCallback();

    // the user turns knobs and picks the randomiser page
    juce::Slider* cutoff = slider(editor, "cutoffKnob");
    juce::Slider* resonance = slider(editor, "resonanceKnob");
    juce::Slider* volume = slider(editor, "volumeKnob");
    juce::Slider* waveform = slider(editor, "waveformSwitch");
    juce::Slider* drive = slider(editor, "driveKnob");
    CBitmapSlider* view = editor.findPanelControl("patternKnob");
    juce::Slider* detune = slider(*editor.getSetupView(), "Detune");
    juce::Slider* gateTrim = slider(*editor.getSetupView(), "Gate Trim");
    juce::Slider* setupDrive = slider(*editor.getSetupView(), "Drive");
    for (juce::Slider* s : { cutoff, resonance, volume, waveform, drive, detune, gateTrim, setupDrive })
        ASSERT_NE(s, nullptr);
    ASSERT_NE(view, nullptr);
    cutoff->setValue(0.3, juce::sendNotificationSync);
    resonance->setValue(0.9, juce::sendNotificationSync);
    view->setValue(0.75, juce::sendNotificationSync);
    editor.timerCallback();
    ASSERT_FLOAT_EQ(p.parameterObjects[kParameterIndexCutoff]->getValue(), 0.3f);
    ASSERT_EQ(p.getCurrentView(), 3);
    p.midiLearnTarget = kParameterIndexDecay;   // the last control touched
    for (int i = 0; i < 60; ++i)                // the page's name has gone from the status line
        editor.timerCallback();
    ASSERT_EQ(editor.InfoTextMode, kInfoStatus);
    const juce::String statusLine = editor.getInfoText();

    RedrawRecorder* grid = recordRedraws(*editor.getPatternGridView());
    HostEars host(p);
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    editor.timerCallback();

    // every bound control shows the restored value
    EXPECT_DOUBLE_EQ(cutoff->getValue(), 0.875);
    EXPECT_DOUBLE_EQ(resonance->getValue(), 0.125);
    EXPECT_DOUBLE_EQ(volume->getValue(), 0.625);
    EXPECT_DOUBLE_EQ(waveform->getValue(), 1.0);
    EXPECT_DOUBLE_EQ(drive->getValue(), 0.375);
    EXPECT_DOUBLE_EQ(detune->getValue(), 0.25);
    EXPECT_DOUBLE_EQ(gateTrim->getValue(), 0.75);
    EXPECT_DOUBLE_EQ(setupDrive->getValue(), 0.375);
    // the view selector points at the restored view, which shows and is redrawn whole
    EXPECT_DOUBLE_EQ(view->getValue(), 0.25);
    EXPECT_TRUE(editor.getPatternGridView()->isVisible());
    EXPECT_TRUE(grid->whole);
    // the setup page's swing knob shows the restored pattern's swing, quietly
    EXPECT_DOUBLE_EQ(editor.getSetupView()->getShuffleKnob()->getValue(), static_cast<double>(40.0f / 127.0f));

    deliver();
    editor.timerCallback();
    EXPECT_EQ(host.changes, 0);
    EXPECT_EQ(host.gestures, 0);
    EXPECT_EQ(p.midiLearnTarget, kParameterIndexDecay);
    EXPECT_EQ(editor.InfoTextMode, kInfoStatus);
    EXPECT_EQ(editor.getInfoText(), statusLine);
    EXPECT_EQ(p.getSynth()->getCurrentPattern().getShuffle(), 40);

    // the next touch moves on from the restored value, and the host hears of that one
    cutoff->setValue(0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(p.parameterObjects[kParameterIndexCutoff]->getValue(), 0.9f);
    EXPECT_GT(host.changes, 0);
}

// A window opened after a restore starts from it, and follows the next restore in turn; the
// view that shows all along is redrawn whole.
TEST(StateRestoreWindow, AWindowOpenedLaterFollowsTheNextRestore)
{
    clearDataFolder();
    EditorRig rig(true, 754, 276);
    PluginProcessor& p = *rig.processor;
    const juce::MemoryBlock state = savedState();
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    PluginEditor& editor = rig.open();
    juce::Slider* cutoff = slider(editor, "cutoffKnob");
    ASSERT_NE(cutoff, nullptr);
    EXPECT_DOUBLE_EQ(cutoff->getValue(), 0.875);
    EXPECT_DOUBLE_EQ(editor.findPanelControl("patternKnob")->getValue(), 0.25);
    cutoff->setValue(0.25, juce::sendNotificationSync);
    editor.timerCallback();
    EXPECT_DOUBLE_EQ(cutoff->getValue(), 0.25);   // no restore since the window opened

    // The pattern grid shows (the restored view); a tick redraws only its moving parts.
    ASSERT_TRUE(editor.getPatternGridView()->isVisible());
    RedrawRecorder* grid = recordRedraws(*editor.getPatternGridView());
    editor.timerCallback();
    EXPECT_FALSE(grid->whole);

    // a block that is no state restores nothing; the state itself does, and the grid, which
    // was showing all along, is redrawn whole
    const char garbage[] = "VC2!\x05\x00\x00\x00<nope";
    p.setStateInformation(garbage, static_cast<int>(sizeof garbage - 1));
    editor.timerCallback();
    EXPECT_DOUBLE_EQ(cutoff->getValue(), 0.25);
    EXPECT_FALSE(grid->whole);
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    editor.timerCallback();
    EXPECT_DOUBLE_EQ(cutoff->getValue(), 0.875);
    EXPECT_TRUE(grid->whole);
}

// A ZEL2 skin's controls follow a restore as the built-in panel's do.
TEST(StateRestoreWindow, Zel2PanelShowsARestoredState)
{
    clearDataFolder();
    ASSERT_TRUE(installZel2FixtureSkin(testDataFolder()));
    EditorRig rig(false, 0, 0);
    PluginEditor& editor = rig.open();
    ASSERT_TRUE(editor.isZel2Skin());
    ZEL2Display* panel = editor.getZel2Display();
    ASSERT_NE(panel, nullptr);
    juce::Slider* cutoff = slider(*panel, "cutoffKnob");
    juce::Slider* gateTrim = slider(*panel, "GATETRIM");
    juce::Slider* waveform = slider(*panel, "waveformSwitch");
    ASSERT_NE(cutoff, nullptr);
    ASSERT_NE(gateTrim, nullptr);
    ASSERT_NE(waveform, nullptr);
    cutoff->setValue(0.3, juce::sendNotificationSync);
    gateTrim->setValue(0.1, juce::sendNotificationSync);

    HostEars host(*rig.processor);
    const juce::MemoryBlock state = savedState();
    rig.processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    editor.timerCallback();
    EXPECT_NEAR(cutoff->getValue(), 0.875, 1e-6);
    EXPECT_NEAR(gateTrim->getValue(), 0.75, 1e-6);
    EXPECT_NEAR(waveform->getValue(), 1.0, 1e-6);
    deliver();
    EXPECT_EQ(host.changes, 0);
    EXPECT_EQ(host.gestures, 0);
    clearDataFolder();
}

namespace
{
juce::MemoryBlock stateWithTempo(double tempo)
{
    PluginProcessor saved;
    saved.Tempo = tempo;
    juce::MemoryBlock block;
    saved.getStateInformation(block);
    return block;
}
} // namespace

// The setup page's tempo knob queues its notification at a tick; a state restored before it
// arrives keeps its own tempo, and the sequencer takes that tempo on the next tick. This holds
// for the tick the window's opening runs as well.
TEST(StateRestoreWindow, ARestoredTempoOutlastsTheTempoKnobsEcho)
{
    struct Case
    {
        const char* name;
        bool restoreRightAfterOpening;
    };
    for (const Case& c : { Case { "restore after a tick", false }, Case { "restore right after opening", true } })
    {
        SCOPED_TRACE(c.name);
        clearDataFolder();
        EditorRig rig(true, 754, 276);
        PluginProcessor& p = *rig.processor;
        Synth303& synth = rig.synth();
        PluginEditor& editor = rig.open();   // its first tick shows 120 BPM on the knob
        editor.stopTimer();                  // every later tick is the test's own
        if (!c.restoreRightAfterOpening)
        {
            deliver();
            p.Tempo = 150.0;
            editor.timerCallback();   // the knob moves to 150's place; its notification is on its way
        }
        const juce::MemoryBlock state = stateWithTempo(90.0);
        p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        deliver();
        EXPECT_EQ(p.Tempo, 90.0);
        editor.timerCallback();
        deliver();
        EXPECT_EQ(p.Tempo, 90.0);
        EXPECT_EQ(synth.bpm, 90.0);
        EXPECT_DOUBLE_EQ(synth.samplesPerStep, 44100.0 / (90.0 / 60.0 * 4.0));
    }
}
