#pragma once

#include "MyCustomDisplay.h"

// A panel of five effect knobs with captions. The editor builds it but never shows it.
class CFXView : public MyCustomDisplay
{
public:
    CFXView(juce::Image* background, PluginEditor* editor);
    ~CFXView() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CFXView)
};
