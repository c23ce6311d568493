#pragma once

#include "CBitmapSlider.h"

// A push button with a lamp. A press sets 1 (2 with Shift or the right button), the release
// sets 0. The frame is (pressed ? 1 : 0) + (lit ? 2 : 0): a four-frame strip holds unlit,
// unlit pressed, lit, lit pressed. A two-frame strip has no lit frames; a lit two-frame button
// holds to its last frame.
class CIlluButton : public CBitmapSlider
{
public:
    CIlluButton(juce::Image* image, int frames);

    // Stores the lamp state; repaints when it changes.
    void setIlluminated(bool lit);
    bool isIlluminated() const noexcept { return illuminated; }

    int currentFrame() const override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    bool illuminated = false;
};
