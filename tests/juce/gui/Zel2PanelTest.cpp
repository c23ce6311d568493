// A ZEL2 skin end to end: the project's fixture token file builds every control kind at its
// scaled rectangle; the panel's refresh shows the sequencer's state tick by tick without ever
// changing the stored pattern; its buttons reach the voice through the slider dispatch.

#include "CBitmapButton.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CIlluButton.h"
#include "BetweenCheckAndWrite.h"
#include "CScrollDigits.h"
#include "EditorRig.h"
#include "ZEL2Display.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace editortest;

namespace
{
class Zel2Panel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearDataFolder();
        ASSERT_TRUE(installZel2FixtureSkin(testDataFolder()));
        rig = std::make_unique<EditorRig>(false, 0, 0);
        editor = &rig->open();
        editor->stopTimer();   // every tick is the test's own
        panel = editor->getZel2Display();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        rig.reset();
        clearDataFolder();
    }

    template <typename T>
    T* child(const char* id)
    {
        return dynamic_cast<T*>(panel->findChildWithID(id));
    }
    // lets the asynchronous slider notifications reach the editor, as the message loop would
    static void deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil(5); }
    void tick()
    {
        editor->timerCallback();
        deliver();
    }

    Synth303& voice() { return rig->synth(); }
    Pattern& pattern() { return voice().getCurrentPattern(); }

    std::unique_ptr<EditorRig> rig;
    PluginEditor* editor = nullptr;
    ZEL2Display* panel = nullptr;
};
}

TEST_F(Zel2Panel, FixtureBuildsEveryKindAtItsScaledRectangle)
{
    EXPECT_TRUE(editor->isZel2Skin());
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 600, 300));
    EXPECT_EQ(editor->getWidth(), 600);
    EXPECT_EQ(editor->getHeight(), 300);

    struct Expect
    {
        const char* id;
        juce::Rectangle<int> bounds;
        int frames;
        double minimum, maximum, interval;
    };
    // rectangle x 1.5, truncated
    const Expect cases[] = {
        { "RESOTRIM", { 231, 15, 30, 30 }, 64, 0.0, 1.0, 0.001 },
        { "DISTORTIONMODE", { 87, 15, 30, 30 }, 64, 0.0, 1.0, 0.001 },
        { "tempoKnob", { 159, 15, 30, 30 }, 64, 20.0, 300.0, 1.0 },
        { "syncSwitch", { 39, 60, 18, 18 }, 2, 0.0, 1.0, 1.0 },
        { "noteled13", { 231, 90, 12, 12 }, 2, 0.0, 1.0, 1.0 },
        { "patternrocker", { 330, 15, 18, 36 }, 3, 0.0, 10.0, 0.0 },
        { "button1", { 15, 120, 18, 18 }, 4, 0.0, 2.0, 1.0 },
        { "func1", { 63, 150, 18, 18 }, 4, 0.0, 2.0, 1.0 },
        { "tripletbutton", { 162, 150, 18, 18 }, 4, 0.0, 2.0, 1.0 },
        { "notebutton1", { 15, 180, 18, 18 }, 2, 0.0, 1.0, 1.0 },
        { "midiled", { 183, 210, 18, 18 }, 2, 0.0, 1.0, 1.0 },
        { "tempodigits", { 300, 210, 45, 21 }, 10, 0.0, 999.0, 1.0 },
        { "stepsdigits", { 420, 210, 45, 21 }, 10, 0.0, 99.0, 0.25 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id).toStdString());
        auto* control = child<CBitmapSlider>(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getBounds(), c.bounds);
        EXPECT_EQ(control->getFrameCount(), c.frames);
        EXPECT_DOUBLE_EQ(control->getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(control->getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(control->getInterval(), c.interval);
    }
    EXPECT_NE(child<CBitmapRocker>("patternrocker"), nullptr);
    EXPECT_FALSE(child<CBitmapRocker>("patternrocker")->isSpringReturn());
    EXPECT_NE(child<CIlluButton>("button1"), nullptr);
    EXPECT_NE(child<CBitmapButton>("noteled1"), nullptr);
    EXPECT_NE(child<CScrollDigits>("patterndigits"), nullptr);
    EXPECT_FLOAT_EQ(child<CBitmapSlider>("DISTORTIONMODE")->getSnap(), 5.0f);
    // the GATETRIM knob is bound to the gate trim parameter
    rig->processor->parameterObjects[13]->setValueNotifyingHost(0.3f);
    EXPECT_NEAR(child<CBitmapSlider>("GATETRIM")->getValue(), 0.3, 1e-6);
    // ninety-three controls: the unknown word built nothing
    EXPECT_EQ(panel->getNumChildComponents(), 93);
}

