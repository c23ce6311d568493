// The display kit driven directly: presses, drags, double clicks, hover and toggle animation,
// hit tests (overlaps, the widened fader), the popup box, and the limits of the records.
#include <gtest/gtest.h>

#include "CFXView.h"
#include "KitTestSupport.h"
#include "MyCustomDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kit_test;

namespace
{
// A display with a few controls of each kind; it records every hook call and the control's
// value at the moment of the call.
class TestDisplay : public MyCustomDisplay
{
public:
    struct Call
    {
        char hook;            // 'c' controlClicked, 'v' controlValueChanged
        int id;
        float value;          // the reported value ('v' only)
        float valueAtCall;    // the control's own value when the hook ran
    };

    enum Index
    {
        kKnob, kSelector, kToggle, kLabelA, kLabelB, kFader, kNoteKnob, kCheckbox, kCentred, kButton, kNegative,
        kLeftText
    };

    TestDisplay(PluginEditor* owner, bool withControls) : MyCustomDisplay(nullptr, owner)
    {
        if (!withControls)
            return;
        addControl(1, kControlKnob, 100, 20, 40, 40, "Knob", 0.2f);
        addControl(2, kControlSelector, 20, 100, 200, 20, "", 0.0f);
        addControl(3, kControlToggle, 300, 20, 40, 20, "", 1.0f);
        addControl(10, kControlLabelBox, 400, 20, 60, 30, "A", 0.3f);
        addControl(11, kControlLabelBox, 430, 30, 60, 30, "B", 0.6f);
        addControl(5, kControlFader, 500, 20, 20, 90, "", 0.5f);
        addControl(6, kControlNoteKnob, 300, 70, 30, 30, "", 0.5f);
        addControl(7, kControlCheckbox, 240, 20, 12, 12, "", 0.0f);
        addControl(8, kControlCentredText, 560, 20, 40, 14, "Text", 0.0f);
        addControl(9, kControlButton, 560, 50, 50, 20, "Go", 0.4f);
        addControl(-5, kControlToggle, 600, 100, 12, 12, "", 0.0f);
        addControl(12, kControlLeftText, 560, 80, 50, 14, "Left", 1.0f);
    }

    void controlClicked(int id) override { calls.push_back({ 'c', id, 0.0f, valueOf(id) }); }
    void controlValueChanged(int id, float value) override { calls.push_back({ 'v', id, value, valueOf(id) }); }

    float valueOf(int id)
    {
        const DisplayControl* c = findControl(id);
        return c != nullptr ? c->value : -99.0f;
    }

    std::vector<Call> calls;
};

class DisplayKit : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        s = GetParam();
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
        view = makeView(true);
    }

    std::unique_ptr<TestDisplay> makeView(bool withControls)
    {
        auto v = std::make_unique<TestDisplay>(editor.get(), withControls);
        v->setSequencer(processor->getSynth());
        v->setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        v->setScale(s);
        return v;
    }

    // A press (and release) at a point given in layout units; the scaled pixel is exact for
    // the positions the tests use.
    void pressAtUnits(float ux, float uy, int clicks = 1)
    {
        view->mouseDown(mouseAt(*view, ux * s, uy * s, leftButton(), clicks));
    }

    DisplayControl& control(int index) { return view->controls[index]; }

    float s = 1.0f;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<TestDisplay> view;
};

INSTANTIATE_TEST_SUITE_P(Scales, DisplayKit, ::testing::Values(1.0f, 1.5f));

// ---------------------------------------------------------------- knobs

