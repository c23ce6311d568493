#include "CBitmapRocker.h"

#include <cmath>

CBitmapRocker::CBitmapRocker(juce::Image* image_)
    : CBitmapSlider(image_, 3)
{
    // A wheel notch is no press: it would move the value away from the rocker's position.
    setScrollWheelEnabled(false);

    // The slider value starts at the rest position like the rocker itself, so that a first
    // press on either half is a change its slider listeners hear.
    setValue(1.0, juce::dontSendNotification);
}

void CBitmapRocker::setSpringReturn(bool on)
{
    if (on != springReturn)
    {
        springReturn = on;
        repaint();
    }
}

void CBitmapRocker::setPosition(double newPosition)
{
    if (newPosition != position)
    {
        position = newPosition;
        if (listener != nullptr)
            listener->valueChanged(controlId, (float) newPosition);
        repaint();
    }

    // The framework notifies the slider listeners only when the value changes.
    setValue(newPosition, juce::sendNotificationAsync);
}

int CBitmapRocker::currentFrame() const
{
    if (!hasDrawableFrames() || !std::isfinite(position))
        return -1;

    int frame = (int) juce::jlimit(-1.0, (double) frames, position);
    if (springReturn)
    {
        // The strip starts with the rest position.
        if (frame == 0)
            frame = 1;
        else if (frame == 1)
            frame = 0;
    }
    return juce::jlimit(0, frames - 1, frame);
}

void CBitmapRocker::pressAt(const juce::MouseEvent& e)
{
    setPosition(e.y < getHeight() / 2 ? 0.0 : 2.0);
}

void CBitmapRocker::mouseDown(const juce::MouseEvent& e)
{
    pressAt(e);
}

void CBitmapRocker::mouseDrag(const juce::MouseEvent& e)
{
    pressAt(e);
}

void CBitmapRocker::mouseUp(const juce::MouseEvent&)
{
    setPosition(1.0);
}

void CBitmapRocker::mouseExit(const juce::MouseEvent&)
{
    setPosition(1.0);
}

void CBitmapRocker::paint(juce::Graphics& g)
{
    const int frame = currentFrame();
    if (frame >= 0)
        drawFrame(g, frame, getLocalBounds());
}
