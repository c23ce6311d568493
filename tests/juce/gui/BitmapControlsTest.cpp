// The filmstrip controls of the panel: which frame each one draws for a given value, press or
// lamp state. Every strip is generated here with frame k filled in its own colour, so the colour
// in a snapshot of the control tells which frame was drawn.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "CBitmapButton.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CBitmapSticker.h"
#include "CHorizontalSwitch.h"
#include "CIlluButton.h"
#include "CMovieBitmap.h"
#include "CScrollDigits.h"

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// What a sampled pixel shows, besides a frame number 0..63.
constexpr int kNothing = -1;      // fully transparent: nothing drawn there
// The three negative codes and kUnknown can never be mistaken for a frame, because a frame number
// is never below 0.
constexpr int kRedLamp = -2;      // opaque red
constexpr int kPartRedLamp = -3;  // red, partly covered (sub-pixel edge of the lamp)
constexpr int kUnknown = -99;     // anything else

// Frame k of every fixture strip: red channel 4k + 2, green 0x80, blue 0x40, opaque.
juce::Colour frameColour(int k)
{
    // Frame 63 gets red 4 * 63 + 2 = 254, so all 64 frames fit in one byte and none reaches 255,
    // the red that decodePixel reserves for the lamp. The spacing of 4 leaves room for a rounding
    // error of 1 either way.
    return juce::Colour::fromRGB((juce::uint8) (4 * k + 2), 0x80, 0x40);
}

// Rows of a strip below its last whole frame.
const juce::Colour spareRowColour = juce::Colour::fromRGB(0x11, 0xee, 0xee);

// Maps a snapshot pixel back to the frame whose fixture colour it carries, or to one of the
// negative codes. The checks run from the most specific to the most general.
int decodePixel(juce::Colour c)
{
    // Fully transparent comes first, so a pixel with no coverage is kNothing whatever its stored
    // RGB.
    if (c.getAlpha() == 0)
        return kNothing;
    // Pure red is the lamp colour. Partial alpha means the lamp edge only partly covers the pixel,
    // as at column 1 of the sub-pixel lamp case.
    if (c.getRed() == 255 && c.getGreen() == 0 && c.getBlue() == 0)
        return c.getAlpha() == 255 ? kRedLamp : kPartRedLamp;
    // Green and blue may be off by 1 from rounding. Anything further off, or translucent, is
    // rejected: the caption's darkened frame 0 (about 2, 98, 49) decodes as kUnknown.
    if (c.getAlpha() != 255 || std::abs(c.getGreen() - 0x80) > 1 || std::abs(c.getBlue() - 0x40) > 1)
        return kUnknown;
    // With integer division this amounts to red / 4, which rounds to the nearest frame. Red 5
    // gives k = 1 (|5 - 6| = 1, accepted), while red 4 gives k = 1 with |4 - 6| = 2, so a pixel
    // halfway between two frames is kUnknown.
    const int k = (c.getRed() - 2 + 2) / 4;
    return std::abs(c.getRed() - (4 * k + 2)) <= 1 ? k : kUnknown;
}

// Scale 1 makes one snapshot pixel per component pixel, so probe coordinates are the control's
// local coordinates. Child components are included.
juce::Image snapshot(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

// The images belong to the test, as they belong to the editor, and outlive the controls.
struct Strips
{
    // A strip of `frames` frames of width x frameHeight pixels, plus `spareRows` rows below.
    juce::Image* strip(int frames, int width, int frameHeight, int spareRows = 0)
    {
        // The last argument clears the image to transparent, so any row left unpainted reads as
        // kNothing.
        juce::Image image(juce::Image::ARGB, width, frames * frameHeight + spareRows, true);
        {
            juce::Graphics g(image);
            // Frame k covers rows k * frameHeight up to (k + 1) * frameHeight. For strip(63, 20,
            // 1, 7) frame 62 is row 62 and rows 63..69 are spare.
            for (int k = 0; k < frames; ++k)
            {
                g.setColour(frameColour(k));
                g.fillRect(0, k * frameHeight, width, frameHeight);
            }
            // Spare rows decode as kUnknown (red 0x11, green 0xee), so a control that draws from
            // below its last whole frame fails a probe. With spareRows 0 the fill has zero height.
            g.setColour(spareRowColour);
            g.fillRect(0, frames * frameHeight, width, spareRows);
        }
        // The control receives a pointer into the deque, not the local image.
        images.push_back(image);
        return &images.back();
    }

    // An image with fewer rows than frames, filled with frame 0's colour.
    juce::Image* shortImage(int width, int height)
    {
        // The whole image has frame 0's colour. When a test expects kNothing over such an image,
        // the control must draw nothing at all, not even a partial frame 0.
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), frameColour(0));
        images.push_back(image);
        return &images.back();
    }

    juce::Image* empty()
    {
        // A default-constructed juce::Image is a null image. This covers an image object that
        // exists but has no pixels, distinct from passing nullptr.
        images.emplace_back();
        return &images.back();
    }

    // A deque keeps references to existing elements valid when more are pushed at the back.
    // Pointers handed to earlier controls therefore survive later strip() calls.
    std::deque<juce::Image> images;
};

