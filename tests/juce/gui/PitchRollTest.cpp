// The pitch roll: click zones by height, pitch limits, pitch drags and Shift drawing (never
// outside the 16 columns), one column rule for hover, press and drag, the tick, the drawing.
#include <gtest/gtest.h>

#include "CPatternDisplay.h"
#include "PluginEditor.h"
#include "Synth303.h"
#include "ViewMouseEvents.h"

#include <cstring>

namespace
{
using viewtest::mouseAt;

// Test fixture: a processor, an editor built on it, and a pattern display tied to the editor. The
// members are initialised in declaration order, so the processor exists before the editor takes it
// and the editor exists before the view takes its address. Reordering the three fields would break
// this.
struct PitchRollRig
{
    explicit PitchRollRig(float s) : editor(processor), view(nullptr, &editor)
    {
        view.setSequencer(processor.getSynth());
        // Bounds are the 622 x 133 unit layout times the scale, truncated. At 1.5 this gives 933 x
        // 199, the width the snapshot test expects.
        view.setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        view.scale = s;
        // A length of 16 makes all 16 columns live, which the column and edge tests depend on.
        pattern().setLength(16);
    }

    Pattern& pattern() { return processor.getSynth()->getCurrentPattern(); }
    // Indexes the steps array directly, so k must lie in 0..Pattern::kMaxSteps-1.
    PatternStep& step(int k) { return pattern().steps[k]; }

    // A plain click: press and release at one pixel, with no modifiers and no drag between them.
    void click(int x, int y)
    {
        view.mouseDown(mouseAt(view, x, y));
        view.mouseUp(mouseAt(view, x, y));
    }

    PluginProcessor processor;
    PluginEditor editor;
    CPatternDisplay view;
};

// Column 3 is centred at 18 + 3 x 39.0625 = 135.1875 units; pixel x 135 (scale 1) and 203
// (scale 1.5, 135.33 units) lie in it. Heights in units: pitch zone 15..86, gate 0..14,
// octave squares 98..109 (left of the centre down, right up), accent 112..120, slide 121..133.
struct ZoneCase
{
    // Label printed with each failing expectation.
    const char* what;
    int x1, y1;     // pixel at scale 1
    int x15, y15;   // pixel at scale 1.5 (same units)
    int pitch;      // expected pitch of step 3 (it starts at 7)
    uint8_t flags;  // expected flags of step 3 (they start at 0)
};

// Pitch rows follow pitch = (89 - units) / 2, truncated and held to 0..36. Unit 86 gives 3 / 2 =
// 1, unit 50 gives 39 / 2 = 19, and unit 15 gives 37, held to 36. The scale 1.5 pixels land on the
// same units: 23 / 1.5 = 15.33 and 131 / 1.5 = 87.33.
const ZoneCase kZones[] = {
    { "top of the lanes: 37 held to 36", 135, 15, 203, 23, 36, 0 },
    { "unit 86: pitch 1", 135, 86, 203, 129, 1, 0 },
    { "unit 50: pitch 19", 135, 50, 203, 75, 19, 0 },
    { "unit 87 is below the pitch zone", 135, 87, 203, 131, 7, 0 },
    { "unit 97: nothing", 135, 97, 203, 146, 7, 0 },
    { "unit 0: gate", 135, 0, 203, 0, 7, kStepGate },
    { "unit 14: gate", 135, 14, 203, 21, 7, kStepGate },
    { "unit 100 left of the centre (130): octave down", 130, 100, 195, 150, 7, kStepDown },
    { "unit 100 right of the centre (140): octave up", 140, 100, 210, 150, 7, kStepUp },
    { "unit 110: nothing", 135, 110, 203, 165, 7, 0 },
    { "unit 111: nothing", 135, 111, 203, 167, 7, 0 },
    { "unit 112: accent", 135, 112, 203, 168, 7, kStepAccent },
    { "unit 120: accent", 135, 120, 203, 180, 7, kStepAccent },
    { "unit 121: slide", 135, 121, 203, 182, 7, kStepSlide },
    { "unit 132: slide", 135, 132, 203, 198, 7, kStepSlide },
};
}

