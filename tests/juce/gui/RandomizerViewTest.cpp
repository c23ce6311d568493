// The advanced randomiser page: its controls against the processor's AdvancedRandom record
// (both ways, over whole ranges), live re-randomising with undo, the seed history, MIDI learn
// targets and badges, and the faders as drawn. Mouse events are built here and handed to the
// view directly; ticks are called directly.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "CAdvancedRandomView.h"
#include "MyCustomDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "RuntimeRandom.h"
#include "Synth303.h"
#include "ViewMouseEvents.h"

#include <cstring>
#include <memory>

namespace
{
using viewtest::mouseAt;

struct RandomizerPage
{
    explicit RandomizerPage(float s = 1.0f) : scale(s)
    {
        editor.stopTimer();   // the test ticks by itself
        gViewStrokeWidth = 1.5f;
        view.setSequencer(processor.getSynth());
        view.setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        view.setScale(s);
    }

    // Pixel of a point given in layout units.
    int px(float units) const { return static_cast<int>(units * scale); }

    void click(float ux, float uy)
    {
        const auto e = mouseAt(view, px(ux), px(uy));
        view.mouseMove(e);
        view.mouseDown(e);
        view.mouseUp(e);
    }

    void pressAndDrag(float ux, float uy, int dy)
    {
        const auto down = mouseAt(view, px(ux), px(uy));
        view.mouseMove(down);
        view.mouseDown(down);
        const auto drag = mouseAt(view, px(ux), px(uy) + dy, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                  { px(ux), px(uy) });
        view.mouseDrag(drag);
        view.mouseUp(drag);
    }

    // A press on no control: nothing changes in the controls, but the view writes the record.
    void touchEmpty() { click(500.0f, 125.0f); }

    AdvancedRandom& settings() { return processor.AdvancedRandom; }
    Pattern& pattern() { return processor.getSynth()->getCurrentPattern(); }
    DisplayControl& control(int id) { return *view.findControl(id); }

    float scale;
    PluginProcessor processor;
    PluginEditor editor { processor };
    CAdvancedRandomView view { nullptr, &editor };
};

bool samePattern(const Pattern& a, const Pattern& b)
{
    return std::memcmp(&a, &b, sizeof(Pattern)) == 0;
}

bool sameSettings(const AdvancedRandom& a, const AdvancedRandom& b)
{
    return std::memcmp(&a, &b, sizeof(AdvancedRandom)) == 0;
}

class RandomizerViewScaled : public testing::TestWithParam<float>
{
};
}

// ---------------------------------------------------------------- layout

TEST(RandomizerView, ControlsInTheirPlaces)
{
    RandomizerPage page;
    struct Row
    {
        int id, kind;
        float x, y, w, h;
        const char* text;
    };
    const Row rows[] = {
        { 105, kControlNoteKnob, 420, 50, 50, 50, "Root" }, { 101, kControlFader, 160, 26, 15, 80, "Note" },
        { 102, kControlFader, 220, 26, 15, 80, "Gate" },    { 103, kControlFader, 280, 26, 15, 80, "Slide" },
        { 104, kControlFader, 340, 26, 15, 80, "Accent" },  { 106, kControlToggle, 0, 90, 17, 17, "C" },
        { 107, kControlToggle, 10, 70, 17, 17, "C#" },      { 111, kControlToggle, 60, 90, 17, 17, "F" },
        { 116, kControlToggle, 110, 70, 17, 17, "A#" },     { 117, kControlToggle, 120, 90, 17, 17, "B" },
        { 121, kControlToggle, 10, 30, 17, 17, "-2" },      { 122, kControlToggle, 100, 30, 17, 17, "+2" },
        { 118, kControlToggle, 525, 58, 80, 20, "Fix Scale" }, { 123, kControlToggle, 525, 85, 80, 40, "Apply" },
        { 124, kControlToggle, 525, 3, 80, 20, "Next Seed" }, { 125, kControlToggle, 525, 30, 80, 20, "Prev Seed" },
        { 129, kControlCentredText, 308, 110, 80, 20, "100%" },
    };
    for (const Row& r : rows)
    {
        const DisplayControl* c = page.view.findControl(r.id);
        ASSERT_NE(c, nullptr) << r.id;
        EXPECT_EQ(c->kind, r.kind) << r.id;
        EXPECT_EQ(c->x, r.x) << r.id;
        EXPECT_EQ(c->y, r.y) << r.id;
        EXPECT_EQ(c->width, r.w) << r.id;
        EXPECT_EQ(c->height, r.h) << r.id;
        EXPECT_STREQ(c->text, r.text) << r.id;
    }
    EXPECT_EQ(page.view.count, 29);
    EXPECT_EQ(page.control(123).cornerRadius, 10.0f);
    EXPECT_EQ(page.control(124).fontSize, 14.0f);
}