// Builds an event as if the main mouse source acted on c at (x, y). Event and originating
// component are both c, the mouse-down position equals the current one, and the click count is 1.
// The handlers are called directly, with no window on screen.
juce::MouseEvent mouseAt(juce::Component& c, float x, float y, juce::ModifierKeys mods,
                         bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, { x, y }, mods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                            &c, &c, now, { x, y }, now, 1, dragged);
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
// Shift with the left button; the illu cases expect it to act like a right press.
const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier
                                     | juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys noButton {};

using Action = std::function<void(CBitmapSlider&)>;

Action setValue(double v)
{
    // dontSendNotification keeps slider listeners out of the way; the step then checks only the
    // value and the frame.
    return [v](CBitmapSlider& c) { c.setValue(v, juce::dontSendNotification); };
}

Action press(float x, float y, juce::ModifierKeys mods = leftButton)
{
    return [=](CBitmapSlider& c) { c.mouseDown(mouseAt(c, x, y, mods)); };
}

Action drag(float x, float y, juce::ModifierKeys mods = leftButton)
{
    return [=](CBitmapSlider& c) { c.mouseDrag(mouseAt(c, x, y, mods, true)); };
}

Action release(float x, float y, juce::ModifierKeys mods = leftButton)
{
    return [=](CBitmapSlider& c) { c.mouseUp(mouseAt(c, x, y, mods)); };
}

// Press then release at the same point, so the control sees a complete click within one step.
Action click(float x, float y, juce::ModifierKeys mods = leftButton)
{
    return [=](CBitmapSlider& c) {
        c.mouseDown(mouseAt(c, x, y, mods));
        c.mouseUp(mouseAt(c, x, y, mods));
    };
}

Action leave()
{
    // (-5, -5) lies outside every fixture control, as a real exit would.
    return [](CBitmapSlider& c) { c.mouseExit(mouseAt(c, -5.0f, -5.0f, noButton)); };
}

Action illuminate(bool lit)
{
    // The reference cast throws std::bad_cast on a control that is not a CIlluButton, so this
    // action is used only in illu cases.
    return [lit](CBitmapSlider& c) { dynamic_cast<CIlluButton&>(c).setIlluminated(lit); };
}

Action nothing()
{
    // Lets a step check the state the control starts in, before any input.
    return [](CBitmapSlider&) {};
}

struct Probe
{
    // x and y are local pixel coordinates; shows is the decodePixel code expected there.
    int x, y, shows;
};

// NaN marks an unchecked value. The test tests it with std::isnan, since NaN compares unequal to
// everything, itself included.
constexpr double kAnyValue = std::numeric_limits<double>::quiet_NaN();

struct Step
{
    std::string what;
    Action act;
    double value;               // the slider value afterwards (kAnyValue: not checked)
    int frame;                  // currentFrame() afterwards
    std::vector<Probe> probes;  // sampled pixels; none: the centre shows `frame`
};

// Each step acts on the same control in order, so a step sees whatever earlier steps left behind,
// such as a held press or a lit lamp.
struct Case
{
    std::string name;
    std::function<std::unique_ptr<CBitmapSlider>(Strips&)> make;
    std::vector<Step> steps;
};

// The framework's knob set-up used by the editor: 0 to 1, step 0.001, rotary with vertical drag.
template <typename Control>
std::unique_ptr<CBitmapSlider> knob(std::unique_ptr<Control> c, int width, int height)
{
    // The template takes the concrete control so its own setters stay reachable before setup. It
    // returns through the base-class pointer the table stores.
    c->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    c->setRange(0.0, 1.0, 0.001);
    c->setBounds(0, 0, width, height);
    return c;
}

std::unique_ptr<CBitmapSlider> digits(Strips& s, double minimum, double maximum, int count,
                                      float scale, int width)
{
    // Ten frames of 10 x 12 pixels, so frame k shows digit k and each digit cell is 10 pixels wide
    // at scale 1.
    auto c = std::make_unique<CScrollDigits>(s.strip(10, 10, 12));
    c->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    // Step 1 keeps the value whole, so each digit comes from an integer.
    c->setRange(minimum, maximum, 1.0);
    c->setDigitCount(count);
    c->setScale(scale);
    c->setBounds(0, 0, width, 12);
    return c;
}

std::unique_ptr<CBitmapSlider> movie(juce::Image* image, juce::Rectangle<int> bounds,
                                     juce::Rectangle<float> lamp)
{
    // The 2 passed as the frame count does not have to match the image: the empty and short-image
    // cases rely on that.
    auto c = std::make_unique<CMovieBitmap>(image, 2);
    c->setBounds(bounds);
    c->setLampRectangle(lamp);
    return c;
}

