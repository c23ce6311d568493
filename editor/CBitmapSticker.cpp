/*
 * Draws the frame of the value, without snap, into the top-left three quarters of the control, and
 * ignores presses, drags and the wheel.
 */
#include "CBitmapSticker.h"

CBitmapSticker::CBitmapSticker(juce::Image* image_, int frames_)
    : CBitmapSlider(image_, frames_)
{
    // The sticker takes no input, the wheel included.
    setScrollWheelEnabled(false);
}

juce::Rectangle<int> CBitmapSticker::stickerArea() const noexcept
{
    // A 45 by 20 control gives (0, 0, 33, 15), because each side is truncated.
    return { 0, 0, (int) (0.75 * getWidth()), (int) (0.75 * getHeight()) };
}

int CBitmapSticker::currentFrame() const
{
    return frameOfValue(false);
}

void CBitmapSticker::mouseDown(const juce::MouseEvent&)
{
}

void CBitmapSticker::mouseDrag(const juce::MouseEvent&)
{
}

void CBitmapSticker::paint(juce::Graphics& g)
{
    const int frame = currentFrame();
    if (frame >= 0)
        drawFrame(g, frame, stickerArea());
}