// ---------------------------------------------------------------- faders and readouts

TEST_P(RandomizerViewScaled, FaderThumbAndReadoutShowTheDensity)
{
    const float s = GetParam();
    RandomizerPage page(s);
    page.settings().noteDensity = 37;
    page.view.tick(true);
    EXPECT_FLOAT_EQ(page.control(101).value, 0.63f);   // 63 % of the way down
    EXPECT_STREQ(page.control(126).text, "37%");

    // The thumb's top is at 26s - 2s + 80s x 0.63 = 74.4s, 4s high, over the track (2 wide at
    // the fader's centre 167.5s); its fill hides the track, its outline (1.5 wide) rims it.
    const juce::Image image = page.view.createComponentSnapshot(page.view.getLocalBounds(), true, 1.0f);
    const double top = 74.4 * s;
    const int column = static_cast<int>(167.5 * s);
    auto red = [&](double y) { return image.getPixelAt(column, static_cast<int>(y)).getRed(); };
    EXPECT_NEAR(red(top - 2.0 * s), 0x81, 6);     // the track above: #96DCE6FF on black
    EXPECT_GT(red(top), 150);                      // the outline's top edge
    EXPECT_LT(red(top + 2.0 * s), 8);              // the black fill
    EXPECT_GT(red(top + 4.0 * s), 150);            // the outline's bottom edge
    EXPECT_NEAR(red(top + 4.0 * s + 3.0), 0x81, 6);   // the track below
}

INSTANTIATE_TEST_SUITE_P(Scales, RandomizerViewScaled, testing::Values(1.0f, 1.5f));

TEST(RandomizerView, FaderPositionsAndReadoutsForDensities)
{
    RandomizerPage page;
    struct Case
    {
        int density;
        float position;
        const char* readout;
    };
    const Case cases[] = { { 0, 1.0f, "0%" },    { 100, 0.0f, "100%" }, { 1, 0.99f, "1%" },
                           { 40, 0.6f, "40%" },  { 46, 0.54f, "46%" },  { 50, 0.5f, "50%" },
                           // a damaged state's densities outside 0..100, the ends of an int among
                           // them, at the fader's nearer end
                           { INT32_MIN, 1.0f, "0%" }, { -1, 1.0f, "0%" }, { 101, 0.0f, "100%" },
                           { INT32_MAX, 0.0f, "100%" } };
    for (const Case& c : cases)
    {
        page.settings().noteDensity = c.density;
        page.settings().gateDensity = c.density;
        page.settings().slideDensity = c.density;
        page.settings().accentDensity = c.density;
        page.view.tick(true);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(page.control(101 + i).value, c.position) << c.density;
            EXPECT_STREQ(page.control(126 + i).text, c.readout) << c.density;
        }
        // shown, not stored: the record keeps what it holds
        EXPECT_EQ(page.settings().noteDensity, c.density);
        EXPECT_EQ(page.settings().accentDensity, c.density);
    }
}

// Apply from a damaged state's INT_MIN flips to INT_MAX (1 - INT_MIN is beyond an int), and back
// to 1 - INT_MAX.
TEST(RandomizerView, ApplyAtTheEndsOfAnIntFlipsWithinAnInt)
{
    RandomizerPage page;
    page.settings().apply = INT32_MIN;
    page.view.tick(true);
    page.click(565.0f, 105.0f);   // Apply
    EXPECT_EQ(page.settings().apply, INT32_MAX);
    page.view.tick(true);
    page.click(565.0f, 105.0f);
    EXPECT_EQ(page.settings().apply, -2147483646);
}

