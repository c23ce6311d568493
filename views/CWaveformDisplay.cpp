/*
 * Draws the scope. Each visible tick refreshes the channel-name and play captions from the
 * sequencer and repaints. paint maps every pixel column through sampleIndexForColumn to a
 * capture-buffer sample and strokes the samples as one path scaled by yZoom, then draws the scroll
 * thumb and the controls on top. Button clicks step the processor's probeChannel with wrap-around,
 * toggle the sequencer or change the zooms. A press in the bottom eight pixels grabs the thumb,
 * and other drags set xZoom. xZoom and scrollOffset both feed the column mapping, so changing
 * either shows on the next paint.
 */
#include "CWaveformDisplay.h"

#include "PluginEditor.h"
#include "Synth303.h"

#include <algorithm>
#include <cmath>

CWaveformDisplay::CWaveformDisplay(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner)
{
    // The buttons sit in one row 16 units high, 60 units apart. The channel name gets 100 units of
    // width, the others 50.
    addControl(kPlay, kControlLabelBox, 0.0f, 0.0f, 50.0f, 16.0f, "Play", 0.0f);
    addControl(kPrevious, kControlLabelBox, 60.0f, 0.0f, 50.0f, 16.0f, "<", 0.0f);
    addControl(kChannelName, kControlLabelBox, 120.0f, 0.0f, 100.0f, 16.0f, "Text", 0.0f);
    addControl(kNext, kControlLabelBox, 230.0f, 0.0f, 50.0f, 16.0f, ">", 0.0f);
    addControl(kReset, kControlLabelBox, 290.0f, 0.0f, 50.0f, 16.0f, "Reset", 0.0f);
    addControl(kZoomIn, kControlLabelBox, 350.0f, 0.0f, 50.0f, 16.0f, "Zoom In", 0.0f);
    addControl(kZoomOut, kControlLabelBox, 410.0f, 0.0f, 50.0f, 16.0f, "Zoom Out", 0.0f);
    addControl(kWiden, kControlLabelBox, 470.0f, 0.0f, 50.0f, 16.0f, "<<", 0.0f);
    addControl(kNarrow, kControlLabelBox, 530.0f, 0.0f, 50.0f, 16.0f, ">>", 0.0f);

    // a caption wider than its box ("Zoom Out") gets a smaller font instead of an ellipsis;
    // text width grows with the font height, so the fit found in units holds at every scale
    for (int i = 0; i < count; ++i)
    {
        DisplayControl& c = controls[i];
        const float width = juce::Font(c.fontSize).getStringWidthFloat(c.text);
        const float room = c.width - 4.0f;
        // The width check also rules out dividing by zero. For a 10-unit font measuring 60 in a
        // box with 46 units of room: 10 × 46 / 60 × 2 = 15.33, floored to 15 and halved to 7.5.
        // Rounding down in half steps keeps the new width inside the room.
        if (width > room && width > 0.0f)
            c.fontSize = std::floor(c.fontSize * room / width * 2.0f) / 2.0f;
    }
    setRepaintsOnMouseActivity(true);
}

CWaveformDisplay::~CWaveformDisplay() = default;

PluginProcessor* CWaveformDisplay::processor() const
{
    return editor != nullptr ? &editor->getProcessor() : nullptr;
}

void CWaveformDisplay::setXZoom(double zoom)
{
    // Positive infinity maps to the maximum. Negative infinity maps to the minimum, and so does
    // NaN, since NaN > 0 is false.
    if (!std::isfinite(zoom))
        zoom = zoom > 0.0 ? kMaxXZoom : kMinXZoom;
    xZoom = static_cast<float>(std::clamp(zoom, static_cast<double>(kMinXZoom), static_cast<double>(kMaxXZoom)));
}

void CWaveformDisplay::tick(bool visible)
{
    if (!visible)
        return;
    MyCustomDisplay::tick(true);
    if (sequencer != nullptr)
    {
        auto* p = processor();
        const int channel = p != nullptr ? p->probeChannel : 0;
        // The index is range-checked before probeName is read; with no processor, channel 0 is
        // shown.
        if (channel >= 0 && channel < Synth303::kProbeChannels && sequencer->probeName[channel] != nullptr)
            if (auto* c = findControl(kChannelName))
                c->setText(sequencer->probeName[channel]);
        if (auto* c = findControl(kPlay))
            c->setText(sequencer->running != 0 ? "Stop" : "Play");
    }
    // Both captions are marked dirty every visible tick, even with no sequencer, so they are
    // always redrawn.
    if (auto* c = findControl(kChannelName))
        c->dirty = 1;
    if (auto* c = findControl(kPlay))
        c->dirty = 1;
    repaint();
}

