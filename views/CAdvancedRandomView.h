#pragma once

#include "MyCustomDisplay.h"

#include <cstdint>
#include <functional>
#include <vector>

class PluginProcessor;
struct Pattern;

// The advanced randomiser page: faders for the four densities, the root-note knob, a
// one-octave keyboard of allowed notes, the octave ranges, Fix Scale, Apply and the seed
// buttons. The controls mirror the processor's AdvancedRandom record both ways; their ids
// are the RandomizerControl codes under which MIDI controllers reach the same settings.
// While Apply is on, every touch re-randomises the current pattern with the stored seed.
class CAdvancedRandomView : public MyCustomDisplay
{
public:
    CAdvancedRandomView(juce::Image* background, PluginEditor* editor);
    ~CAdvancedRandomView() override;

    // Copies the processor's randomiser settings into the controls.
    void syncFromSettings();
    // Stores every control into the record; re-randomises the current pattern when apply is on.
    void writeSettings();

    void tick(bool visible) override;
    void controlClicked(int id) override;
    void controlValueChanged(int id, float value) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // The density in percent a fader position stands for (0 at the bottom, 100 at the top),
    // and the fader position of a density.
    static int densityFromFader(float value);
    static float faderFromDensity(int density);
    // The root note a knob position stands for (the note its pointer shows), and back.
    static int rootFromKnob(float value);
    static float knobFromRoot(int root);

    // Seeds pushed by Next Seed, most recent last.
    const std::vector<uint32_t>& getSeedHistory() const { return seedHistory; }

    // The clock the seed generator is re-seeded from (seconds); tests put their own in place.
    std::function<int64_t()> secondsClock;

private:
    PluginProcessor* processor() const;
    Pattern* currentPattern() const;

    std::vector<uint32_t> seedHistory;
    int64_t lastReseedSecond = 0;
    bool reseeded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CAdvancedRandomView)
};