TEST_P(RandomizerViewScaled, GateFaderEnds)
{
    const float s = GetParam();
    RandomizerPage page(s);
    const int x = page.px(227.0f);
    struct Case
    {
        int y;
        int density;
    };
    // the top edge (pointer at 26s) is 100 %, the bottom edge (106s) and the extra pixel row
    // of the hit area below it (trunc(107s)) are 0 %
    const Case cases[] = { { page.px(26.0f), 100 }, { page.px(106.0f), 0 }, { page.px(107.0f), 0 }, { page.px(66.0f), 50 } };
    for (const Case& c : cases)
    {
        page.settings().gateDensity = 77;
        page.view.tick(true);
        const auto e = mouseAt(page.view, x, c.y);
        page.view.mouseMove(e);
        page.view.mouseDown(e);
        page.view.mouseUp(e);
        EXPECT_EQ(page.settings().gateDensity, c.density) << c.y;
        page.view.tick(true);
        EXPECT_EQ(juce::String(page.control(127).text), juce::String(c.density) + "%");
    }
    // dragged from the middle to beyond the top and the bottom
    page.pressAndDrag(227.0f, 66.0f, -page.px(200.0f));
    EXPECT_EQ(page.settings().gateDensity, 100);
    page.pressAndDrag(227.0f, 66.0f, page.px(200.0f));
    EXPECT_EQ(page.settings().gateDensity, 0);
}

// ---------------------------------------------------------------- round trips

TEST(RandomizerView, EveryDensitySurvivesRefreshAndWriteBack)
{
    RandomizerPage page;
    page.settings().patLength = 16;
    for (int d = 0; d <= 100; ++d)
    {
        AdvancedRandom& r = page.settings();
        r.noteDensity = d;
        r.gateDensity = 100 - d;
        r.slideDensity = (d * 7) % 101;
        r.accentDensity = (d * 13) % 101;
        const AdvancedRandom before = r;
        page.view.tick(true);
        page.touchEmpty();
        EXPECT_TRUE(sameSettings(r, before)) << "density " << d << " came back as " << r.noteDensity << ", "
                                             << r.gateDensity << ", " << r.slideDensity << ", " << r.accentDensity;
        EXPECT_EQ(juce::String(page.control(126).text), juce::String(d) + "%");
        EXPECT_EQ(juce::String(page.control(127).text), juce::String(100 - d) + "%");
    }
}

TEST(RandomizerView, EveryRootSurvivesRefreshAndWriteBack)
{
    RandomizerPage page;
    page.settings().patLength = 16;
    for (int root = 0; root <= 11; ++root)
    {
        page.settings().root = root;
        const AdvancedRandom before = page.settings();
        page.view.tick(true);
        EXPECT_FLOAT_EQ(page.control(105).value, static_cast<float>(root) / 11.0f);
        page.touchEmpty();
        EXPECT_TRUE(sameSettings(page.settings(), before)) << "root " << root << " came back as " << page.settings().root;
    }
}

TEST(RandomizerView, StoredRootOutsideTheOctaveIsHeldToIt)
{
    RandomizerPage page;
    struct Case
    {
        int stored, held;
    };
    for (const Case& c : { Case { -5, 0 }, Case { 12, 11 }, Case { 200, 11 }, Case { -2147483647, 0 } })
    {
        page.settings().root = c.stored;
        page.view.tick(true);
        EXPECT_FLOAT_EQ(page.control(105).value, static_cast<float>(c.held) / 11.0f) << c.stored;
        page.touchEmpty();
        EXPECT_EQ(page.settings().root, c.held) << c.stored;
    }
}

TEST(RandomizerView, StoredRootOutsideTheOctaveNeverReachesThePitches)
{
    // a damaged state's root, applied through a learned controller (the view is not involved)
    RandomizerPage page;
    AdvancedRandom& r = page.settings();
    r.root = 200;
    r.apply = 1;
    r.upperRange = r.lowerRange = r.upperRange2 = r.lowerRange2 = 0;
    r.noteDensity = 0;
    page.processor.applyRandomizerControl(118, 0);   // Fix Scale off: runs the randomiser
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(page.pattern().steps[i].pitch, 11) << i;
}

TEST(RandomizerView, TouchingOneControlChangesNoOtherSetting)
{
    RandomizerPage page;
    AdvancedRandom& r = page.settings();
    r.patLength = 16;
    r.noteDensity = 40;
    r.gateDensity = 46;
    r.slideDensity = 1;
    r.accentDensity = 93;
    r.root = 9;
    r.fixedScale = 1;
    for (int k = 0; k < 12; ++k)
        r.scale[k] = k % 3 == 0 ? 1 : 0;
    r.lowerRange2 = 0;
    r.upperRange = 0;
    page.view.tick(true);

    // a learned controller moves the Gate density after the last tick
    page.processor.applyRandomizerControl(102, 127);
    AdvancedRandom expected = r;
    EXPECT_EQ(expected.gateDensity, 100);

    page.click(78.0f, 78.0f);   // the F# key, on before
    expected.scale[6] = 0;
    EXPECT_TRUE(sameSettings(r, expected));

    page.click(108.0f, 38.0f);   // "+2" off
    expected.upperRange2 = 0;
    EXPECT_TRUE(sameSettings(r, expected));

    page.click(565.0f, 68.0f);   // Fix Scale off
    expected.fixedScale = 0;
    EXPECT_TRUE(sameSettings(r, expected));
}