TEST_P(DisplayKit, KnobDraggedUpReachesNinetyFiveHundredthsThenStopsAtOne)
{
    pressAtUnits(120, 40);
    const float y0 = 40 * s;
    ASSERT_EQ(view->pressedIndex, TestDisplay::kKnob);
    ASSERT_EQ(view->pressedId, 1);

    // 0.0075 per pixel whatever the scale: 100 px up from 0.2 is 0.95
    view->mouseDrag(mouseAt(*view, 120 * s, y0 - 100));
    EXPECT_NEAR(control(TestDisplay::kKnob).value, 0.95f, 1e-6f);
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back().hook, 'v');
    EXPECT_EQ(view->calls.back().id, 1);
    EXPECT_NEAR(view->calls.back().value, 0.95f, 1e-6f);

    // measured from the press, not from the last event: 200 px up is past the top
    view->mouseDrag(mouseAt(*view, 120 * s, y0 - 200));
    EXPECT_EQ(control(TestDisplay::kKnob).value, 1.0f);
    EXPECT_EQ(view->calls.back().value, 1.0f);

    // and 40 px down from the press: 0.2 - 0.3 is below the bottom
    view->mouseDrag(mouseAt(*view, 120 * s, y0 + 40));
    EXPECT_EQ(control(TestDisplay::kKnob).value, 0.0f);

    view->mouseUp(mouseAt(*view, 120 * s, y0 + 40));
    EXPECT_EQ(view->pressedIndex, -1);
    EXPECT_EQ(view->pressedId, -1);
    const size_t callsBefore = view->calls.size();
    view->mouseDrag(mouseAt(*view, 120 * s, y0 - 100));
    EXPECT_EQ(view->calls.size(), callsBefore);
    EXPECT_EQ(control(TestDisplay::kKnob).value, 0.0f);
}

TEST_P(DisplayKit, NoteKnobDragsByTheSameRule)
{
    pressAtUnits(315, 85);
    ASSERT_EQ(view->pressedIndex, TestDisplay::kNoteKnob);
    view->mouseDrag(mouseAt(*view, 315 * s, 85 * s + 40));
    EXPECT_NEAR(control(TestDisplay::kNoteKnob).value, 0.2f, 1e-6f);   // 0.5 - 40 * 0.0075
}

TEST_P(DisplayKit, KnobPressReportsClickThenTheValueBeforeAnyChange)
{
    pressAtUnits(120, 40);
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].hook, 'c');
    EXPECT_EQ(view->calls[0].id, 1);
    EXPECT_EQ(view->calls[1].hook, 'v');
    EXPECT_EQ(view->calls[1].id, 1);
    EXPECT_EQ(view->calls[1].value, 0.2f);
    EXPECT_EQ(control(TestDisplay::kKnob).value, 0.2f);
}

TEST_P(DisplayKit, KnobDoubleClickSetsAHalfAndReportsIt)
{
    pressAtUnits(120, 40, 2);
    ASSERT_EQ(view->calls.size(), 3u);
    EXPECT_EQ(view->calls[0].hook, 'c');
    EXPECT_EQ(view->calls[1].hook, 'v');
    EXPECT_EQ(view->calls[1].value, 0.2f);
    EXPECT_EQ(view->calls[2].hook, 'v');
    EXPECT_EQ(view->calls[2].id, 1);
    EXPECT_EQ(view->calls[2].value, 0.5f);
    EXPECT_EQ(control(TestDisplay::kKnob).value, 0.5f);
    EXPECT_EQ(view->dragStartValue, 0.5f);

    // a drag after it starts from 0.5: 20 px up gives 0.65
    view->mouseDrag(mouseAt(*view, 120 * s, 40 * s - 20));
    EXPECT_NEAR(control(TestDisplay::kKnob).value, 0.65f, 1e-6f);
}

// ---------------------------------------------------------------- selector

