#pragma once

#include "CBitmapSlider.h"

// A decoration: the frame of the value over the range (no snap), drawn at three quarters of the
// control's size from its top-left corner. Pressing or dragging it changes nothing.
class CBitmapSticker : public CBitmapSlider
{
public:
    CBitmapSticker(juce::Image* image, int frames);

    // The rectangle the frame is drawn into.
    juce::Rectangle<int> stickerArea() const noexcept;

    int currentFrame() const override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
};
