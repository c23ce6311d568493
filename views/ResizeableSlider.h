#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A framework slider that carries the UI scale factor of the view it sits in; the owner
// sets scale whenever it lays the slider out.
class ResizeableSlider : public juce::Slider
{
public:
    explicit ResizeableSlider(const juce::String& componentName);
    ~ResizeableSlider() override;

    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ResizeableSlider)
};
