// What a panel control's change does, by its component name: learn target, view selection,
// pattern, sequencer and setting edits, panel commands, tempo, and the parameter text.

#include "CBitmapSlider.h"
#include "CPatchDisplay.h"
#include "EditorRig.h"
#include "PanelCommand.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// Each test gets an empty data folder and a fresh editor, with the info text in status mode and
// zero ticks. A tick count of 50 afterwards can therefore only come from the control the test
// reported.
class ControlDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearDataFolder();
        rig = std::make_unique<EditorRig>(true, 754, 276);
        editor = &rig->open();
        editor->InfoTextMode = kInfoStatus;
        editor->infoTicks = 0;
    }
    void TearDown() override { rig.reset(); }

    // A control of the given name reporting a value, as the framework would call the listener.
    void report(const juce::String& name, double value)
    {
        // The editor dispatches on the component name, so a real named juce::Slider is used. The
        // wide range with interval 0 lets values such as 300, -5 and 12.7 reach the editor
        // unclipped and unrounded.
        juce::Slider slider(name);
        slider.setRange(-1000.0, 1000.0, 0.0);
        // Setting the value without notification means the only dispatch is the direct call on the
        // next line, and it happens once per report.
        slider.setValue(value, juce::dontSendNotification);
        editor->sliderValueChanged(&slider);
    }

    Pattern& pattern() { return rig->synth().getCurrentPattern(); }
    PluginProcessor& proc() { return *rig->processor; }

    std::unique_ptr<EditorRig> rig;
    PluginEditor* editor = nullptr;
};
}

// The knob value is four times the reported value: 0.25 gives 1 and 1.3 gives 5.2. Past the last
// view the text is empty, but the ticks are still set to 50.
TEST_F(ControlDispatch, ViewSelectorNamesTheView)
{
    const struct
    {
        double value;
        float knob;
        const char* text;
    } cases[] = {
        { 0.0, 0.0f, "Classic Edit" },        { 0.25, 1.0f, "Pattern Edit" }, { 0.5, 2.0f, "Audio Analyzer" },
        { 0.75, 3.0f, "Advanced Randomizer" }, { 1.0, 4.0f, "Preferences / Setup" }, { 1.3, 5.2f, "" },
    };
    proc().midiLearnTarget = 1;   // no parameter text follows the selector
    for (const auto& c : cases)
    {
        report("patternKnob", c.value);
        EXPECT_FLOAT_EQ(proc().PatternKnob, c.knob);
        EXPECT_EQ(editor->getInfoText(), c.text);
        EXPECT_EQ(editor->infoTicks, 50);
    }
}

TEST_F(ControlDispatch, PatternHeaderEdits)
{
    // The length sits under kLengthMask and every other header bit must survive a length edit. A
    // length of 0 clamps to 1, 99 clamps to 64 and 33.9 truncates to 33. A steps edit also sets
    // learn target 100.
    pattern().header = 0x7F00A510u | 16u;   // bits 7..31 set to a mix
    const uint32_t others = pattern().header & ~(Pattern::kLengthMask);
    report("stepsdigits", 0.0);
    EXPECT_EQ(pattern().getLength(), 1);
    EXPECT_EQ(pattern().header & ~Pattern::kLengthMask, others);
    EXPECT_EQ(proc().midiLearnTarget, 100);
    report("stepsdigits", 99.0);
    EXPECT_EQ(pattern().getLength(), 64);
    report("stepsdigits", 33.9);
    EXPECT_EQ(pattern().getLength(), 33);

    pattern().header = 16u;
    // Shuffle is the value times 127, truncated: 0.5 gives 63.5, which becomes 63. The length of
    // 16 is left unchanged.
    report("shuffleknob", 1.0);
    EXPECT_EQ(pattern().getShuffle(), 127);
    report("shuffleknob", 0.5);
    EXPECT_EQ(pattern().getShuffle(), 63);
    EXPECT_EQ(pattern().getLength(), 16);

    // The triplet flag flips on each report of 1 and ignores 0, so the second 1 clears it.
    report("tripletbutton", 1.0);
    EXPECT_TRUE(pattern().isTriplet());
    report("tripletbutton", 0.0);
    EXPECT_TRUE(pattern().isTriplet());
    report("tripletbutton", 1.0);
    EXPECT_FALSE(pattern().isTriplet());
}

