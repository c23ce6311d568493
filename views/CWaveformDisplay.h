#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CWaveformDisplay : public MyCustomDisplay
{
public:
    CWaveformDisplay(juce::Image* background, PluginEditor* editor);
    ~CWaveformDisplay() override;

};