std::vector<Case> frameCases()
{
    // Each comment above a case gives the rule its expected frames follow.
    return {
        // 63 frames over 0..1: frame = (int)(v * 62).
        { "knob63",
          [](Strips& s) { return knob(std::make_unique<CBitmapSlider>(s.strip(63, 20, 10), 63), 20, 10); },
          { { "0", setValue(0.0), 0.0, 0, {} },
            { "0.5", setValue(0.5), 0.5, 31, {} },
            { "0.983 (60.95)", setValue(0.983), 0.983, 60, {} },
            { "0.99 (61.38)", setValue(0.99), 0.99, 61, {} },
            { "1", setValue(1.0), 1.0, 62, {} } } },

        // Snap 5 on 64 frames: v := floor(5v) / 5, frame = (int)(v * 63).
        { "knob64 snap 5",
          [](Strips& s) {
              // Worked snap example: 0.399 becomes floor(1.995) / 5 = 0.2, and 0.2 * 63 = 12.6
              // gives frame 12. The step still expects getValue() to be 0.399, so the snap changes
              // only the frame, not the value.
              auto c = knob(std::make_unique<CBitmapSlider>(s.strip(64, 20, 10), 64), 20, 10);
              // Snap 5 leaves five levels below 1 (0, 0.2, 0.4, 0.6, 0.8), and 1 itself reaches
              // the last frame, 63.
              c->setSnap(5.0f);
              return c;
          },
          { { "0.19", setValue(0.19), 0.19, 0, {} },
            { "0.2 (12.6)", setValue(0.2), 0.2, 12, {} },
            { "0.399", setValue(0.399), 0.399, 12, {} },
            { "0.4 (25.2)", setValue(0.4), 0.4, 25, {} },
            { "0.6 (37.8)", setValue(0.6), 0.6, 37, {} },
            { "0.8 (50.4)", setValue(0.8), 0.8, 50, {} },
            { "0.999", setValue(0.999), 0.999, 50, {} },
            { "1", setValue(1.0), 1.0, 63, {} } } },

        // Three cells of 10 pixels: x = 0, 10, 20.
        { "digits 3",
          [](Strips& s) { return digits(s, 0.0, 999.0, 3, 1.0f, 30); },
          { { "7", setValue(7.0), 7.0, 7, { { 5, 6, 0 }, { 15, 6, 0 }, { 25, 6, 7 } } },
            { "0", setValue(0.0), 0.0, 0, { { 5, 6, 0 }, { 15, 6, 0 }, { 25, 6, 0 } } },
            { "905", setValue(905.0), 905.0, 5, { { 5, 6, 9 }, { 15, 6, 0 }, { 25, 6, 5 } } } } },
        { "digits 3 of 1234",
          [](Strips& s) { return digits(s, 0.0, 9999.0, 3, 1.0f, 30); },
          { { "1234", setValue(1234.0), 1234.0, 4, { { 5, 6, 2 }, { 15, 6, 3 }, { 25, 6, 4 } } } } },
        // Scale 1.5: cells of (int)(10 * 1.5) = 15 pixels at x = 0 and 15; nothing beyond 30.
        { "digits 2 scaled",
          [](Strips& s) { return digits(s, 0.0, 99.0, 2, 1.5f, 40); },
          { { "42", setValue(42.0), 42.0, 2, { { 7, 6, 4 }, { 22, 6, 2 }, { 35, 6, kNothing } } } } },

        // The framework picks 0 or 1 from the horizontal position; 40 pixels wide.
        { "switch",
          [](Strips& s) {
              // Two frames: frame 0 for value 0 and frame 1 for value 1, as the steps expect.
              auto c = std::make_unique<CHorizontalSwitch>(s.strip(2, 20, 10));
              c->setSliderStyle(juce::Slider::LinearHorizontal);
              // Step 1 over 0..1 allows only the two ends. A press at x 37 of 40 lands on 1, at x
              // 2 on 0, and a drag to x 38 moves it back to 1.
              c->setRange(0.0, 1.0, 1.0);
              c->setBounds(0, 0, 40, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "start", nothing(), 0.0, 0, {} },
            { "press right end", press(37.0f, 5.0f), 1.0, 1, {} },
            { "release", release(37.0f, 5.0f), 1.0, 1, {} },
            { "press left end", press(2.0f, 5.0f), 0.0, 0, {} },
            { "drag to the right end", drag(38.0f, 5.0f), 1.0, 1, {} },
            { "release", release(38.0f, 5.0f), 1.0, 1, {} } } },

        // Four-frame button, 0 to 2 step 1: frame = (value > 0) + 2 * lit.
        { "illu 4",
          [](Strips& s) {
              // Worked rule: a right press sets value 2, yet frame 1 because only value > 0
              // counts. A lit left press gives 1 + 2 * 1 = 3.
              auto c = std::make_unique<CIlluButton>(s.strip(4, 20, 10), 4);
              c->setRange(0.0, 2.0, 1.0);
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "rest", nothing(), 0.0, 0, {} },
            { "press", press(10.0f, 5.0f), 1.0, 1, {} },
            { "drag changes nothing", drag(-30.0f, 50.0f), 1.0, 1, {} },
            { "release", release(10.0f, 5.0f), 0.0, 0, {} },
            { "right press", press(10.0f, 5.0f, rightButton), 2.0, 1, {} },
            { "right release", release(10.0f, 5.0f, rightButton), 0.0, 0, {} },
            { "shift press", press(10.0f, 5.0f, shiftLeft), 2.0, 1, {} },
            { "shift release", release(10.0f, 5.0f, shiftLeft), 0.0, 0, {} },
            { "lit", illuminate(true), 0.0, 2, {} },
            { "lit press", press(10.0f, 5.0f), 1.0, 3, {} },
            { "lit release", release(10.0f, 5.0f), 0.0, 2, {} },
            { "unlit", illuminate(false), 0.0, 0, {} } } },

        // Two-frame lamp button, 0 to 1 step 1: a right press is held at 1; lit holds to frame 1.
        { "illu 2",
          [](Strips& s) {
              // With two frames there is no separate lit frame. Lit press and lit release both
              // show frame 1 while the value goes 1 then 0.
              auto c = std::make_unique<CIlluButton>(s.strip(2, 20, 10), 2);
              c->setRange(0.0, 1.0, 1.0);
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "right press", press(10.0f, 5.0f, rightButton), 1.0, 1, {} },
            { "release", release(10.0f, 5.0f, rightButton), 0.0, 0, {} },
            { "lit", illuminate(true), 0.0, 1, {} },
            { "lit press", press(10.0f, 5.0f), 1.0, 1, {} },
            { "lit release", release(10.0f, 5.0f), 0.0, 1, {} } } },

        { "toggle",
          [](Strips& s) {
              // Each full click flips the value. A press alone sets 1, and a drag and release far
              // outside leave it there.
              auto c = std::make_unique<CBitmapButton>(s.strip(2, 20, 10), 2);
              c->setRange(0.0, 1.0, 1.0);
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "click 1", click(10.0f, 5.0f), 1.0, 1, {} },
            { "click 2", click(10.0f, 5.0f), 0.0, 0, {} },
            { "press 3", press(10.0f, 5.0f), 1.0, 1, {} },
            { "drag changes nothing", drag(-40.0f, 80.0f), 1.0, 1, {} },
            { "release 3", release(-40.0f, 80.0f), 1.0, 1, {} } } },

        // 10 pixels high: the upper half is y < 5. Spring return: position 1 shows frame 0,
        // position 0 frame 1.
        { "rocker",
          [](Strips& s) {
              // Height 10 puts the border between the halves at y = 5. A press at y 4 selects 0
              // (frame 1), at y 5 selects 2 (frame 2). Leaving while pressed springs back to 1
              // (frame 0).
              auto c = std::make_unique<CBitmapRocker>(s.strip(3, 20, 10));
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "rest: the value starts at the rest position", nothing(), 1.0, 0, {} },
            { "press upper half", press(10.0f, 4.0f), 0.0, 1, {} },
            { "release", release(10.0f, 4.0f), 1.0, 0, {} },
            { "press lower half", press(10.0f, 5.0f), 2.0, 2, {} },
            { "drag up", drag(10.0f, 1.0f), 0.0, 1, {} },
            { "leave", leave(), 1.0, 0, {} } } },
        { "rocker without spring return",
          [](Strips& s) {
              auto c = std::make_unique<CBitmapRocker>(s.strip(3, 20, 10));
              c->setBounds(0, 0, 20, 10);
              // With spring return off, the frame equals the position: rest shows frame 1, upper
              // 0, lower 2, and release still returns to 1.
              dynamic_cast<CBitmapRocker&>(*c).setSpringReturn(false);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "rest", nothing(), kAnyValue, 1, {} },
            { "press upper half", press(10.0f, 0.0f), 0.0, 0, {} },
            { "drag to lower half", drag(10.0f, 9.0f), 2.0, 2, {} },
            { "release", release(10.0f, 9.0f), 1.0, 1, {} } } },

        // Four frames over 0..1 drawn into (0, 0, 30, 30) of a 40 x 40 control; the snap is not
        // used (with it, 0.7 would show frame 0); pressing and dragging change nothing.
        { "sticker",
          [](Strips& s) {
              // Frames are 40 x 40 here; the steps expect 0.7 * 3 = 2.1 to give frame 2, drawn
              // into the 30 x 30 corner only.
              auto c = knob(std::make_unique<CBitmapSticker>(s.strip(4, 40, 40), 4), 40, 40);
              c->setSnap(1.0f);
              return c;
          },
          { { "0.7 (2.1)", setValue(0.7), 0.7, 2,
              { { 15, 15, 2 }, { 2, 2, 2 }, { 28, 28, 2 }, { 33, 15, kNothing },
                { 15, 33, kNothing }, { 38, 38, kNothing } } },
            { "press", press(20.0f, 20.0f), 0.7, 2, { { 15, 15, 2 } } },
            { "drag down", drag(20.0f, 200.0f), 0.7, 2, { { 15, 15, 2 } } },
            { "drag up", drag(20.0f, -200.0f), 0.7, 2, { { 15, 15, 2 } } },
            { "release", release(20.0f, -200.0f), 0.7, 2, { { 15, 15, 2 } } },
            { "1", setValue(1.0), 1.0, 3, { { 15, 15, 3 }, { 33, 33, kNothing } } } } },

        // The framework's default range 0..10: the first frame whenever the value is above 0.
        { "movie with image",
          [](Strips& s) {
              // Bounds and lamp are both in parent coordinates. No setRange call, so the range
              // stays 0..10. Value 0 shows nothing, while 0.5 and 10 both show frame 0, never
              // frame 1.
              return movie(s.strip(2, 20, 10), { 100, 50, 20, 10 }, { 100.0f, 50.0f, 20.0f, 10.0f });
          },
          { { "0", setValue(0.0), 0.0, kNothing, {} },
            { "0.5", setValue(0.5), 0.5, 0, {} },
            { "10", setValue(10.0), 10.0, 0, {} } } },
        // Lamp (100, 50, 12, 12) in the parent, control at (100, 50): red (1, 1, 10, 10).
        { "movie without image",
          [](Strips& s) { return movie(s.empty(), { 100, 50, 12, 12 }, { 100.0f, 50.0f, 12.0f, 12.0f }); },
          { { "0", setValue(0.0), 0.0, kNothing, { { 5, 5, kNothing }, { 1, 1, kNothing } } },
            { "1", setValue(1.0), 1.0, kNothing,
              { { 1, 1, kRedLamp }, { 10, 10, kRedLamp }, { 5, 5, kRedLamp }, { 0, 0, kNothing },
                { 11, 11, kNothing }, { 0, 5, kNothing }, { 5, 11, kNothing } } } } },
        // Lamp (100.5, 50.5, 11, 11): red (1.5, 1.5, 9, 9), so pixel column 1 is half covered.
        { "movie without image, sub-pixel lamp",
          [](Strips&) { return movie(nullptr, { 100, 50, 12, 12 }, { 100.5f, 50.5f, 11.0f, 11.0f }); },
          { { "1", setValue(1.0), 1.0, kNothing,
              { { 5, 5, kRedLamp }, { 2, 2, kRedLamp }, { 9, 9, kRedLamp }, { 1, 5, kPartRedLamp },
                { 10, 5, kPartRedLamp }, { 0, 5, kNothing }, { 11, 5, kNothing } } } } },

        // ---- Hostile set-ups: only frames inside the strip, never a read outside the image.
        { "empty range",
          [](Strips& s) {
              // A range of zero width with interval 0. The value is left unchecked; only frame 0
              // is required, even after a snap is set.
              auto c = std::make_unique<CBitmapSlider>(s.strip(63, 20, 10), 63);
              c->setRange(0.5, 0.5, 0.0);
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "0.5", setValue(0.5), kAnyValue, 0, {} },
            { "snapped", [](CBitmapSlider& c) { c.setSnap(3.0f); }, kAnyValue, 0, {} } } },
        // -7: units digit -7 has no frame, then 0 and 0. -123: no cell has a frame.
        { "negative digits",
          [](Strips& s) { return digits(s, -999.0, 999.0, 3, 1.0f, 30); },
          { { "-7", setValue(-7.0), -7.0, kNothing, { { 5, 6, 0 }, { 15, 6, 0 }, { 25, 6, kNothing } } },
            { "-123", setValue(-123.0), -123.0, kNothing,
              { { 5, 6, kNothing }, { 15, 6, kNothing }, { 25, 6, kNothing } } } } },
        { "no image knob",
          [](Strips&) { return knob(std::make_unique<CBitmapSlider>(nullptr, 63), 20, 10); },
          { { "0.5", setValue(0.5), 0.5, kNothing, { { 10, 5, kNothing }, { 1, 1, kNothing } } } } },
        { "empty image knob",
          [](Strips& s) { return knob(std::make_unique<CBitmapSlider>(s.empty(), 63), 20, 10); },
          { { "1", setValue(1.0), 1.0, kNothing, { { 10, 5, kNothing } } } } },
        // 10 rows for 63 frames: frame height 0.
        { "short image knob",
          [](Strips& s) { return knob(std::make_unique<CBitmapSlider>(s.shortImage(20, 10), 63), 20, 10); },
          { { "1", setValue(1.0), 1.0, kNothing, { { 10, 5, kNothing } } } } },
        // 70 rows for 63 frames: one row each, the last 7 rows unused.
        { "one-row frames",
          [](Strips& s) { return knob(std::make_unique<CBitmapSlider>(s.strip(63, 20, 1, 7), 63), 20, 10); },
          { { "1", setValue(1.0), 1.0, 62, { { 10, 5, 62 }, { 10, 9, 62 } } },
            { "0", setValue(0.0), 0.0, 0, { { 10, 0, 0 } } } } },
        { "no frames",
          [](Strips& s) { return knob(std::make_unique<CBitmapSlider>(s.strip(2, 20, 10), 0), 20, 10); },
          { { "1", setValue(1.0), 1.0, kNothing, { { 10, 5, kNothing } } } } },
        { "short image illu",
          [](Strips& s) {
              // 3 rows over 4 frames gives frame height 0, so the lit press that would select
              // frame 3 must draw nothing.
              auto c = std::make_unique<CIlluButton>(s.shortImage(20, 3), 4);
              c->setRange(0.0, 2.0, 1.0);
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "lit press", [](CBitmapSlider& c) { illuminate(true)(c); press(5.0f, 5.0f)(c); }, 1.0, kNothing,
              { { 10, 5, kNothing } } } } },
        { "no image digits",
          [](Strips&) {
              // A null image with the default three digits: no cell may draw, neither the first
              // nor the last.
              auto c = std::make_unique<CScrollDigits>(nullptr);
              c->setRange(0.0, 999.0, 1.0);
              c->setBounds(0, 0, 30, 12);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "123", setValue(123.0), 123.0, kNothing, { { 5, 6, kNothing }, { 25, 6, kNothing } } } } },
        { "short image rocker",
          [](Strips& s) {
              // 2 rows for 3 frames. A press in the lower half still sets value 2, with no
              // listener attached.
              auto c = std::make_unique<CBitmapRocker>(s.shortImage(20, 2));
              c->setBounds(0, 0, 20, 10);
              return std::unique_ptr<CBitmapSlider>(std::move(c));
          },
          { { "press without listener", press(10.0f, 8.0f), 2.0, kNothing, { { 10, 5, kNothing } } } } },
        { "empty image sticker",
          [](Strips& s) { return knob(std::make_unique<CBitmapSticker>(s.empty(), 1), 40, 40); },
          { { "press", press(10.0f, 10.0f), 0.0, kNothing, { { 10, 10, kNothing } } } } },
        // A valid image without a whole frame: no frame, and no red lamp either.
        { "short image movie",
          [](Strips& s) { return movie(s.shortImage(20, 1), { 0, 0, 20, 10 }, { 0.0f, 0.0f, 20.0f, 10.0f }); },
          { { "1", setValue(1.0), 1.0, kNothing, { { 10, 5, kNothing } } } } },
    };
}

} // namespace

