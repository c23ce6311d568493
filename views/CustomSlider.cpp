#include "CustomSlider.h"

#include "ViewTypeface.h"

CustomSlider::CustomSlider(const juce::String& componentName) : ResizeableSlider(componentName)
{
}

CustomSlider::~CustomSlider() = default;

void CustomSlider::drawSlider(juce::Graphics& g, juce::Rectangle<float> bounds, float value)
{
    const float x = bounds.getX();
    const float y = bounds.getY();
    const float w = bounds.getWidth();
    const float h = bounds.getHeight();

    const int outlineAlpha = juce::jlimit(0, 255, static_cast<int>(glow * 40.0f + 150.0f));
    g.setColour(juce::Colour(static_cast<juce::uint8>(0xDC), static_cast<juce::uint8>(0xE6),
                             static_cast<juce::uint8>(0xFF), static_cast<juce::uint8>(outlineAlpha)));
    g.drawRoundedRectangle(bounds, 4.0f, lineWidth);

    // the dot: value 0 at the left end, positions - 1 at the right end
    const float steps = static_cast<float>(positions > 1 ? positions - 1 : 1);
    const juce::Rectangle<float> dot(x + (w - h) / steps * value, y, h, h);
    g.setColour(juce::Colour(0xFADCE6FFu));
    g.fillEllipse(dot);

    g.setColour(juce::Colours::black);
    g.setFont(viewFont(g.getCurrentFont().getHeight()));
    // the number keeps the context's font however small the dot gets: it is narrowed, never dropped
    drawWholeText(g, juce::String(static_cast<int>(value) + 1), dot, juce::Justification::centred, 0.0f);
}

void CustomSlider::paint(juce::Graphics& g)
{
    drawSlider(g, getLocalBounds().toFloat(), static_cast<float>(getValue()));
}
