#include "CBitmapSlider.h"

#include <cmath>

CBitmapSlider::CBitmapSlider(juce::Image* image_, int frames_)
    : juce::Slider("Knob"), image(image_), frames(frames_)
{
    // The strip is the whole drawing; a missing image must not bring back the framework's
    // value box either.
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);

    if (image != nullptr && image->isValid() && frames > 0)
    {
        frameWidth = image->getWidth();
        frameHeight = image->getHeight() / frames;
    }
}

void CBitmapSlider::setText(juce::String text)
{
    if (text != caption)
    {
        caption = std::move(text);
        repaint();
    }
}

bool CBitmapSlider::hasDrawableFrames() const noexcept
{
    return image != nullptr && image->isValid() && frames > 0 && frameWidth > 0 && frameHeight > 0;
}

int CBitmapSlider::frameOfValue(bool withSnap) const
{
    if (!hasDrawableFrames())
        return -1;

    auto v = (float) getValue();
    if (withSnap && snap > 0.0f)
        v = std::floor(snap * v) / snap;

    const double minimum = getMinimum();
    const double maximum = getMaximum();
    const double span = maximum - minimum;

    // An empty range has one position: the first frame.
    if (!(span > 0.0))
        return 0;

    const double position = ((double) v - minimum) / span * (double) (frames - 1);
    if (!std::isfinite(position) || position <= 0.0)
        return 0;
    if (position >= (double) (frames - 1))
        return frames - 1;
    return (int) position;
}

int CBitmapSlider::currentFrame() const
{
    return frameOfValue(true);
}

void CBitmapSlider::drawFrame(juce::Graphics& g, int frame, juce::Rectangle<int> dest) const
{
    if (!hasDrawableFrames() || dest.isEmpty())
        return;

    frame = juce::jlimit(0, frames - 1, frame);
    const int sourceY = frame * frameHeight;

    // The image may have been replaced since the frame size was taken: read only inside it.
    if (frameWidth > image->getWidth() || sourceY + frameHeight > image->getHeight())
        return;

    g.drawImage(*image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                0, sourceY, frameWidth, frameHeight);
}

void CBitmapSlider::drawCaption(juce::Graphics& g) const
{
    g.fillAll(juce::Colour(0x3c000000));
    g.setColour(juce::Colours::white);
    g.drawText(caption, getLocalBounds(), juce::Justification::centred, true);
}

void CBitmapSlider::paint(juce::Graphics& g)
{
    const int frame = currentFrame();
    if (frame >= 0)
        drawFrame(g, frame, getLocalBounds());

    if (showCaption)
        drawCaption(g);
}
