/*
 * Implements the base view, whose controls live in a fixed array filled in call order by
 * addControl. That order matters because hit tests keep the last match, so a control added later
 * takes the pointer over an earlier one it overlaps. On a press, the mouse handlers find the
 * control once and remember its index and id. Each press and drag then changes the control's value
 * by a rule for its kind, through setValueFromMouse, and reports to the two virtual hooks. tick
 * eases the hover and toggle levels and marks records dirty. repaintDirtyControls turns dirty
 * records into repaint areas, and paint draws every record, clears its flag and hands each kind to
 * a virtual draw method.
 */
#include "MyCustomDisplay.h"

#include "SafeText.h"
#include "ViewTypeface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Line width of the outlines drawn by the knobs, the fader thumb, the toggle, the checkbox, the
// selector and the play button; label boxes and fader ticks use 1 px instead.
float gViewStrokeWidth = 0.75f;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Limits to 0 .. 1; a NaN (a zero-sized fader or selector) gives 0.
float clamp01(float v)
{
    // NaN fails every comparison, so testing !(v > 0) sends NaN, negatives and zero to the same 0
    // result.
    if (!(v > 0.0f))
        return 0.0f;
    return std::min(v, 1.0f);
}

// A caption as a string, read no further than `limit` bytes even when the terminator is
// missing; text that is not well-formed UTF-8 is read as Latin-1.
juce::String captionText(const char* buffer, size_t limit)
{
    return safetext::fromCString(buffer, limit);
}

// Captions passed to the drawing operations are zero-terminated; this bounds the read anyway.
constexpr size_t kCaptionLimit = 4096;

// Knob angle: 240 degrees at 0 through straight up at 0.5 to -60 degrees at 1, counter-clockwise
// from +x with y up.
juce::Point<float> knobPoint(float cx, float cy, double radius, double t)
{
    // Example: t = 0 gives 240 degrees, so cos is -0.5 and sin is about -0.87, putting the point
    // at (cx - 0.5r, cy + 0.87r), lower left on screen since screen y grows down; t = 1 gives -60
    // degrees, lower right, leaving a 60-degree gap at the bottom.
    const double theta = (240.0 - t * 300.0) * kPi / 180.0;
    return { static_cast<float>(cx + radius * std::cos(theta)), static_cast<float>(cy - radius * std::sin(theta)) };
}

// Draws a line along the knob angle for t, from radius r0 out to radius r1; both the pointers and
// the tick marks are drawn this way.
void strokeRadial(juce::Graphics& g, float cx, float cy, double r0, double r1, double t, float thickness)
{
    const auto a = knobPoint(cx, cy, r0, t);
    const auto b = knobPoint(cx, cy, r1, t);
    g.drawLine(a.x, a.y, b.x, b.y, thickness);
}

