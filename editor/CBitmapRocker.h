#pragma once

#include "CBitmapSlider.h"
#include "ValueChangedListener.h"

// A three-position rocker. A press (or drag) on the upper half moves it to 0, on the lower half
// to 2; the release, or leaving the control, returns it to 1. Every change of position is
// reported to the listener with the control id and set as the slider value.
//
// With the spring-return frame order (the default) the strip starts with the rest position:
// position 1 shows frame 0, position 0 frame 1, position 2 frame 2. Without it, position p
// shows frame p.
//
// A rocker that is given no control id reports -1, which is none of the editor's own ids.
class CBitmapRocker : public CBitmapSlider
{
public:
    explicit CBitmapRocker(juce::Image* image);

    void setListener(ValueChangedListener* newListener) noexcept { listener = newListener; }
    void setSpringReturn(bool on);
    bool isSpringReturn() const noexcept { return springReturn; }

    void setPosition(double position);
    double getPosition() const noexcept { return position; }

    int currentFrame() const override;

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void pressAt(const juce::MouseEvent& e);

    double position = 1.0;
    ValueChangedListener* listener = nullptr;
    bool springReturn = true;
};
