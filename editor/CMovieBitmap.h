#pragma once

#include "CBitmapSlider.h"

// A lamp (the MIDI LED): while the value is above 0 it shows the first frame of its strip.
// Without an image it fills a red square one pixel inside the lamp rectangle instead.
class CMovieBitmap : public CBitmapSlider
{
public:
    CMovieBitmap(juce::Image* image, int frames);

    // The lamp rectangle in the parent's coordinates (the editor lays the control out so that
    // its bounds just contain it).
    void setLampRectangle(juce::Rectangle<float> lamp) noexcept { lampRectangle = lamp; }
    juce::Rectangle<float> getLampRectangle() const noexcept { return lampRectangle; }

    // True when there is an image to draw from (the red lamp is drawn otherwise).
    bool hasImage() const noexcept;

    // The red square in the control's own coordinates.
    juce::Rectangle<float> redLampArea() const noexcept;

    int currentFrame() const override;

    void paint(juce::Graphics& g) override;

private:
    juce::Rectangle<float> lampRectangle;
};