TEST_F(ControlDispatch, TempoKeepsItsFloor)
{
    auto& voice = rig->synth();
    // A zero tempo floors at 0.000001 bpm. Steps per second are bpm / 60 * 4, so 150 bpm gives 10
    // steps per second and 4410 samples per step at 44100.
    report("tempodigits", 0.0);
    EXPECT_DOUBLE_EQ(voice.bpm, 0.000001);
    EXPECT_DOUBLE_EQ(voice.samplesPerStep, 44100.0 / (0.000001 / 60.0 * 4.0));
    report("tempoKnob", 150.0);
    EXPECT_DOUBLE_EQ(voice.bpm, 150.0);
    EXPECT_DOUBLE_EQ(voice.samplesPerStep, 4410.0);
    // Rocker value 0 raises the tempo by one and 2 lowers it by one; 1 does nothing. The sequence
    // runs 150, 151, 150, 149.
    report("temporocker", 0.0);
    EXPECT_DOUBLE_EQ(voice.bpm, 151.0);
    report("temporocker", 2.0);
    report("temporocker", 2.0);
    EXPECT_DOUBLE_EQ(voice.bpm, 149.0);
    report("temporocker", 1.0);
    EXPECT_DOUBLE_EQ(voice.bpm, 149.0);
}

TEST_F(ControlDispatch, PatternSelectionStaysInTheBank)
{
    auto& voice = rig->synth();
    // Patterns run from 0 to 127. Rocker 0 raises and 2 lowers, but neither passes an end. The
    // digits clamp -5 to 0 and 300 to 127, and truncate 12.7 to 12.
    voice.currentPattern = 127;
    report("patternrocker", 0.0);
    EXPECT_EQ(voice.currentPattern, 127);
    voice.currentPattern = 0;
    report("patternrocker", 2.0);
    EXPECT_EQ(voice.currentPattern, 0);
    report("patterndigits", -5.0);
    EXPECT_EQ(voice.currentPattern, 0);
    report("patterndigits", 300.0);
    EXPECT_EQ(voice.currentPattern, 127);
    report("patterndigits", 12.7);
    EXPECT_EQ(voice.currentPattern, 12);
}

TEST_F(ControlDispatch, ModesAndRunState)
{
    auto& voice = rig->synth();
    report("syncSwitch", 0.0);
    EXPECT_EQ(proc().SyncMode, 0);
    voice.running = 1;
    voice.runRequest = 1;
    voice.noteHeld = 1;
    voice.gateOn = 1;
    voice.slideIn = 1;
    // Switching the mode stops the sequencer and clears the held-note, gate and slide state,
    // whatever it was before.
    report("modeSwitch", 1.0);
    EXPECT_EQ(proc().MidiMode, 1);
    EXPECT_EQ(voice.noteModeFlag, 1);
    EXPECT_EQ(voice.running, 0);
    EXPECT_EQ(voice.runRequest, 0);
    EXPECT_EQ(voice.noteHeld, 0);
    EXPECT_EQ(voice.gateOn, 0);
    EXPECT_EQ(voice.slideIn, 0);

    // run/stop toggles on release only
    voice.running = 0;
    // A press of 1 leaves the run state alone and the release of 0 flips it. The b_runstop name
    // behaves the same way.
    report("runstop", 1.0);
    EXPECT_EQ(voice.running, 0);
    report("runstop", 0.0);
    EXPECT_EQ(voice.running, 1);
    report("b_runstop", 0.0);
    EXPECT_EQ(voice.running, 0);
}