TEST_P(DisplayKit, SelectorBandsFollowThePointersFractionOfTheWidth)
{
    // the selector spans x 20 .. 220 units; fraction (px / s - 20) / 200, exact at both scales
    struct Row
    {
        float unitX;
        float fraction;   // for the message only
        float expected;
    };
    const Row rows[] = {
        { 20, 0.0f, 0 }, { 52, 0.16f, 0 }, { 54, 0.17f, 1 }, { 152, 0.66f, 1 }, { 154, 0.67f, 2 }, { 220, 1.0f, 2 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "fraction " << row.fraction);
        view->calls.clear();
        const float before = control(TestDisplay::kSelector).value;
        pressAtUnits(row.unitX, 110);
        ASSERT_EQ(view->pressedIndex, TestDisplay::kSelector);
        EXPECT_EQ(control(TestDisplay::kSelector).value, row.expected);
        ASSERT_EQ(view->calls.size(), 3u);
        EXPECT_EQ(view->calls[0].hook, 'c');
        EXPECT_EQ(view->calls[1].value, before);
        EXPECT_EQ(view->calls[2].hook, 'v');
        EXPECT_EQ(view->calls[2].value, row.expected);
        view->mouseUp(mouseAt(*view, row.unitX * s, 110 * s));
    }

    // a drag moves it the same way
    pressAtUnits(52, 110);
    view->mouseDrag(mouseAt(*view, 154 * s, 110 * s));
    EXPECT_EQ(control(TestDisplay::kSelector).value, 2.0f);
    EXPECT_EQ(view->calls.back().value, 2.0f);
}

// ---------------------------------------------------------------- toggles and the other kinds

TEST_P(DisplayKit, ToggleClicksFlipTheValueAndKeepThePreviousOne)
{
    DisplayControl& t = control(TestDisplay::kToggle);
    ASSERT_EQ(t.value, 1.0f);
    ASSERT_EQ(t.previousValue, -1.0f);

    pressAtUnits(320, 30);
    EXPECT_EQ(t.value, 0.0f);
    EXPECT_EQ(t.previousValue, 1.0f);
    EXPECT_EQ(t.dirty, 1);
    // both hooks ran before the change
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].valueAtCall, 1.0f);
    EXPECT_EQ(view->calls[1].value, 1.0f);
    EXPECT_EQ(view->calls[1].valueAtCall, 1.0f);
    view->mouseUp(mouseAt(*view, 320 * s, 30 * s));

    // painting clears the flag; the second click gives 1 and marks it again
    snapshot(*view);
    EXPECT_EQ(t.dirty, 0);
    pressAtUnits(320, 30);
    EXPECT_EQ(t.value, 1.0f);
    EXPECT_EQ(t.previousValue, 0.0f);
    EXPECT_EQ(t.dirty, 1);
}

TEST_P(DisplayKit, OtherKindsOnAPress)
{
    struct Row
    {
        int index;
        float unitX, unitY;
        float before, after;
    };
    const Row rows[] = {
        { TestDisplay::kCheckbox, 246, 26, 0.0f, 1.0f },
        { TestDisplay::kCheckbox, 246, 26, 1.0f, 0.0f },
        { TestDisplay::kCentred, 580, 26, 0.0f, 1.0f },
        { TestDisplay::kLeftText, 580, 86, 1.0f, 0.0f },
        { TestDisplay::kButton, 580, 60, 0.4f, 0.4f },   // a button keeps its value
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "control " << row.index);
        view->calls.clear();
        ASSERT_EQ(control(row.index).value, row.before);
        pressAtUnits(row.unitX, row.unitY);
        ASSERT_EQ(view->pressedIndex, row.index);
        EXPECT_EQ(control(row.index).value, row.after);
        ASSERT_EQ(view->calls.size(), 2u);
        EXPECT_EQ(view->calls[0].hook, 'c');
        EXPECT_EQ(view->calls[0].id, control(row.index).id);
        EXPECT_EQ(view->calls[1].value, row.before);
        view->mouseUp(mouseAt(*view, row.unitX * s, row.unitY * s));
    }
}