TEST(RandomizerView, ScaleAndRangeTogglesMirrorTheirFields)
{
    RandomizerPage page;
    AdvancedRandom& r = page.settings();
    const int semitoneX[12] = { 0, 10, 20, 30, 40, 60, 70, 80, 90, 100, 110, 120 };
    const int semitoneY[12] = { 90, 70, 90, 70, 90, 90, 70, 90, 70, 90, 70, 90 };
    for (int k = 0; k < 12; ++k)
    {
        page.view.tick(true);
        EXPECT_EQ(r.scale[k], 1);
        page.click(static_cast<float>(semitoneX[k] + 8), static_cast<float>(semitoneY[k] + 8));
        EXPECT_EQ(r.scale[k], 0) << k;
        EXPECT_EQ(page.processor.midiLearnTarget, 106 + k);
        page.view.tick(true);
        EXPECT_EQ(page.control(106 + k).value, 0.0f);
    }
    struct Range
    {
        float x;
        int AdvancedRandom::*field;
        int id;
    };
    for (const Range& range : { Range { 10, &AdvancedRandom::lowerRange2, 121 }, Range { 30, &AdvancedRandom::lowerRange, 119 },
                                Range { 80, &AdvancedRandom::upperRange, 120 }, Range { 100, &AdvancedRandom::upperRange2, 122 } })
    {
        page.view.tick(true);
        page.click(range.x + 8.0f, 38.0f);
        EXPECT_EQ(r.*range.field, 0) << range.id;
        EXPECT_EQ(page.processor.midiLearnTarget, range.id);
        page.click(range.x + 8.0f, 38.0f);
        EXPECT_EQ(r.*range.field, 1) << range.id;
    }
}

TEST(RandomizerView, RootKnobSteps)
{
    RandomizerPage page;
    // 0.0075 per pixel upward: from 0, 134 pixels up pass 1 and stop there: B
    page.pressAndDrag(445.0f, 75.0f, -134);
    EXPECT_EQ(page.settings().root, 11);
    EXPECT_EQ(page.processor.midiLearnTarget, 105);
    // back to 0, then up in steps of 1/11 of the travel (12.12 pixels): 13 pixels per note
    page.pressAndDrag(445.0f, 75.0f, 200);
    EXPECT_EQ(page.settings().root, 0);
    for (int note = 1; note <= 11; ++note)
    {
        page.settings().root = 0;
        page.view.tick(true);
        page.pressAndDrag(445.0f, 75.0f, -13 * note);   // 13 n x 0.0075 x 11 = 1.0725 n
        EXPECT_EQ(page.settings().root, note);
    }
}

// ---------------------------------------------------------------- apply and undo

TEST(RandomizerView, ApplyStoresUndoAndRandomisesAtOnce)
{
    RandomizerPage page;
    Pattern& pattern = page.pattern();
    pattern.steps[3].pitch = 5;
    pattern.steps[3].flags = kStepGate;
    const Pattern original = pattern;
    page.view.tick(true);

    // with Apply off, the controls change the record only
    page.pressAndDrag(227.0f, 30.0f, page.px(40.0f));   // Gate to 45 %
    EXPECT_EQ(page.settings().gateDensity, 45);
    EXPECT_TRUE(samePattern(pattern, original));
    EXPECT_EQ(page.editor.getUndoActionName(), "");

    page.click(565.0f, 105.0f);   // Apply on
    EXPECT_EQ(page.settings().apply, 1);
    EXPECT_EQ(page.editor.getUndoActionName(), "Randomize Pattern");
    EXPECT_TRUE(samePattern(page.editor.getUndoPattern(), original));
    Pattern expected = original;
    uint32_t state = static_cast<uint32_t>(page.settings().seed);
    expected.randomizeAdvanced(page.settings(), state);
    EXPECT_TRUE(samePattern(pattern, expected));
    EXPECT_FALSE(samePattern(pattern, original));
    EXPECT_EQ(page.processor.randomizerState, state);

    // while applied, a fader drag re-randomises from the same seed with the new density
    page.view.tick(true);
    page.pressAndDrag(227.0f, 30.0f, page.px(72.0f));   // Gate to 5 %
    EXPECT_EQ(page.settings().gateDensity, 5);
    expected = original;
    state = static_cast<uint32_t>(page.settings().seed);
    expected.randomizeAdvanced(page.settings(), state);
    EXPECT_TRUE(samePattern(pattern, expected));
    const Pattern randomised = pattern;

    // Apply off: the randomised pattern goes to the undo slot and stays
    page.view.tick(true);
    page.click(565.0f, 105.0f);
    EXPECT_EQ(page.settings().apply, 0);
    EXPECT_TRUE(samePattern(page.editor.getUndoPattern(), randomised));
    EXPECT_TRUE(samePattern(pattern, randomised));
    page.view.tick(true);
    EXPECT_EQ(page.control(123).value, 0.0f);
}

