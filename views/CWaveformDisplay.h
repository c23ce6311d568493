#pragma once

#include "MyCustomDisplay.h"

class PluginProcessor;

// The scope: the processor's capture buffer (the last bar of one of the voice's probe
// channels) drawn as a trace, with buttons to pick the channel, zoom, and start or stop the
// sequencer. It draws no background of its own.
class CWaveformDisplay : public MyCustomDisplay
{
public:
    enum ControlId : int
    {
        kPrevious = 100,
        kNext = 101,
        kChannelName = 102,
        kReset = 103,
        kZoomIn = 104,
        kZoomOut = 105,
        kPlay = 106,
        kWiden = 107,    // "<<"
        kNarrow = 108,   // ">>"
        kScrollThumb = 200
    };

    static constexpr float kMinXZoom = 0.1f;
    static constexpr float kMaxXZoom = 100.0f;
    // Vertical zoom moves in powers of two and is held to 2^-10 .. 2^10.
    static constexpr float kMinYZoom = 1.0f / 1024.0f;
    static constexpr float kMaxYZoom = 1024.0f;

    CWaveformDisplay(juce::Image* background, PluginEditor* editor);
    ~CWaveformDisplay() override;

    void tick(bool visible) override;
    void controlClicked(int id) override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    // The capture-buffer index that pixel column i of a view w pixels wide shows, or -1 when it
    // falls outside the buffer (computed in double, checked before any conversion).
    int sampleIndexForColumn(int column, int width) const;

    float xZoom = 1.0f;
    float yZoom = 1.0f;
    float scrollOffset = 0.0f;
    float scrollGrabOffset = 0.0f;

private:
    PluginProcessor* processor() const;
    void setXZoom(double zoom);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CWaveformDisplay)
};