TEST_F(Zel2Panel, RefreshShowsTheEditStepAndModes)
{
    auto& p = pattern();
    voice().editCursor = 5;
    p.steps[5].pitch = -3;
    p.steps[5].flags = kStepGate | kStepAccent;
    voice().running = 1;
    voice().autoAdvance = 0;
    p.setTriplet(true);
    p.setLength(12);
    voice().currentPattern = voice().currentPattern;   // pattern 0
    rig->processor->SyncMode = 1;
    rig->processor->MidiMode = 0;
    voice().bpm = 120.4;
    tick();

    EXPECT_TRUE(child<CIlluButton>("runstop")->isIlluminated());
    EXPECT_TRUE(child<CIlluButton>("button1")->isIlluminated());
    for (int k = 2; k <= 13; ++k)
        EXPECT_FALSE(child<CIlluButton>(("button" + juce::String(k)).toRawUTF8())->isIlluminated()) << k;
    EXPECT_EQ(child<CBitmapSlider>("noteled1")->getValue(), 1.0);
    EXPECT_EQ(child<CBitmapSlider>("noteled2")->getValue(), 0.0);
    EXPECT_TRUE(child<CIlluButton>("timemode")->isIlluminated());
    EXPECT_TRUE(child<CIlluButton>("accent")->isIlluminated());
    EXPECT_FALSE(child<CIlluButton>("slide")->isIlluminated());
    EXPECT_FALSE(child<CIlluButton>("autoadv")->isIlluminated());
    EXPECT_TRUE(child<CIlluButton>("tripletbutton")->isIlluminated());
    EXPECT_EQ(child<CBitmapSlider>("accentled")->getValue(), 1.0);
    EXPECT_EQ(child<CBitmapSlider>("runstopled")->getValue(), 1.0);
    EXPECT_EQ(child<CBitmapSlider>("syncSwitch")->getValue(), 1.0);
    EXPECT_EQ(child<CBitmapSlider>("syncSwitch")->currentFrame(), 1);
    EXPECT_EQ(child<CBitmapSlider>("stepdisplay")->getValue(), 6.0);
    EXPECT_EQ(child<CBitmapSlider>("stepsdigits")->getValue(), 12.0);
    // the tempo digits (step 1) show 120, and the dispatch then sets the tempo to 120
    EXPECT_EQ(child<CBitmapSlider>("tempodigits")->getValue(), 120.0);
    EXPECT_DOUBLE_EQ(voice().bpm, 120.0);

    // pitch 12 or more lights the last key
    p.steps[5].pitch = 19;
    tick();
    EXPECT_TRUE(child<CIlluButton>("button13")->isIlluminated());
    EXPECT_EQ(child<CBitmapSlider>("noteled13")->getValue(), 1.0);
}

TEST_F(Zel2Panel, MidiLampNeverReachesTheDispatch)
{
    tick();   // the first refresh shows the length, which sets the learn target to 100
    rig->processor->midiLearnTarget = 4;
    rig->processor->midiActivity = 5;
    tick();
    EXPECT_EQ(child<CBitmapSlider>("midiled")->getValue(), 1.0);
    rig->processor->midiActivity = 0;
    tick();
    EXPECT_EQ(child<CBitmapSlider>("midiled")->getValue(), 0.0);
    EXPECT_EQ(rig->processor->midiLearnTarget, 4);
}