// Each case gets a fresh rig, so a toggle or a pitch write from one case cannot leak into the
// next.
TEST(PitchRoll, ClickZonesByHeight)
{
    for (const float s : { 1.0f, 1.5f })
        for (const auto& c : kZones)
        {
            PitchRollRig rig(s);
            rig.step(3).pitch = 7;
            rig.step(3).flags = 0;
            Pattern before;
            // The copy is taken after step 3 is reset, so the comparison below sees only what the
            // click changed.
            before.copyFrom(rig.pattern());
            // Exact float comparison is sound here because s comes straight from the two literals
            // in the loop.
            const int x = s == 1.0f ? c.x1 : c.x15;
            const int y = s == 1.0f ? c.y1 : c.y15;
            rig.click(x, y);
            EXPECT_EQ(rig.step(3).pitch, c.pitch) << c.what << " at scale " << s;
            EXPECT_EQ(rig.step(3).flags, c.flags) << c.what << " at scale " << s;
            // no other step moved
            for (int k = 0; k < Pattern::kMaxSteps; ++k)
                if (k != 3)
                {
                    EXPECT_EQ(rig.step(k).pitch, before.steps[k].pitch) << c.what << " step " << k;
                    EXPECT_EQ(rig.step(k).flags, before.steps[k].flags) << c.what << " step " << k;
                }
            // a second click toggles a flag back
            if (c.flags != 0)
            {
                // Flags start at 0 and a click toggles them, so a second click on the same spot
                // must restore 0. Pitch rows skip this because a pitch click sets a value rather
                // than toggling one.
                rig.click(x, y);
                EXPECT_EQ(rig.step(3).flags, 0) << c.what;
            }
        }
}

TEST(PitchRoll, ColumnsFollowTheDrawing)
{
    // Column k owns the units from 18 + 39.0625 (k - 0.5) to 18 + 39.0625 (k + 0.5): column 1
    // starts at 37.53, column 2 at 76.59, column 15 at 584.41.
    struct Edge
    {
        float s;
        int x;
        int column;
    };
    // At scale 1.5, column 1 starts at 37.53 x 1.5 = 56.3 pixels, so pixel 56 is column 0 and
    // pixel 57 is column 1. Column 15 starts at 876.6 pixels. The last pixel at each scale (621
    // and 932) still belongs to column 15.
    const Edge edges[] = {
        { 1.0f, 0, 0 },    { 1.0f, 37, 0 },   { 1.0f, 38, 1 },   { 1.0f, 76, 1 },   { 1.0f, 77, 2 },
        { 1.0f, 584, 14 }, { 1.0f, 585, 15 }, { 1.0f, 621, 15 }, { 1.5f, 56, 0 },   { 1.5f, 57, 1 },
        { 1.5f, 876, 14 }, { 1.5f, 877, 15 }, { 1.5f, 932, 15 },
    };
    for (const auto& edge : edges)
    {
        PitchRollRig rig(edge.s);
        // Hover uses pixel y 40 at both scales, while the press uses 40 x s. Both heights fall
        // inside the pitch zone.
        rig.view.mouseMove(mouseAt(rig.view, edge.x, 40));
        EXPECT_EQ(rig.view.hoveredStep, edge.column) << "x " << edge.x << " scale " << edge.s;
        // The press is never released, but the rig is rebuilt on the next iteration, so no pressed
        // state carries over.
        rig.view.mouseDown(mouseAt(rig.view, edge.x, static_cast<int>(40 * edge.s)));
        EXPECT_EQ(rig.view.pressedStep, edge.column) << "x " << edge.x << " scale " << edge.s;
    }

    // hover, press and Shift drag name the same column at every pixel
    for (const float s : { 1.0f, 1.5f })
    {
        PitchRollRig rig(s);
        const int width = rig.view.getWidth();
        const int y = static_cast<int>(50 * s);
        for (int x = 0; x < width; ++x)
        {
            // Clearing the hover first makes the assertion below prove that this mouseMove chose a
            // column, rather than reading a stale one.
            rig.view.hoveredStep = -1;
            rig.view.mouseMove(mouseAt(rig.view, x, y));
            const int hovered = rig.view.hoveredStep;

            rig.view.mouseDown(mouseAt(rig.view, x, y));
            const int pressed = rig.view.pressedStep;
            rig.view.mouseUp(mouseAt(rig.view, x, y));

            // Pressing column 3 and then Shift-dragging to x must move the pressed column to the
            // one under the pointer. That column must match the hover and press result at the same
            // pixel.
            rig.view.mouseDown(mouseAt(rig.view, s == 1.0f ? 135 : 203, y));   // column 3
            rig.view.mouseDrag(mouseAt(rig.view, x, y, viewtest::shiftLeft(), { 135, y }));
            const int dragged = rig.view.pressedStep;
            rig.view.mouseUp(mouseAt(rig.view, x, y));

            // Every pixel from 0 to width - 1 lies between -1.53 and 623.47 units, so a missing
            // hover column is fatal for the rest of the sweep.
            ASSERT_GE(hovered, 0) << "x " << x;
            EXPECT_EQ(pressed, hovered) << "x " << x << " scale " << s;
            EXPECT_EQ(dragged, hovered) << "x " << x << " scale " << s;
        }
    }
}

