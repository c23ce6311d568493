#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A framework slider that draws one frame of a filmstrip instead of the framework's own slider
// drawing. The strip is one image holding `frames` equal frames stacked from top to bottom;
// frame k is the source rectangle (0, k * frame height, frame width, frame height).
//
// The image belongs to the editor, which deletes every control before releasing the images.
// It may be absent (nullptr) or empty: such a control draws nothing but still takes mouse
// input and changes its value.
class CBitmapSlider : public juce::Slider
{
public:
    CBitmapSlider(juce::Image* image, int frames);
    ~CBitmapSlider() override = default;

    // The caption shown over the control while controller learn is on; repaints on change.
    void setText(juce::String text);
    const juce::String& getCaption() const noexcept { return caption; }

    // The number of snap steps across the range (0 or less: off).
    void setSnap(float steps) noexcept { snap = steps; }
    float getSnap() const noexcept { return snap; }

    // The id reported through ValueChangedListener (-1 unless the creator sets one).
    void setControlId(int id) noexcept { controlId = id; }
    int getControlId() const noexcept { return controlId; }

    // The parameter whose learned controller the caption shows (-1 for none).
    void setParameterIndex(int index) noexcept { parameterIndex = index; }
    int getParameterIndex() const noexcept { return parameterIndex; }

    // Wheel steps: when above 0, each notch of the mouse wheel moves the control to the next
    // (or previous) of this many equal steps across its range, held at both ends, instead of
    // the framework's small turn. 0: the framework's wheel.
    void setWheelSteps(int steps) noexcept { wheelSteps = steps; }
    int getWheelSteps() const noexcept { return wheelSteps; }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    int getFrameCount() const noexcept { return frames; }
    juce::Image* getImage() const noexcept { return image; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    // The frame that paint draws for the present state, always inside the strip; -1 when
    // nothing is drawn (no image, or an image too small to hold one row per frame).
    virtual int currentFrame() const;
    int frameForValue() const { return currentFrame(); }

    void paint(juce::Graphics& g) override;

    // Written directly by the editor's timer: on while controller learn is on.
    bool showCaption = false;

protected:
    // True when the image can supply every frame of the strip.
    bool hasDrawableFrames() const noexcept;

    // The frame of the value over the range, with or without the snap steps; -1 when the strip
    // cannot be drawn.
    int frameOfValue(bool withSnap) const;

    // Frame k (held inside the strip) drawn stretched into dest; nothing when it cannot be read.
    void drawFrame(juce::Graphics& g, int frame, juce::Rectangle<int> dest) const;

    // Black at alpha 60 over the whole control, then the caption in white, centred.
    void drawCaption(juce::Graphics& g) const;

    juce::Image* image = nullptr;
    int frames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int controlId = -1;
    int parameterIndex = -1;
    juce::String caption { "000" };
    float snap = 0.0f;
    int wheelSteps = 0;
    juce::Time lastWheelTime;
    float wheelTravel = 0.0f;   // smooth wheels (touch pads): movement not yet a whole notch

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CBitmapSlider)
};