TEST_F(Zel2Panel, RefreshesNeverChangeTheStoredShuffle)
{
    for (int amount = 0; amount <= 127; ++amount)
    {
        pattern().setShuffle(amount);
        for (int i = 0; i < 20; ++i)
            tick();
        ASSERT_EQ(pattern().getShuffle(), amount);
    }
}

TEST_F(Zel2Panel, ButtonsReachTheVoice)
{
    voice().editCursor = 0;
    voice().autoAdvance = 0;
    auto* key = child<CIlluButton>("button5");
    key->mouseDown(mouseAt(*key, 2.0f, 2.0f, leftButton));
    deliver();
    key->mouseUp(mouseAt(*key, 2.0f, 2.0f, leftButton));
    deliver();
    EXPECT_EQ(pattern().steps[0].pitch, 4);

    // the run/stop lamp button starts the sequencer on its release
    auto* run = child<CIlluButton>("b_runstop");
    ASSERT_NE(run, nullptr);
    run->mouseDown(mouseAt(*run, 2.0f, 2.0f, leftButton));
    deliver();
    EXPECT_EQ(voice().running, 0);
    run->mouseUp(mouseAt(*run, 2.0f, 2.0f, leftButton));
    deliver();
    EXPECT_EQ(voice().running, 1);

    // the pattern rocker of the skin steps the pattern through its value
    auto* rocker = child<CBitmapRocker>("patternrocker");
    voice().currentPattern = 10;
    rocker->mouseDown(mouseAt(*rocker, 2.0f, 1.0f, leftButton));
    deliver();
    EXPECT_EQ(voice().currentPattern, 11);
    rocker->mouseUp(mouseAt(*rocker, 2.0f, 1.0f, leftButton));
    deliver();
    EXPECT_EQ(voice().currentPattern, 11);
}

// A wheel notch is no press: over the skin's buttons, lamp buttons, toggles and rockers it
// changes neither the control's value nor the voice, so the next real click is a change the
// dispatch hears. Knobs keep the wheel.
TEST_F(Zel2Panel, WheelOverButtonsAndRockersChangesNothing)
{
    tick();
    voice().editCursor = 0;
    voice().autoAdvance = 0;
    voice().running = 0;
    voice().bpm = 120.0;
    voice().currentPattern = 10;
    rig->processor->SyncMode = 0;
    tick();
    Pattern before;
    before.copyFrom(pattern());

    // the note key D, a lamp note key, run/stop, a toggle, the three rockers
    const char* const ids[] = { "button3", "notebutton3", "runstop", "b_runstop", "syncSwitch",
                                "temporocker", "patternrocker", "stepsrocker" };
    for (const char* id : ids)
    {
        SCOPED_TRACE(id);
        auto* control = child<CBitmapSlider>(id);
        ASSERT_NE(control, nullptr);
        const double value = control->getValue();
        for (bool up : { true, true, false, false, false })
            wheelNotch(*control, up);
        deliver();
        EXPECT_EQ(control->getValue(), value);
    }
    EXPECT_EQ(std::memcmp(&pattern(), &before, sizeof(Pattern)), 0);
    EXPECT_EQ(voice().editCursor, 0);
    EXPECT_EQ(voice().running, 0);
    EXPECT_EQ(voice().bpm, 120.0);
    EXPECT_EQ(voice().currentPattern, 10);
    EXPECT_EQ(rig->processor->SyncMode, 0);

    // the next real click on the note key enters its note
    auto* key = child<CIlluButton>("button3");
    key->mouseDown(mouseAt(*key, 2.0f, 2.0f, leftButton));
    deliver();
    key->mouseUp(mouseAt(*key, 2.0f, 2.0f, leftButton));
    deliver();
    EXPECT_EQ(pattern().steps[0].pitch, 2);

    // the tempo knob still turns with the wheel, and the tempo follows it
    auto* tempo = child<CBitmapSlider>("tempoKnob");
    ASSERT_EQ(tempo->getValue(), 120.0);
    wheelNotch(*tempo, true);
    EXPECT_GT(tempo->getValue(), 120.0);
    EXPECT_EQ(voice().bpm, tempo->getValue());
}

