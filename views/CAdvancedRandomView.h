#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CAdvancedRandomView : public MyCustomDisplay
{
public:
    CAdvancedRandomView(juce::Image* background, PluginEditor* editor);
    ~CAdvancedRandomView() override;

    // Copies the processor's randomiser settings into the controls.
    void syncFromSettings();
};