TEST_P(DisplayKit, ToggleLampRisesAFifthPerVisibleTick)
{
    DisplayControl& t = control(TestDisplay::kToggle);
    pressAtUnits(320, 30);   // 1 -> 0
    view->mouseUp(mouseAt(*view, 320 * s, 30 * s));
    view->tick(true);
    EXPECT_EQ(t.toggleLevel, 0.0f);

    pressAtUnits(320, 30);   // 0 -> 1
    ASSERT_EQ(t.value, 1.0f);
    // the control is marked for repainting when the unlimited step differs from the value:
    // not on the step that lands on 1, again once the step overshoots
    struct Step
    {
        float level;
        int dirty;
    };
    const Step steps[] = { { 0.2f, 1 }, { 0.4f, 1 }, { 0.6f, 1 }, { 0.8f, 1 }, { 1.0f, 0 }, { 1.0f, 1 } };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "level " << step.level);
        snapshot(*view);   // clears dirty
        ASSERT_EQ(t.dirty, 0);
        view->tick(true);
        EXPECT_NEAR(t.toggleLevel, step.level, 1e-6f);
        EXPECT_EQ(t.dirty, step.dirty);
    }
    // an invisible tick changes nothing, not even the frame count
    const int frames = view->frameCounter;
    view->tick(false);
    EXPECT_EQ(view->frameCounter, frames);
    EXPECT_EQ(frames, 7);

    // switched off, it falls by the same steps
    pressAtUnits(320, 30);
    view->tick(true);
    EXPECT_NEAR(t.toggleLevel, 0.8f, 1e-6f);
}

TEST_P(DisplayKit, LitToggleFillsWithTheInkAndUnlitWithBlack)
{
    auto centre = [this] { return snapshot(*view).getPixelAt(static_cast<int>(320 * s), static_cast<int>(30 * s)); };
    // value 1 with the lamp still at 0: a near-opaque black fill
    juce::Colour c = centre();
    EXPECT_EQ(c.getAlpha(), 0xFA);
    EXPECT_LE(c.getRed(), 1);
    EXPECT_LE(c.getBlue(), 1);
    for (int i = 0; i < 5; ++i)
        view->tick(true);
    c = centre();
    EXPECT_EQ(c.getAlpha(), 0xFA);
    EXPECT_NEAR(c.getRed(), 220, 3);
    EXPECT_NEAR(c.getGreen(), 230, 3);
    EXPECT_NEAR(c.getBlue(), 255, 3);
}

TEST_P(DisplayKit, HoverRisesHalfTheRemainingWayPerTickAndFallsAfterExit)
{
    view->mouseMove(mouseAt(*view, 120 * s, 40 * s));
    EXPECT_EQ(view->hoveredIndex, TestDisplay::kKnob);
    DisplayControl& k = control(TestDisplay::kKnob);
    EXPECT_EQ(k.hoverTarget, 1.0f);
    const float rising[] = { 0.5f, 0.75f, 0.875f };
    for (float level : rising)
    {
        view->tick(true);
        EXPECT_EQ(k.hoverLevel, level);
    }
    view->tick(false);
    EXPECT_EQ(k.hoverLevel, 0.875f);
    view->mouseExit(mouseAt(*view, 0, 0));
    EXPECT_EQ(view->hoveredIndex, -1);
    EXPECT_EQ(k.hoverTarget, 0.0f);
    view->tick(true);
    EXPECT_EQ(k.hoverLevel, 0.4375f);
}

// ---------------------------------------------------------------- hit tests

