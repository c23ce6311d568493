#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;
class PluginProcessor;
class Synth303;

// (interface in place; the view is being built)
class PreferencesComponent : public juce::Component
{
public:
    PreferencesComponent();
    ~PreferencesComponent() override;

    void setProcessor(PluginProcessor* owner);

    PluginProcessor* processor = nullptr;
};
