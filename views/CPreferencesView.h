#pragma once

#include "MyCustomDisplay.h"
#include "RefreshEcho.h"
#include "ResizeableSlider.h"

class CustomKnob;
class CustomSlider;

// The setup page: the VCO model selector and the option check boxes (each with a label of
// the same id, so a click on the label acts like one on its box), the voice's trim, tone and
// effect knobs and the distortion-mode switch (bound to parameters by the editor, which finds
// them by component ID: "Gate Trim", "Reso Trim", "VCF Trim", "Detune", "Bass Boost",
// "Noise Level", "Treble Boost", "VCO Flutter", "Drive", "Distortion", "Highpass" and
// "Dist Mode"), and the current pattern's shuffle and the tempo, which the view serves itself.
// The controls are refreshed from the processor on every tick, shown or not.
class CPreferencesView : public MyCustomDisplay, public juce::Slider::Listener
{
public:
    CPreferencesView(juce::Image* background, PluginEditor* editor);
    ~CPreferencesView() override;

    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void setScale(float newScale) override;
    void tick(bool visible) override;
    void controlClicked(int id) override;
    void controlValueChanged(int id, float value) override;
    void sliderValueChanged(juce::Slider* slider) override;
    virtual void refreshFromProcessor();
    // The shuffle knob shows the current pattern's swing at once, and a notification of the
    // refresh still on its way is cancelled; the knob's change writes nothing into any pattern
    // and nothing on the status line.
    void followShuffleQuietly();

    // The knob position that shows a tempo (60.5 to 179.5 BPM over the knob's travel) and the
    // tempo a position stands for.
    static float tempoKnobValue(double tempo);
    static double tempoFromKnob(float value);

    CustomKnob* getShuffleKnob() const { return shuffleKnob; }
    CustomKnob* getTempoKnob() const { return tempoKnob; }
    int getSliderCount() const { return sliders.size(); }
    ResizeableSlider* getSlider(int index) const { return sliders[index]; }
    juce::Rectangle<int> getSliderLayout(int index) const { return layout[index]; }

private:
    CustomKnob* addKnob(int x, int y, const char* name);
    CustomSlider* addSwitch(int x, int y, const char* name);

    // what each knob's notification was made from: the current pattern's index and shuffle,
    // and the tempo
    RefreshEcho::Source shuffleSource() const;
    RefreshEcho::Source tempoSource() const;

    CustomKnob* shuffleKnob = nullptr;
    CustomKnob* tempoKnob = nullptr;
    RefreshEcho shuffleEcho;
    bool followingShuffle = false;   // the shuffle knob's change is followShuffleQuietly's own
    RefreshEcho tempoEcho;
    juce::OwnedArray<ResizeableSlider> sliders;       // in creation order
    juce::Array<juce::Rectangle<int>> layout;      // their bounds in layout units

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPreferencesView)
};