TEST_F(ControlDispatch, NoteButtonWithShiftAdvancesOnce)
{
    auto& voice = rig->synth();
    voice.autoAdvance = 0;
    voice.editCursor = 0;
    // The key's number minus one is the pitch, so button5 gives 4. Value 2 writes and advances the
    // cursor once while leaving autoAdvance at 0; value 1 writes at the cursor without moving it.
    report("button5", 2.0);   // E, with auto-advance for this press only
    EXPECT_EQ(pattern().steps[0].pitch, 4);
    EXPECT_EQ(voice.editCursor, 1);
    EXPECT_EQ(voice.autoAdvance, 0);
    report("button5", 1.0);
    EXPECT_EQ(pattern().steps[1].pitch, 4);
    EXPECT_EQ(voice.editCursor, 1);
    report("button5", 0.0);   // release: nothing
    report("notebutton13", 1.0);
    EXPECT_EQ(pattern().steps[1].pitch, 12);
    // Neither button14 nor button05 (with its leading zero) changes the step.
    report("button14", 1.0);  // no such key: nothing
    report("button05", 1.0);
    EXPECT_EQ(pattern().steps[1].pitch, 12);
}

TEST_F(ControlDispatch, StepFlagButtons)
{
    auto& voice = rig->synth();
    voice.editCursor = 2;
    const uint8_t before = pattern().steps[2].flags;
    // Each accent or slide press XORs that flag on the step under editCursor, so two accent
    // presses restore the flags. A value of 2 on b_slide is ignored.
    report("accent", 1.0);
    EXPECT_EQ(pattern().steps[2].flags, static_cast<uint8_t>(before ^ kStepAccent));
    report("b_accent", 1.0);
    EXPECT_EQ(pattern().steps[2].flags, before);
    report("slide", 1.0);
    EXPECT_EQ(pattern().steps[2].flags, static_cast<uint8_t>(before ^ kStepSlide));
    report("b_slide", 2.0);   // the skin's lamp buttons act on 1 only
    EXPECT_EQ(pattern().steps[2].flags, static_cast<uint8_t>(before ^ kStepSlide));
    report("next", 1.0);
    EXPECT_EQ(voice.editCursor, 3);
    report("back", 1.0);
    EXPECT_EQ(voice.editCursor, 2);
    const int length = pattern().getLength();
    // Rocker 0 lengthens the pattern by one step and 2 shortens it by one.
    report("stepsrocker", 0.0);
    EXPECT_EQ(pattern().getLength(), length + 1);
    report("stepsrocker", 2.0);
    EXPECT_EQ(pattern().getLength(), length);
}

TEST_F(ControlDispatch, LearnTargetAndParameterText)
{
    // A parameter knob makes its index the learn target and shows that parameter's display text
    // for 50 ticks.
    report("cutoffKnob", 0.3);
    EXPECT_EQ(proc().midiLearnTarget, 1);
    EXPECT_EQ(editor->getInfoText(), proc().getParameterDisplayText(1));
    EXPECT_EQ(editor->infoTicks, 50);

    // a note button after the cutoff knob shows the cutoff text again
    editor->setInfoText("x", 1);
    report("notebutton1", 1.0);
    EXPECT_EQ(editor->getInfoText(), proc().getParameterDisplayText(1));

    // the setup view's drive knob and the highpass knob leave the target alone
    report("Drive", 0.5);
    EXPECT_EQ(proc().midiLearnTarget, 1);
    report("highpassKnob", 0.5);
    EXPECT_EQ(proc().midiLearnTarget, 1);
    report("Noise Level", 0.5);
    EXPECT_EQ(proc().midiLearnTarget, 19);

    // with MIDI learn on no text follows
    proc().midiLearnActive = 1;
    editor->setInfoText("kept", 0);
    report("resonanceKnob", 0.5);
    EXPECT_EQ(proc().midiLearnTarget, 2);
    EXPECT_EQ(editor->getInfoText(), "kept");
}

TEST_F(ControlDispatch, HostAutomationMovesTheKnobAndShowsItsText)
{
    // No report is made here: the host-side change alone moves the panel knob, sets the learn
    // target and switches the info mode to message.
    proc().parameterObjects[1]->setValueNotifyingHost(0.6f);   // as a host automates it
    EXPECT_NEAR(editor->findPanelControl("cutoffKnob")->getValue(), 0.6, 1e-6);
    EXPECT_EQ(proc().midiLearnTarget, 1);
    EXPECT_EQ(editor->getInfoText(), proc().getParameterDisplayText(1));
    EXPECT_EQ(editor->InfoTextMode, kInfoMessage);
    EXPECT_EQ(editor->infoTicks, 50);
}
