#pragma once

#include "MyCustomDisplay.h"

#include <cstdint>

struct Pattern;

// The step-grid editor: sixteen steps of the current pattern at a time as seven rows (step number,
// pitch, gate, down, up, accent, slide). Pitches are dragged or drawn with an overlay of vertical
// sliders, flags are painted by dragging across cells; the page bar pages through the 64 steps and
// three buttons run/stop the sequencer, clear the pattern (with undo) and drag its length.
// It adds no control records: it draws and handles the mouse itself. Every edit goes straight into
// the voice's current pattern. Geometry is kept in units of the 754-wide reference panel.
class CPatternGridView : public MyCustomDisplay
{
public:
    // Areas that are not grid cells (values of hoveredButtonId).
    enum ButtonId : int
    {
        kButtonThumb = 1000,
        kButtonPitchLabel = 1001,
        kButtonRunStop = 1002,
        kButtonClear = 1003,
        kButtonLength = 1004,
        kButtonTrack = 1005
    };

    // What the current press edits (values of dragMode).
    enum DragMode : int
    {
        kDragNone = -1,
        kDragPitchRow = 101,     // 102..106: flag painting on rows 2..6
        kDragPitchDraw = 107
    };

    static constexpr int kColumns = 16;
    static constexpr int kRows = 7;
    static constexpr int kMaxPageOffset = 48;
    static constexpr int kLowestPitch = -12;
    static constexpr int kHighestPitch = 36;

    // The view owns an image given to it (the editor gives none).
    CPatternGridView(juce::Image* background, PluginEditor* editor);
    ~CPatternGridView() override;

    // Button rectangles and the play-position cell, in pixels for the current scale.
    virtual void updateLayout();

    void tick(bool visible) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    // ---- layout helpers (unscaled units)
    // How far row j sits below the first row; the flag rows slide down while the overlay opens.
    float rowOffset(int row) const;
    juce::Rectangle<float> labelRect(int row) const;
    juce::Rectangle<float> rowBackgroundRect(int row) const;
    juce::Rectangle<float> cellRect(int column, int row) const;
    juce::Rectangle<float> thumbRect() const;
    juce::Rectangle<float> trackRect() const;
    static juce::Rectangle<float> buttonRect(int buttonId);   // run/stop, clear, length
    // Column and row under an unscaled point (truncated toward zero, may be out of range).
    int columnAt(int ux) const;
    int rowAt(int uy) const;

    // The steel grey of brightness b (0..255).
    static juce::Colour steel(int b);
    // The flag bit shown by row 2..6, 0 for the other rows.
    static uint8_t rowFlag(int row);

    // The current pattern, null without a voice.
    Pattern* currentPattern() const;

    // ---- state (layout in unscaled units)
    float gridOriginX = 100.0f, gridOriginY = 0.0f;
    float cellWidth = 28.0f, cellHeight = 12.0f;
    float columnPitch = 32.0f, rowPitch = 18.0f;
    int32_t dragMode = kDragNone;
    int32_t hoveredButtonId = -1;
    float hoverLevel = 0.0f, hoverTarget = 0.0f;
    int32_t hoverColumn = -1, hoverRow = -1;
    int32_t dragStartPitch = 0;
    int32_t scrollStartX = 0;
    int32_t dragStartY = 0;
    int32_t scrollStartOffset = 0;
    int32_t pageOffset = 0;
    int32_t paintState = 0;
    int32_t pitchSnapshot[64] = {};
    uint8_t pitchDrawMode = 0;
    double pitchDrawLevel = 0.0;
    juce::Rectangle<float> playCellRect, previousPlayCellRect;
    juce::Rectangle<float> buttonRects[3];

private:
    // The part of an unscaled area that lies in the pixel rectangle for a button hit test:
    // left <= x' * s < right and top <= y' * s < bottom.
    bool containsScaled(const juce::Rectangle<float>& area, int ux, int uy) const;
    void repaintArea(const juce::Rectangle<float>& pixels);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPatternGridView)
};
