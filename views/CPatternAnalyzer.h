#pragma once

#include "MyCustomDisplay.h"

#include <cstdint>

class PluginProcessor;

// The audio analyser page: the loaded audio file as a waveform with a left and a right marker
// around the part that holds the pattern, step lines for the current pattern's length, a play
// cursor, and buttons to play the file or the sequencer, detect, show the instructions, load a
// file and set the number of steps. Detect transcribes the marked audio into the current
// pattern. Files come from the file chooser or are dropped onto the view.
class CPatternAnalyzer : public MyCustomDisplay, public juce::FileDragAndDropTarget
{
public:
    enum ControlId : int
    {
        kPlayWave = 100,
        kPlayPattern = 101,
        kDetect = 102,
        kHelp = 103,
        kLoad = 106,
        kSteps = 107,
        // presses that take no control
        kLeftHandle = 200,
        kRightHandle = 201,
        kNoAction = 202,
        kPlaybackPosition = 203
    };

    CPatternAnalyzer(juce::Image* background, PluginEditor* editor);
    ~CPatternAnalyzer() override;

    // Transcribes the audio between the markers into the current pattern. The pattern as it
    // was goes to the editor's undo slot first, unless the caller has stored it already.
    void detect(bool storeUndoFirst = true);
    // The undo name of every rewrite by the analyser.
    static constexpr const char* kUndoName = "Detect Pattern";

    void tick(bool visible) override;
    void controlClicked(int id) override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Loads an audio file into the processor and detects (undo first); false when the file
    // cannot be read or the processor refuses it: the pattern and the loaded wave stay as
    // they were, no undo is stored, and the status line says why.
    bool loadAndDetect(const juce::File& file);
    static constexpr int kLoadMessageTicks = 50;

    // True once a file has been loaded (the processor holds a thumbnail of it and samples).
    bool hasWave() const;
    // The samples of the loaded file held in the processor's buffer.
    int fileSampleCount() const;

    // Geometry in pixels: the waveform area starts at waveLeft() and is waveWidth() wide.
    float waveLeft() const { return 105.0f * scale; }
    float waveWidth() const { return static_cast<float>(getWidth()) - waveLeft() - 5.0f; }
    // The x of a fraction of the file, truncated to whole pixels.
    int xForFraction(float fraction) const;

    float leftMarker = 0.0f;
    float rightMarker = 1.0f;
    int dragStartLength = 16;
    uint8_t positionSet = 0;
    juce::File folder;
    uint8_t helpShown = 0;
    uint8_t helpSeen = 0;
    int fadeCounter = 0;

private:
    PluginProcessor* processor() const;
    int patternLength() const;
    float fractionForPixel(int x) const;
    void paintHelp(juce::Graphics& g);
    void paintWave(juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPatternAnalyzer)
};
