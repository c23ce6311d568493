/*
 * A base filmstrip slider fixed at two frames; all of its behaviour is inherited.
 */
#include "CHorizontalSwitch.h"

CHorizontalSwitch::CHorizontalSwitch(juce::Image* image_)
    : CBitmapSlider(image_, 2)
{
}