TEST(PitchRoll, PitchDragAndLimits)
{
    for (const float s : { 1.0f, 1.5f })
    {
        PitchRollRig rig(s);
        // Converts layout units to pixels by truncation. For example, px(213) is 319 at scale 1.5.
        const auto px = [s](float units) { return static_cast<int>(units * s); };
        // column 5 is centred at 213.3 units, column 9 at 369.6
        rig.view.mouseDown(mouseAt(rig.view, px(213), px(50)));
        EXPECT_EQ(rig.step(5).pitch, 19);
        EXPECT_EQ(rig.view.pressedStep, 5);

        // without Shift the pressed step follows the height wherever the pointer is
        rig.view.mouseDrag(mouseAt(rig.view, px(370), px(20)));
        EXPECT_EQ(rig.step(5).pitch, 34);   // (89 - 20) / 2
        EXPECT_EQ(rig.step(9).pitch, 0);
        rig.view.mouseDrag(mouseAt(rig.view, px(213), px(300)));
        EXPECT_EQ(rig.step(5).pitch, 0);    // (89 - 300) / 2 held to 0
        // A y above the view, -40 units, is accepted and held to the top pitch.
        rig.view.mouseDrag(mouseAt(rig.view, px(213), -px(40)));
        EXPECT_EQ(rig.step(5).pitch, 36);   // (89 + 40) / 2 = 64 held to 36
        EXPECT_EQ(rig.view.pressedStep, 5);

        // with Shift the column under the pointer takes the pitch and the drag moves on to it
        rig.view.mouseDrag(mouseAt(rig.view, px(370), px(60), viewtest::shiftLeft()));
        EXPECT_EQ(rig.step(9).pitch, 14);   // (89 - 60) / 2
        EXPECT_EQ(rig.step(5).pitch, 36);
        EXPECT_EQ(rig.view.pressedStep, 9);
        EXPECT_EQ(rig.view.hoveredStep, 9);
        EXPECT_EQ(rig.editor.getInfoText(), "Step: 10 Pitch: D-4");

        rig.view.mouseUp(mouseAt(rig.view, px(370), px(60)));
        // After release the pressed step is -1, so the next Shift drag has no step to write.
        EXPECT_EQ(rig.view.pressedStep, -1);
        // no pitch drag after the release
        rig.view.mouseDrag(mouseAt(rig.view, px(370), px(20), viewtest::shiftLeft()));
        EXPECT_EQ(rig.step(9).pitch, 14);
    }
}

