#include "CBitmapButton.h"

CBitmapButton::CBitmapButton(juce::Image* image_, int frames_)
    : CBitmapSlider(image_, frames_)
{
    // A wheel notch is no press: it would toggle the value.
    setScrollWheelEnabled(false);
}

void CBitmapButton::mouseDown(const juce::MouseEvent&)
{
    setValue(getValue() < 0.5 ? 1.0 : 0.0, juce::sendNotificationAsync);
}
