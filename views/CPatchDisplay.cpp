#include "CPatchDisplay.h"

CPatchDisplay::CPatchDisplay(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CPatchDisplay::~CPatchDisplay() = default;
void CPatchDisplay::setTextColour(juce::Colour colour) { textColour = colour; }
void CPatchDisplay::setListener(ValueChangedListener* newListener) { listener = newListener; }
void CPatchDisplay::setMenuButtonId() { controlId = 1001; }
void CPatchDisplay::setDisplayText(const juce::String& text)
{
    if (text != displayText)
    {
        displayText = text;
        repaint();
    }
}
