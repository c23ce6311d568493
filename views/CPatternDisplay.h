#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;
class PluginProcessor;
class Synth303;

// (interface in place; the view is being built)
class CPatternDisplay : public juce::Component
{
public:
    CPatternDisplay(juce::Image* background, PluginEditor* editor);
    ~CPatternDisplay() override;

    void setSequencer(Synth303* synth);
    void tick(bool visible);

    PluginEditor* editor = nullptr;
    Synth303* sequencer = nullptr;
    float scale = 1.0f;
};
