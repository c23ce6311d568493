#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;
class PluginProcessor;
class Synth303;

// (interface in place; the view is being built)
class CCustomDisplay : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    CCustomDisplay(juce::Image* background, PluginEditor* editor);
    ~CCustomDisplay() override;

    virtual void setSequencer(Synth303* synth);
    virtual void setScale(float newScale);
    virtual void tick(bool visible);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    juce::Image* background = nullptr;
    PluginEditor* editor = nullptr;
    Synth303* sequencer = nullptr;
    float scale = 1.0f;
};
