/*
 * Draws a lamp while the value is above 0: the strip's first frame when an image exists, or else a
 * red square inside the lamp rectangle.
 */
#include "CMovieBitmap.h"

CMovieBitmap::CMovieBitmap(juce::Image* image_, int frames_)
    : CBitmapSlider(image_, frames_)
{
}

bool CMovieBitmap::hasImage() const noexcept
{
    return image != nullptr && image->isValid();
}

juce::Rectangle<float> CMovieBitmap::redLampArea() const noexcept
{
    // Subtracting the control's position turns parent coordinates into local ones, and the
    // one-pixel inset turns a 10 by 10 lamp into an 8 by 8 square.
    return { lampRectangle.getX() - (float) getX() + 1.0f,
             lampRectangle.getY() - (float) getY() + 1.0f,
             juce::jmax(lampRectangle.getWidth() - 2.0f, 0.0f),
             juce::jmax(lampRectangle.getHeight() - 2.0f, 0.0f) };
}

int CMovieBitmap::currentFrame() const
{
    return hasDrawableFrames() && (float) getValue() > 0.0f ? 0 : -1;
}

void CMovieBitmap::paint(juce::Graphics& g)
{
    if ((float) getValue() <= 0.0f)
        return;

    if (hasImage())
    {
        if (currentFrame() >= 0)
            drawFrame(g, 0, getLocalBounds());
        // A valid image too small for its strip draws nothing; the red square appears only when
        // the image is missing or empty.
        return;
    }

    const auto lamp = redLampArea();
    if (!lamp.isEmpty())
    {
        g.setColour(juce::Colour(0xffff0000));
        g.fillRect(lamp);
    }
}
