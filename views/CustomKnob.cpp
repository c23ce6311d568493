/*
 * Paints the knob. paint turns the slider's value into a 0..1 share of its range and passes it to
 * drawKnob with 25 ticks. drawKnob draws a ring, a pointer and a scale of ticks around the centre
 * of the bounds, each line running from an inner to an outer radius along the direction that
 * pointAt gives for a share. Alphas come from glow and the bright flag, and line widths from
 * lineWidth.
 */
#include "CustomKnob.h"

#include "ViewTypeface.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

juce::Colour paleBlue(int alpha)
{
    // The alpha is clamped so a large glow cannot wrap the byte.
    return juce::Colour(static_cast<juce::uint8>(0xDC), static_cast<juce::uint8>(0xE6), static_cast<juce::uint8>(0xFF),
                        static_cast<juce::uint8>(juce::jlimit(0, 255, alpha)));
}

// The point at radius r in the direction of value t: 240 degrees at 0, -60 degrees at 1,
// counter-clockwise from +x with y pointing up on the screen.
juce::Point<float> pointAt(float cx, float cy, double r, double t)
{
    // A value of 0.5 gives 90 degrees, straight up. The sine is subtracted because screen y grows
    // downward.
    const double a = (240.0 - 300.0 * t) * kPi / 180.0;
    return { static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy - r * std::sin(a)) };
}
}

CustomKnob::CustomKnob(const juce::String& componentName) : ResizeableSlider(componentName)
{
    setComponentID(componentName);
}

CustomKnob::~CustomKnob() = default;

void CustomKnob::drawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float value, int ticks, bool bright)
{
    const double s = scale;
    const float f = bright ? 1.0f : 0.5f;
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const float cx = static_cast<float>(bounds.getX() + w / 2);
    const float cy = static_cast<float>(bounds.getY() + h / 2);

    // the ring, half the size of the bounds
    g.setColour(paleBlue(static_cast<int>((glow * 40.0f + 150.0f) * f)));
    const juce::Rectangle<float> ring = juce::Rectangle<float>(static_cast<float>(w / 2), static_cast<float>(h / 2))
                                            .withCentre({ cx, cy });
    g.drawEllipse(ring, 2.0f * lineWidth);

    auto radial = [&](double r0, double r1, double t) {
        const auto a = pointAt(cx, cy, r0, t);
        const auto b = pointAt(cx, cy, r1, t);
        g.drawLine(a.x, a.y, b.x, b.y, lineWidth);
    };

    g.setColour(paleBlue(static_cast<int>(255.0f * f)));
    radial(5.0 * s, 15.0 * s, value);

    // With 25 ticks the divisor is 24, so the first and last ticks land at 0 and 1. A single tick
    // gets divisor 1 and sits at 0, avoiding division by zero.
    const int last = ticks > 1 ? ticks - 1 : 1;
    for (int i = 0; i < ticks; ++i)
    {
        // With 25 ticks the major ticks are 0, 4, … 24: seven of them, including both ends.
        const bool major = i % 4 == 0;
        g.setColour(paleBlue(static_cast<int>((major ? 250.0f : 150.0f) * f)));
        radial(17.0 * s, (major ? 22.0 : 21.0) * s, static_cast<double>(i) / last);
    }
}

void CustomKnob::paint(juce::Graphics& g)
{
    const double range = getMaximum() - getMinimum();
    // An empty or reversed range draws the pointer at 0.
    const float proportion = range > 0.0 ? static_cast<float>((getValue() - getMinimum()) / range) : 0.0f;
    drawKnob(g, getLocalBounds(), proportion, 25, true);
}