TEST_P(DisplayKit, OverlappingControlsTheLaterOneIsPressedAndHovered)
{
    // (440, 40) lies on label A (400, 20, 60, 30) and on label B (430, 30, 60, 30)
    pressAtUnits(440, 40);
    EXPECT_EQ(view->pressedIndex, TestDisplay::kLabelB);
    EXPECT_EQ(view->pressedId, 11);
    // a label box takes both hooks and keeps its value
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].hook, 'c');
    EXPECT_EQ(view->calls[0].id, 11);
    EXPECT_EQ(view->calls[1].hook, 'v');
    EXPECT_EQ(view->calls[1].value, 0.6f);
    EXPECT_EQ(control(TestDisplay::kLabelB).value, 0.6f);
    EXPECT_EQ(control(TestDisplay::kLabelB).previousValue, -1.0f);
    EXPECT_EQ(control(TestDisplay::kLabelA).value, 0.3f);
    view->mouseUp(mouseAt(*view, 440 * s, 40 * s));

    view->mouseMove(mouseAt(*view, 440 * s, 40 * s));
    EXPECT_EQ(view->hoveredIndex, TestDisplay::kLabelB);
    // every control under the pointer lights up
    EXPECT_EQ(control(TestDisplay::kLabelA).hoverTarget, 1.0f);
    EXPECT_EQ(control(TestDisplay::kLabelB).hoverTarget, 1.0f);

    // (410, 24) is on A only
    view->mouseMove(mouseAt(*view, 410 * s, 24 * s));
    EXPECT_EQ(view->hoveredIndex, TestDisplay::kLabelA);
    EXPECT_EQ(control(TestDisplay::kLabelA).hoverTarget, 1.0f);
    EXPECT_EQ(control(TestDisplay::kLabelB).hoverTarget, 0.0f);

    // over empty space the last hovered control stays the hovered one, but nothing lights
    view->mouseMove(mouseAt(*view, 10 * s, 10 * s));
    EXPECT_EQ(view->hoveredIndex, TestDisplay::kLabelA);
    EXPECT_EQ(control(TestDisplay::kLabelA).hoverTarget, 0.0f);
}

TEST_P(DisplayKit, FaderTakesPressesBesideItAndAtItsEdges)
{
    // fader (500, 20, 20, 90): columns trunc(trunc(500 s) - 4 s) .. trunc(trunc(521 s) + 4 s),
    // rows trunc(20 s) .. trunc(111 s); value (py - 20 s) / (90 s), held to 0 .. 1
    struct Row
    {
        int px, py;
        bool hit;
        float value;
    };
    const std::vector<Row> atOne = {
        { 496, 60, true, 40.0f / 90.0f }, { 495, 60, false, 0.5f }, { 525, 60, true, 40.0f / 90.0f },
        { 526, 60, false, 0.5f },         { 510, 20, true, 0.0f },  { 510, 110, true, 1.0f },
        { 510, 111, true, 1.0f },         { 510, 112, false, 0.5f }, { 510, 19, false, 0.5f },
    };
    const std::vector<Row> atOneAndAHalf = {
        { 744, 90, true, 60.0f / 135.0f }, { 743, 90, false, 0.5f }, { 787, 90, true, 60.0f / 135.0f },
        { 788, 90, false, 0.5f },          { 765, 30, true, 0.0f },  { 765, 165, true, 1.0f },
        { 765, 166, true, 1.0f },          { 765, 167, false, 0.5f }, { 765, 29, false, 0.5f },
    };
    for (const Row& row : s == 1.0f ? atOne : atOneAndAHalf)
    {
        SCOPED_TRACE(testing::Message() << "pixel " << row.px << ", " << row.py);
        control(TestDisplay::kFader).value = 0.5f;
        view->calls.clear();
        view->mouseDown(mouseAt(*view, static_cast<float>(row.px), static_cast<float>(row.py)));
        if (row.hit)
        {
            EXPECT_EQ(view->pressedIndex, TestDisplay::kFader);
            EXPECT_EQ(view->calls.size(), 2u);
        }
        else
        {
            EXPECT_EQ(view->pressedIndex, -1);
            EXPECT_TRUE(view->calls.empty());
        }
        EXPECT_NEAR(control(TestDisplay::kFader).value, row.value, 1e-6f);
        view->mouseUp(mouseAt(*view, static_cast<float>(row.px), static_cast<float>(row.py)));
    }

    // a drag sets the value from the pointer's height as the press does
    view->mouseDown(mouseAt(*view, 510 * s, 20 * s));
    view->mouseDrag(mouseAt(*view, 510 * s, 50 * s));
    EXPECT_NEAR(control(TestDisplay::kFader).value, 1.0f / 3.0f, 1e-6f);
}

