// The editor's 50 ms timer, tick by tick (the callback is called directly): the version text
// and the status line, messages with a duration, learn texts and captions, the rocker's repeat,
// the MIDI lamp and the view switching.

#include "CAdvancedRandomView.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CBitmapSticker.h"
#include "CCustomDisplay.h"
#include "CMovieBitmap.h"
#include "CPatchDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternDigits.h"
#include "CPatternDisplay.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CSplashView.h"
#include "CWaveformDisplay.h"
#include "EditorRig.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
class EditorTimer : public ::testing::Test
{
protected:
    // The data folder is emptied before the rig is built, so every test starts from the same empty
    // state; 754 and 276 are the window's width and height, as in the other rigs.
    void SetUp() override
    {
        clearDataFolder();
        rig = std::make_unique<EditorRig>(true, 754, 276);
        // `editor` points at the editor the rig owns, so it is valid only while `rig` lives.
        editor = &rig->open();
    }
    // Resetting the rig destroys the editor, which leaves `editor` dangling; nothing may use it
    // after this.
    void TearDown() override { rig.reset(); }

    // The patch display's text is what the timer writes, so reading it shows the result of the
    // last tick.
    juce::String shown() const { return editor->getPatchDisplay()->displayText; }
    // The test drives time itself: each call stands for one 50 ms tick, and `n` of zero or less
    // does nothing.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    std::unique_ptr<EditorRig> rig;
    PluginEditor* editor = nullptr;
};
}

TEST_F(EditorTimer, VersionTextThenStatusLine)
{
    // the constructor's own tick moved 10 -> 11; the version shows from the first timer tick
    // for 80 ticks (75 + 5)
    EXPECT_EQ(editor->InfoTextMode, kInfoVersion);
    // One tick after opening, the version text is on the display.
    ticks(1);
    EXPECT_EQ(shown(), "ZEL3 3.3.2.6  PC 64-bit ");
    // After 75 ticks (1 + 74), the mode has moved on to the end of the version phase.
    ticks(74);
    EXPECT_EQ(editor->InfoTextMode, kInfoVersionEnd);
    // At 79 ticks the text is still the version, because that phase lasts 5 more ticks.
    ticks(4);
    EXPECT_EQ(editor->InfoTextMode, kInfoVersionEnd);
    EXPECT_EQ(shown(), "ZEL3 3.3.2.6  PC 64-bit ");
    ticks(1);   // the 80th
    EXPECT_EQ(editor->InfoTextMode, kInfoStatus);
    // The status text shows one tick after the mode turns to status, so the text lags the mode by
    // a tick.
    ticks(1);
    EXPECT_EQ(shown(), "120 BPM | Pattern | Host Sync");
}

TEST_F(EditorTimer, StatusLineTexts)
{
    struct Case
    {
        double tempo;
        int midiMode, syncMode, midiOutput;
        const char* text;
    };
    // The tempo is cut, not rounded (98.6 gives 98, 1234.9 gives 1234), and padded to three places
    // (5 gives "  5"). Four digits simply widen the field. " | M" is added only when MidiOutput is
    // nonzero.
    const Case cases[] = {
        { 120.0, 0, 1, 1, "120 BPM | Pattern | Host Sync | M" },
        { 98.6, 1, 0, 1, " 98 BPM | Note | Midi Trigger | M" },
        { 5.0, 0, 0, 0, "  5 BPM | Pattern | Midi Trigger" },
        { 1234.9, 1, 1, 0, "1234 BPM | Note | Host Sync" },
    };
    // Setting status mode directly skips the 80 ticks of the version.
    editor->InfoTextMode = kInfoStatus;
    for (const auto& c : cases)
    {
        rig->processor->Tempo = c.tempo;
        rig->processor->MidiMode = c.midiMode;
        rig->processor->SyncMode = c.syncMode;
        rig->processor->MidiOutput = c.midiOutput;
        // In status mode the line is rebuilt on every tick, so one tick per case is enough.
        ticks(1);
        EXPECT_EQ(shown(), c.text);
    }
}

TEST_F(EditorTimer, MessageStaysForItsTicksAndEndsTheVersion)
{
    // Three ticks leave the editor inside the version phase, which the message then cuts short.
    ticks(3);
    editor->setInfoText("Pattern Lock: On", 3);
    ticks(2);
    EXPECT_EQ(shown(), "Pattern Lock: On");
    // After the message's 3 ticks the mode is back to status, but the text lags by one tick as in
    // the version test.
    ticks(1);
    EXPECT_EQ(editor->InfoTextMode, kInfoStatus);
    EXPECT_EQ(shown(), "Pattern Lock: On");
    ticks(1);
    EXPECT_EQ(shown(), "120 BPM | Pattern | Host Sync");
}

