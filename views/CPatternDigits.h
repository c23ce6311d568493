#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CPatternDigits : public MyCustomDisplay
{
public:
    CPatternDigits(juce::Image* background, PluginEditor* editor);
    ~CPatternDigits() override;

    void setTextColour(juce::Colour colour);
    // Shows a text; repaints when it differs from the one shown.
    void setDisplayText(const juce::String& text);

    juce::String displayText;
    juce::Colour textColour { 0xFF000000u };
};
