#pragma once

#include "DisplayControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;
class Synth303;

// Line width in pixels of every vector-drawn view; the editor sets it from the display density.
extern float gViewStrokeWidth;

// Base of the vector-drawn views: a fixed list of small controls that it draws, hit-tests,
// animates and edits with the mouse by a rule per kind. Geometry is kept in units of the
// 754-wide reference panel and multiplied by scale when drawn and hit-tested.
class MyCustomDisplay : public juce::Component
{
public:
    static constexpr int kMaxDisplayControls = 128;

    // The ink of the views: red DC, green E6, blue FF.
    static juce::Colour ink(int alpha)
    {
        return juce::Colour(static_cast<juce::uint8>(0xDC), static_cast<juce::uint8>(0xE6), static_cast<juce::uint8>(0xFF),
                            static_cast<juce::uint8>(alpha));
    }

    MyCustomDisplay(juce::Image* background, PluginEditor* editor);
    ~MyCustomDisplay() override;

    virtual void setSequencer(Synth303* synth);
    virtual void setScale(float newScale);
    // The next free record filled with the arguments and the defaults; null when all 128 are
    // in use.
    virtual DisplayControl* addControl(int id, int kind, float x, float y, float width, float height,
                                       const char* text, float value);
    virtual DisplayControl* findControl(int id);

    virtual void drawLabelBox(juce::Graphics& g, juce::Rectangle<float> r, const char* text,
                              juce::Colour frame, juce::Colour textColour);
    virtual void drawKnob(juce::Graphics& g, juce::Rectangle<float> r, float value, int ticks, bool bright);
    virtual void drawNoteKnob(juce::Graphics& g, juce::Rectangle<float> r, float value, const char* const* labels,
                              int labelCount, int ticks);
    virtual void drawFader(juce::Graphics& g, juce::Rectangle<float> r, float value);
    virtual void drawToggle(juce::Graphics& g, juce::Rectangle<float> r, float corner, float value, float level,
                            const char* text);
    virtual void drawCheckbox(juce::Graphics& g, juce::Rectangle<float> r, float value, const char* text);
    virtual void drawSelector(juce::Graphics& g, juce::Rectangle<float> r, float value, const char* text);
    virtual void drawCentredText(juce::Graphics& g, juce::Rectangle<float> r, const char* text);
    virtual void drawLeftText(juce::Graphics& g, juce::Rectangle<float> r, const char* text);
    virtual void drawButton(juce::Graphics& g, juce::Rectangle<float> r, const char* text);
    virtual void drawPlayButton(juce::Graphics& g, juce::Rectangle<float> r, bool playing);

    // One animation step (hover fading, toggle lamps); nothing while not visible.
    virtual void tick(bool visible);
    virtual void repaintDirtyControls();
    virtual void controlClicked(int id);
    virtual void controlValueChanged(int id, float value);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // Whether the pixel (px, py) is on control `index` (edges inclusive, a fader widened by 4 px
    // at scale 1 on both sides).
    bool hitsControl(int index, int px, int py) const;
    // The index of the last control under the pixel (px, py), -1 for none.
    int hitTestControls(int px, int py) const;
    // Every change the mouse makes goes through here.
    static void setValueFromMouse(DisplayControl& control, float newValue);

    juce::Image* background = nullptr;
    PluginEditor* editor = nullptr;
    Synth303* sequencer = nullptr;
    int32_t pressedIndex = -1;
    int32_t pressedId = -1;
    int32_t frameCounter = 0;
    float scale = 1.0f;
    int32_t hoveredIndex = -1;
    int32_t count = 0;
    DisplayControl controls[kMaxDisplayControls];
    int32_t mouseDownX = 0;
    int32_t mouseDownY = 0;
    float dragStartValue = 0.0f;

protected:
    float drawingHover = 0.0f;   // hover level of the control being drawn

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyCustomDisplay)
};
