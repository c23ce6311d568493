#include "CPatternDigits.h"

CPatternDigits::CPatternDigits(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CPatternDigits::~CPatternDigits() = default;
void CPatternDigits::setTextColour(juce::Colour colour) { textColour = colour; }
void CPatternDigits::setDisplayText(const juce::String& text)
{
    if (text != displayText)
    {
        displayText = text;
        repaint();
    }
}