TEST(PitchRoll, ShiftDragOutsideTheColumnsWritesNothing)
{
    struct Case
    {
        float s;
        int pressX;   // column 15
        int outsideX;
    };
    // column 15 ends at 623.47 units and column 0 begins at -1.53 units
    const Case cases[] = { { 1.0f, 604, 640 }, { 1.0f, 604, -30 }, { 1.5f, 906, 960 }, { 1.5f, 906, -45 },
                           { 1.0f, 604, 100000 }, { 1.0f, 604, -100000 } };
    // The outside points are 640 and -30 units at both scales: 960 / 1.5 = 640 and -45 / 1.5 =
    // -30. Both lie past the column limits. The ±100000 cases push the column arithmetic far out
    // of range.
    for (const auto& c : cases)
    {
        PitchRollRig rig(c.s);
        rig.view.mouseDown(mouseAt(rig.view, c.pressX, static_cast<int>(50 * c.s)));
        ASSERT_EQ(rig.step(15).pitch, 19);
        // Hover is set by hand so the later check shows that an outside drag leaves it untouched.
        rig.view.hoveredStep = 15;
        Pattern before;
        before.copyFrom(rig.pattern());

        rig.view.mouseDrag(mouseAt(rig.view, c.outsideX, static_cast<int>(20 * c.s), viewtest::shiftLeft()));
        // A byte comparison of the whole pattern catches a write to any field of any step.
        EXPECT_EQ(std::memcmp(&before, &rig.pattern(), sizeof(Pattern)), 0) << "x " << c.outsideX;
        EXPECT_EQ(rig.view.pressedStep, 15);
        EXPECT_EQ(rig.view.hoveredStep, 15);

        // back inside, the drawing goes on
        rig.view.mouseDrag(mouseAt(rig.view, c.pressX, static_cast<int>(20 * c.s), viewtest::shiftLeft()));
        // Back over column 15 at unit 20, the drawing resumes: (89 - 20) / 2 = 34.
        EXPECT_EQ(rig.step(15).pitch, 34);
    }
}

TEST(PitchRoll, HoverTextAndTick)
{
    PitchRollRig rig(1.0f);
    rig.step(0).pitch = 0;
    rig.step(1).pitch = 13;
    rig.step(1).flags = kStepDown;

    // x 18 is the centre of column 0. The test expects pitch 0 to read as C-3, a 30-tick info
    // message, and a hover target of 1.
    rig.view.mouseMove(mouseAt(rig.view, 18, 50));
    EXPECT_EQ(rig.view.hoveredStep, 0);
    EXPECT_EQ(rig.view.hoverTarget, 1.0f);
    EXPECT_EQ(rig.editor.getInfoText(), "Step: 1 Pitch: C-3");
    EXPECT_EQ(rig.editor.InfoTextMode, kInfoMessage);
    EXPECT_EQ(rig.editor.infoTicks, 30);

    rig.view.mouseMove(mouseAt(rig.view, 57, 50));
    // Step 1 holds pitch 13 with the octave-down flag set, and the test expects the name C#3.
    EXPECT_EQ(rig.editor.getInfoText(), "Step: 2 Pitch: C#3");

    rig.view.tick(true);
    // The levels 0.5 and then 0.75 fit a level starting at 0 that closes half the remaining gap to
    // the target of 1 on each tick.
    EXPECT_FLOAT_EQ(rig.view.hoverLevel, 0.5f);
    rig.view.tick(true);
    EXPECT_FLOAT_EQ(rig.view.hoverLevel, 0.75f);
    EXPECT_EQ(rig.view.frameCounter, 2);

    // a hidden view neither fades nor counts
    rig.view.tick(false);
    EXPECT_FLOAT_EQ(rig.view.hoverLevel, 0.75f);
    EXPECT_EQ(rig.view.frameCounter, 2);

    // x 700 is past the 622-pixel width. Leaving drops the hover target to 0 and returns the
    // editor to status text.
    rig.view.mouseExit(mouseAt(rig.view, 700, 50));
    EXPECT_EQ(rig.view.hoverTarget, 0.0f);
    EXPECT_EQ(rig.editor.InfoTextMode, kInfoStatus);
}

TEST(PitchRoll, HiddenTickClearsPatternChanged)
{
    PitchRollRig rig(1.0f);
    rig.processor.patternChanged = 1;
    // A hidden tick still clears the processor's patternChanged flag, but it does not advance
    // frameCounter.
    rig.view.tick(false);
    EXPECT_EQ(rig.processor.patternChanged, 0);
    EXPECT_EQ(rig.view.frameCounter, 0);

    rig.processor.patternChanged = 1;
    rig.view.tick(true);
    EXPECT_EQ(rig.processor.patternChanged, 0);
    EXPECT_EQ(rig.view.frameCounter, 1);
}

