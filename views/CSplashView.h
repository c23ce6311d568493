#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
class CSplashView : public MyCustomDisplay
{
public:
    CSplashView(juce::Image* background, PluginEditor* editor);
    ~CSplashView() override;

    float creditsOffset = 0.0f;
};