// A tick shows a state (S1) and queues the notification of the one control whose value it
// changed; before it arrives the state moves on (S2: a MIDI pattern select on the audio thread,
// a length set from a controller, the sequencer's own edits). No late echo writes S1's value
// over S2's: the pattern stays selected, its length, the edit step, the tempo and the modes keep
// S2's values, and the sequencer keeps running. (Only one value changes at a time: the echo of
// a control whose dispatch refreshes the panel would show S2 before the others arrive.)
TEST_F(Zel2Panel, LateEchoesNeverWriteOverANewerValue)
{
    struct State
    {
        int pattern, length, cursor, sync, mode;
        double bpm;
    };
    struct Case
    {
        const char* name;
        State start, s1, s2;
    };
    const Case cases[] = {
        { "pattern selected", { 0, 12, 2, 0, 0, 120.0 }, { 5, 12, 2, 0, 0, 120.0 }, { 9, 7, 2, 0, 0, 120.0 } },
        { "length set", { 5, 11, 2, 0, 0, 120.0 }, { 5, 12, 2, 0, 0, 120.0 }, { 5, 20, 2, 0, 0, 120.0 } },
        { "edit step moved", { 5, 12, 0, 0, 0, 120.0 }, { 5, 12, 2, 0, 0, 120.0 }, { 5, 12, 6, 0, 0, 120.0 } },
        { "tempo set", { 5, 12, 2, 0, 0, 100.0 }, { 5, 12, 2, 0, 0, 130.0 }, { 5, 12, 2, 0, 0, 140.0 } },
        { "sync mode set", { 5, 12, 2, 0, 0, 120.0 }, { 5, 12, 2, 1, 0, 120.0 }, { 5, 12, 2, 0, 0, 120.0 } },
        { "note mode left", { 5, 12, 2, 0, 0, 120.0 }, { 5, 12, 2, 0, 1, 120.0 }, { 5, 12, 2, 0, 0, 120.0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto apply = [this](const State& s)
        {
            voice().currentPattern = s.pattern;
            voice().patternBank[s.pattern].setLength(s.length);
            voice().editCursor = s.cursor;
            voice().bpm = s.bpm;
            rig->processor->SyncMode = s.sync;
            rig->processor->MidiMode = s.mode;
        };
        voice().patternBank[0].setLength(12);
        voice().patternBank[5].setLength(12);
        voice().patternBank[9].setLength(7);
        voice().running = 0;
        apply(c.start);
        tick();
        apply(c.s1);
        editor->timerCallback();   // the panel shows S1; the changed control's notification is on its way
        apply(c.s2);
        voice().running = 1;
        voice().runRequest = 1;
        deliver();

        EXPECT_EQ(voice().currentPattern, c.s2.pattern);
        EXPECT_EQ(voice().patternBank[5].getLength(), c.s2.pattern == 5 ? c.s2.length : 12);
        EXPECT_EQ(voice().patternBank[9].getLength(), c.s2.pattern == 9 ? c.s2.length : 7);
        EXPECT_EQ(voice().editCursor, c.s2.cursor);
        EXPECT_EQ(voice().bpm, c.s2.bpm);
        EXPECT_EQ(rig->processor->SyncMode, c.s2.sync);
        EXPECT_EQ(rig->processor->MidiMode, c.s2.mode);
        EXPECT_EQ(voice().running, 1);

        // the next tick shows S2, and its own echoes leave it as it is
        tick();
        EXPECT_EQ(voice().currentPattern, c.s2.pattern);
        EXPECT_EQ(voice().getCurrentPattern().getLength(), c.s2.length);
        EXPECT_EQ(voice().editCursor, c.s2.cursor);
        EXPECT_EQ(voice().bpm, c.s2.bpm);
        // (the pattern digits step by a single-precision tenth)
        EXPECT_NEAR(child<CBitmapSlider>("patterndigits")->getValue(), c.s2.pattern, 1e-5);
        EXPECT_EQ(child<CBitmapSlider>("stepsdigits")->getValue(), static_cast<double>(c.s2.length));
        EXPECT_EQ(child<CBitmapSlider>("stepdisplay")->getValue(), static_cast<double>(c.s2.cursor + 1));
        voice().running = 0;
        voice().runRequest = 0;
    }
}

// Between the dispatch's check of an echo and its write, a MIDI pattern select on the audio
// thread moves from pattern 5 to pattern 9. The echo of the pattern digits (a tick showed 5)
// does not select 5 again, and the echo of the steps digits (a tick showed pattern 5's length
// of 12) sets that length in pattern 5, never in pattern 9.
TEST_F(Zel2Panel, AnEchoWritesWhereItsCheckLooked)
{
    struct Case
    {
        const char* control;
        int startPattern, startLength;   // before the tick that queues the echo, which shows pattern 5 of 12 steps
    };
    const Case cases[] = {
        { "patterndigits", 0, 12 },
        { "stepsdigits", 5, 11 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control);
        voice().patternBank[0].setLength(12);
        voice().patternBank[9].setLength(7);
        voice().currentPattern = c.startPattern;
        voice().patternBank[5].setLength(c.startLength);
        tick();
        voice().currentPattern = 5;
        voice().patternBank[5].setLength(12);
        editor->timerCallback();   // the one changed control's notification is on its way
        {
            BetweenCheckAndWrite select(c.control, [this] { voice().currentPattern = 9; });
            deliver();
            EXPECT_GE(select.checks, 1);
        }
        EXPECT_EQ(voice().currentPattern, 9);
        EXPECT_EQ(voice().patternBank[5].getLength(), 12);
        EXPECT_EQ(voice().patternBank[9].getLength(), 7);

        tick();
        EXPECT_EQ(voice().currentPattern, 9);
        EXPECT_EQ(voice().patternBank[9].getLength(), 7);
    }
}

// An echo whose source still holds what the tick showed does what it always did: the tempo
// digits round 120.4 to 120 and the sequencer takes it, a shown length points MIDI learn at the
// pattern length, and a turn of the tempo knob by hand writes its tempo.
TEST_F(Zel2Panel, CurrentEchoesAndTurnsByHandStillWrite)
{
    voice().bpm = 100.0;
    tick();
    rig->processor->midiLearnTarget = 4;
    voice().bpm = 120.4;   // the digits and the knob move from 100 to 120
    voice().getCurrentPattern().setLength(9);
    tick();
    EXPECT_EQ(child<CBitmapSlider>("tempodigits")->getValue(), 120.0);
    EXPECT_DOUBLE_EQ(voice().bpm, 120.0);
    EXPECT_DOUBLE_EQ(voice().samplesPerStep, 44100.0 / (120.0 / 60.0 * 4.0));
    EXPECT_EQ(voice().getCurrentPattern().getLength(), 9);
    EXPECT_EQ(rig->processor->midiLearnTarget, 100);

    // a turn while the tick's tempo echo is on its way
    voice().bpm = 131.0;
    editor->timerCallback();
    auto* knob = child<CBitmapSlider>("tempoKnob");
    knob->setValue(140.0, juce::sendNotificationSync);
    EXPECT_EQ(voice().bpm, 140.0);
    deliver();
    EXPECT_EQ(voice().bpm, 140.0);
}

// An echo dropped because its source moved on comes again from the next tick, which shows the
// current value: where that is what the control already showed, the tick queues it anew, so the
// current tempo is rounded to the digits' step as any shown tempo is.
TEST_F(Zel2Panel, ADroppedEchoComesAgainFromTheNextTick)
{
    voice().bpm = 100.0;
    tick();
    voice().bpm = 130.2;
    editor->timerCallback();   // the digits and the knob show 130; their notifications are on their way
    voice().bpm = 130.4;
    deliver();
    EXPECT_DOUBLE_EQ(voice().bpm, 130.4);
    tick();
    EXPECT_EQ(child<CBitmapSlider>("tempodigits")->getValue(), 130.0);
    EXPECT_DOUBLE_EQ(voice().bpm, 130.0);
}
