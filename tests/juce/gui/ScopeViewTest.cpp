// The scope: channel buttons wrap, Reset, Play, the zoom buttons and the empty-space drag
// (xZoom always within 0.1..100), the scroll thumb, the sample positions of the trace (finite
// and inside the capture buffer whatever the tempo or zoom) and the drawn trace.
#include <gtest/gtest.h>

#include "CPatternDisplay.h"
#include "CWaveformDisplay.h"
#include "PluginEditor.h"
#include "Synth303.h"
#include "ViewMouseEvents.h"

#include <cmath>
#include <limits>

namespace
{
using viewtest::mouseAt;

struct ScopeRig
{
    explicit ScopeRig(float s) : editor(processor), view(nullptr, &editor)
    {
        view.setSequencer(processor.getSynth());
        view.setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        view.setScale(s);
        scale = s;
    }

    Synth303& synth() { return *processor.getSynth(); }

    // a press and release in the middle of the control at x units (all controls lie at y 0..16)
    void press(float unitX)
    {
        const int x = static_cast<int>(unitX * scale);
        const int y = static_cast<int>(8 * scale);
        view.mouseMove(mouseAt(view, x, y));
        view.mouseDown(mouseAt(view, x, y));
        view.mouseUp(mouseAt(view, x, y));
    }

    PluginProcessor processor;
    PluginEditor editor;
    CWaveformDisplay view;
    float scale = 1.0f;
};

// the centres of the buttons, in units
constexpr float kPlayX = 25, kPreviousX = 85, kNextX = 255, kResetX = 315, kZoomInX = 375, kZoomOutX = 435,
                kWidenX = 495, kNarrowX = 555;
}

TEST(ScopeView, ControlsAsLaidOut)
{
    ScopeRig rig(1.0f);
    struct Expected
    {
        int id;
        const char* caption;
        float x, width;
    };
    const Expected expected[] = { { 106, "Play", 0, 50 },     { 100, "<", 60, 50 },     { 102, "Text", 120, 100 },
                                  { 101, ">", 230, 50 },      { 103, "Reset", 290, 50 }, { 104, "Zoom In", 350, 50 },
                                  { 105, "Zoom Out", 410, 50 }, { 107, "<<", 470, 50 },  { 108, ">>", 530, 50 } };
    ASSERT_EQ(rig.view.count, 9);
    for (int i = 0; i < 9; ++i)
    {
        const auto& c = rig.view.controls[i];
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_STREQ(c.text, expected[i].caption);
        EXPECT_EQ(c.kind, kControlLabelBox);
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, 0.0f);
        EXPECT_EQ(c.width, expected[i].width);
        EXPECT_EQ(c.height, 16.0f);
    }
    EXPECT_EQ(rig.view.xZoom, 1.0f);
    EXPECT_EQ(rig.view.yZoom, 1.0f);
    EXPECT_EQ(rig.view.scrollOffset, 0.0f);
}

TEST(ScopeView, ChannelButtonsWrap)
{
    for (const float s : { 1.0f, 1.5f })
    {
        ScopeRig rig(s);
        rig.processor.probeChannel = 0;
        rig.press(kPreviousX);
        EXPECT_EQ(rig.processor.probeChannel, 15);
        rig.press(kPreviousX);
        EXPECT_EQ(rig.processor.probeChannel, 14);
        rig.press(kNextX);
        rig.press(kNextX);
        EXPECT_EQ(rig.processor.probeChannel, 0);
        rig.press(kNextX);
        EXPECT_EQ(rig.processor.probeChannel, 1);
    }
}

TEST(ScopeView, TickShowsChannelNameAndRunState)
{
    ScopeRig rig(1.0f);
    rig.processor.probeChannel = 3;
    rig.synth().probeName[3] = "probe three";
    rig.synth().probeName[4] = nullptr;
    rig.view.tick(true);
    EXPECT_STREQ(rig.view.findControl(102)->text, "probe three");
    EXPECT_STREQ(rig.view.findControl(106)->text, "Play");

    // a channel with no name keeps the caption
    rig.press(kNextX);
    rig.synth().setRunning(1);
    rig.view.tick(true);
    EXPECT_STREQ(rig.view.findControl(102)->text, "probe three");
    EXPECT_STREQ(rig.view.findControl(106)->text, "Stop");

    // a hidden tick changes nothing
    rig.synth().setRunning(0);
    rig.view.tick(false);
    EXPECT_STREQ(rig.view.findControl(106)->text, "Stop");
}

