#pragma once

#include "RefreshEcho.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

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

    // Asked by the editor's dispatch for every change it hears of: false when the change is the
    // queued echo of a refresh whose source has moved on since (another tempo, another current
    // pattern or its length, another edit step or mode), which must not write the old value back.
    // For a refreshed control, checked receives the source as the check read it: the change is
    // written to that place and compared with that value, not with one read again afterwards.
    bool echoActs(const juce::Slider& slider, std::optional<RefreshEcho::Source>& checked);

private:
    // The refreshed controls whose echoes the dispatch writes back into the state.
    enum Echoed
    {
        kEchoSyncSwitch,
        kEchoModeSwitch,
        kEchoStepDisplay,
        kEchoPatternDigits,
        kEchoTempoDigits,
        kEchoStepsDigits,
        kEchoTempoKnob,
        kEchoedCount
    };
    static const char* const kEchoedIds[kEchoedCount];
    // What each of them is read from, as it is now.
    RefreshEcho::Source echoSource(int echoed) const;

    RefreshEcho echoes[kEchoedCount];
    juce::Image* background = nullptr;
    PluginEditor* editor = nullptr;
    Synth303* sequencer = nullptr;
};
