#pragma once

#include "CBitmapSlider.h"

// A two-frame switch. Its creators make it a linear horizontal slider over 0 to 1 with step 1,
// so a click or drag picks 0 or 1 from the horizontal position and the frame follows.
class CHorizontalSwitch : public CBitmapSlider
{
public:
    explicit CHorizontalSwitch(juce::Image* image);
};