TEST_F(EditorTimer, LearnTextsBlinkTheColon)
{
    editor->InfoTextMode = kInfoStatus;
    rig->processor->midiLearnActive = 1;
    // A target of -1 means no parameter is chosen yet.
    rig->processor->midiLearnTarget = -1;
    ticks(1);
    EXPECT_EQ(shown(), "Touch a parameter");

    rig->processor->midiLearnTarget = 1;   // cutoff, no controller mapped
    for (int i = 0; i < 16; ++i)
    {
        // The counter is read before the tick. The colon shows when counter % 8 is 0, 1 or 2: 10
        // gives 2, so a colon shows, while 11 gives 3, so none does. The 16 ticks cover two whole
        // cycles.
        const int counter = editor->tickCounter;
        ticks(1);
        const bool colon = counter % 8 <= 2;
        EXPECT_EQ(shown(), colon ? "Midi Learn: N/A -> Cutoff" : "Midi Learn  N/A -> Cutoff") << counter;
    }

    // the lowest controller mapped to the parameter
    rig->processor->MidiCCMap[74] = 1;
    // Controller 7 is set after 74, yet the lower number shows, so the order of mapping does not
    // matter.
    rig->processor->MidiCCMap[7] = 1;
    // A counter of 8 gives 8 % 8 = 0, so the colon shows.
    editor->tickCounter = 8;
    ticks(1);
    EXPECT_EQ(shown(), "Midi Learn: CC # 7 -> Cutoff");

    // targets above the parameters show nothing
    rig->processor->midiLearnTarget = 100;
    // 100 lies above the parameters, so the display is left empty.
    ticks(1);
    EXPECT_EQ(shown(), "");
}

TEST_F(EditorTimer, LearnCaptionsOnThePanelKnobs)
{
    auto& p = *rig->processor;
    p.MidiCCMap[20] = 1;   // one controller on cutoff
    p.MidiCCMap[9] = 2;    // two controllers on resonance: the lower shows
    p.MidiCCMap[3] = 2;
    p.MidiCCMap[30] = 4;   // one controller on two parameters shows on both
    p.MidiCCMap[31] = 5;
    p.midiLearnActive = 1;
    // A single tick with learn active sets every panel knob's caption.
    ticks(1);
    auto* cutoff = editor->findPanelControl("cutoffKnob");
    EXPECT_TRUE(cutoff->showCaption);
    EXPECT_EQ(cutoff->getCaption(), "#20");
    EXPECT_EQ(editor->findPanelControl("resonanceKnob")->getCaption(), "#3");
    EXPECT_EQ(editor->findPanelControl("decayKnob")->getCaption(), "#30");
    EXPECT_EQ(editor->findPanelControl("accentKnob")->getCaption(), "#31");
    // A parameter with no controller gets "N/A", not a hidden caption.
    EXPECT_EQ(editor->findPanelControl("volumeKnob")->getCaption(), "N/A");
    EXPECT_FALSE(editor->findPanelControl("patternKnob")->showCaption);   // no parameter

    p.midiLearnActive = 0;
    // The tick after learn ends takes the captions away.
    ticks(1);
    EXPECT_FALSE(cutoff->showCaption);
}

TEST_F(EditorTimer, RockerRepeatsWhileHeld)
{
    auto* rocker = editor->getPatternRocker();
    rig->synth().currentPattern = 125;
    // A press in the upper half steps the pattern once at once, before any tick.
    rocker->mouseDown(mouseAt(*rocker, 2.0f, 1.0f, leftButton));   // upper half
    EXPECT_EQ(rig->synth().currentPattern, 126);
    ticks(10);
    EXPECT_EQ(rig->synth().currentPattern, 126);
    ticks(1);   // the 11th tick: 550 ms after the press
    EXPECT_EQ(rig->synth().currentPattern, 127);
    // Six more ticks bring no step, so the upward repeat stops at 127.
    ticks(6);
    EXPECT_EQ(rig->synth().currentPattern, 127);

    // The pattern is set to 50 while the button is still held, then the press is released.
    rig->synth().currentPattern = 50;
    rocker->mouseUp(mouseAt(*rocker, 2.0f, 1.0f, leftButton));
    // The last row of pixels counts as the lower half, which steps downward.
    const int below = rocker->getHeight() - 1;
    rocker->mouseDown(mouseAt(*rocker, 2.0f, static_cast<float>(below), leftButton));   // lower half
    EXPECT_EQ(rig->synth().currentPattern, 49);
    // The first repeat again comes on the 11th tick.
    ticks(11);
    EXPECT_EQ(rig->synth().currentPattern, 48);
    // After that the repeat comes every 2 ticks.
    ticks(2);
    EXPECT_EQ(rig->synth().currentPattern, 47);
    ticks(2);
    EXPECT_EQ(rig->synth().currentPattern, 46);
    rocker->mouseUp(mouseAt(*rocker, 2.0f, static_cast<float>(below), leftButton));
    // Once released, no further steps follow.
    ticks(6);
    EXPECT_EQ(rig->synth().currentPattern, 46);
}

