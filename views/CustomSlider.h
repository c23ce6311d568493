#pragma once

#include "ResizeableSlider.h"

// A segmented switch drawn in the pale blue of the views: a rounded outline and a dot that
// sits at one of `positions` places along it, carrying the position's number (1 at the left).
class CustomSlider : public ResizeableSlider
{
public:
    explicit CustomSlider(const juce::String& componentName);
    ~CustomSlider() override;

    virtual void drawSlider(juce::Graphics& g, juce::Rectangle<float> bounds, float value);
    void paint(juce::Graphics& g) override;

    float lineWidth = 1.0f;
    float glow = 1.0f;
    int positions = 2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomSlider)
};
