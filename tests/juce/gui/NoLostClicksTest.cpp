// No lost clicks on the built-in panel: a wheel notch over the invisible menu corner, the
// pattern rocker or the sticker changes nothing, while the knobs, the waveform switch and the
// view selector still turn with it; and every click on the menu corner opens the option menu.

#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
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

TEST_F(NoLostClicks, KnobsSwitchAndViewSelectorKeepTheWheel)
{
    // a knob: up and back down, and its parameter follows
    rig->processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.5f);
    CBitmapSlider* cutoff = control("cutoffKnob");
    ASSERT_NE(cutoff, nullptr);
    const double start = cutoff->getValue();
    ASSERT_NEAR(start, 0.5, 1e-6);
    wheelNotch(*cutoff, true);
    EXPECT_GT(cutoff->getValue(), start);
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

    // the view selector: a notch moves it 0.15 x 50/256 of its range, 0.029 on its 0.001 grid,
    // so the ninth notch reaches 0.261, past a quarter: the pattern grid
    CBitmapSlider* selector = control("patternKnob");
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->getValue(), 0.0);
    wheelNotch(*selector, true);
    EXPECT_GT(selector->getValue(), 0.0);
    EXPECT_FLOAT_EQ(rig->processor->PatternKnob, static_cast<float>(selector->getValue()) * 4.0f);
    for (int notch = 1; notch < 9; ++notch)
        wheelNotch(*selector, true);
    EXPECT_EQ(rig->processor->getCurrentView(), 1);
    EXPECT_EQ(editor->getInfoText(), "Pattern Edit");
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