TEST(BitmapControls, FrameDrawnForValuesPressesAndLamps)
{
    for (const auto& testCase : frameCases())
    {
        // Declared before the control, so the control is destroyed first and the images outlive
        // it, as in the editor.
        Strips strips;
        auto control = testCase.make(strips);
        ASSERT_NE(control, nullptr) << testCase.name;

        for (const auto& step : testCase.steps)
        {
            SCOPED_TRACE(testCase.name + ": " + step.what);
            step.act(*control);

            // Steps marked kAnyValue skip only the value check; the frame and pixel checks still
            // run.
            if (!std::isnan(step.value))
            {
                EXPECT_DOUBLE_EQ(control->getValue(), step.value);
            }
            // Both the stored frame and the one recomputed from the value must agree with the
            // step.
            EXPECT_EQ(control->currentFrame(), step.frame);
            EXPECT_EQ(control->frameForValue(), step.frame);

            const auto image = snapshot(*control);
            auto probes = step.probes;
            // Default probe: the centre, e.g. (10, 5) for a 20 x 10 knob, expected to show the
            // step's frame.
            if (probes.empty())
                probes.push_back({ control->getWidth() / 2, control->getHeight() / 2, step.frame });

            for (const auto& p : probes)
                EXPECT_EQ(decodePixel(image.getPixelAt(p.x, p.y)), p.shows)
                    << "pixel (" << p.x << ", " << p.y << ")";
        }
    }
}

