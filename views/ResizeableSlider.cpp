#include "ResizeableSlider.h"

// Passes the component name to the framework slider; scale keeps its default 1.
ResizeableSlider::ResizeableSlider(const juce::String& componentName) : juce::Slider(componentName)
{
}

ResizeableSlider::~ResizeableSlider() = default;
