#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;
class Synth303;

// The whole front panel of a ZEL2 skin: the skin's background with the bitmap controls its token
// file lists as children. refreshControls makes them show the sequencer's and the processor's
// state. The panel never owns its children; the editor deletes them first.
class ZEL2Display : public juce::Component, public juce::Slider::Listener
{
public:
    ZEL2Display(juce::Image* background, PluginEditor* editor);
    ~ZEL2Display() override;

    void paint(juce::Graphics& g) override;
    virtual void setSequencer(Synth303* synth);

    void setBackground(juce::Image* image);
    void refreshControls();

    // The skin's knobs and switch register the panel too; it does nothing with their changes.
    void sliderValueChanged(juce::Slider*) override {}

private:
    juce::Image* background = nullptr;
    PluginEditor* editor = nullptr;
    Synth303* sequencer = nullptr;
};