TEST_P(DisplayKit, PressOnEmptySpaceCallsNoHook)
{
    pressAtUnits(10, 10);
    EXPECT_EQ(view->pressedIndex, -1);
    EXPECT_EQ(view->pressedId, -1);
    EXPECT_TRUE(view->calls.empty());
    view->mouseDrag(mouseAt(*view, 10 * s, 10 * s - 50));
    EXPECT_TRUE(view->calls.empty());
}

TEST_P(DisplayKit, PressOnAControlWithANegativeIdCallsNoHookAndChangesNothing)
{
    pressAtUnits(606, 106);
    EXPECT_EQ(view->pressedIndex, TestDisplay::kNegative);
    EXPECT_EQ(view->pressedId, -5);
    EXPECT_TRUE(view->calls.empty());
    EXPECT_EQ(control(TestDisplay::kNegative).value, 0.0f);
}

// ---------------------------------------------------------------- popup

TEST_P(DisplayKit, PopupBoxIsSixPixelsWiderAndHigherThanItsText)
{
    const char* text = "Cutoff 1234 Hz";
    const int textWidth = static_cast<int>(std::ceil(juce::Font(12.0f).getStringWidthFloat(text)));
    const int textHeight = static_cast<int>(juce::Font(12.0f).getHeight());
    ASSERT_EQ(textHeight, 12);

    // the box's edges fall on whole pixels when the centre is whole for an even text width and
    // half-way for an odd one: centre x = (x + 10) * s
    float x = 60.0f;
    if (textWidth % 2 != 0)
        x = s == 1.0f ? 59.5f : 59.0f;
    auto popupView = makeView(false);
    DisplayControl* c = popupView->addControl(1, kControlCentredText, x, 20, 20, 20, "", 0.0f);
    ASSERT_NE(c, nullptr);
    c->showPopup = 1;
    c->setPopupText(text);

    const juce::Image image = snapshot(*popupView);
    writeSnapshot(image, s == 1.0f ? "kit-popup-1.png" : "kit-popup-15.png");
    const int cy = static_cast<int>(30 * s);
    const int cx = static_cast<int>(std::floor((x + 10.0f) * s));
    EXPECT_EQ(inkInRow(image, cy), textWidth + 6);
    EXPECT_EQ(inkInColumn(image, cx), textHeight + 6);

    const juce::Rectangle<int> box = inkBounds(image);
    EXPECT_EQ(box.getWidth(), textWidth + 6);
    EXPECT_EQ(box.getHeight(), textHeight + 6);
    EXPECT_EQ(box.getY(), cy - textHeight / 2 - 3);
    // a white one-pixel frame around a translucent black fill
    const juce::Colour frame = image.getPixelAt(box.getX(), cy);
    EXPECT_EQ(frame.getARGB(), 0xFFFFFFFFu);
    const juce::Colour fill = image.getPixelAt(box.getX() + 1, cy);
    EXPECT_EQ(fill.getAlpha(), 0xC8);
    EXPECT_EQ(fill.getRed(), 0);
}

// ---------------------------------------------------------------- limits of the records

TEST_P(DisplayKit, AddControlRefusesTheHundredAndTwentyNinth)
{
    auto full = makeView(false);
    for (int i = 0; i < MyCustomDisplay::kMaxDisplayControls; ++i)
        ASSERT_NE(full->addControl(i, kControlLabelBox, 0, 0, 10, 10, "x", 0.0f), nullptr) << i;
    EXPECT_EQ(full->addControl(128, kControlLabelBox, 0, 0, 10, 10, "x", 0.0f), nullptr);
    EXPECT_EQ(full->count, 128);
    EXPECT_EQ(full->findControl(128), nullptr);
    ASSERT_NE(full->findControl(127), nullptr);
    EXPECT_EQ(full->findControl(127), &full->controls[127]);
}

