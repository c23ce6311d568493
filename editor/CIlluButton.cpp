#include "CIlluButton.h"

CIlluButton::CIlluButton(juce::Image* image_, int frames_)
    : CBitmapSlider(image_, frames_)
{
    // A wheel notch is no press: it would leave the button held at 1 and swallow the next
    // real click.
    setScrollWheelEnabled(false);
}

void CIlluButton::setIlluminated(bool lit)
{
    if (lit != illuminated)
    {
        illuminated = lit;
        repaint();
    }
}

int CIlluButton::currentFrame() const
{
    if (!hasDrawableFrames())
        return -1;

    const int frame = (getValue() > 0.0 ? 1 : 0) + (illuminated ? 2 : 0);
    return juce::jmin(frame, frames - 1);
}

void CIlluButton::mouseDown(const juce::MouseEvent& e)
{
    const bool second = e.mods.isShiftDown() || e.mods.isRightButtonDown();
    setValue(second ? 2.0 : 1.0, juce::sendNotificationAsync);
}

void CIlluButton::mouseDrag(const juce::MouseEvent&)
{
}

void CIlluButton::mouseUp(const juce::MouseEvent&)
{
    setValue(0.0, juce::sendNotificationAsync);
}

void CIlluButton::paint(juce::Graphics& g)
{
    // The lamp is the button's whole face: no caption.
    const int frame = currentFrame();
    if (frame >= 0)
        drawFrame(g, frame, getLocalBounds());
}
