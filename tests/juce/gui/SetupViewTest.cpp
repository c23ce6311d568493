// The setup page: its child sliders (layout, binding by component ID, the served shuffle and
// tempo knobs and their round trips), the option check boxes and their labels, the VCO model
// selector, and the refresh on every tick whether shown or not. Mouse events are built here and
// handed to the view directly; ticks are called directly; the sliders' asynchronous
// notifications are delivered by running the message loop briefly.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BetweenCheckAndWrite.h"
#include "CPreferencesView.h"
#include "CustomKnob.h"
#include "CustomSlider.h"
#include "MyCustomDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"
#include "ViewMouseEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using viewtest::mouseAt;

// Delivers the sliders' pending asynchronous notifications.
void deliverNotifications()
{
    for (int i = 0; i < 4; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
}

struct SetupPage
{
    explicit SetupPage(float s = 1.0f) : scale(s)
    {
        editor.stopTimer();   // the test ticks by itself
        view.setSequencer(processor.getSynth());
        view.setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        view.setScale(s);
        refresh();
    }

    int px(float units) const { return static_cast<int>(units * scale); }

    void click(float ux, float uy)
    {
        const auto e = mouseAt(view, px(ux), px(uy));
        view.mouseMove(e);
        view.mouseDown(e);
        view.mouseUp(e);
    }

    // One timer tick of a hidden page and the notifications it causes.
    void refresh()
    {
        view.tick(false);
        deliverNotifications();
    }

    Pattern& pattern() { return processor.getSynth()->getCurrentPattern(); }
    Synth303& synth() { return *processor.getSynth(); }
    int shuffleByte() { return static_cast<int>((pattern().header >> 8) & 0xFF); }
    DisplayControl& control(int id) { return *view.findControl(id); }

    float scale;
    PluginProcessor processor;
    PluginEditor editor { processor };
    CPreferencesView view { nullptr, &editor };
};

class SetupViewScaled : public testing::TestWithParam<float>
{
};

struct SliderRow
{
    const char* name;
    int x, y, w, h;
    const char* parameter;   // bound by the editor; null for the two the view serves
};

const SliderRow kSliderRows[] = {
    { "Reso Trim", 134, 8, 64, 64, kParameterResoTrim },          { "Gate Trim", 134, 74, 64, 64, kParameterGateTrim },
    { "Detune", 501, 8, 64, 64, kParameterDetune },               { "Bass Boost", 501, 74, 64, 64, kParameterBassBoost },
    { "Noise Level", 407, 74, 64, 64, kParameterVCANoiseLevel }, { "VCF Trim", 554, 8, 64, 64, kParameterVCFTrim },
    { "Treble Boost", 554, 74, 64, 64, kParameterTrebleBoost },   { "Drive", 216, 8, 64, 64, kParameterDrive },
    { "Highpass", 324, 8, 64, 64, kParameterHighpass },          { "VCO Flutter", 324, 74, 64, 64, kParameterVCOFlutter },
    { "Distortion", 270, 8, 64, 64, kParameterDistort },          { "shuffleKnob", 216, 74, 64, 64, nullptr },
    { "tempoKnob", 270, 74, 64, 64, nullptr },                    { "Dist Mode", 405, 32, 64, 16, kParameterDistortMode },
};
}

// ---------------------------------------------------------------- child sliders

