#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CPatternGridView : public MyCustomDisplay
{
public:
    CPatternGridView(juce::Image* background, PluginEditor* editor);
    ~CPatternGridView() override;

};