namespace
{

// Records each valueChanged report in arrival order, so both duplicates and missing reports show
// up in a comparison.
struct RecordingListener : ValueChangedListener
{
    void valueChanged(int controlId, float value) override { reports.emplace_back(controlId, value); }
    std::vector<std::pair<int, float>> reports;
};

} // namespace

TEST(BitmapControls, RockerReportsEachPositionChangeOnce)
{
    Strips strips;
    CBitmapRocker rocker(strips.strip(3, 20, 10));
    rocker.setBounds(0, 0, 20, 10);
    RecordingListener listener;
    rocker.setListener(&listener);

    // Without a control id the rocker reports the neutral id, none of the editor's own.
    EXPECT_EQ(rocker.getControlId(), -1);

    // Leaving a rocker that is not pressed: the position is already 1.
    rocker.mouseExit(mouseAt(rocker, 30.0f, 5.0f, noButton));
    // The rocker rests at position 1, so leaving it unpressed reports nothing.
    EXPECT_TRUE(listener.reports.empty());

    // y 9 of 10 is in the lower half, which selects position 2.
    rocker.mouseDown(mouseAt(rocker, 10.0f, 9.0f, leftButton));   // lower half: 2
    rocker.mouseDrag(mouseAt(rocker, 10.0f, 6.0f, leftButton, true));  // still 2: no report
    rocker.mouseDrag(mouseAt(rocker, 10.0f, 2.0f, leftButton, true));  // upper half: 0
    rocker.mouseUp(mouseAt(rocker, 10.0f, 2.0f, leftButton));     // 1
    rocker.mouseExit(mouseAt(rocker, 30.0f, 2.0f, noButton));     // already 1: no report

    const std::vector<std::pair<int, float>> expected { { -1, 2.0f }, { -1, 0.0f }, { -1, 1.0f } };
    EXPECT_EQ(listener.reports, expected);
    // After release the position and the slider value agree at the rest position.
    EXPECT_DOUBLE_EQ(rocker.getPosition(), 1.0);
    EXPECT_DOUBLE_EQ(rocker.getValue(), 1.0);

    // The built-in panel's pattern rocker carries the editor's id 1000.
    listener.reports.clear();
    // The id passed to the listener follows setControlId at once.
    rocker.setControlId(1000);
    rocker.mouseDown(mouseAt(rocker, 10.0f, 0.0f, leftButton));
    rocker.mouseUp(mouseAt(rocker, 10.0f, 0.0f, leftButton));
    const std::vector<std::pair<int, float>> expectedPattern { { 1000, 0.0f }, { 1000, 1.0f } };
    EXPECT_EQ(listener.reports, expectedPattern);

    // setPosition reports only a change, but always sets the value.
    listener.reports.clear();
    // The value is moved to 5 behind the rocker's back. setPosition(1.0) finds the position
    // already 1 and reports nothing, but still brings the value back to 1.
    rocker.setValue(5.0, juce::dontSendNotification);
    rocker.setPosition(1.0);
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_DOUBLE_EQ(rocker.getValue(), 1.0);
}

