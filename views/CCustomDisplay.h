#pragma once

#include "DisplayControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;
class Synth303;
struct Pattern;

// The classic edit view: the skin's picture of the keypad with 34 hit areas laid over it,
// 21 LEDs showing the step under the edit cursor and the sequencer's modes, and two
// LCD-style readouts (edit step and pattern length) that can be dragged. Files dropped on
// it load patterns into consecutive slots, or an audio file into the analyser.
// Every coordinate is in panel units (622 x 133) and multiplied by scale.
class CCustomDisplay : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    static constexpr int kHitAreaCount = 34;
    static constexpr int kLedCount = 22;          // the last pair is unused
    static constexpr int kIntroLength = 27;
    static constexpr int kGrowMargin = 8;         // grown areas reach this far beyond their outline
    static constexpr int kLengthReadout = 1000;   // pressedArea values of the two readouts
    static constexpr int kStepReadout = 1001;
    static constexpr int kLengthRepeatDelay = 10; // tick calls before a held length key repeats

    // The hit areas in table order (the last matching row wins); only id, x, y, width and
    // height are set.
    static const DisplayControl kPanelHitAreas[kHitAreaCount];
    // LED centres (x, y); LED k is drawn at ((x - 2.5), y) times scale.
    static const float kPanelLedPositions[kLedCount][2];
    // The LEDs the start-up chase lights, one per paint.
    static const int kLedIntroSequence[kIntroLength];

    // Rows whose hit rectangle is not grown by the margin (the small rotate and transpose
    // keys sit too close together).
    static bool isGrownRow(int row);
    // The integer pixel rectangle of row at the given scale, enlarged on every side by the
    // margin when grow is set.
    static juce::Rectangle<int> hitRectangle(int row, float scale, bool grow);
    // The LED centre in pixels.
    static juce::Point<float> ledCentre(int led, float scale);

    CCustomDisplay(juce::Image* background, PluginEditor* editor);
    ~CCustomDisplay() override;

    virtual void setSequencer(Synth303* synth);
    virtual void setScale(float newScale);
    // One animation step; the editor's timer calls it every 50 ms (twice while shown).
    virtual void tick(bool visible);

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // What a press at pixel (px, py) selects: a row 0..33, kLengthReadout, kStepReadout or -1.
    int findPressedArea(float px, float py) const;
    // The row a press at the pixel would act on, -1 for none or a readout (the hovered row).
    int findHoveredRow(float px, float py) const;

    juce::Image* background = nullptr;
    PluginEditor* editor = nullptr;
    Synth303* sequencer = nullptr;
    int pressedArea = -1;
    int frameCounter = 0;
    int repeatCountdown = 0;
    float scale = 1.0f;
    int dragStartLength = 0;
    int dragStartStep = 0;
    int hoveredArea = -1;
    float hoverLevel = 0.0f;
    float hoverTarget = 0.0f;
    int introFrame = 0;
    int previewNote = -1;

private:
    void runRowAction(int row, bool shift, bool rightButton);
    void pressNoteKey(int code, bool advance);
    void pressNext();
    // The MIDI note of a step: pitch + 36, an octave up or down by its flags, in 0..127.
    static int noteOfStep(const Pattern& pattern, int step);
    void startPreview(int note);
    void repaintRowOutline(int row);

    enum class DropResult { loaded, unreadable, patternNotLoaded, unknownType, refused };
    DropResult dropPatternFile(const juce::File& file, int slot);
    // refused: the analyser did not take the file; refusal says why. A file that loads is
    // transcribed into the current pattern; before the first such rewrite of a drop, the
    // current pattern as it was before the drop goes to the undo slot (undoStored tells).
    DropResult dropAudioFile(const juce::File& file, juce::String& refusal, const Pattern& beforeDrop, bool& undoStored);

    void drawBackground(juce::Graphics& g);
    void drawLed(juce::Graphics& g, int led, juce::Colour colour, bool lit) const;
    void drawLeds(juce::Graphics& g);
    void drawReadouts(juce::Graphics& g) const;
    void drawSmileys(juce::Graphics& g) const;
    bool smileyCondition() const;

    juce::Colour litColour() const;
    juce::Colour unlitColour() const;

    juce::Point<float> pressPosition;
    juce::Image scaledBackground;                           // the background at the drawn size
    const juce::ImagePixelData* scaledBackgroundSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CCustomDisplay)
};