// ---------------------------------------------------------------- seeds

TEST(RandomizerView, SeedHistoryNextThreeTimesPrevTwice)
{
    RandomizerPage page;
    constexpr int64_t kNow = 1700000000;
    page.view.secondsClock = [] { return kNow; };
    RuntimeRandom::seed(static_cast<uint32_t>(kNow));
    const int first = RuntimeRandom::next();
    const int second = RuntimeRandom::next();
    const int third = RuntimeRandom::next();
    ASSERT_NE(first, second);
    ASSERT_NE(second, third);
    EXPECT_EQ(page.settings().seed, 12345);

    page.click(565.0f, 13.0f);
    EXPECT_EQ(page.settings().seed, first);
    EXPECT_EQ(page.control(124).toggleLevel, 1.0f);
    EXPECT_EQ(page.processor.midiLearnTarget, 124);
    page.click(565.0f, 13.0f);   // the same second: the generator goes on, no repeat
    EXPECT_EQ(page.settings().seed, second);
    page.click(565.0f, 13.0f);
    EXPECT_EQ(page.settings().seed, third);
    const std::vector<uint32_t> history { 12345u, static_cast<uint32_t>(first), static_cast<uint32_t>(second) };
    EXPECT_EQ(page.view.getSeedHistory(), history);

    page.click(565.0f, 40.0f);
    EXPECT_EQ(page.settings().seed, second);
    EXPECT_EQ(page.processor.midiLearnTarget, 125);
    page.click(565.0f, 40.0f);
    EXPECT_EQ(page.settings().seed, first);   // the value drawn by the first Next
    page.click(565.0f, 40.0f);
    EXPECT_EQ(page.settings().seed, 12345);
    EXPECT_TRUE(page.view.getSeedHistory().empty());

    // Prev on an empty history changes nothing and still flashes, then fades by 0.2 per tick
    page.control(125).toggleLevel = 0.0f;
    page.control(125).value = 1.0f;   // its value flips with the press, to 0
    page.click(565.0f, 40.0f);
    EXPECT_EQ(page.settings().seed, 12345);
    EXPECT_EQ(page.control(125).toggleLevel, 1.0f);
    EXPECT_EQ(page.control(125).value, 0.0f);
    page.view.tick(true);
    EXPECT_NEAR(page.control(125).toggleLevel, 0.8f, 1e-6);
    page.view.tick(true);
    EXPECT_NEAR(page.control(125).toggleLevel, 0.6f, 1e-6);
}

TEST(RandomizerView, NextSeedReseedsFromTheClockOnceItMovesOn)
{
    RandomizerPage page;
    int64_t now = 1000;
    page.view.secondsClock = [&now] { return now; };
    page.click(565.0f, 13.0f);
    RuntimeRandom::seed(1000u);
    EXPECT_EQ(page.settings().seed, RuntimeRandom::next());
    now = 1001;
    page.click(565.0f, 13.0f);
    RuntimeRandom::seed(1001u);
    EXPECT_EQ(page.settings().seed, RuntimeRandom::next());
}

