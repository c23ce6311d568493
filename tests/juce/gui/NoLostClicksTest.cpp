// No lost clicks on the built-in panel: a wheel notch over the invisible menu corner, the
// pattern rocker or the sticker changes nothing, while the knobs and the waveform switch still
// turn with it and the view selector steps one view per notch; and every click on the menu
// corner opens the option menu.

#include "CAdvancedRandomView.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CCustomDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "EditorRig.h"
#include "MenuTestSupport.h"
#include "ParameterIds.h"

#include <gtest/gtest.h>

using namespace editortest;
using menutest::ignoreXErrors;
using menutest::pumpUntil;

namespace
{
int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

class NoLostClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ignoreXErrors());
        clearDataFolder();
        rig = std::make_unique<EditorRig>(true, 754, 276);
        editor = &rig->open();
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        rig.reset();
    }

    CBitmapSlider* control(const char* name) { return editor->findPanelControl(name); }
    float parameter(int index) { return rig->processor->parameterObjects[index]->getValue(); }

    std::unique_ptr<EditorRig> rig;
    PluginEditor* editor = nullptr;
};
} // namespace

TEST_F(NoLostClicks, WheelOverMenuCornerRockerAndStickerChangesNothing)
{
    auto& voice = rig->synth();
    voice.currentPattern = 5;
    CBitmapSlider* menu = editor->getMenuButton();
    CBitmapRocker* rocker = editor->getPatternRocker();
    CBitmapSlider* sticker = control("sticker00005");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(rocker, nullptr);
    ASSERT_NE(sticker, nullptr);
    sticker->setValue(0.5, juce::dontSendNotification);
    const int repeatCounter = editor->rockerRepeatCounter;

    for (bool up : { true, false, true, false, false })
    {
        wheelNotch(*menu, up);
        wheelNotch(*rocker, up);
        wheelNotch(*sticker, up);
    }
    EXPECT_EQ(menu->getValue(), 0.0);
    EXPECT_EQ(openMenus(), 0);
    EXPECT_EQ(rocker->getValue(), 1.0);
    EXPECT_EQ(rocker->getPosition(), 1.0);
    EXPECT_EQ(voice.currentPattern, 5);
    EXPECT_EQ(editor->rockerRepeatCounter, repeatCounter);
    EXPECT_EQ(sticker->getValue(), 0.5);
}

TEST_F(NoLostClicks, KnobsAndSwitchKeepTheWheel)
{
    // a knob: up and back down, and its parameter follows
    rig->processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.5f);
    CBitmapSlider* cutoff = control("cutoffKnob");
    ASSERT_NE(cutoff, nullptr);
    const double start = cutoff->getValue();
    ASSERT_NEAR(start, 0.5, 1e-6);
    wheelNotch(*cutoff, true);
    // the framework's turn: 0.15 x 50/256 = 0.029296875 of the range (the attachment gives the
    // knob the parameter's continuous range)
    EXPECT_NEAR(cutoff->getValue(), 0.529296875, 1e-9);
    EXPECT_NEAR(parameter(kParameterIndexCutoff), cutoff->getValue(), 1e-6);
    wheelNotch(*cutoff, false);
    wheelNotch(*cutoff, false);
    EXPECT_LT(cutoff->getValue(), start);
    EXPECT_NEAR(parameter(kParameterIndexCutoff), cutoff->getValue(), 1e-6);

    // the waveform switch: one notch is one step of its 0..1 range
    rig->processor->parameterObjects[kParameterIndexWaveform]->setValueNotifyingHost(0.0f);
    CBitmapSlider* waveform = control("waveformSwitch");
    ASSERT_NE(waveform, nullptr);
    ASSERT_EQ(waveform->getValue(), 0.0);
    wheelNotch(*waveform, true);
    EXPECT_EQ(waveform->getValue(), 1.0);
    EXPECT_EQ(parameter(kParameterIndexWaveform), 1.0f);
    wheelNotch(*waveform, false);
    EXPECT_EQ(waveform->getValue(), 0.0);
}

// The view selector moves one view per notch, up or down, and no further than the first and
// the last view; the timer then shows the view, and the status line names it.
TEST_F(NoLostClicks, ViewSelectorMovesOneViewPerNotch)
{
    CBitmapSlider* selector = control("patternKnob");
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->getValue(), 0.0);
    const char* const names[5] = { "Classic Edit", "Pattern Edit", "Audio Analyzer", "Advanced Randomizer",
                                   "Preferences / Setup" };
    const struct
    {
        bool up;
        int view;
    } notches[] = {
        { true, 1 },  { true, 2 },  { true, 3 },  { true, 4 },  { true, 4 },  { true, 4 },
        { false, 3 }, { false, 2 }, { false, 1 }, { false, 0 }, { false, 0 }, { true, 1 },
    };
    int n = 0;
    for (const auto& notch : notches)
    {
        SCOPED_TRACE(testing::Message() << "notch " << ++n << (notch.up ? " up" : " down"));
        editor->setInfoText("", 0);
        wheelNotch(*selector, notch.up);
        EXPECT_DOUBLE_EQ(selector->getValue(), notch.view * 0.25);
        EXPECT_EQ(rig->processor->PatternKnob, static_cast<float>(notch.view));
        // a notch past the end moves nothing, so nothing is reported
        const bool moved = n == 1 || notch.view != notches[n - 2].view;
        EXPECT_EQ(editor->getInfoText(), moved ? names[notch.view] : "");
        editor->timerCallback();
        const juce::Component* views[5] = { editor->getClassicView(), editor->getPatternGridView(),
                                            editor->getAnalyzerView(), editor->getRandomizerView(),
                                            editor->getSetupView() };
        for (int view = 0; view < 5; ++view)
            EXPECT_EQ(views[view]->isVisible(), view == notch.view) << "view " << view;
    }

    // a selector left between two views (a drag) steps to the views on either side of its place
    selector->setValue(0.3, juce::sendNotificationSync);   // view 1.2: the pattern grid
    wheelNotch(*selector, true);
    EXPECT_DOUBLE_EQ(selector->getValue(), 0.5);
    selector->setValue(0.3, juce::sendNotificationSync);
    wheelNotch(*selector, false);
    EXPECT_DOUBLE_EQ(selector->getValue(), 0.0);
}

// The corner is a toggle: today's click sets it to 1 and opens the menu; the dispatch puts it
// back to 0, so the click after the menu has closed is a 1 again and opens it again.
TEST_F(NoLostClicks, EveryClickOnTheMenuCornerOpensTheMenu)
{
    editor->setTopLeftPosition(20, 20);
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    CBitmapSlider* menu = editor->getMenuButton();
    ASSERT_NE(menu, nullptr);

    for (int click = 1; click <= 3; ++click)
    {
        SCOPED_TRACE(testing::Message() << "click " << click);
        menu->mouseDown(mouseAt(*menu, 10.0f, 10.0f, leftButton));
        menu->mouseUp(mouseAt(*menu, 10.0f, 10.0f, leftButton));
        EXPECT_TRUE(pumpUntil([] { return openMenus() > 0; })) << "the menu did not open";
        EXPECT_EQ(menu->getValue(), 0.0);

        // the user closes the menu without choosing
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_TRUE(pumpUntil([] { return openMenus() == 0; }));
    }
    editor->removeFromDesktop();
}