TEST(ScopeView, PlayTogglesTheSequencer)
{
    ScopeRig rig(1.5f);
    ASSERT_EQ(rig.synth().running, 0);
    rig.press(kPlayX);
    EXPECT_EQ(rig.synth().running, 1);
    rig.press(kPlayX);
    EXPECT_EQ(rig.synth().running, 0);
}

TEST(ScopeView, ResetRestoresZoomsNotScroll)
{
    ScopeRig rig(1.0f);
    rig.press(kZoomInX);
    rig.press(kZoomInX);
    EXPECT_EQ(rig.view.yZoom, 4.0f);
    rig.press(kZoomOutX);
    EXPECT_EQ(rig.view.yZoom, 2.0f);
    rig.press(kWidenX);
    EXPECT_FLOAT_EQ(rig.view.xZoom, 1.5f);
    rig.press(kNarrowX);
    rig.press(kNarrowX);
    EXPECT_FLOAT_EQ(rig.view.xZoom, 1.0f / 1.5f);

    // drag the thumb 40 pixels to the right: it starts at 0 and is 622 / 0.667 pixels wide
    rig.view.mouseDown(mouseAt(rig.view, 10, 129));
    EXPECT_EQ(rig.view.pressedId, 200);
    rig.view.mouseDrag(mouseAt(rig.view, 50, 129));
    rig.view.mouseUp(mouseAt(rig.view, 50, 129));
    EXPECT_EQ(rig.view.scrollOffset, 40.0f);

    rig.press(kResetX);
    EXPECT_EQ(rig.view.xZoom, 1.0f);
    EXPECT_EQ(rig.view.yZoom, 1.0f);
    EXPECT_EQ(rig.view.scrollOffset, 40.0f);
}

TEST(ScopeView, ScrollThumb)
{
    ScopeRig rig(1.0f);
    rig.view.xZoom = 2.0f;   // thumb 311 pixels wide
    rig.view.scrollOffset = 100.0f;

    // the thumb spans x 100..410 in the bottom 8 pixels (125..132)
    struct Press
    {
        int x, y;
        int pressedId;
    };
    const Press presses[] = { { 99, 129, -1 }, { 100, 129, 200 }, { 410, 129, 200 }, { 411, 129, -1 },
                              { 200, 124, -1 }, { 200, 125, 200 }, { 200, 132, 200 } };
    for (const auto& p : presses)
    {
        rig.view.mouseDown(mouseAt(rig.view, p.x, p.y));
        EXPECT_EQ(rig.view.pressedId, p.pressedId) << p.x << "," << p.y;
        rig.view.mouseUp(mouseAt(rig.view, p.x, p.y));
    }

    rig.view.mouseDown(mouseAt(rig.view, 150, 129));
    EXPECT_EQ(rig.view.scrollGrabOffset, 50.0f);
    rig.view.mouseDrag(mouseAt(rig.view, 400, 129));
    EXPECT_EQ(rig.view.scrollOffset, 350.0f);
    rig.view.mouseDrag(mouseAt(rig.view, 20, 129));
    EXPECT_EQ(rig.view.scrollOffset, 0.0f);   // not below 0
    rig.view.mouseDrag(mouseAt(rig.view, 5000, 129));
    EXPECT_EQ(rig.view.scrollOffset, 4950.0f);   // no upper limit
    EXPECT_EQ(rig.view.xZoom, 2.0f);
}

TEST(ScopeView, EmptySpaceDragZooms)
{
    struct Case
    {
        int x;
        float zoom;
    };
    // xZoom = 622 / x pixels, held to 0.1..100
    const Case cases[] = { { 311, 2.0f }, { 622, 1.0f }, { 1244, 0.5f }, { 6220, 0.1f }, { 7000, 0.1f },
                           { 10, 62.2f }, { 6, 100.0f }, { 1, 100.0f }, { 0, 100.0f }, { -5, 0.1f } };
    for (const float s : { 1.0f, 1.5f })
        for (const auto& c : cases)
        {
            ScopeRig rig(s);
            const int y = static_cast<int>(60 * s);
            rig.view.mouseDown(mouseAt(rig.view, 300, y));
            ASSERT_EQ(rig.view.pressedId, -1);
            rig.view.mouseDrag(mouseAt(rig.view, c.x, y));
            EXPECT_FLOAT_EQ(rig.view.xZoom, c.zoom) << "x " << c.x << " scale " << s;
        }

    // a drag that began on a control zooms nothing
    ScopeRig rig(1.0f);
    rig.view.mouseDown(mouseAt(rig.view, 300, 8));   // "Reset"
    rig.view.mouseDrag(mouseAt(rig.view, 311, 60));
    EXPECT_EQ(rig.view.xZoom, 1.0f);
}

