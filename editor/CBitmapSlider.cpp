#include "CBitmapSlider.h"

#include "ViewTypeface.h"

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

void CBitmapSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelSteps <= 0 || !isScrollWheelEnabled() || !isEnabled())
    {
        juce::Slider::mouseWheelMove(e, wheel);
        return;
    }
    // as the framework's slider does: a second event of the same time is the same notch, and
    // the wheel moves nothing while a button is held
    if (e.eventTime == lastWheelTime || e.mods.isAnyMouseButtonDown())
        return;
    lastWheelTime = e.eventTime;

    float amount = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        amount = -amount;
    if (!std::isfinite(amount) || amount == 0.0f)
        return;
    if (wheel.isSmooth)
    {
        // a notch of a wheel that clicks is 50/256 under X11; smooth movement steps as often
        constexpr float notch = 50.0f / 256.0f;
        wheelTravel += amount;
        if (std::abs(wheelTravel) < notch)
            return;
        amount = wheelTravel;
    }
    wheelTravel = 0.0f;

    const double minimum = getMinimum();
    const double maximum = getMaximum();
    if (!(maximum > minimum))
        return;
    // the step the value is on (or just past), then one further in the wheel's direction
    const double position = (getValue() - minimum) / (maximum - minimum) * wheelSteps;
    const int step = juce::jlimit(0, wheelSteps, static_cast<int>(std::floor(position + 1.0e-6)) + (amount > 0.0f ? 1 : -1));
    const double value = minimum + (maximum - minimum) * step / wheelSteps;
    if (value == getValue())
        return;
    ScopedDragNotification drag(*this);
    setValue(value, juce::sendNotificationSync);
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
    drawWholeText(g, caption, getLocalBounds().toFloat(), juce::Justification::centred);
}

void CBitmapSlider::paint(juce::Graphics& g)
{
    const int frame = currentFrame();
    if (frame >= 0)
        drawFrame(g, frame, getLocalBounds());

    if (showCaption)
        drawCaption(g);
}
