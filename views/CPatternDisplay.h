#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginEditor;
class Synth303;

// The pitch roll: the first 16 steps of the current pattern as lanes with a bar at each step's
// pitch and markers for gate, octave down and up, accent and slide. Clicks set pitches and
// toggle flags; a drag moves a pitch, with Shift it draws pitches across steps.
// Coordinates are units of the 622 x 133 view, multiplied by scale.
class CPatternDisplay : public juce::Component
{
public:
    static constexpr int kColumns = 16;
    static constexpr float kFirstColumnX = 18.0f;     // centre of column 0, in units
    static constexpr float kColumnSpacing = 39.0625f; // 16 columns over the 622-unit width

    CPatternDisplay(juce::Image* background, PluginEditor* editor);
    ~CPatternDisplay() override;

    void setSequencer(Synth303* synth);
    void tick(bool visible);

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // The column drawn under the pixel x: each column owns the half-spacing on both sides of
    // its centre. Columns outside 0..15 have no step on screen.
    int columnAt(float pixelX) const;
    // The centre of column k in units.
    static float columnCentre(int column) { return kFirstColumnX + kColumnSpacing * static_cast<float>(column); }
    // The pitch for a height in units: two units per semitone, 36 at the top, held to 0..36.
    static int pitchForUnitY(int unitY);

    PluginEditor* editor = nullptr;
    std::unique_ptr<juce::Image> background;   // owned, never drawn
    Synth303* sequencer = nullptr;
    int pressedStep = -1;
    int hoveredStep = -1;
    float hoverLevel = 0.0f;
    float hoverTarget = 0.0f;
    int frameCounter = 0;
    float scale = 1.0f;

private:
    void showStepText(int column);
    void toggleFlag(int column, int flag);
    uint8_t* processorPatternChanged() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPatternDisplay)
};
