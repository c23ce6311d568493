#pragma once

#include "MyCustomDisplay.h"

// (interface in place; the view is being built)
// The setup page. Its parameter sliders are children with the component IDs "Gate Trim",
// "Reso Trim", "VCF Trim", "Detune", "Bass Boost", "Noise Level", "Treble Boost",
// "VCO Flutter", "Drive", "Distortion", "Highpass" and "Dist Mode"; the editor binds them.
class CPreferencesView : public MyCustomDisplay, public juce::Slider::Listener
{
public:
    CPreferencesView(juce::Image* background, PluginEditor* editor);
    ~CPreferencesView() override;

    void sliderValueChanged(juce::Slider* slider) override;
    virtual void refreshFromProcessor();
};
