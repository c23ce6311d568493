#pragma once

#include "MyCustomDisplay.h"
#include "ValueChangedListener.h"

// (interface in place; the view is being built)
class CPatchDisplay : public MyCustomDisplay
{
public:
    CPatchDisplay(juce::Image* background, PluginEditor* editor);
    ~CPatchDisplay() override;

    void setTextColour(juce::Colour colour);
    void setListener(ValueChangedListener* newListener);
    void setMenuButtonId();
    // Shows a text; repaints when it differs from the one shown.
    void setDisplayText(const juce::String& text);

    juce::String displayText;
    juce::Colour textColour { 0x00000000u };
    int controlId = 0;
    ValueChangedListener* listener = nullptr;
};