TEST(ScopeView, ZoomPressesStayWithinLimits)
{
    ScopeRig rig(1.0f);
    for (int i = 0; i < 300; ++i)
        rig.press(kWidenX);
    EXPECT_EQ(rig.view.xZoom, 100.0f);
    for (int i = 0; i < 300; ++i)
        rig.press(kNarrowX);
    EXPECT_FLOAT_EQ(rig.view.xZoom, 0.1f);
    for (int i = 0; i < 300; ++i)
        rig.press(kZoomInX);
    EXPECT_TRUE(std::isfinite(rig.view.yZoom));
    EXPECT_GT(rig.view.yZoom, 1.0f);
    for (int i = 0; i < 600; ++i)
        rig.press(kZoomOutX);
    EXPECT_GT(rig.view.yZoom, 0.0f);
    EXPECT_LT(rig.view.yZoom, 1.0f);
    viewtest::snapshot(rig.view);   // paints with the extreme zooms
}

TEST(ScopeView, SamplePositionsOfTheTrace)
{
    // one bar is 16 x samplesPerStep samples; at 120 BPM and 44.1 kHz that is 88200
    struct Case
    {
        float s;
        double samplesPerStep;
        float xZoom, scroll;
        int column;
        int index;
    };
    const Case cases[] = {
        // scale 1: 622 pixels, 88200 / 622 = 141.80 samples per pixel
        { 1.0f, 5512.5, 1.0f, 0.0f, 0, 0 },
        { 1.0f, 5512.5, 1.0f, 0.0f, 1, 141 },
        { 1.0f, 5512.5, 1.0f, 0.0f, 100, 14180 },
        { 1.0f, 5512.5, 1.0f, 0.0f, 621, 88058 },   // 621 x 141.80 = 88058.2
        // xZoom 2: half the samples per pixel; scroll 100 adds 100 x 2 positions
        { 1.0f, 5512.5, 2.0f, 0.0f, 100, 7090 },
        { 1.0f, 5512.5, 2.0f, 100.0f, 100, 21270 },   // (100 + 200) x 70.90
        // scale 1.5: 933 pixels; position 300 x 622 / 933 = 200; 200 x 88200 / 933 = 18906.75
        { 1.5f, 5512.5, 1.0f, 0.0f, 300, 18906 },
        // past the buffer (441000 samples): column 621 at zoom 0.1 is 621 x 1418.0 = 880598
        { 1.0f, 5512.5, 0.1f, 0.0f, 621, -1 },
        // 16 x 5512.5 / (622 x 0.1f), with 0.1f = 0.100000001490116: 1418.0064 samples per
        // pixel; 310 pixels give 439581.99, still inside
        { 1.0f, 5512.5, 0.1f, 0.0f, 310, 439581 },
    };
    for (const auto& c : cases)
    {
        ScopeRig rig(c.s);
        rig.synth().samplesPerStep = c.samplesPerStep;
        rig.view.xZoom = c.xZoom;
        rig.view.scrollOffset = c.scroll;
        EXPECT_EQ(rig.view.sampleIndexForColumn(c.column, rig.view.getWidth()), c.index)
            << "column " << c.column << " scale " << c.s;
    }
}

