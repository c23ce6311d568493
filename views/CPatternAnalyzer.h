#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CPatternAnalyzer : public MyCustomDisplay
{
public:
    CPatternAnalyzer(juce::Image* background, PluginEditor* editor);
    ~CPatternAnalyzer() override;

    // Transcribes the audio between the markers into the current pattern.
    void detect();
};