namespace
{

struct ValueCounter : juce::Slider::Listener
{
    // Counts every sliderValueChanged call the controls make.
    void sliderValueChanged(juce::Slider*) override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(BitmapControls, MouseRulesTellSliderListenersLater)
{
    Strips strips;
    CBitmapButton toggle(strips.strip(2, 20, 10), 2);
    toggle.setRange(0.0, 1.0, 1.0);
    CIlluButton illu(strips.strip(4, 20, 10), 4);
    illu.setRange(0.0, 2.0, 1.0);
    CBitmapRocker rocker(strips.strip(3, 20, 10));
    rocker.setBounds(0, 0, 20, 10);

    ValueCounter counter;
    toggle.addListener(&counter);
    illu.addListener(&counter);
    rocker.addListener(&counter);

    // Toggle and illu have no bounds set; their presses at (1, 1) still change the value.
    toggle.mouseDown(mouseAt(toggle, 1.0f, 1.0f, leftButton));
    illu.mouseDown(mouseAt(illu, 1.0f, 1.0f, leftButton));
    rocker.mouseDown(mouseAt(rocker, 1.0f, 1.0f, leftButton));

    EXPECT_EQ(toggle.getValue(), 1.0);
    EXPECT_EQ(illu.getValue(), 1.0);
    EXPECT_EQ(rocker.getValue(), 0.0);
    // The values have changed already while the count is still 0: the mouse rules update the value
    // without calling slider listeners during the press.
    EXPECT_EQ(counter.calls, 0);

    // The counter is declared after the controls and is destroyed before them, so it is removed
    // while both still exist.
    toggle.removeListener(&counter);
    illu.removeListener(&counter);
    rocker.removeListener(&counter);
}

namespace
{

struct CaptionCase
{
    const char* name;
    std::function<std::unique_ptr<CBitmapSlider>(Strips&)> make;
    bool drawsCaption;
};

// No fixture colour passes this test (green 0x80 in every frame, red 0x11 in spare rows), so a
// white pixel can only come from caption text.
bool hasWhitePixel(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getAlpha() == 255 && c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230)
                return true;
        }
    return false;
}

template <typename Control, typename... Args>
std::unique_ptr<CBitmapSlider> make(Args&&... args)
{
    // Forwards the constructor arguments and hands the control back as the base type the cases
    // store.
    return std::make_unique<Control>(std::forward<Args>(args)...);
}

} // namespace

