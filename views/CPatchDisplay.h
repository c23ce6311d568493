#pragma once

#include "MyCustomDisplay.h"
#include "ValueChangedListener.h"

// The status line in the panel's top strip: it shows the editor's status and message texts and
// is the button that opens the option menu. With Shift or the right button its left half
// switches the MIDI mode (pattern / note) and its right half the sync mode (host / MIDI trigger).
class CPatchDisplay : public MyCustomDisplay
{
public:
    CPatchDisplay(juce::Image* background, PluginEditor* editor);
    ~CPatchDisplay() override;

    void setTextColour(juce::Colour colour);
    void setListener(ValueChangedListener* newListener);
    // Reports presses as control 1001, the id that opens the option menu.
    void setMenuButtonId();
    // Shows a text; repaints when it differs from the one shown.
    void setDisplayText(const juce::String& text);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    juce::String displayText;
    juce::Colour textColour { 0x00000000u };
    int controlId = 0;
    ValueChangedListener* listener = nullptr;

private:
    // The voice the mode switches write: the one given with setSequencer, else the editor's.
    Synth303* voice() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPatchDisplay)
};
