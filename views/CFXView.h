#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CFXView : public MyCustomDisplay
{
public:
    CFXView(juce::Image* background, PluginEditor* editor);
    ~CFXView() override;

};