TEST(BitmapControls, CaptionOnlyOnKnobsSwitchesAndToggles)
{
    // Every control shows frame 0 at its top-left pixel. Black at alpha 60 over frame 0
    // (2, 128, 64) leaves each channel times 195/255: about (2, 98, 49).
    const std::vector<CaptionCase> cases {
        { "CBitmapSlider", [](Strips& s) { return make<CBitmapSlider>(s.strip(63, 60, 20), 63); }, true },
        { "CHorizontalSwitch", [](Strips& s) { return make<CHorizontalSwitch>(s.strip(2, 60, 20)); }, true },
        { "CBitmapButton", [](Strips& s) { return make<CBitmapButton>(s.strip(2, 60, 20), 2); }, true },
        { "CIlluButton", [](Strips& s) { return make<CIlluButton>(s.strip(4, 60, 20), 4); }, false },
        { "CScrollDigits", [](Strips& s) { return make<CScrollDigits>(s.strip(10, 20, 20)); }, false },
        { "CMovieBitmap",
          [](Strips& s) {
              // Value 1 is above 0, so the movie shows frame 0 and the corner probe has something
              // to decode.
              auto c = make<CMovieBitmap>(s.strip(2, 60, 20), 2);
              c->setValue(1.0);
              return c;
          },
          false },
        { "CBitmapSticker", [](Strips& s) { return make<CBitmapSticker>(s.strip(1, 60, 20), 1); }, false },
        { "CBitmapRocker", [](Strips& s) { return make<CBitmapRocker>(s.strip(3, 60, 20)); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Strips strips;
        auto control = c.make(strips);
        // 60 x 20 matches the strip frames, so frame 0 covers the corner pixel of every control.
        control->setBounds(0, 0, 60, 20);
        // A fresh caption is "000"; setText replaces it, and the two tests here cover both.
        EXPECT_EQ(control->getCaption(), "000");
        control->setText("CC 74");
        EXPECT_EQ(control->getCaption(), "CC 74");

        const auto plain = snapshot(*control);
        EXPECT_EQ(decodePixel(plain.getPixelAt(1, 1)), 0);
        EXPECT_FALSE(hasWhitePixel(plain));

        // showCaption is a public field. Setting it alone must change the drawing of only the
        // knob, switch and toggle types.
        control->showCaption = true;
        const auto withCaption = snapshot(*control);
        const auto corner = withCaption.getPixelAt(1, 1);
        if (c.drawsCaption)
        {
            // The tint is checked at the corner; hasWhitePixel then checks for the caption text
            // itself.
            EXPECT_EQ(corner.getAlpha(), 255);
            EXPECT_NEAR(corner.getRed(), 2, 1);
            EXPECT_NEAR(corner.getGreen(), 98, 2);
            EXPECT_NEAR(corner.getBlue(), 49, 2);
            EXPECT_TRUE(hasWhitePixel(withCaption));
        }
        else
        {
            // Controls that ignore showCaption leave frame 0 undimmed at the corner and draw no
            // text.
            EXPECT_EQ(decodePixel(corner), 0);
            EXPECT_FALSE(hasWhitePixel(withCaption));
        }
    }
}

TEST(BitmapControls, FreshControlsHaveNeutralSettings)
{
    Strips strips;
    std::vector<std::unique_ptr<CBitmapSlider>> controls;
    controls.push_back(make<CBitmapSlider>(strips.strip(63, 20, 10), 63));
    controls.push_back(make<CHorizontalSwitch>(strips.strip(2, 20, 10)));
    controls.push_back(make<CBitmapButton>(strips.strip(2, 20, 10), 2));
    controls.push_back(make<CIlluButton>(strips.strip(4, 20, 10), 4));
    controls.push_back(make<CScrollDigits>(strips.strip(10, 20, 10)));
    controls.push_back(make<CMovieBitmap>(strips.empty(), 1));
    controls.push_back(make<CBitmapSticker>(nullptr, 1));
    controls.push_back(make<CBitmapRocker>(strips.strip(3, 20, 10)));

    // Order matches the controls vector. The movie with an empty image and the sticker with
    // nullptr both keep the frame count they were given, 1.
    const int expectedFrames[] = { 63, 2, 2, 4, 10, 1, 1, 3 };
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& c = *controls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.getName(), "Knob");
        EXPECT_EQ(c.getControlId(), -1);
        EXPECT_EQ(c.getParameterIndex(), -1);
        EXPECT_FALSE(c.showCaption);
        EXPECT_EQ(c.getCaption(), "000");
        EXPECT_EQ(c.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(c.getNumChildComponents(), 0);
        EXPECT_EQ(c.getFrameCount(), expectedFrames[i]);
    }

    // Frame size: the image width, and the image height over the frame count.
    EXPECT_EQ(controls[0]->getFrameWidth(), 20);
    EXPECT_EQ(controls[0]->getFrameHeight(), 10);
    // An image with no pixels yields zero for both sizes, as does a null image's height.
    EXPECT_EQ(controls[5]->getFrameWidth(), 0);
    EXPECT_EQ(controls[5]->getFrameHeight(), 0);
    EXPECT_EQ(controls[6]->getFrameHeight(), 0);

    auto& rocker = dynamic_cast<CBitmapRocker&>(*controls[7]);
    // The rocker starts at its rest position with spring return on.
    EXPECT_DOUBLE_EQ(rocker.getPosition(), 1.0);
    EXPECT_TRUE(rocker.isSpringReturn());
    auto& digits = dynamic_cast<CScrollDigits&>(*controls[4]);
    EXPECT_EQ(digits.getDigitCount(), 3);
    EXPECT_FLOAT_EQ(digits.getScale(), 1.0f);
    EXPECT_FALSE(dynamic_cast<CIlluButton&>(*controls[3]).isIlluminated());
}