TEST(ScopeView, ExtremeTempiStayInsideTheBuffer)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.000001 BPM at 44.1 kHz: 44100 / (0.000001 / 60 x 4) = 6.615e11 samples per step
    const double samplesPerStep[] = { 6.615e11, 1e300, inf, nan, 0.0, -5512.5, 1e-300 };
    const float zooms[] = { 0.1f, 1.0f, 100.0f };
    const float scrolls[] = { 0.0f, 1e6f, 3.0e38f };
    for (const double sps : samplesPerStep)
        for (const float zoom : zooms)
            for (const float scroll : scrolls)
            {
                ScopeRig rig(1.0f);
                rig.synth().samplesPerStep = sps;
                rig.view.xZoom = zoom;
                rig.view.scrollOffset = scroll;
                for (int column = 0; column < rig.view.getWidth(); ++column)
                {
                    const int index = rig.view.sampleIndexForColumn(column, rig.view.getWidth());
                    ASSERT_TRUE(index == -1 || (index >= 0 && index < PluginProcessor::kBufferLength))
                        << sps << " " << zoom << " " << scroll << " column " << column;
                }
                viewtest::snapshot(rig.view);
            }

    // the slowest tempo still shows the first sample at column 0 and nothing past it
    ScopeRig rig(1.0f);
    rig.synth().samplesPerStep = 6.615e11;
    EXPECT_EQ(rig.view.sampleIndexForColumn(0, 622), 0);
    EXPECT_EQ(rig.view.sampleIndexForColumn(1, 622), -1);
    // a width of no pixels has no columns
    EXPECT_EQ(rig.view.sampleIndexForColumn(0, 0), -1);
}

TEST(ScopeView, DrawsTheTrace)
{
    struct Case
    {
        float s;
        int column;
        int traceY;   // h / 2 - 0.2 x s x 100
        int emptyY;
        int height;
    };
    // scale 1: h 133, middle 66, trace at 46; scale 1.5: h 199, middle 99, trace at 69
    const Case cases[] = { { 1.0f, 300, 46, 80, 133 }, { 1.5f, 450, 69, 120, 199 } };
    for (const auto& c : cases)
    {
        ScopeRig rig(c.s);
        rig.processor.captureBuffer.clear();
        float* ring = rig.processor.captureBuffer.getWritePointer(0);
        for (int i = 0; i < 88200; ++i)
            ring[i] = 0.2f;
        const auto image = viewtest::snapshot(rig.view);
        // the 1-pixel stroke centred on the row edge y covers half of rows y - 1 and y
        EXPECT_GT(image.getPixelAt(c.column, c.traceY - 1).getAlpha() + image.getPixelAt(c.column, c.traceY).getAlpha(),
                  120)
            << "scale " << c.s;
        EXPECT_EQ(image.getPixelAt(c.column, c.emptyY).getAlpha(), 0) << "scale " << c.s;
        // the scroll thumb fills the bottom 8 pixels over the whole width at zoom 1
        EXPECT_GT(image.getPixelAt(c.column, c.height - 4).getAlpha(), 100);
        EXPECT_EQ(image.getPixelAt(c.column, c.height - 10).getAlpha(), 0);
    }
}

TEST(ScopeView, Snapshot)
{
    ScopeRig rig(1.5f);
    // a captured bar: a decaying saw per step
    float* ring = rig.processor.captureBuffer.getWritePointer(0);
    for (int i = 0; i < 88200; ++i)
    {
        const int inStep = i % 5512;
        const float phase = std::fmod(static_cast<float>(i) / 200.0f, 1.0f);
        ring[i] = (0.9f * phase - 0.45f) * std::exp(-static_cast<float>(inStep) / 3000.0f);
    }
    rig.synth().probeName[0] = "audio";
    rig.view.tick(true);
    rig.view.mouseMove(mouseAt(rig.view, static_cast<int>(85 * 1.5f), 12));
    rig.view.tick(true);
    rig.view.tick(true);
    const auto image = viewtest::snapshot(rig.view);
    // the scope draws no background: show it on black, and over the pitch roll as the
    // editor shows the two
    juce::Image shown(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g(shown);
        g.fillAll(juce::Colours::black);
        g.drawImageAt(image, 0, 0);
    }
    viewtest::keepSnapshot(shown, "scope");
    CPatternDisplay roll(nullptr, &rig.editor);
    roll.setSequencer(rig.processor.getSynth());
    roll.setBounds(rig.view.getBounds());
    roll.scale = 1.5f;
    auto together = viewtest::snapshot(roll);
    {
        juce::Graphics g(together);
        g.drawImageAt(image, 0, 0);
    }
    viewtest::keepSnapshot(together, "scope-over-pitch-roll");
    EXPECT_STREQ(rig.view.findControl(102)->text, "audio");
}
