#pragma once

#include "ResizeableSlider.h"

// A rotary knob drawn in the pale blue of the views: a ring half the size of its bounds, a
// pointer from 5 to 15 and a scale of ticks from 17 to 21 (every fourth to 22), all radii
// multiplied by scale. Its component ID is its name.
class CustomKnob : public ResizeableSlider
{
public:
    explicit CustomKnob(const juce::String& componentName);
    ~CustomKnob() override;

    // value 0 points to 240 degrees (lower left), 1 to -60 degrees (lower right), clockwise
    // through straight up; bright false halves every alpha.
    virtual void drawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float value, int ticks, bool bright);
    void paint(juce::Graphics& g) override;

    float lineWidth = 1.0f;
    float glow = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomKnob)
};