TEST_P(SetupViewScaled, SlidersInCreationOrderScaledWithTheView)
{
    const float s = GetParam();
    SetupPage page(s);
    ASSERT_EQ(page.view.getSliderCount(), 14);
    for (int i = 0; i < 14; ++i)
    {
        const SliderRow& row = kSliderRows[i];
        ResizeableSlider* slider = page.view.getSlider(i);
        EXPECT_EQ(slider->getName(), row.name);
        EXPECT_EQ(slider->getComponentID(), row.name);
        EXPECT_EQ(slider->getParentComponent(), &page.view);
        EXPECT_TRUE(slider->isVisible());
        EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(static_cast<int>(row.x * s), static_cast<int>(row.y * s),
                                                            static_cast<int>(row.w * s), static_cast<int>(row.h * s)))
            << row.name;
        EXPECT_FLOAT_EQ(slider->scale, s);
        EXPECT_EQ(slider->getMinimum(), 0.0);
        EXPECT_EQ(slider->getMaximum(), 1.0);
        EXPECT_EQ(slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        if (i < 13)
        {
            EXPECT_NE(dynamic_cast<CustomKnob*>(slider), nullptr) << row.name;
            EXPECT_EQ(slider->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
            EXPECT_EQ(slider->getInterval(), 0.0);
        }
        else
        {
            EXPECT_NE(dynamic_cast<CustomSlider*>(slider), nullptr) << row.name;
            EXPECT_EQ(slider->getSliderStyle(), juce::Slider::LinearHorizontal);
            EXPECT_EQ(slider->getInterval(), 1.0);
        }
    }
    EXPECT_EQ(page.view.getShuffleKnob(), page.view.getSlider(11));
    EXPECT_EQ(page.view.getTempoKnob(), page.view.getSlider(12));
}

INSTANTIATE_TEST_SUITE_P(Scales, SetupViewScaled, testing::Values(1.0f, 1.5f));

TEST(SetupView, LayoutFollowsTheScaleSetBeforeOrAfterTheBounds)
{
    SetupPage page;
    page.view.setScale(1.5f);
    page.view.setBounds(0, 0, 933, 199);
    EXPECT_EQ(page.view.findChildWithID("Dist Mode")->getBounds(), juce::Rectangle<int>(607, 48, 96, 24));
    page.view.setBounds(0, 0, 1244, 266);
    page.view.setScale(2.0f);
    EXPECT_EQ(page.view.findChildWithID("tempoKnob")->getBounds(), juce::Rectangle<int>(540, 148, 128, 128));
}

TEST(SetupView, EditorFindsItsTwelveSlidersByComponentId)
{
    SetupPage page;
    for (const char* id : { "Gate Trim", "Reso Trim", "VCF Trim", "Detune", "Bass Boost", "Noise Level", "Treble Boost",
                            "VCO Flutter", "Drive", "Distortion", "Highpass" })
        EXPECT_NE(dynamic_cast<CustomKnob*>(page.view.findChildWithID(id)), nullptr) << id;
    EXPECT_NE(dynamic_cast<CustomSlider*>(page.view.findChildWithID("Dist Mode")), nullptr);
}

// The editor binds the sliders with attachments and listens to them as well; here the test
// attaches them itself to show that a slider moves its parameter and the parameter its slider,
// and that the view's own listener leaves the settings alone.
TEST(SetupView, AttachedSlidersMoveTheirParameters)
{
    SetupPage page;
    auto& state = page.processor.getValueTreeState();
    for (const SliderRow& row : kSliderRows)
    {
        if (row.parameter == nullptr)
            continue;
        auto* slider = dynamic_cast<juce::Slider*>(page.view.findChildWithID(row.name));
        ASSERT_NE(slider, nullptr) << row.name;
        juce::AudioProcessorValueTreeState::SliderAttachment attachment(state, row.parameter, *slider);
        const double tempo = page.processor.Tempo;
        const int shuffle = page.shuffleByte();

        slider->setValue(1.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(page.processor.getParameterValue(row.parameter), 1.0f) << row.name;
        if (slider->getInterval() == 0.0)
        {
            slider->setValue(0.25, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ(page.processor.getParameterValue(row.parameter), 0.25f) << row.name;
        }
        state.getParameter(row.parameter)->setValueNotifyingHost(0.0f);
        EXPECT_EQ(slider->getValue(), 0.0) << row.name;
        deliverNotifications();
        EXPECT_EQ(page.processor.Tempo, tempo);
        EXPECT_EQ(page.shuffleByte(), shuffle);
    }
}

// ---------------------------------------------------------------- check boxes and labels

namespace
{
// The seven check boxes: id, the box's and the label's rows in reference units, the setting.
struct CheckboxRow
{
    int id;
    float boxY, labelY;
    int PluginProcessor::*setting;
};
const CheckboxRow kCheckboxRows[] = {
    { 100, 24, 19, &PluginProcessor::UseVibrato },    { 101, 40, 35, &PluginProcessor::VCAClicks },
    { 102, 56, 51, &PluginProcessor::VCANoise },      { 103, 72, 67, &PluginProcessor::SyncMode },
    { 104, 88, 83, &PluginProcessor::MidiMode },      { 105, 104, 99, &PluginProcessor::VCOPhaseReset },
    { 106, 120, 115, &PluginProcessor::OutputClipping },
};
} // namespace

TEST_P(SetupViewScaled, LabelAndCheckboxClicksToggleTheirSettings)
{
    const float s = GetParam();
    SetupPage page(s);
    for (const CheckboxRow& row : kCheckboxRows)
    {
        int& setting = page.processor.*row.setting;
        const int start = setting;
        page.refresh();
        EXPECT_EQ(page.control(row.id).value, static_cast<float>(start)) << row.id;

        page.click(60.0f, row.labelY + 8.0f);   // the label
        EXPECT_EQ(setting, 1 - start) << row.id;
        page.refresh();
        EXPECT_EQ(page.control(row.id).value, static_cast<float>(1 - start)) << row.id;

        page.click(29.0f, row.boxY + 4.0f);     // the box
        EXPECT_EQ(setting, start) << row.id;
        page.refresh();
        EXPECT_EQ(page.control(row.id).value, static_cast<float>(start)) << row.id;
    }
}

// A check box's setting at the ends of an int (a damaged state) flips to 1 - value held within an
// int: INT_MIN gives INT_MAX, and INT_MAX gives -2147483646; the box and its label alike.
TEST(SetupView, FlipsOfSettingsAtTheEndsOfAnIntStayWithinAnInt)
{
    SetupPage page;
    for (const CheckboxRow& row : kCheckboxRows)
    {
        int& setting = page.processor.*row.setting;
        setting = INT32_MIN;
        page.refresh();
        page.click(29.0f, row.boxY + 4.0f);     // the box
        EXPECT_EQ(setting, INT32_MAX) << row.id;
        page.refresh();
        page.click(60.0f, row.labelY + 8.0f);   // the label
        EXPECT_EQ(setting, -2147483646) << row.id;
        setting = 0;
    }
}

TEST(SetupView, NoteModeLabelStopsTheSequencer)
{
    SetupPage page;
    page.processor.MidiMode = 0;
    page.synth().running = 1;
    page.synth().runRequest = 1;
    page.click(60.0f, 91.0f);   // "Note Mode"
    EXPECT_EQ(page.processor.MidiMode, 1);
    EXPECT_EQ(page.synth().noteModeFlag, 1);
    EXPECT_EQ(page.synth().running, 0);
    page.click(29.0f, 92.0f);   // its box: back to the pattern mode
    EXPECT_EQ(page.processor.MidiMode, 0);
}

TEST(SetupView, LimiterClickRefreshesAtOnce)
{
    SetupPage page;
    page.processor.OutputClipping = 1;
    page.refresh();
    page.processor.UseVibrato = 1;   // changed elsewhere since the last tick
    page.click(60.0f, 123.0f);       // the label "Output Limiter"
    EXPECT_EQ(page.processor.OutputClipping, 0);
    EXPECT_EQ(page.control(106).value, 0.0f);
    EXPECT_EQ(page.control(100).value, 1.0f);
}

TEST(SetupView, HiddenPageFollowsTheSettings)
{
    SetupPage page;
    page.processor.VCOMode = 0;
    page.processor.VCANoise = 1;
    page.processor.SyncMode = 0;
    page.view.tick(false);
    EXPECT_EQ(page.control(99).value, 0.0f);
    EXPECT_EQ(page.control(102).value, 1.0f);
    EXPECT_EQ(page.control(103).value, 0.0f);
    EXPECT_EQ(page.view.frameCounter, 0);   // no animation while hidden
}

// ---------------------------------------------------------------- VCO model selector

TEST_P(SetupViewScaled, VcoModelFromTheClickPosition)
{
    const float s = GetParam();
    SetupPage page(s);
    page.processor.VCOMode = 2;
    page.refresh();
    EXPECT_EQ(page.control(99).value, 2.0f);   // shows 3
    EXPECT_EQ(page.control(99).kind, kControlSelector);

    // x 5, width 32: below 17 % of the width gives 0, from 67 % on gives 2, 1 between
    struct Case
    {
        float ux;
        int mode;
    };
    for (const Case& c : { Case { 8.0f, 0 }, Case { 21.0f, 1 }, Case { 30.6f, 2 }, Case { 6.0f, 0 }, Case { 36.0f, 2 } })
    {
        page.click(c.ux, 14.0f);
        EXPECT_EQ(page.processor.VCOMode, c.mode) << c.ux;
        page.refresh();
        EXPECT_EQ(page.control(99).value, static_cast<float>(c.mode));
    }

    // the caption "VCO Mode" shares the id but has no positions: it leaves the model alone
    for (int i = 0; i < 3; ++i)
    {
        page.click(60.0f, 12.0f);
        EXPECT_EQ(page.processor.VCOMode, 2);
    }
}

// A stored state may hold any number for the settings the page mirrors. The selector draws a
// value outside its three positions at its nearest end, each check box a value outside 0 and 1
// at its nearest end; the settings themselves stay as they were read, and a press on the
// selector still picks the position under the pointer.
TEST(SetupView, SettingsOutsideTheirPositionsAreDrawnAtTheNearestEnd)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case
    {
        const char* name;
        int selector, box;         // VCOMode, and each of the seven check boxes' settings
        int selectorEnd, boxEnd;   // drawn as these
    };
    const Case cases[] = {
        { "INT_MIN", kMin, kMin, 0, 0 },
        { "-1", -1, -1, 0, 0 },
        { "one past the last position", 3, 2, 2, 1 },
        { "INT_MAX", kMax, kMax, 2, 1 },
    };
    using Setting = int PluginProcessor::*;
    const Setting boxes[] = { &PluginProcessor::UseVibrato,    &PluginProcessor::VCAClicks, &PluginProcessor::VCANoise,
                              &PluginProcessor::SyncMode,      &PluginProcessor::MidiMode,
                              &PluginProcessor::VCOPhaseReset, &PluginProcessor::OutputClipping };
    // the selector (x 5, y 8, 32 x 12) and the boxes (x 25, y 24 + 16 k, 8 x 8), with a margin
    std::vector<juce::Rectangle<int>> areas { { 3, 6, 36, 16 } };
    for (int k = 0; k < 7; ++k)
        areas.push_back({ 23, 22 + 16 * k, 12, 12 });

    auto draw = [](int selector, int box, bool keep, const Setting(&settings)[7])
    {
        SetupPage page;
        page.processor.VCOMode = selector;
        for (Setting setting : settings)
            page.processor.*setting = box;
        page.refresh();
        const juce::Image image = page.view.createComponentSnapshot(page.view.getLocalBounds(), true, 1.0f);
        if (keep)
        {
            EXPECT_EQ(page.processor.VCOMode, selector);
            for (Setting setting : settings)
                EXPECT_EQ(page.processor.*setting, box);
            EXPECT_EQ(page.control(99).value, static_cast<float>(selector));
            page.click(8.0f, 14.0f);   // the selector's left sixth
            EXPECT_EQ(page.processor.VCOMode, 0);
        }
        return image;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::Image drawn = draw(c.selector, c.box, true, boxes);
        const juce::Image end = draw(c.selectorEnd, c.boxEnd, false, boxes);
        for (const auto& area : areas)
        {
            int differing = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    differing += drawn.getPixelAt(x, y) != end.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "pixels differ in " << area.toString();
        }
    }
    // the two ends and the boxes' two states do look different
    const juce::Image left = draw(0, 0, false, boxes);
    const juce::Image right = draw(2, 1, false, boxes);
    for (const auto& area : areas)
    {
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                differing += left.getPixelAt(x, y) != right.getPixelAt(x, y) ? 1 : 0;
        EXPECT_GT(differing, 10) << area.toString();
    }
}

// ---------------------------------------------------------------- served knobs

TEST(SetupView, EveryShuffleByteSurvivesTheRefresh)
{
    SetupPage page;
    Pattern& pattern = page.pattern();
    pattern.setLength(13);
    pattern.setTriplet(true);
    for (int step = 1; step <= 128; ++step)
    {
        const int b = step % 128;   // 1 .. 127, then 0: every value a change from the last
        pattern.setShuffle(b);
        page.refresh();
        EXPECT_EQ(page.view.getShuffleKnob()->getValue(), static_cast<double>(static_cast<float>(b) / 127.0f)) << b;
        EXPECT_EQ(page.shuffleByte(), b);
        EXPECT_EQ(pattern.getLength(), 13);
        EXPECT_TRUE(pattern.isTriplet());
        EXPECT_EQ(page.editor.getInfoText(), "Pattern Shuffle: " + juce::String(b));
        EXPECT_EQ(page.editor.infoTicks, 10);
    }
}

TEST(SetupView, ShuffleByteAboveTheKnobComesBackAs127)
{
    SetupPage page;
    page.pattern().setShuffle(64);
    page.refresh();
    EXPECT_EQ(page.view.getShuffleKnob()->getValue(), static_cast<double>(64.0f / 127.0f));
    page.pattern().header = (page.pattern().header & ~0xFF00u) | (200u << 8);
    page.refresh();
    EXPECT_EQ(page.view.getShuffleKnob()->getValue(), 1.0);
    EXPECT_EQ(page.shuffleByte(), 127);
}

TEST(SetupView, ShuffleKnobTurnedByHand)
{
    SetupPage page;
    page.view.getShuffleKnob()->setValue(0.5, juce::sendNotificationSync);
    EXPECT_EQ(page.shuffleByte(), 63);   // (int)(0.5 x 127)
    EXPECT_EQ(page.editor.getInfoText(), "Pattern Shuffle: 63");
    page.refresh();
    EXPECT_EQ(page.shuffleByte(), 63);
}

TEST(SetupView, EveryIntegerTempoInTheKnobsTravelSurvivesTheRefresh)
{
    SetupPage page;
    Synth303& synth = page.synth();
    for (int t = 61; t <= 179; ++t)
    {
        page.processor.Tempo = t;
        page.refresh();
        EXPECT_EQ(page.view.getTempoKnob()->getValue(), static_cast<double>(static_cast<float>((t - 120.0) / 119.0 + 0.5)));
        EXPECT_EQ(page.processor.Tempo, static_cast<double>(t)) << t;
        EXPECT_EQ(synth.bpm, static_cast<double>(t)) << t;   // the voice plays what the status line shows
        EXPECT_DOUBLE_EQ(synth.samplesPerStep, synth.sampleRate / (t / 60.0 * 4.0));
    }
}

TEST(SetupView, TempoOutsideTheKnobsTravelIsClamped)
{
    SetupPage page;
    struct Case
    {
        double stored;
        double knob;
        double tempo;
    };
    const Case cases[] = {
        { 200.0, 1.0, 179.5 }, { 300.0, 1.0, 179.5 }, { 180.0, 1.0, 179.5 }, { 60.0, 0.0, 60.5 },
        { 20.0, 0.0, 60.5 },   { -10.0, 0.0, 60.5 },  { 0.0, 0.0, 60.5 },     { 120.0, 0.5, 120.0 },
        { 179.5, 1.0, 179.5 }, { 60.5, 0.0, 60.5 },   { 98.6, -1.0, 98.6 },
    };
    for (const Case& c : cases)
    {
        page.processor.Tempo = 150.0;   // the knob starts away from both ends
        page.refresh();
        page.processor.Tempo = c.stored;
        page.refresh();
        if (c.knob >= 0.0)
        {
            EXPECT_EQ(page.view.getTempoKnob()->getValue(), c.knob) << c.stored;
        }
        EXPECT_DOUBLE_EQ(page.processor.Tempo, c.tempo) << c.stored;
        EXPECT_EQ(page.synth().bpm, page.processor.Tempo) << c.stored;
        EXPECT_DOUBLE_EQ(page.synth().samplesPerStep, 44100.0 / (c.tempo / 60.0 * 4.0)) << c.stored;
    }
}

TEST(SetupView, TempoKnobTurnedByHand)
{
    SetupPage page;
    page.view.getTempoKnob()->setValue(0.75, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(page.processor.Tempo, 149.75);   // (0.75 - 0.5) x 119 + 120
    EXPECT_DOUBLE_EQ(page.synth().bpm, 149.75);
    page.refresh();
    EXPECT_DOUBLE_EQ(page.processor.Tempo, 149.75);
    page.view.getTempoKnob()->setValue(0.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(page.processor.Tempo, 60.5);
}

// Pattern 0 (current) swings 20 and pattern 1 90, shown; then pattern 0's swing becomes 50, the
// status line is cleared and a tick moves the knob to 50 / 127, its notification on its way.
static void queueSwingEcho(SetupPage& page)
{
    Synth303& synth = page.synth();
    synth.patternBank[0].setShuffle(20);
    synth.patternBank[1].setShuffle(90);
    synth.currentPattern = 0;
    page.refresh();
    synth.patternBank[0].setShuffle(50);
    page.editor.setInfoText("", 0);
    page.view.tick(false);
}

// A tick shows pattern 0's swing and queues the knob's notification; before it arrives the
// current pattern or its swing changes (a MIDI pattern select on the audio thread, a menu's
// swing item). The late echo writes nothing over the newer value; with nothing changed it
// writes the same swing back and names it, as always.
TEST(SetupView, ASwingEchoNeverWritesIntoAnotherPatternOrOverANewerSwing)
{
    struct Case
    {
        const char* name;
        int selectBeforeDelivery;   // -1: stays on pattern 0
        int swingBeforeDelivery;    // -1: pattern 0 keeps its swing
        int pattern0, pattern1;     // the swings afterwards
        const char* status;
    };
    const Case cases[] = {
        { "pattern 1 selected", 1, -1, 50, 90, "" },
        { "swing set again", -1, 70, 70, 90, "" },
        { "nothing changed", -1, -1, 50, 90, "Pattern Shuffle: 50" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetupPage page;
        Synth303& synth = page.synth();
        queueSwingEcho(page);
        if (c.selectBeforeDelivery >= 0)
            synth.currentPattern = c.selectBeforeDelivery;
        if (c.swingBeforeDelivery >= 0)
            synth.patternBank[0].setShuffle(c.swingBeforeDelivery);
        deliverNotifications();
        EXPECT_EQ(synth.patternBank[0].getShuffle(), c.pattern0);
        EXPECT_EQ(synth.patternBank[1].getShuffle(), c.pattern1);
        EXPECT_EQ(page.editor.getInfoText(), c.status);

        // the next tick shows the current pattern's swing, and its echo keeps it
        page.refresh();
        EXPECT_EQ(page.view.getShuffleKnob()->getValue(),
                  static_cast<double>(static_cast<float>(page.shuffleByte()) / 127.0f));
        EXPECT_EQ(synth.patternBank[0].getShuffle(), c.pattern0);
        EXPECT_EQ(synth.patternBank[1].getShuffle(), c.pattern1);
    }
}

// The tempo knob's echo and a tempo set between the tick and its delivery (a restored state, a
// host's tempo): the newer tempo stays, and the next tick's echo hands it to the sequencer as
// the knob shows it. A tempo beyond the knob's travel therefore ends at the travel's end, as
// after any refresh, also where the knob already stood there. With nothing changed the echo
// hands the shown tempo over at once.
TEST(SetupView, ATempoEchoNeverWritesOverANewerTempo)
{
    struct Case
    {
        double shown, setBeforeDelivery;
        double afterDelivery, afterNextTick;
    };
    const Case cases[] = {
        { 150.0, 90.0, 90.0, 90.0 },
        { 150.0, 200.0, 200.0, 179.5 },
        { 200.0, 190.0, 190.0, 179.5 },   // the knob stays at its end
        { 20.0, 40.0, 40.0, 60.5 },
        { 150.0, 150.0, 150.0, 150.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        SCOPED_TRACE(c.setBeforeDelivery);
        SetupPage page;
        page.processor.Tempo = c.shown;
        page.view.tick(false);   // the knob moves to the shown tempo's place; its notification is on its way
        page.processor.Tempo = c.setBeforeDelivery;
        deliverNotifications();
        EXPECT_EQ(page.processor.Tempo, c.afterDelivery);
        if (c.setBeforeDelivery != c.shown)
        {
            EXPECT_NE(page.synth().bpm, std::min(std::max(c.shown, 60.5), 179.5));
        }
        page.refresh();
        EXPECT_DOUBLE_EQ(page.processor.Tempo, c.afterNextTick);
        EXPECT_DOUBLE_EQ(page.synth().bpm, c.afterNextTick);
        EXPECT_DOUBLE_EQ(page.synth().samplesPerStep, 44100.0 / (c.afterNextTick / 60.0 * 4.0));
    }
}

// Between the knob listener's check of an echo and its write, the audio thread selects another
// pattern or a host sets another tempo. The write goes where the check looked and compares with
// what the check read: pattern 0 gets the swing the tick showed, pattern 1 keeps its own, the
// newer tempo stays and the next tick hands it to the sequencer.
TEST(SetupView, AnEchoWritesWhereItsCheckLooked)
{
    {
        SCOPED_TRACE("swing");
        SetupPage page;
        Synth303& synth = page.synth();
        queueSwingEcho(page);
        BetweenCheckAndWrite select("shuffleKnob", [&] { synth.currentPattern = 1; });
        deliverNotifications();
        EXPECT_GE(select.checks, 1);
        EXPECT_EQ(synth.currentPattern, 1);
        EXPECT_EQ(synth.patternBank[0].getShuffle(), 50);
        EXPECT_EQ(synth.patternBank[1].getShuffle(), 90);
    }
    {
        SCOPED_TRACE("tempo");
        SetupPage page;
        page.processor.Tempo = 150.0;
        page.view.tick(false);   // the knob moves to 150's place; its notification is on its way
        BetweenCheckAndWrite hostTempo("tempoKnob", [&] { page.processor.Tempo = 90.0; });
        deliverNotifications();
        EXPECT_GE(hostTempo.checks, 1);
        EXPECT_EQ(page.processor.Tempo, 90.0);
    }
    {
        SCOPED_TRACE("tempo, the next tick");
        SetupPage page;
        page.processor.Tempo = 150.0;
        page.view.tick(false);
        {
            BetweenCheckAndWrite hostTempo("tempoKnob", [&] { page.processor.Tempo = 90.0; });
            deliverNotifications();
        }
        page.refresh();
        EXPECT_EQ(page.processor.Tempo, 90.0);
        EXPECT_DOUBLE_EQ(page.synth().bpm, 90.0);
    }
}

// A turn by hand while the refresh's notification is still on its way writes as always: into
// the pattern that is current now, and the tempo it points at. The echo that was on its way
// never arrives after it.
TEST(SetupView, KnobsTurnedByHandWhileAnEchoIsOnItsWayStillWrite)
{
    SetupPage page;
    Synth303& synth = page.synth();
    synth.patternBank[0].setShuffle(50);
    synth.patternBank[1].setShuffle(90);
    page.processor.Tempo = 150.0;
    page.view.tick(false);
    synth.currentPattern = 1;
    page.view.getShuffleKnob()->setValue(0.5, juce::sendNotificationSync);
    page.view.getTempoKnob()->setValue(0.75, juce::sendNotificationSync);
    EXPECT_EQ(synth.patternBank[1].getShuffle(), 63);   // (int)(0.5 x 127)
    EXPECT_DOUBLE_EQ(page.processor.Tempo, 149.75);    // (0.75 - 0.5) x 119 + 120
    deliverNotifications();
    EXPECT_EQ(synth.patternBank[0].getShuffle(), 50);
    EXPECT_EQ(synth.patternBank[1].getShuffle(), 63);
    EXPECT_DOUBLE_EQ(page.processor.Tempo, 149.75);
    EXPECT_DOUBLE_EQ(synth.bpm, 149.75);
}

// ---------------------------------------------------------------- captions

TEST(SetupView, CaptionClicksChangeNoSetting)
{
    SetupPage page;
    PluginProcessor& p = page.processor;
    auto settings = [&] {
        return juce::Array<double> { (double) p.VCOMode, (double) p.UseVibrato, (double) p.VCAClicks, (double) p.VCANoise,
                                     (double) p.SyncMode, (double) p.MidiMode, (double) p.VCOPhaseReset,
                                     (double) p.OutputClipping, p.Tempo, (double) page.pattern().header,
                                     (double) p.midiLearnTarget };
    };
    const auto before = settings();
    // "VCO OFFS", "RESO TRIM", "DIST MODE", "TREBLE", "SHUFFLE", "DRIVE"
    for (const auto& point : { juce::Point<float>(300, 70), juce::Point<float>(140, 2), juce::Point<float>(380, 2),
                               juce::Point<float>(590, 70), juce::Point<float>(200, 70), juce::Point<float>(200, 2) })
    {
        page.click(point.x, point.y);
        page.refresh();
        EXPECT_EQ(settings(), before) << point.x << ", " << point.y;
    }
}

TEST(SetupView, LabelsAndCaptionsInPlace)
{
    SetupPage page;
    int labels = 0, captions = 0;
    for (int i = 0; i < page.view.count; ++i)
    {
        const DisplayControl& c = page.view.controls[i];
        if (c.kind == kControlLeftText)
        {
            ++labels;
            EXPECT_EQ(c.fontSize, 14.0f);
            EXPECT_EQ(c.x, 40.0f);
            EXPECT_EQ(c.width, 100.0f);
            EXPECT_EQ(c.height, 16.0f);
        }
        if (c.kind == kControlCentredText)
        {
            ++captions;
            EXPECT_EQ(c.fontSize, 12.0f);
            EXPECT_TRUE(c.id < 99 || c.id > 106) << c.text;
        }
    }
    EXPECT_EQ(labels, 8);
    EXPECT_EQ(captions, 14);
    EXPECT_EQ(page.view.count, 30);
    EXPECT_STREQ(page.view.controls[8 + 5].text, "Note Mode");
    EXPECT_EQ(page.view.controls[8 + 5].id, 104);
    EXPECT_STREQ(page.view.controls[5].text, "Midi Mode");
}

// The editor's own page: its attachments move the parameters, and the parameters the knobs.
TEST(SetupView, EditorBindsItsPageToTheParameters)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    editor.stopTimer();
    CPreferencesView* view = editor.getSetupView();
    ASSERT_NE(view, nullptr);
    for (const SliderRow& row : kSliderRows)
    {
        if (row.parameter == nullptr)
            continue;
        auto* slider = dynamic_cast<juce::Slider*>(view->findChildWithID(row.name));
        ASSERT_NE(slider, nullptr) << row.name;
        slider->setValue(1.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(processor.getParameterValue(row.parameter), 1.0f) << row.name;
        processor.getValueTreeState().getParameter(row.parameter)->setValueNotifyingHost(0.0f);
        EXPECT_EQ(slider->getValue(), 0.0) << row.name;
    }
}