TEST(RandomizerView, NextSeedWithApplyGivesANewPatternAtOncePrevBringsItBack)
{
    RandomizerPage page;
    page.view.secondsClock = [] { return int64_t(42); };
    page.settings().apply = 1;
    page.view.tick(true);
    page.touchEmpty();
    const Pattern withDefaultSeed = page.pattern();

    page.click(565.0f, 13.0f);
    Pattern fromNewSeed;
    fromNewSeed.copyFrom(withDefaultSeed);
    uint32_t state = static_cast<uint32_t>(page.settings().seed);
    fromNewSeed.randomizeAdvanced(page.settings(), state);
    EXPECT_TRUE(samePattern(page.pattern(), fromNewSeed));
    EXPECT_FALSE(samePattern(page.pattern(), withDefaultSeed));

    page.click(565.0f, 40.0f);
    EXPECT_EQ(page.settings().seed, 12345);
    EXPECT_TRUE(samePattern(page.pattern(), withDefaultSeed));
}

// ---------------------------------------------------------------- MIDI learn

TEST(RandomizerView, LearnBadgesShowTheLearnedController)
{
    RandomizerPage page;
    PluginProcessor& p = page.processor;
    p.resetMidiMaps();
    p.midiLearnActive = 1;
    page.view.tick(true);

    page.click(227.0f, 66.0f);   // the Gate fader becomes the learn target
    EXPECT_EQ(p.midiLearnTarget, 102);
    p.handleMidiEvent(juce::MidiMessage::controllerEvent(1, 74, 127));
    EXPECT_EQ(p.MidiCCMap[74], 102);
    EXPECT_EQ(p.AdvancedRandom.gateDensity, 100);   // applied at once

    (void) page.view.createComponentSnapshot(page.view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(page.control(102).showPopup, 1);
    EXPECT_STREQ(page.control(102).popupText, "#74");
    for (int id : { 101, 103, 104, 105, 106, 117, 118, 123, 124 })
    {
        EXPECT_EQ(page.control(id).showPopup, 1) << id;
        EXPECT_STREQ(page.control(id).popupText, "N/A") << id;
    }
    for (int id : { 125, 126, 129 })
        EXPECT_EQ(page.control(id).showPopup, 0) << id;

    // the lowest controller wins
    p.MidiCCMap[3] = 102;
    (void) page.view.createComponentSnapshot(page.view.getLocalBounds(), true, 1.0f);
    EXPECT_STREQ(page.control(102).popupText, "#3");

    p.midiLearnActive = 0;
    (void) page.view.createComponentSnapshot(page.view.getLocalBounds(), true, 1.0f);
    for (int id = 101; id <= 124; ++id)
        EXPECT_EQ(page.control(id).showPopup, 0) << id;
}

TEST(RandomizerView, EveryTouchSetsTheLearnTarget)
{
    RandomizerPage page;
    page.click(168.0f, 80.0f);
    EXPECT_EQ(page.processor.midiLearnTarget, 101);
    page.click(168.0f, 120.0f);   // the Note readout
    EXPECT_EQ(page.processor.midiLearnTarget, 126);
    page.processor.midiLearnTarget = 7;
    page.touchEmpty();
    EXPECT_EQ(page.processor.midiLearnTarget, 7);
}

TEST(RandomizerView, HiddenTickChangesNothing)
{
    RandomizerPage page;
    page.settings().noteDensity = 20;
    page.view.tick(false);
    EXPECT_FLOAT_EQ(page.control(101).value, 0.5f);
    EXPECT_EQ(page.view.frameCounter, 0);
    page.view.tick(true);
    EXPECT_FLOAT_EQ(page.control(101).value, 0.8f);
}

// The editor's own page: Apply through it, then the option menu's undo puts the pattern back,
// switches Apply off and shows it at once.
TEST(RandomizerView, EditorsUndoOfRandomizePatternSwitchesApplyOff)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    editor.stopTimer();
    CAdvancedRandomView* view = editor.getRandomizerView();
    ASSERT_NE(view, nullptr);
    const float s = view->scale;
    Pattern& pattern = processor.getSynth()->getCurrentPattern();
    pattern.steps[0].pitch = 7;
    const Pattern original = pattern;

    const auto e = mouseAt(*view, static_cast<int>(565.0f * s), static_cast<int>(105.0f * s));
    view->mouseMove(e);
    view->mouseDown(e);
    view->mouseUp(e);
    EXPECT_EQ(processor.AdvancedRandom.apply, 1);
    EXPECT_FALSE(samePattern(pattern, original));
    EXPECT_EQ(view->findControl(123)->value, 1.0f);

    editor.handleMenuCommand(kMenuUndo);
    EXPECT_TRUE(samePattern(pattern, original));
    EXPECT_EQ(processor.AdvancedRandom.apply, 0);
    EXPECT_EQ(view->findControl(123)->value, 0.0f);
}