TEST(PitchRoll, DrawsBarsAndFlags)
{
    struct Probe
    {
        int x, y;
        enum { background, bar, redMarker } kind;
    };
    struct Case
    {
        float s;
        Probe probes[6];
    };
    // step 0 pitch 0: bar centred at (18, 87) units; step 1 pitch 36: (57.06, 15); step 4 pitch
    // -1: (174.25, 89); gate set on step 2: circle at (96.13, 6); gate clear on step 3: an
    // outline around (135.19, 6), its middle stays background; (30, 50) lies between lanes.
    const Case cases[] = {
        { 1.0f, { { 18, 87, Probe::bar }, { 57, 15, Probe::bar }, { 174, 89, Probe::bar },
                  { 96, 6, Probe::redMarker }, { 135, 6, Probe::background }, { 30, 50, Probe::background } } },
        { 1.5f, { { 27, 130, Probe::bar }, { 85, 22, Probe::bar }, { 261, 133, Probe::bar },
                  { 144, 9, Probe::redMarker }, { 202, 9, Probe::background }, { 45, 75, Probe::background } } },
    };
    for (const auto& c : cases)
    {
        PitchRollRig rig(c.s);
        // Resetting every step to its default leaves only the four writes below to be drawn.
        for (auto& step : rig.pattern().steps)
            step = PatternStep();
        rig.step(0).pitch = 0;
        rig.step(1).pitch = 36;
        rig.step(4).pitch = -1;
        rig.step(2).flags = kStepGate;
        const auto image = viewtest::snapshot(rig.view);
        for (const auto& p : c.probes)
        {
            const auto colour = image.getPixelAt(p.x, p.y);
            switch (p.kind)
            {
                case Probe::background:
                    // Background and bar probes must match exact ARGB values. The red marker only
                    // needs red above 200 and green below 20.
                    EXPECT_EQ(colour.getARGB(), 0xFF400000u) << p.x << "," << p.y << " scale " << c.s;
                    break;
                case Probe::bar:
                    EXPECT_EQ(colour.getARGB(), 0xFF000000u) << p.x << "," << p.y << " scale " << c.s;
                    break;
                case Probe::redMarker:
                    EXPECT_GT(colour.getRed(), 200) << p.x << "," << p.y;
                    EXPECT_LT(colour.getGreen(), 20) << p.x << "," << p.y;
                    break;
            }
        }
    }
}

TEST(PitchRoll, Snapshot)
{
    PitchRollRig rig(1.5f);
    const int pitches[16] = { 0, 12, 7, 24, 36, 3, 15, 10, 5, 19, 31, 0, 22, 14, 8, 29 };
    for (int k = 0; k < 16; ++k)
    {
        rig.step(k).pitch = static_cast<int8_t>(pitches[k]);
        // The flags mix by index. Step 3 gets gate and up (3 % 6 == 3). Step 5 gets only down,
        // since 5 % 3 == 2 drops its gate and 5 % 7 == 5 adds down.
        rig.step(k).flags = static_cast<uint8_t>((k % 3 != 2 ? kStepGate : 0) | (k % 4 == 0 ? kStepAccent : 0)
                                                 | (k % 5 == 1 ? kStepSlide : 0) | (k % 6 == 3 ? kStepUp : 0)
                                                 | (k % 7 == 5 ? kStepDown : 0));
    }
    // Pixel 300 at scale 1.5 is 200 units, which falls inside column 5 (193.8 to 232.9). The two
    // ticks raise that column's hover level to 0.75.
    rig.view.mouseMove(mouseAt(rig.view, 300, 60));
    rig.view.tick(true);
    rig.view.tick(true);
    const auto image = viewtest::snapshot(rig.view);
    EXPECT_EQ(image.getWidth(), 933);
    viewtest::keepSnapshot(image, "pitch-roll");
}