TEST_P(DisplayKit, OverLongCaptionsAndPopupTextsAreCut)
{
    auto v = makeView(false);
    const std::string longCaption(100, 'x');
    DisplayControl* c = v->addControl(1, kControlLabelBox, 0, 0, 10, 10, longCaption.c_str(), 0.25f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::strlen(c->text), 63u);
    EXPECT_EQ(std::string(c->text), std::string(63, 'x'));
    EXPECT_EQ(c->value, 0.25f);   // the field after the caption is untouched

    const std::string longPopup(300, 'p');
    c->setPopupText(longPopup.c_str());
    EXPECT_EQ(std::strlen(c->popupText), 255u);
    EXPECT_EQ(c->enabled, 1);   // the field after the popup text is untouched

    // a cut never splits a UTF-8 character
    const std::string accented = std::string(62, 'a') + "\xC3\xA9" + "b";
    c->setText(accented.c_str());
    EXPECT_EQ(std::string(c->text), std::string(62, 'a'));
    const std::string fits = std::string(61, 'a') + "\xC3\xA9";
    c->setText(fits.c_str());
    EXPECT_EQ(std::string(c->text), fits);
    c->setText(nullptr);
    EXPECT_EQ(c->text[0], 0);

    // records whose texts fill their buffers without a terminator, or hold broken UTF-8, still
    // paint (the kit reads no further than each buffer)
    DisplayControl* d = v->addControl(2, kControlCentredText, 20, 20, 100, 20, "", 0.0f);
    std::memset(d->text, 'W', sizeof(d->text));
    std::memset(d->popupText, 'P', sizeof(d->popupText));
    d->showPopup = 1;
    DisplayControl* e = v->addControl(3, kControlLabelBox, 20, 60, 100, 20, "", 0.0f);
    std::memcpy(e->text, "ab\xE2\x82", 5);
    const juce::Image image = snapshot(*v);
    EXPECT_TRUE(anyInk(image, { 0, 0, image.getWidth(), image.getHeight() }));
}

// ---------------------------------------------------------------- how it looks

TEST_P(DisplayKit, EveryKindPaints)
{
    control(TestDisplay::kFader).showPopup = 1;
    control(TestDisplay::kFader).setPopupText("50 %");
    view->mouseMove(mouseAt(*view, 120 * s, 40 * s));
    for (int i = 0; i < 6; ++i)
        view->tick(true);
    const juce::Image image = snapshot(*view);
    writeSnapshot(image, s == 1.0f ? "kit-1.png" : "kit-15.png");
    // the knob's outline ring crosses its top centre
    EXPECT_TRUE(anyInk(image, { static_cast<int>(120 * s) - 1, static_cast<int>(20 * s) - 1, 3, 3 }));
    // a repaint request of the dirty controls is accepted at any time
    view->repaintDirtyControls();
}

// ---------------------------------------------------------------- the hidden effects panel

TEST(DisplayKitPanels, EffectsPanelHoldsFiveKnobsWithCaptions)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    CFXView fx(nullptr, &editor);
    struct Row
    {
        int id;
        int kind;
        const char* text;
    };
    const Row rows[] = {
        { 200, kControlKnob, "Shuffle" },  { 201, kControlCentredText, "PATTERN SHUFFLE" },
        { 202, kControlKnob, "Drive" },    { 203, kControlCentredText, "Filter Drive" },
        { 204, kControlKnob, "Hipass" },   { 205, kControlCentredText, "Hipass" },
        { 206, kControlKnob, "Distort" },  { 207, kControlCentredText, "Distort" },
        { 208, kControlKnob, "Mode" },     { 209, kControlCentredText, "Mode" },
    };
    EXPECT_EQ(fx.count, 10);
    for (const Row& row : rows)
    {
        const DisplayControl* c = fx.findControl(row.id);
        ASSERT_NE(c, nullptr) << row.id;
        EXPECT_EQ(c->kind, row.kind) << row.id;
        EXPECT_STREQ(c->text, row.text);
    }
    EXPECT_FALSE(fx.isVisible());
}
}