TEST_F(EditorTimer, MidiLampStickerAndDigits)
{
    // Any nonzero activity lights the lamp fully; here 3 gives 1.0.
    rig->processor->midiActivity = 3;
    ticks(1);
    EXPECT_EQ(editor->getMidiLed()->getValue(), 1.0);
    rig->processor->midiActivity = 0;
    ticks(1);
    EXPECT_EQ(editor->getMidiLed()->getValue(), 0.0);

    rig->processor->ShowSticker = 0;
    ticks(1);
    EXPECT_FALSE(editor->findPanelControl("sticker00005")->isVisible());
    rig->processor->ShowSticker = 1;
    ticks(1);
    EXPECT_TRUE(editor->findPanelControl("sticker00005")->isVisible());

    // The digits are padded with zeros to three places.
    rig->synth().currentPattern = 7;
    ticks(1);
    EXPECT_EQ(editor->getPatternDigits()->displayText, "007");
    rig->synth().currentPattern = 127;
    ticks(1);
    EXPECT_EQ(editor->getPatternDigits()->displayText, "127");
}

TEST_F(EditorTimer, OneViewAtATime)
{
    struct Case
    {
        float knob;
        bool classic, grid, analyser, randomiser, setup, scope;
    };
    // Knob values 0 to 4 pick one view each. -1 shows the scope together with the pitch roll, and
    // 5 shows nothing. 1.75 acts as 1, so the value is cut rather than rounded.
    const Case cases[] = {
        { 0.0f, true, false, false, false, false, false },  { 1.0f, false, true, false, false, false, false },
        { 2.0f, false, false, true, false, false, false },  { 3.0f, false, false, false, true, false, false },
        { 4.0f, false, false, false, false, true, false },  { -1.0f, false, false, false, false, false, true },
        { 5.0f, false, false, false, false, false, false }, { 1.75f, false, true, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.knob);
        rig->processor->PatternKnob = c.knob;
        ticks(1);
        EXPECT_EQ(editor->getClassicView()->isVisible(), c.classic);
        EXPECT_EQ(editor->getPatternGridView()->isVisible(), c.grid);
        EXPECT_EQ(editor->getAnalyzerView()->isVisible(), c.analyser);
        EXPECT_EQ(editor->getRandomizerView()->isVisible(), c.randomiser);
        EXPECT_EQ(editor->getSetupView()->isVisible(), c.setup);
        EXPECT_EQ(editor->getScopeView()->isVisible(), c.scope);
        EXPECT_EQ(editor->getPitchRollView()->isVisible(), c.scope);
    }
}

TEST_F(EditorTimer, LeavingTheRandomiserSwitchesApplyOff)
{
    rig->processor->PatternKnob = 3.0f;
    ticks(1);
    // Apply is switched on only after the randomiser view has been entered.
    rig->processor->AdvancedRandom.apply = 1;
    ticks(1);
    EXPECT_EQ(rig->processor->AdvancedRandom.apply, 1);   // entering or staying leaves it on
    rig->processor->PatternKnob = 1.0f;
    // Moving to view 1 leaves the randomiser, and that switches apply off.
    ticks(1);
    EXPECT_EQ(rig->processor->AdvancedRandom.apply, 0);
}

TEST_F(EditorTimer, AboutBoxOpensAndCloses)
{
    // A click at (50, 70) on the editor opens the about box.
    editor->mouseDown(mouseAt(*editor, 50.0f, 70.0f, leftButton));
    ticks(1);
    EXPECT_TRUE(editor->getAboutBox()->isVisible());
    EXPECT_FALSE(editor->getClassicView()->isVisible());
    const int frames = editor->getAboutBox()->frameCounter;
    EXPECT_GE(frames, 2);   // ticked twice per timer tick while open
    // a view change closes it
    rig->processor->PatternKnob = 1.0f;
    // The change of view both closes the box and resets its frame counter.
    ticks(1);
    EXPECT_EQ(editor->aboutFlag, 0);
    EXPECT_FALSE(editor->getAboutBox()->isVisible());
    EXPECT_EQ(editor->getAboutBox()->frameCounter, 0);
}

TEST_F(EditorTimer, FirstTickChangesNothingForAStoredView)
{
    // a state that stored the randomiser view keeps its apply switch on the first tick
    rig->close();
    // The state is set while the window is closed, so the reopened editor finds the randomiser
    // view from its start.
    rig->processor->PatternKnob = 3.0f;
    rig->processor->AdvancedRandom.apply = 1;
    editor = &rig->open();
    EXPECT_EQ(rig->processor->AdvancedRandom.apply, 1);
    // The first tick does not count as leaving a view, so apply stays on.
    ticks(1);
    EXPECT_EQ(rig->processor->AdvancedRandom.apply, 1);
}

TEST_F(EditorTimer, PatternChangedFlagIsCleared)
{
    rig->processor->patternChanged = 1;
    // One tick takes the flag in and clears it.
    ticks(1);
    EXPECT_EQ(rig->processor->patternChanged, 0);
}
