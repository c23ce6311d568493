#pragma once

#include "CBitmapSlider.h"

// A toggle: each press flips the value between 0 and 1. Drags and releases change nothing,
// because the framework slider never starts a drag.
class CBitmapButton : public CBitmapSlider
{
public:
    CBitmapButton(juce::Image* image, int frames);

    void mouseDown(const juce::MouseEvent& e) override;
};
