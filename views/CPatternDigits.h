#pragma once

#include "MyCustomDisplay.h"

// The pattern-number display in the panel's top strip: a play symbol that starts and stops the
// sequencer, the current pattern number (drag it or turn the wheel to choose one of the 128
// patterns) and a padlock that switches the pattern lock.
class CPatternDigits : public MyCustomDisplay
{
public:
    CPatternDigits(juce::Image* background, PluginEditor* editor);
    ~CPatternDigits() override;

    void setTextColour(juce::Colour colour);
    // Shows a text; repaints when it differs from the one shown.
    void setDisplayText(const juce::String& text);
    // Posts "Pattern: n Midi Note: name" on the status line for 50 ticks.
    void showPatternStatus();
    // The MIDI note name that selects pattern n in the pattern MIDI mode: 0 "C-2", 61 "C#3".
    static juce::String noteName(int n);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // What the current press took.
    enum PressZone : int { kPressNone = -1, kPressPlay = 0, kPressPattern = 1, kPressLock = 2 };

    int dragLastY = 0;
    int pressZone = kPressNone;
    juce::String displayText;
    juce::Colour textColour { 0xFF000000u };

private:
    void setPattern(int pattern);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPatternDigits)
};