void CWaveformDisplay::controlClicked(int id)
{
    auto* p = processor();
    switch (id)
    {
        case kPlay:
            if (sequencer != nullptr)
                sequencer->setRunning(sequencer->running != 0 ? 0 : 1);
            break;
        case kPrevious:
            // Stepping back from channel 0 wraps to the last channel, and kNext wraps the last
            // channel to 0.
            if (p != nullptr)
                p->probeChannel = p->probeChannel - 1 < 0 ? Synth303::kProbeChannels - 1 : p->probeChannel - 1;
            break;
        case kNext:
            if (p != nullptr)
                p->probeChannel = p->probeChannel + 1 >= Synth303::kProbeChannels ? 0 : p->probeChannel + 1;
            break;
        case kReset:
            xZoom = 1.0f;
            yZoom = 1.0f;
            break;
        case kZoomIn:
            // Starting from Reset's 1, doubling and halving keep yZoom a power of two inside its
            // limits.
            yZoom = std::min(yZoom * 2.0f, kMaxYZoom);
            break;
        case kZoomOut:
            yZoom = std::max(yZoom * 0.5f, kMinYZoom);
            break;
        case kWiden:
            // The 1.5 steps go through setXZoom, which holds the result to 0.1 .. 100.
            setXZoom(static_cast<double>(xZoom) * 1.5);
            break;
        case kNarrow:
            setXZoom(static_cast<double>(xZoom) / 1.5);
            break;
        default:
            break;
    }
}

int CWaveformDisplay::sampleIndexForColumn(int column, int width) const
{
    const auto* p = processor();
    if (p == nullptr || sequencer == nullptr || width <= 0 || !(xZoom > 0.0f))
        return -1;
    const int capacity = p->captureBuffer.getNumSamples();
    // samples per pixel: one bar (16 steps) over the width at zoom 1
    const double perPixel = 16.0 * sequencer->samplesPerStep / (static_cast<double>(width) * xZoom);
    // The column is rescaled to a 622-unit width whatever the real width is, then scrollOffset ×
    // xZoom is added. A negative result is held at 0.
    const double position = std::max(static_cast<double>(column) * 622.0 / width
                                         + static_cast<double>(scrollOffset) * xZoom,
                                     0.0);
    const double index = position * perPixel;
    // The negated comparisons also send NaN to -1. An index at or past the buffer's sample count
    // is rejected before the int cast.
    if (!(index >= 0.0) || !(index < static_cast<double>(capacity)))
        return -1;
    return static_cast<int>(index);
}

void CWaveformDisplay::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float s = scale;
    g.setColour(juce::Colour(0x96FFFFFFu));

    const auto* p = processor();
    if (p != nullptr && sequencer != nullptr && w > 0 && p->captureBuffer.getNumChannels() > 0)
    {
        const float* capture = p->captureBuffer.getReadPointer(0);
        const float middle = static_cast<float>(h / 2);
        // a trace point far outside the view is held where it still draws as a line off the edge
        const float limit = static_cast<float>(4 * (h + 1));
        juce::Path trace;
        for (int i = 0; i < w; ++i)
        {
            const int n = sampleIndexForColumn(i, w);
            juce::Point<float> point(0.0f, middle);
            // Columns outside the buffer sit on the middle line, so the path never breaks.
            if (n >= 0)
            {
                float v = capture[n];
                if (!std::isfinite(v))
                    v = 0.0f;
                // A sample of 1.0 at scale 1 and yZoom 1 lies 100 px above the middle.
                const float y = middle - v * s * 100.0f * yZoom;
                point = { static_cast<float>(i), std::clamp(y, -limit, limit) };
            }
            if (i == 0)
                trace.startNewSubPath(point);
            else
                trace.lineTo(point);
        }
        g.strokePath(trace, juce::PathStrokeType(1.0f));
    }

    // the scroll thumb (only its part inside the view: the offset has no upper limit)
    const juce::Rectangle<double> thumb(scrollOffset, h - 8.0, static_cast<double>(w) / xZoom, 8.0);
    const auto shown = thumb.getIntersection(juce::Rectangle<double>(0.0, 0.0, w, h));
    if (!shown.isEmpty())
        g.fillRect(shown.toFloat());

    // Controls are painted last so the buttons stay above the trace.
    MyCustomDisplay::paint(g);
}

void CWaveformDisplay::mouseDown(const juce::MouseEvent& e)
{
    // The base handles the press first; a hit on the thumb then overrides pressedId.
    MyCustomDisplay::mouseDown(e);
    const int w = getWidth();
    const int h = getHeight();
    const double left = std::floor(static_cast<double>(scrollOffset));
    const double right = left + std::floor(static_cast<double>(w) / xZoom);
    // The thumb's hit area uses floored edges and covers only the bottom 8 px row. With an offset
    // of 10.7 and xZoom 2 in a 622 px view, it spans x 10 to 320.
    if (e.x >= left && e.x < right && e.y >= h - 8 && e.y < h)
    {
        pressedId = kScrollThumb;
        // Keeping the grab point's distance from the thumb's left edge stops the thumb jumping
        // under the pointer.
        scrollGrabOffset = static_cast<float>(e.x) - scrollOffset;
    }
}

void CWaveformDisplay::mouseDrag(const juce::MouseEvent& e)
{
    if (pressedId == kScrollThumb)
    {
        // Only the left edge is held; the offset can grow without limit to the right.
        scrollOffset = std::max(static_cast<float>(e.x) - scrollGrabOffset, 0.0f);
        repaint();
    }
    else if (pressedId == -1)
    {
        // dragging on empty space: the pointer's distance from the left edge sets the width shown
        setXZoom(e.x > 0 ? 622.0 / e.x : (e.x == 0 ? kMaxXZoom : kMinXZoom));
        repaint();
    }
}
