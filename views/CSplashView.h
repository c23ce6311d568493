#pragma once

#include "MyCustomDisplay.h"

// The about box: while open it takes the place of the edit views and shows the skin's logo
// fading in, the version line and credits that scroll upward (and can be dragged). A click
// closes it.
class CSplashView : public MyCustomDisplay
{
public:
    CSplashView(juce::Image* background, PluginEditor* editor);
    ~CSplashView() override;

    static const char* const kVersionText;
    static const char* const kCreditsText;

    // Repaints the box, lets a dragged credits text drift back and counts the tick.
    void tick(bool visible) override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    // The y of the first credits line's baseline in pixels.
    int creditsBaseline() const;

    float creditsOffset = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CSplashView)
};