// Indexed by the note knob's label loop; label i sits at knob position i / 11, so the first and
// last land at the two ends of the arc.
const char* const kNoteLabels[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

MyCustomDisplay::MyCustomDisplay(juce::Image* backgroundImage, PluginEditor* owner)
    : background(backgroundImage), editor(owner)
{
}

MyCustomDisplay::~MyCustomDisplay() = default;

void MyCustomDisplay::setSequencer(Synth303* synth)
{
    sequencer = synth;
}

void MyCustomDisplay::setScale(float newScale)
{
    scale = newScale;
}

DisplayControl* MyCustomDisplay::addControl(int id, int kind, float x, float y, float width, float height,
                                            const char* text, float value)
{
    // Records are never removed; count only grows, and duplicate ids are accepted.
    if (count < 0 || count >= kMaxDisplayControls)
        return nullptr;
    DisplayControl& c = controls[count];
    // Assigning a fresh record restores every default (dirty 1, previousValue -1, enabled 1, no
    // popup, empty popup text) before the arguments are written over it.
    c = DisplayControl();
    c.id = id;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.setText(text);
    c.value = value;
    ++count;
    return &c;
}

DisplayControl* MyCustomDisplay::findControl(int id)
{
    // Linear search from the front; when ids repeat, the earliest record wins.
    for (int i = 0; i < count; ++i)
        if (controls[i].id == id)
            return &controls[i];
    return nullptr;
}

// ---------------------------------------------------------------- mouse

bool MyCustomDisplay::hitsControl(int index, int px, int py) const
{
    const float s = scale;
    const DisplayControl& c = controls[index];
    // Casting truncates toward zero, and the +1 on right and bottom widens the box by one panel
    // unit before scaling; example x 10, width 20, scale 1.5 gives left 15 and right int(31 * 1.5)
    // = 46.
    int left = static_cast<int>(c.x * s);
    const int top = static_cast<int>(c.y * s);
    int right = static_cast<int>((c.x + c.width + 1.0f) * s);
    const int bottom = static_cast<int>((c.y + c.height + 1.0f) * s);
    if (c.kind == kControlFader)
    {
        // a fader takes presses a little beside its track
        left = static_cast<int>(static_cast<float>(left) - 4.0f * s);
        right = static_cast<int>(static_cast<float>(right) + 4.0f * s);
    }
    return left <= px && px <= right && top <= py && py <= bottom;
}

int MyCustomDisplay::hitTestControls(int px, int py) const
{
    int hit = -1;
    // The loop does not stop at the first match, so among overlapping controls the one added last
    // is returned.
    for (int i = 0; i < count; ++i)
        if (hitsControl(i, px, py))
            hit = i;
    return hit;
}

void MyCustomDisplay::setValueFromMouse(DisplayControl& control, float newValue)
{
    // The test compares the value being replaced with the one before it rather than with newValue;
    // a fresh record's previousValue of -1 makes its first call mark it unless its value is also
    // -1.
    if (control.value != control.previousValue)
        control.dirty = 1;
    control.previousValue = control.value;
    control.value = newValue;
}

void MyCustomDisplay::mouseMove(const juce::MouseEvent& e)
{
    // every control under the pointer lights up; the last of them is the hovered one
    for (int i = 0; i < count; ++i)
    {
        // Only a hit sets dirty; a control the pointer leaves fades out through tick, which marks
        // it dirty while its hoverLevel moves.
        if (hitsControl(i, e.x, e.y))
        {
            controls[i].hoverTarget = 1.0f;
            controls[i].dirty = 1;
            // When nothing is under the pointer, hoveredIndex keeps its last value; only mouseExit
            // clears it.
            hoveredIndex = i;
        }
        else
        {
            controls[i].hoverTarget = 0.0f;
        }
    }
}

void MyCustomDisplay::mouseExit(const juce::MouseEvent&)
{
    hoveredIndex = -1;
    for (int i = 0; i < count; ++i)
        controls[i].hoverTarget = 0.0f;
}

void MyCustomDisplay::mouseDown(const juce::MouseEvent& e)
{
    // A press on empty space leaves both at -1, which makes the following drags return at once.
    pressedIndex = -1;
    pressedId = -1;
    const int hit = hitTestControls(e.x, e.y);
    if (hit >= 0)
    {
        pressedIndex = hit;
        pressedId = controls[hit].id;
        mouseDownX = e.x;
        mouseDownY = e.y;
        dragStartValue = controls[hit].value;
    }
    if (pressedId < 0)
        return;

    DisplayControl& c = controls[pressedIndex];
    // The hooks run before the value is changed, so this first controlValueChanged reports the
    // value the control held when pressed.
    controlClicked(pressedId);
    controlValueChanged(pressedId, c.value);

    const float s = scale;
    switch (c.kind)
    {
        case kControlNoteKnob:
            // On a press e.y equals mouseDownY, so this just reapplies the starting value clamped;
            // dragging moves it by 0.0075 per pixel, so 100 px upward adds 0.75 and about 133 px
            // spans the whole range.
            setValueFromMouse(c, clamp01(dragStartValue - static_cast<float>(e.y - mouseDownY) * 0.0075f));
            break;
        case kControlFader:
            // The pointer's distance below the control's top, as a share of its height: top is 0
            // and bottom is 1; example y 100, height 80, scale 1 and pointer at 140 give 0.5.
            setValueFromMouse(c, clamp01((static_cast<float>(e.y) - c.y * s) / (c.height * s)));
            break;
        case kControlToggle:
        case kControlCheckbox:
        case kControlCentredText:
        case kControlLeftText:
            // Flips between 0 and 1; a value between them is mirrored, so 0.3 becomes 0.7.
            setValueFromMouse(c, clamp01(1.0f - c.value));
            break;
        case kControlKnob:
            setValueFromMouse(c, clamp01(dragStartValue - static_cast<float>(e.y - mouseDownY) * 0.0075f));
            // On a double click, dragStartValue is reset along with the value so that a drag
            // continuing this press moves from the centre.
            if (e.getNumberOfClicks() >= 2)
            {
                setValueFromMouse(c, 0.5f);
                dragStartValue = 0.5f;
                controlValueChanged(pressedId, 0.5f);
            }
            break;
        case kControlSelector:
        {
            // The pointer x is turned back into panel units and then into a share of the width;
            // 0.33 is added and the result clamped and doubled, then truncated: shares below about
            // 0.17 give 0, up to 0.67 give 1, and beyond that 2.
            const float position = clamp01((static_cast<float>(e.x) / s - c.x) / c.width + 0.33f) * 2.0f;
            const float v = static_cast<float>(static_cast<int>(position));
            setValueFromMouse(c, v);
            controlValueChanged(pressedId, v);
            break;
        }
        default:
            break;
    }
}

void MyCustomDisplay::mouseDrag(const juce::MouseEvent& e)
{
    // Only a press that landed on a control leaves a valid index here.
    if (pressedIndex < 0 || pressedIndex >= count)
        return;
    DisplayControl& c = controls[pressedIndex];
    const float s = scale;
    switch (c.kind)
    {
        case kControlNoteKnob:
        case kControlKnob:
            setValueFromMouse(c, clamp01(dragStartValue - static_cast<float>(e.y - mouseDownY) * 0.0075f));
            break;
        case kControlFader:
            setValueFromMouse(c, clamp01((static_cast<float>(e.y) - c.y * s) / (c.height * s)));
            break;
        case kControlSelector:
        {
            const float position = clamp01((static_cast<float>(e.x) / s - c.x) / c.width + 0.33f) * 2.0f;
            setValueFromMouse(c, static_cast<float>(static_cast<int>(position)));
            break;
        }
        default:
            break;
    }
    // Sent after every drag event for every kind, including the kinds the drag leaves unchanged.
    controlValueChanged(pressedId, c.value);
}

void MyCustomDisplay::mouseUp(const juce::MouseEvent&)
{
    // Ends the press; values stay where the press left them.
    pressedIndex = -1;
    pressedId = -1;
}

// ---------------------------------------------------------------- animation

void MyCustomDisplay::tick(bool visible)
{
    // Hidden views skip the whole step, so their levels freeze until they are visible again.
    if (!visible)
        return;
    for (int i = 0; i < count; ++i)
    {
        DisplayControl& c = controls[i];
        // Halves the distance to the target each tick: 0 goes to 0.5, 0.75, 0.875 and so on; after
        // six ticks the gap is 0.0156, still above 0.01, and after seven it is 0.0078, so the
        // control is marked for six ticks.
        c.hoverLevel += (c.hoverTarget - c.hoverLevel) * 0.5f;
        if (std::abs(c.hoverTarget - c.hoverLevel) > 0.01f)
            c.dirty = 1;
        // toggleLevel moves 0.2 per tick toward 1 while value is above 0.5 and toward 0 otherwise,
        // clamped below, so from 0 it reaches 1 in five ticks; drawToggle uses it as the fill
        // brightness.
        const float step = c.value > 0.5f ? c.toggleLevel + 0.2f : c.toggleLevel - 0.2f;
        if (c.kind == kControlToggle && std::abs(step - c.value) > 0.01f)
            c.dirty = 1;
        c.toggleLevel = clamp01(step);
    }
    frameCounter += 1;
}

void MyCustomDisplay::repaintDirtyControls()
{
    const float s = scale;
    for (int i = 0; i < count; ++i)
    {
        const DisplayControl& c = controls[i];
        if (!c.dirty)
            continue;
        // Each dirty control is repainted with an 8 px margin on every side so strokes just
        // outside its box are redrawn; floor and ceil take in partly covered pixels. Example x 10,
        // width 20, scale 1.5 gives left 7 and right 53.
        const float left = c.x * s - 8.0f;
        const float top = c.y * s - 8.0f;
        const float right = left + std::max(c.width * s + 16.0f, 0.0f);
        const float bottom = top + std::max(c.height * s + 16.0f, 0.0f);
        const int x0 = static_cast<int>(std::floor(left));
        const int y0 = static_cast<int>(std::floor(top));
        const int x1 = static_cast<int>(std::ceil(right));
        const int y1 = static_cast<int>(std::ceil(bottom));
        // The flags are not cleared here but in paint, so calling this twice before a paint
        // requests the same areas again.
        repaint(x0, y0, x1 - x0, y1 - y0);
    }
}

// Hook for subclasses; the base does nothing with a click.
void MyCustomDisplay::controlClicked(int)
{
}

// Hook for subclasses; the base does nothing with a value.
void MyCustomDisplay::controlValueChanged(int, float)
{
}

// ---------------------------------------------------------------- drawing

void MyCustomDisplay::paint(juce::Graphics& g)
{
    // Restores the font and colour set for each control once all controls are drawn.
    juce::Graphics::ScopedSaveState state(g);
    const float s = scale;
    for (int i = 0; i < count; ++i)
    {
        DisplayControl& c = controls[i];
        // Cleared for every control painted, whether or not the current clip covers it.
        c.dirty = 0;
        // the caption, terminated even if a record's text fills its whole buffer
        char caption[DisplayControl::kTextSize + 1];
        std::memcpy(caption, c.text, sizeof(c.text));
        caption[DisplayControl::kTextSize] = 0;
        const juce::Rectangle<float> r(c.x * s, c.y * s, c.width * s, c.height * s);
        const float h = c.hoverLevel;
        drawingHover = h;
        // A fader draws no text, so its font is left alone.
        if (c.kind != kControlFader)
            g.setFont(c.fontSize * s);

        switch (c.kind)
        {
            case kControlLabelBox:
            {
                // Only the hovered control's frame follows the hover level: (100, 100, 100) at
                // level 0 shifts to (0, 200, 255) at level 1, fully opaque; other label boxes keep
                // the ink at a fixed alpha.
                const juce::Colour frame = i == hoveredIndex
                    ? juce::Colour(static_cast<juce::uint8>(static_cast<int>(100.0f - 100.0f * h)),
                                   static_cast<juce::uint8>(static_cast<int>(100.0f + 100.0f * h)),
                                   static_cast<juce::uint8>(static_cast<int>(100.0f + 155.0f * h)),
                                   static_cast<juce::uint8>(255))
                    : juce::Colour(0x64DCE6FFu);
                drawLabelBox(g, r, caption, frame, juce::Colour(0xC8DCE6FFu));
                break;
            }
            case kControlNoteKnob:
                // Twelve labels and twelve ticks share the same steps of one eleventh of the arc.
                drawNoteKnob(g, r, c.value, kNoteLabels, 12, 12);
                break;
            case kControlFader:
                drawFader(g, r, c.value);
                break;
            case kControlToggle:
                drawToggle(g, r, c.cornerRadius * s, c.value, c.toggleLevel, caption);
                break;
            case kControlCheckbox:
                drawCheckbox(g, r, c.value, caption);
                break;
            case kControlCentredText:
                // A disabled centred caption is drawn at alpha 0x7F instead of 0xFF.
                g.setColour(juce::Colour(c.enabled ? 0xFFDCE6FFu : 0x7FDCE6FFu));
                drawWholeText(g, captionText(caption, sizeof(caption)), r, juce::Justification::centred);
                break;
            case kControlLeftText:
                g.setColour(juce::Colour(0xFFDCE6FFu));
                drawWholeText(g, captionText(caption, sizeof(caption)), r, juce::Justification::topLeft);
                break;
            case kControlKnob:
                drawKnob(g, r, c.value, 25, c.enabled != 0);
                break;
            case kControlSelector:
                drawSelector(g, r, c.value, caption);
                break;
            case kControlButton:
                // The fill alpha rises from 50 at rest to 80 when fully hovered.
                g.setColour(juce::Colour(static_cast<juce::uint8>(0xDC), static_cast<juce::uint8>(0xE6),
                                         static_cast<juce::uint8>(0xFF),
                                         static_cast<juce::uint8>(static_cast<int>(30.0f * h + 50.0f))));
                g.fillRoundedRectangle(r, 2.0f * s);
                g.setColour(juce::Colour(0xC8DCE6FFu));
                drawWholeText(g, captionText(caption, sizeof(caption)), r, juce::Justification::centred);
                break;
            default:
                break;
        }

        // Drawn after its own control in the same pass, so it covers that control, while controls
        // later in the array are painted over it.
        if (c.showPopup)
        {
            // The popup font is fixed at 12 px and does not follow scale.
            const juce::Font font(12.0f);
            g.setFont(font);
            const juce::String popup = captionText(c.popupText, DisplayControl::kPopupTextSize);
            const int w = static_cast<int>(std::ceil(font.getStringWidthFloat(popup)));
            const int hgt = static_cast<int>(font.getHeight());
            const float cx = r.getCentreX();
            const float cy = r.getCentreY();
            // A box three pixels wider than the text on each side, centred on the control's
            // centre.
            const juce::Rectangle<float> box(cx - static_cast<float>(w) / 2.0f - 3.0f,
                                             cy - static_cast<float>(hgt) / 2.0f - 3.0f,
                                             static_cast<float>(std::max(w + 6, 0)),
                                             static_cast<float>(std::max(hgt + 6, 0)));
            g.setColour(juce::Colour(0xC8000000u));
            g.fillRect(box);
            g.setColour(juce::Colour(0xFFFFFFFFu));
            g.drawRect(box, 1.0f);
            drawWholeText(g, popup, box, juce::Justification::centred);
        }
    }
}

void MyCustomDisplay::drawLabelBox(juce::Graphics& g, juce::Rectangle<float> r, const char* text,
                                   juce::Colour frame, juce::Colour textColour)
{
    // Half-transparent black fill; the frame has a 2 px corner and 1 px width, neither scaled.
    g.setColour(juce::Colour(0x80000000u));
    g.fillRect(r);
    g.setColour(frame);
    g.drawRoundedRectangle(r, 2.0f, 1.0f);
    g.setColour(textColour);
    drawWholeText(g, captionText(text, kCaptionLimit), r, juce::Justification::centred);
}

void MyCustomDisplay::drawKnob(juce::Graphics& g, juce::Rectangle<float> r, float value, int ticks, bool bright)
{
    // bright false halves every alpha, which paint uses for disabled knobs.
    const float b = bright ? 1.0f : 0.5f;
    const float h = drawingHover;
    const double s = scale;
    const float cx = r.getCentreX();
    const float cy = r.getCentreY();
    g.setColour(ink(static_cast<int>((40.0f * h + 150.0f) * b)));
    g.drawEllipse(r, gViewStrokeWidth);
    g.setColour(ink(static_cast<int>(255.0f * b)));
    // The pointer and tick radii are fixed pixel sizes times scale and do not depend on the size
    // of r.
    strokeRadial(g, cx, cy, 5.0 * s, 15.0 * s, value, gViewStrokeWidth);
    // Ticks are spread over 0 to 1, so the first and last sit at the arc's ends; the max keeps a
    // single tick from dividing by zero.
    const int last = std::max(ticks - 1, 1);
    for (int i = 0; i < ticks; ++i)
    {
        // With 25 ticks the majors fall on 0, 4, ... 24, seven in all, including both ends.
        const bool major = i % 4 == 0;
        g.setColour(ink(static_cast<int>((major ? 250.0f : 150.0f) * b)));
        strokeRadial(g, cx, cy, 17.0 * s, (major ? 22.0 : 21.0) * s, static_cast<double>(i) / last, gViewStrokeWidth);
    }
}

void MyCustomDisplay::drawNoteKnob(juce::Graphics& g, juce::Rectangle<float> r, float value,
                                   const char* const* labels, int labelCount, int ticks)
{
    const float h = drawingHover;
    const float s = scale;
    const float cx = r.getCentreX();
    const float cy = r.getCentreY();
    g.setColour(ink(static_cast<int>(40.0f * h + 150.0f)));
    g.drawEllipse(r, gViewStrokeWidth);

    // Snaps the value to one of twelve steps: 0.5 gives floor(5.5) = 5, so the pointer stands at
    // label 5; only a value of exactly 1 reaches step 11.
    const int k = static_cast<int>(std::floor(value * 11.0f));
    g.setColour(juce::Colour(0xFFDCE6FFu));
    strokeRadial(g, cx, cy, 15.0 * s, 30.0 * s, k / 11.0, gViewStrokeWidth);

    for (int i = 0; i < ticks; ++i)
    {
        // With twelve ticks the majors are 0, 5 and 10.
        const bool major = i % 5 == 0;
        g.setColour(juce::Colour(major ? 0xC8DCE6FFu : 0x96DCE6FFu));
        strokeRadial(g, cx, cy, 30.0 * s, (major ? 40.0 : 38.0) * s, i / 11.0, gViewStrokeWidth);
    }

    // Each label box is a square of 15 units plus 2 px, centred on radius 50 at its label's angle.
    const float side = std::max(15.0f * s + 2.0f, 0.0f);
    for (int i = 0; i < labelCount; ++i)
    {
        const auto centre = knobPoint(cx, cy, 50.0 * s, i / 11.0);
        const juce::Rectangle<float> box(centre.x - side / 2.0f, centre.y - side / 2.0f, side, side);
        g.setColour(juce::Colour(0x96DCE6FFu));
        g.drawRoundedRectangle(box, 2.0f * s, gViewStrokeWidth);
        g.setColour(juce::Colour(0xFADCE6FFu));
        drawWholeText(g, captionText(labels[i], kCaptionLimit), box, juce::Justification::centred);
    }
}

void MyCustomDisplay::drawFader(juce::Graphics& g, juce::Rectangle<float> r, float value)
{
    const float h = drawingHover;
    const float s = scale;
    const float cx = r.getCentreX();
    g.setColour(juce::Colour(0x96DCE6FFu));
    // A 2 px track down the centre, then ten tick lines from top to bottom at steps of one ninth,
    // each leaving a gap at the track (wider on odd ticks) and running out to the control's edges.
    g.fillRoundedRectangle(juce::Rectangle<float>(cx - 1.0f, r.getY(), 2.0f, r.getHeight()), s);
    for (int i = 0; i < 10; ++i)
    {
        const float y = r.getY() + r.getHeight() * static_cast<float>(i) / 9.0f;
        const float gap = (i % 2 == 1 ? 5.0f : 3.0f) * s;
        g.drawLine(cx + gap, y, r.getRight(), y, 1.0f);
        g.drawLine(cx - gap, y, r.getX(), y, 1.0f);
    }
    // The thumb's top edge sits at 2 units above top + height * value, so 0 is at the top and 1 at
    // the bottom, the same mapping the mouse uses.
    const juce::Rectangle<float> thumb(cx - 10.0f * s, r.getY() - 2.0f * s + r.getHeight() * value, 20.0f * s, 4.0f * s);
    g.setColour(juce::Colour(0xFF000000u));
    g.fillRoundedRectangle(thumb, s);
    g.setColour(ink(static_cast<int>(40.0f * h + 200.0f)));
    g.drawRoundedRectangle(thumb, s, gViewStrokeWidth);
}

void MyCustomDisplay::drawToggle(juce::Graphics& g, juce::Rectangle<float> r, float corner, float value, float level,
                                 const char* text)
{
    const float h = drawingHover;
    const float radius = corner * scale;   // the scale applies twice
    // Only an off toggle gets an outline.
    if (value < 0.5f)
    {
        g.setColour(ink(static_cast<int>(40.0f * h + 150.0f)));
        g.drawRoundedRectangle(r, radius, gViewStrokeWidth);
    }
    // The fill is the ink scaled by level, so level 0 gives nearly opaque black and level 1 the
    // full ink.
    g.setColour(juce::Colour(static_cast<juce::uint8>(static_cast<int>(220.0f * level)),
                             static_cast<juce::uint8>(static_cast<int>(230.0f * level)),
                             static_cast<juce::uint8>(static_cast<int>(255.0f * level)),
                             static_cast<juce::uint8>(0xFA)));
    g.fillRoundedRectangle(r, radius);
    // Text turns black once the fill is brighter than half; otherwise it is ink, dimmed for a
    // negative value.
    if (level > 0.5f)
        g.setColour(juce::Colour(0xFA000000u));
    else
        g.setColour(juce::Colour(value >= 0.0f ? 0xFADCE6FFu : 0x78DCE6FFu));
    drawWholeText(g, captionText(text, kCaptionLimit), r, juce::Justification::centred);
}

void MyCustomDisplay::drawCheckbox(juce::Graphics& g, juce::Rectangle<float> r, float value, const char*)
{
    const float h = drawingHover;
    g.setColour(ink(static_cast<int>(40.0f * h + 150.0f)));
    g.drawRoundedRectangle(r, 2.0f, gViewStrokeWidth);
    // Any value above 0 counts as checked; the caption is not drawn.
    if (value > 0.0f)
    {
        g.setColour(juce::Colour(0xFADCE6FFu));
        g.fillRoundedRectangle(r, 2.0f);
    }
}

void MyCustomDisplay::drawSelector(juce::Graphics& g, juce::Rectangle<float> r, float value, const char*)
{
    const float h = drawingHover;
    const float s = scale;
    g.setColour(ink(static_cast<int>(40.0f * h + 150.0f)));
    g.drawRoundedRectangle(r, 4.0f, gViewStrokeWidth);
    // The dot is a circle as wide as the control is tall.
    const float side = r.getHeight();
    // a value outside the three positions (a stored state may hold any number) is drawn at
    // its nearest end; the value itself stays as it is
    const float position = value >= 2.0f ? 2.0f : (value > 0.0f ? value : 0.0f);
    // Offset is a third of (width - 2) per position; example width 62 and height 20 put position 1
    // at 20 and position 2 at 40, so the dot spans 40 to 60.
    const juce::Rectangle<float> dot(r.getX() + (r.getWidth() - 2.0f) / 3.0f * position, r.getY(), side, side);
    g.setColour(juce::Colour(0xFADCE6FFu));
    g.fillEllipse(dot);
    g.setColour(juce::Colour(0xFF000000u));
    // The number is the truncated position plus one, so a stored 1.5 is drawn halfway between dots
    // but labelled 2.
    drawWholeText(g, juce::String(static_cast<int>(position) + 1), dot, juce::Justification::centred);
    juce::ignoreUnused(s);
}

// paint does not call this; it draws centred captions itself with the same colour and
// justification.
void MyCustomDisplay::drawCentredText(juce::Graphics& g, juce::Rectangle<float> r, const char* text)
{
    g.setColour(juce::Colour(0xFFDCE6FFu));
    drawWholeText(g, captionText(text, kCaptionLimit), r, juce::Justification::centred);
}

// paint does not call this; it draws left captions itself.
void MyCustomDisplay::drawLeftText(juce::Graphics& g, juce::Rectangle<float> r, const char* text)
{
    g.setColour(juce::Colour(0xFFDCE6FFu));
    drawWholeText(g, captionText(text, kCaptionLimit), r, juce::Justification::topLeft);
}

// paint draws buttons itself with an alpha that follows hover; this version uses the fixed alpha
// 0x32.
void MyCustomDisplay::drawButton(juce::Graphics& g, juce::Rectangle<float> r, const char* text)
{
    g.setColour(juce::Colour(0x32DCE6FFu));
    g.fillRoundedRectangle(r, 2.0f * scale);
    g.setColour(juce::Colour(0xC8DCE6FFu));
    drawWholeText(g, captionText(text, kCaptionLimit), r, juce::Justification::centred);
}

void MyCustomDisplay::drawPlayButton(juce::Graphics& g, juce::Rectangle<float> r, bool playing)
{
    juce::Path triangle;
    // A triangle pointing right across the whole of r, filled while playing and only outlined
    // otherwise.
    triangle.addTriangle(r.getX(), r.getY(), r.getRight(), r.getCentreY(), r.getX(), r.getBottom());
    g.setColour(juce::Colour(0xFFDCE6FFu));
    if (playing)
        g.fillPath(triangle);
    else
        g.strokePath(triangle, juce::PathStrokeType(gViewStrokeWidth));
}
