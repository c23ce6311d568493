/*
 * Shows the sequencer's front panel and turns presses on it into edits of the current pattern in
 * the Synth303 set by setSequencer. A press is located by findPressedArea in the table of hit
 * areas, scaled by `scale`, or in one of two readouts. A row acts on mouseDown, while a readout is
 * dragged to set the pattern length or the edit step. tick eases the hover outline, repeats a held
 * length key, drives the start-up LED chase and repaints when the processor sets patternChanged.
 * paint draws a cached scaled background, the outlines, the LEDs and readouts of the step under
 * the edit cursor, and filesDropped loads pattern and audio files. Without a sequencer, mouse,
 * drop and readout handling do nothing.
 */
#include "CCustomDisplay.h"

#include "CPatternAnalyzer.h"
#include "MyCustomDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "StrokeFont.h"
#include "Synth303.h"

#include <cmath>
#include <cstring>

namespace
{
// Only the id and the rectangle are read by the hit tests; the area is a disabled, clean label box
// with no text size.
DisplayControl hitArea(int id, float x, float y, float width, float height)
{
    DisplayControl area;
    area.id = id;
    area.kind = kControlLabelBox;
    area.x = x;
    area.y = y;
    area.width = width;
    area.height = height;
    area.previousValue = 0.0f;
    area.fontSize = 0.0f;
    area.cornerRadius = 0.0f;
    area.dirty = 0;
    area.enabled = 0;
    return area;
}

// ids of the keypad
constexpr int kIdNoteC = 200;
// Note keys run from 200 to 212, so id - kIdNoteC gives the command codes 0..12 that pressNoteKey
// passes on.
constexpr int kIdNoteHighC = 212;
constexpr int kIdRandomize = 213;
constexpr int kIdAlter = 214;
constexpr int kIdGate = 215;
constexpr int kIdDown = 216;
constexpr int kIdUp = 217;
constexpr int kIdAccent = 218;
constexpr int kIdSlide = 219;
constexpr int kIdAutoAdvance = 220;
constexpr int kIdClear = 221;
constexpr int kIdNext = 222;
constexpr int kIdBack = 223;
constexpr int kIdStepRecord = 224;
constexpr int kIdRotateLeft = 225;
constexpr int kIdRotateRight = 226;
constexpr int kIdTransposeUp = 227;
constexpr int kIdTransposeDown = 228;
constexpr int kIdLengthDown = 229;
constexpr int kIdLengthUp = 230;
constexpr int kIdCopy = 231;
constexpr int kIdPaste = 232;
constexpr int kIdRunStop = 233;

// Row indexes into kPanelHitAreas, not ids: rows 23 and 24 hold ids 229 and 230, the keys whose
// hold tick repeats.
constexpr int kRowLengthDown = 23;
constexpr int kRowLengthUp = 24;

// The tick counts are durations given to setInfoText; the learn target is what a length drag sets
// for MIDI learn.
constexpr int kPreviewVelocity = 100;
constexpr int kDropMessageTicks = 50;
constexpr int kTipTicks = 25;
constexpr int kLengthLearnTarget = 100;   // the randomiser's pattern-length target

const juce::Colour kOutlineColour(0xFF505050);
const juce::Colour kPressedOutlineColour(0xFFA0A0FF);
const juce::Colour kRed(0xFFFF0000);
const juce::Colour kYellow(0xFFFFFF00);
const juce::Colour kLengthReadoutColour(0xFF00C8FF);
const juce::Colour kSmileyColour(0xFFFAFA00);

// Both readouts are in panel units and are tested unrounded, unlike the rows.
const juce::Rectangle<float> kLengthReadoutArea(92.0f, 74.0f, 12.0f, 11.0f);   // x 92..104, y 74..85
const juce::Rectangle<float> kStepReadoutArea(575.0f, 59.0f, 29.0f, 14.0f);    // x 575..604, y 59..73

// Half-open test in float pixels of a readout rectangle given in panel units.
bool inReadout(const juce::Rectangle<float>& area, float scale, float px, float py)
{
    // Right and bottom edges are excluded, so a point on x 104 is outside the length readout.
    return px >= area.getX() * scale && py >= area.getY() * scale && px < area.getRight() * scale
           && py < area.getBottom() * scale;
}

} // namespace

// ----------------------------------------------------------------------------- tables

const DisplayControl CCustomDisplay::kPanelHitAreas[kHitAreaCount] = {
    hitArea(200, 141, 82, 15, 30),   // C
    hitArea(201, 158, 30, 15, 30),   // C sharp
    hitArea(202, 176, 82, 15, 30),   // D
    hitArea(203, 193, 30, 15, 30),   // D sharp
    hitArea(204, 211, 82, 15, 30),   // E
    hitArea(205, 246, 82, 15, 30),   // F
    hitArea(206, 263, 30, 15, 30),   // F sharp
    hitArea(207, 281, 82, 15, 30),   // G
    hitArea(208, 298, 30, 15, 30),   // G sharp
    hitArea(209, 316, 82, 15, 30),   // A
    hitArea(210, 333, 30, 15, 30),   // A sharp
    hitArea(211, 351, 82, 15, 30),   // B
    hitArea(212, 387, 82, 15, 30),   // high C
    hitArea(216, 423, 82, 15, 30),   // down
    hitArea(217, 458, 82, 15, 30),   // up
    hitArea(218, 493, 82, 15, 30),   // accent
    hitArea(219, 529, 82, 15, 30),   // slide
    hitArea(215, 501, 30, 30, 15),   // gate
    hitArea(223, 575, 41, 30, 15),   // back
    hitArea(222, 568, 82, 45, 30),   // next
    hitArea(221, 19, 14, 30, 15),    // clear
    hitArea(233, 11, 82, 45, 30),    // run/stop
    hitArea(213, 82, 14, 30, 15),    // randomise
    hitArea(229, 72, 71, 15, 15),    // length -
    hitArea(230, 107, 71, 15, 15),   // length +
    hitArea(214, 82, 41, 30, 15),    // alter
    hitArea(231, 423, 15, 15, 30),   // copy
    hitArea(232, 457, 15, 15, 30),   // paste
    hitArea(225, 14, 47, 14, 13),    // rotate left (not grown)
    hitArea(226, 39, 47, 14, 13),    // rotate right (not grown)
    hitArea(220, 92, 100, 30, 15),   // auto-advance
    hitArea(227, 27, 42, 13, 12),    // transpose up (not grown)
    hitArea(228, 27, 53, 13, 12),    // transpose down (not grown)
    hitArea(224, 575, 14, 30, 15),   // step record
};

// Indexes 0..12 match rows 0..12; drawLeds uses 13..20, and 21 is never drawn.
const float CCustomDisplay::kPanelLedPositions[kLedCount][2] = {
    { 151, 74 }, { 168, 22 }, { 186, 74 }, { 203, 22 }, { 221, 74 }, { 256, 74 }, { 273, 22 }, { 291, 74 },
    { 308, 22 }, { 326, 74 }, { 343, 22 }, { 361, 74 }, { 397, 74 },   // the twelve notes and high C
    { 433, 74 }, { 468, 74 }, { 503, 74 }, { 539, 74 },                 // down, up, accent, slide
    { 519, 22 },                                                        // gate
    { 36, 74 },  { 84, 107 },                                           // running, auto-advance
    { 592, 21 },                                                        // step record
    { 0, 0 },                                                           // unused
};

// The chase climbs the note keys 0..16, runs back down to 0, then lights 17..20: 27 frames.
const int CCustomDisplay::kLedIntroSequence[kIntroLength] = { 0,  2,  4,  5,  7,  9,  11, 12, 13,
                                                               14, 15, 16, 15, 14, 13, 12, 11, 9,
                                                               7,  5,  4,  2,  0,  17, 18, 19, 20 };

// Rows 28, 29, 31 and 32 (rotate and transpose) keep their drawn size; every other row gets the
// grow margin.
bool CCustomDisplay::isGrownRow(int row)
{
    return row != 28 && row != 29 && row != 31 && row != 32;
}

// Each value is truncated on its own after scaling; at s = 2 row 0 without growth is (282, 164,
// 30, 60).
juce::Rectangle<int> CCustomDisplay::hitRectangle(int row, float s, bool grow)
{
    const DisplayControl& area = kPanelHitAreas[row];
    int left = static_cast<int>(area.x * s);
    int top = static_cast<int>(area.y * s);
    int w = static_cast<int>(area.width * s);
    int h = static_cast<int>(area.height * s);
    if (grow)
    {
        // The margin is truncated once and taken off both sides, so width grows by twice it; a
        // size never goes below 0.
        const int m = static_cast<int>(static_cast<float>(kGrowMargin) * s);
        left -= m;
        top -= m;
        w = juce::jmax(0, w + 2 * m);
        h = juce::jmax(0, h + 2 * m);
    }
    return { left, top, w, h };
}

// The x position is moved 2.5 panel units left; at s = 2 LED 0 is centred on (297, 148).
juce::Point<float> CCustomDisplay::ledCentre(int led, float s)
{
    return { (kPanelLedPositions[led][0] - 2.5f) * s, kPanelLedPositions[led][1] * s };
}

// ----------------------------------------------------------------------------- life cycle

CCustomDisplay::CCustomDisplay(juce::Image* image, PluginEditor* owner) : background(image), editor(owner)
{
    // a press or a release shows its effect at once
    setRepaintsOnMouseActivity(true);
}

CCustomDisplay::~CCustomDisplay() = default;

void CCustomDisplay::setSequencer(Synth303* synth)
{
    sequencer = synth;
}

void CCustomDisplay::setScale(float newScale)
{
    scale = newScale;
}

// Without an editor the LEDs fall back to white when lit and grey when unlit.
juce::Colour CCustomDisplay::litColour() const
{
    return editor != nullptr ? editor->getLitColour() : juce::Colours::white;
}

juce::Colour CCustomDisplay::unlitColour() const
{
    return editor != nullptr ? editor->getUnlitColour() : juce::Colour(0xFF8C8C8C);
}

// ----------------------------------------------------------------------------- hit tests

int CCustomDisplay::findPressedArea(float px, float py) const
{
    // Rows are tested at whole pixels, so a pointer at 140.6 counts as 141, inside row 0 at scale
    // 1.
    const int x = juce::roundToInt(px);
    const int y = juce::roundToInt(py);
    // Stays -1 when neither a row nor a readout contains the point.
    int found = -1;
    for (int row = 0; row < kHitAreaCount; ++row)
        if (hitRectangle(row, scale, isGrownRow(row)).contains(x, y))
            found = row;   // the last matching row wins
    // the readouts win over any row, the step readout last
    if (inReadout(kLengthReadoutArea, scale, px, py))
        found = kLengthReadout;
    // A readout is checked after all rows, so it overrides a grown row that overlaps it, such as
    // Back's margin over the step readout.
    if (inReadout(kStepReadoutArea, scale, px, py))
        found = kStepReadout;
    return found;
}

int CCustomDisplay::findHoveredRow(float px, float py) const
{
    // Only a row index passes; a readout code or -1 gives -1.
    const int area = findPressedArea(px, py);
    return area >= 0 && area < kHitAreaCount ? area : -1;
}

// ----------------------------------------------------------------------------- mouse

void CCustomDisplay::repaintRowOutline(int row)
{
    // Growing by 2 pixels covers the one-pixel outline at every scale; -1 is ignored so callers
    // may pass hoveredArea unchecked.
    if (row >= 0 && row < kHitAreaCount)
        repaint(hitRectangle(row, scale, false).expanded(2));
}

void CCustomDisplay::mouseMove(const juce::MouseEvent& e)
{
    // The outline of the row a press here would act on brightens; leaving it, the outline
    // keeps its row and fades out. Over a readout no outline is brightened.
    const int area = findPressedArea(e.position.x, e.position.y);
    // Away from rows hoverTarget drops to 0 but hoveredArea stays, so tick fades the outline on
    // the old row.
    const int row = area >= 0 && area < kHitAreaCount ? area : -1;
    hoverTarget = row >= 0 ? 1.0f : 0.0f;
    if (row >= 0 && row != hoveredArea)
    {
        repaintRowOutline(hoveredArea);
        hoveredArea = row;
        repaintRowOutline(hoveredArea);
    }
    else if (area >= kLengthReadout && hoveredArea >= 0)
    {
        repaintRowOutline(hoveredArea);
        hoveredArea = -1;
    }
}

void CCustomDisplay::mouseExit(const juce::MouseEvent&)
{
    hoverTarget = 0.0f;
}

void CCustomDisplay::mouseDown(const juce::MouseEvent& e)
{
    // The press point is the origin of a readout drag; pressedArea is set even without a
    // sequencer.
    pressPosition = e.position;
    pressedArea = findPressedArea(e.position.x, e.position.y);
    if (sequencer == nullptr)
        return;

    // Readouts only remember their start value here; a row's action runs on the press, not the
    // release.
    if (pressedArea == kLengthReadout)
        dragStartLength = sequencer->getCurrentPattern().getPlayLength();
    else if (pressedArea == kStepReadout)
        dragStartStep = sequencer->editCursor;
    else if (pressedArea >= 0)
        runRowAction(pressedArea, e.mods.isShiftDown(), e.mods.isRightButtonDown());
    repaint();
}

void CCustomDisplay::mouseDrag(const juce::MouseEvent& e)
{
    // Drags move only the readouts; a drag started on a row does nothing.
    if (sequencer == nullptr || (pressedArea != kLengthReadout && pressedArea != kStepReadout))
        return;
    // dragging upward increases both readouts
    const int dy = juce::roundToInt(e.position.y - pressPosition.y);
    Pattern& pattern = sequencer->getCurrentPattern();
    if (pressedArea == kLengthReadout)
    {
        // Four pixels per length step, truncated: from 16, dragging 10 pixels up gives dy -10 and
        // 16 + 2.5, so 18; the result is held to 1..kMaxSteps.
        const int length = static_cast<int>(static_cast<double>(dragStartLength) - dy * 0.25);
        pattern.setLength(juce::jlimit(1, Pattern::kMaxSteps, length));
        if (editor != nullptr)
            editor->getProcessor().midiLearnTarget = kLengthLearnTarget;
    }
    else
    {
        // Eight pixels per step, held to the play length: a drag of 20 pixels down from step 5
        // gives 5 - 2.5, so step 2.
        const int step = static_cast<int>(static_cast<double>(dragStartStep) - dy * 0.125);
        sequencer->editCursor = juce::jlimit(0, pattern.getPlayLength() - 1, step);
    }
    repaint();
}

void CCustomDisplay::mouseUp(const juce::MouseEvent&)
{
    // Clearing pressedArea also ends the key repeat, since tick only repeats while a length row is
    // pressed.
    pressedArea = -1;
    if (sequencer == nullptr)
        return;
    // Only a note started by startPreview is silenced here.
    if (previewNote >= 0)
    {
        // a running sequencer owns the voice: its notes are left alone
        if (sequencer->running == 0)
        {
            sequencer->noteHeld = 0;
            sequencer->gateOn = 0;
            sequencer->slideIn = 0;
        }
        previewNote = -1;
    }
}

// ----------------------------------------------------------------------------- actions

int CCustomDisplay::noteOfStep(const Pattern& pattern, int step)
{
    // The step index is clamped first; pitch 24 with Up gives 36 + 24 + 12 = 72, and Up with Down
    // cancel out.
    const PatternStep& s = pattern.steps[juce::jlimit(0, Pattern::kMaxSteps - 1, step)];
    int note = s.pitch + 36;
    if ((s.flags & kStepUp) != 0)
        note += 12;
    if ((s.flags & kStepDown) != 0)
        note -= 12;
    // imported or transposed pitches can lie outside the MIDI range
    return juce::jlimit(0, 127, note);
}

void CCustomDisplay::startPreview(int note)
{
    // the preview only sounds: a step-recorded key has been written already
    sequencer->soundNote(note, kPreviewVelocity);
    // Remembered so that mouseUp knows to release the voice.
    previewNote = note;
}

void CCustomDisplay::pressNoteKey(int code, bool advance)
{
    Pattern& pattern = sequencer->getCurrentPattern();
    if (sequencer->stepRecord != 0)
    {
        // Step recording: one key writes one step and moves on one step, with auto-advance
        // on or off (Shift adds no second move). The key's command picks the note for the
        // step under the cursor; the note is then recorded there like a played one.
        const int length = pattern.getPlayLength();
        // Wraps the cursor into the pattern, also from below: cursor -1 with length 16 gives 15,
        // cursor 20 gives 4.
        const int step = ((sequencer->editCursor % length) + length) % length;
        sequencer->editCursor = step;
        sequencer->handlePanelCommand(code);
        const int note = noteOfStep(pattern, step);
        // The cursor is set back to the written step before recording, so the note lands on the
        // step the key wrote.
        sequencer->editCursor = step;
        sequencer->recordNote(note, kPreviewVelocity);
        if (sequencer->running == 0)
            startPreview(note);
        return;
    }

    // With auto-advance on, the preview plays the step the key edited; otherwise the step under
    // the cursor after the command and any Shift move.
    const int remembered = sequencer->editCursor;
    sequencer->handlePanelCommand(code);
    if (advance)
        sequencer->editCursor = juce::jlimit(0, pattern.getPlayLength() - 1, sequencer->editCursor + 1);
    if (sequencer->running == 0)
        startPreview(noteOfStep(pattern, sequencer->autoAdvance != 0 ? remembered : sequencer->editCursor));
}

void CCustomDisplay::pressNext()
{
    Pattern& pattern = sequencer->getCurrentPattern();
    const int length = pattern.getPlayLength();
    if (sequencer->stepRecord == 0)
    {
        const int c = juce::jlimit(0, length - 1, sequencer->editCursor);
        if (sequencer->gateOn != 0)
        {
            // a sounding note: tie it into this step
            const int previous = c == 0 ? length - 1 : c - 1;
            // The whole step is copied, flags included, and the step before slides into it.
            pattern.steps[c] = pattern.steps[previous];
            pattern.steps[previous].flags |= kStepSlide;
        }
        else
        {
            // a rest; the flag bits the panel does not show stay
            pattern.steps[c].pitch = 0;
            // Keeps the top three flag bits and clears the low five.
            pattern.steps[c].flags &= static_cast<uint8_t>(0xE0);
        }
    }
    // In step record Next writes nothing and only moves the cursor.
    sequencer->handlePanelCommand(kCmdCursorNext);
}

void CCustomDisplay::runRowAction(int row, bool shift, bool rightButton)
{
    const int id = kPanelHitAreas[row].id;
    // Shift or the right button picks a key's second function; Clear and Alter look at Shift
    // alone.
    const bool alternative = shift || rightButton;
    Pattern& pattern = sequencer->getCurrentPattern();
    auto storeUndo = [this, &pattern](const char* name) {
        if (editor != nullptr)
            editor->storeUndo(pattern, name);
    };

    if (id >= kIdNoteC && id <= kIdNoteHighC)
    {
        // High C passes code 12; the alternative flag makes a key also advance the cursor.
        pressNoteKey(id - kIdNoteC, alternative);
        return;
    }

    switch (id)
    {
    case kIdDown:
        sequencer->handlePanelCommand(alternative ? kCmdCursorNextClamped : kCmdToggleDown);
        break;
    case kIdUp:
        sequencer->handlePanelCommand(alternative ? kCmdInsertSlide : kCmdToggleUp);
        break;
    case kIdAccent:
        sequencer->handlePanelCommand(alternative ? kCmdInsertRest : kCmdToggleAccent);
        break;
    case kIdSlide:
        sequencer->handlePanelCommand(kCmdToggleSlide);
        break;
    case kIdGate:
        sequencer->handlePanelCommand(kCmdToggleGate);
        break;
    case kIdBack:
        sequencer->handlePanelCommand(kCmdCursorBack);
        break;
    case kIdNext:
        pressNext();
        break;
    case kIdClear:
        // The undo entry is stored before either kind of clear.
        storeUndo("Clear Pattern");
        if (shift)
        {
            // every note off: no gates
            pattern.setTriplet(false);
            // Only the played steps are zeroed; steps beyond the play length keep their contents.
            const int length = pattern.getPlayLength();
            for (int i = 0; i < length; ++i)
            {
                pattern.steps[i].pitch = 0;
                pattern.steps[i].flags = 0;
            }
        }
        else
        {
            sequencer->handlePanelCommand(kCmdClearPattern);
            if (editor != nullptr)
                editor->setInfoText("Tip: Use Shift+Clear to set all notes off", kTipTicks);
        }
        break;
    case kIdRunStop:
        sequencer->handlePanelCommand(kCmdRunStop);
        break;
    case kIdRandomize:
        storeUndo("Randomize Pattern");
        sequencer->handlePanelCommand(kCmdRandomize);
        break;
    case kIdLengthDown:
        sequencer->handlePanelCommand(kCmdLengthDown);
        // One change happens on the press; tick repeats it once the delay has run out while the
        // key is held.
        repeatCountdown = kLengthRepeatDelay;
        break;
    case kIdLengthUp:
        sequencer->handlePanelCommand(kCmdLengthUp);
        repeatCountdown = kLengthRepeatDelay;
        break;
    case kIdAlter:
        if (shift)
        {
            // a random step is doubled and slides into its copy; a one-step pattern has
            // no pair of steps to do that with
            if (pattern.getPlayLength() < 2)
                break;
            storeUndo("Alter Pattern");
            pattern.insertSlideCopy();
        }
        else
        {
            storeUndo("Alter Pattern");
            sequencer->handlePanelCommand(kCmdShuffleSteps);
        }
        break;
    case kIdCopy:
        sequencer->handlePanelCommand(kCmdCopyPattern);
        break;
    case kIdPaste:
        sequencer->handlePanelCommand(kCmdPastePattern);
        break;
    case kIdRotateLeft:
        sequencer->handlePanelCommand(kCmdRotateLeft);
        break;
    case kIdRotateRight:
        sequencer->handlePanelCommand(kCmdRotateRight);
        break;
    case kIdAutoAdvance:
        sequencer->handlePanelCommand(kCmdAutoAdvance);
        break;
    case kIdTransposeUp:
        sequencer->handlePanelCommand(kCmdTransposeUp);
        break;
    case kIdTransposeDown:
        sequencer->handlePanelCommand(kCmdTransposeDown);
        break;
    case kIdStepRecord:
        // Both turning on and turning off return the cursor to step 0; undo is stored only on
        // turning on.
        sequencer->stepRecord = sequencer->stepRecord != 0 ? 0 : 1;
        sequencer->editCursor = 0;
        if (sequencer->stepRecord != 0)
            storeUndo("Step Record");
        break;
    default:
        break;
    }
}

// ----------------------------------------------------------------------------- tick

void CCustomDisplay::tick(bool visible)
{
    if (! visible)
        return;

    ++frameCounter;
    // Halves the distance to the target each tick: 0, 0.5, 0.75, 0.875; repaints stop once a step
    // is 0.002 or less.
    const float hoverStep = (hoverTarget - hoverLevel) * 0.5f;
    hoverLevel += hoverStep;
    if (hoveredArea >= 0 && std::abs(hoverStep) > 0.002f)
        repaintRowOutline(hoveredArea);

    // Counts down from a length-key press; when it reaches 0 with the key still held, the length
    // changes and the count is set to 1 so every later tick repeats.
    if (repeatCountdown > 0)
    {
        --repeatCountdown;
        if (repeatCountdown == 0 && sequencer != nullptr
            && (pressedArea == kRowLengthUp || pressedArea == kRowLengthDown))
        {
            // a held length key repeats on every call from now on
            Pattern& pattern = sequencer->getCurrentPattern();
            const int length = pattern.getPlayLength();
            // The repeat sets the length directly, held to 1..kMaxSteps, instead of sending the
            // panel command.
            if (pressedArea == kRowLengthUp)
                pattern.setLength(juce::jmin(length + 1, Pattern::kMaxSteps));
            else
                pattern.setLength(juce::jmax(length - 1, 1));
            repeatCountdown = 1;
        }
        repaint();
    }

    // Runs one tick past the last chase frame so the last chase LED is painted away.
    if (introFrame <= kIntroLength)
        repaint();

    // Keeps repainting while the condition holds, as the smileys move on every paint.
    if (smileyCondition())
        repaint();

    if (editor != nullptr)
    {
        auto& processor = editor->getProcessor();
        // The flag is cleared here, so each change the processor reports gives one repaint.
        if (processor.patternChanged != 0)
        {
            repaint();
            processor.patternChanged = 0;
        }
    }
}

// ----------------------------------------------------------------------------- paint

void CCustomDisplay::paint(juce::Graphics& g)
{
    const float s = scale;

    drawBackground(g);

    for (int row = 0; row < kHitAreaCount; ++row)
    {
        const DisplayControl& area = kPanelHitAreas[row];
        juce::Colour colour = kOutlineColour;
        if (row == hoveredArea)
        {
            // Grey runs from 80, the plain outline's value, at hover level 0 to 120 at 1; a level
            // of 0.5 gives 100.
            const auto grey = static_cast<juce::uint8>(juce::jlimit(0, 255, juce::roundToInt(80.0f + 40.0f * hoverLevel)));
            colour = juce::Colour(grey, grey, grey);
        }
        g.setColour(colour);
        g.drawRect(juce::Rectangle<float>(area.x * s, area.y * s, area.width * s, area.height * s), 1.0f);
    }
    // Drawn after all outlines so the pressed row's colour wins; a pressed readout has no outline.
    if (pressedArea >= 0 && pressedArea < kHitAreaCount)
    {
        const DisplayControl& area = kPanelHitAreas[pressedArea];
        g.setColour(kPressedOutlineColour);
        g.drawRect(juce::Rectangle<float>(area.x * s, area.y * s, area.width * s, area.height * s), 1.0f);
    }

    drawLeds(g);
    // LEDs are drawn even without a sequencer, which keeps the start-up chase running.
    if (sequencer != nullptr)
    {
        drawReadouts(g);
        if (smileyCondition())
            drawSmileys(g);
    }
}

void CCustomDisplay::drawBackground(juce::Graphics& g)
{
    if (background == nullptr || ! background->isValid())
        return;
    // the skin picture has four times the panel's resolution
    const int w = static_cast<int>(static_cast<float>(background->getWidth()) * scale * 0.25f);
    const int h = static_cast<int>(static_cast<float>(background->getHeight()) * scale * 0.25f);
    if (w <= 0 || h <= 0)
        return;

    // Scaling the large picture down costs far more than the rest of the panel, so the scaled
    // copy is kept (at the display's pixel density) until the size or the picture changes.
    const float density = juce::jmax(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int cw = juce::roundToInt(static_cast<float>(w) * density);
    const int ch = juce::roundToInt(static_cast<float>(h) * density);
    // The cache is rebuilt when empty, when the picture's pixel data changes, or when the size in
    // pixels changes.
    if (scaledBackground.isNull() || scaledBackgroundSource != background->getPixelData()
        || scaledBackground.getWidth() != cw || scaledBackground.getHeight() != ch)
    {
        scaledBackground = juce::Image(juce::Image::ARGB, cw, ch, true);
        juce::Graphics sg(scaledBackground);
        sg.setOpacity(0.9f);   // drawn at opacity 0.9
        sg.drawImage(*background, 0, 0, cw, ch, 0, 0, background->getWidth(), background->getHeight());
        scaledBackgroundSource = background->getPixelData();
    }
    // The 0.9 opacity is already in the cached copy, so it is drawn fully opaque.
    g.setOpacity(1.0f);
    g.drawImage(scaledBackground, 0, 0, w, h, 0, 0, cw, ch);
}

void CCustomDisplay::drawLed(juce::Graphics& g, int led, juce::Colour colour, bool lit) const
{
    // An unlit LED is outlined in the unlit colour and ignores the colour passed in.
    const float d = 6.8f * scale;
    const juce::Point<float> centre = ledCentre(led, scale);
    const juce::Rectangle<float> r(centre.x - d * 0.5f, centre.y - d * 0.5f, d, d);
    if (lit)
    {
        g.setColour(colour);
        g.fillEllipse(r);
    }
    else
    {
        g.setColour(unlitColour());
        g.drawEllipse(r, gViewStrokeWidth);
    }
}

void CCustomDisplay::drawLeds(juce::Graphics& g)
{
    const juce::Colour lit = litColour();
    if (sequencer != nullptr)
    {
        const Pattern& pattern = sequencer->getCurrentPattern();
        const PatternStep& step = pattern.steps[juce::jlimit(0, Pattern::kMaxSteps - 1, sequencer->editCursor)];

        // the octave picks the colour; a negative pitch that is not a whole octave below
        // C (r < 0) names no key and lights nothing
        const int p = step.pitch;
        // Division truncates toward zero: pitch -5 gives r -5 and no note LED; -12 gives C in the
        // lit colour; 14 gives D in red; 36 leaves C dark and lights high C in yellow; 48 or more
        // draws no note LEDs at all.
        const int q = p / 12;
        const int r = p - 12 * q;
        const int o = juce::jmax(q, 0);
        if (o <= 3)
        {
            const juce::Colour octaveColour = o == 0 ? lit : (o == 1 ? kRed : kYellow);
            for (int k = 0; k < 12; ++k)
                drawLed(g, k, octaveColour, k == r && ! (o == 3 && k == 0));
            const juce::Colour highColour = o == 1 ? lit : (o == 2 ? kRed : kYellow);
            drawLed(g, 12, highColour, o >= 1 && r == 0);
        }

        drawLed(g, 13, lit, (step.flags & kStepDown) != 0);
        drawLed(g, 14, lit, (step.flags & kStepUp) != 0);
        drawLed(g, 15, lit, (step.flags & kStepAccent) != 0);
        drawLed(g, 16, lit, (step.flags & kStepSlide) != 0);
        drawLed(g, 17, lit, (step.flags & kStepGate) != 0);
        drawLed(g, 18, lit, sequencer->running != 0);
        drawLed(g, 19, lit, sequencer->autoAdvance != 0);
    }

    // the start-up chase: one LED per paint, coloured by its index
    if (introFrame < kIntroLength)
    {
        const int led = kLedIntroSequence[introFrame];
        const int colourIndex = led % 3;
        drawLed(g, led, colourIndex == 0 ? lit : (colourIndex == 1 ? kRed : kYellow), true);
    }
    if (introFrame <= kIntroLength)
        ++introFrame;

    if (sequencer != nullptr)
    {
        // While step record is on, the LED is filled on 4 of every 10 ticks and not drawn at all
        // on the others.
        if (sequencer->stepRecord == 0)
            drawLed(g, 20, kRed, false);
        else if (frameCounter % 10 > 5)
            drawLed(g, 20, kRed, true);   // blinking while step record is on
    }
}

void CCustomDisplay::drawReadouts(juce::Graphics& g) const
{
    const float s = scale;
    // Glyph indexes count from character 32, so this is the glyph of digit 0.
    constexpr int kDigitRow = '0' - 32;
    constexpr float kStrokeWidth = 1.5f;

    // the edit step counts from 1; the tens digit is always drawn (01)
    const int step = juce::jlimit(0, 99, sequencer->editCursor + 1);
    const juce::Colour stepColour = sequencer->stepRecord != 0 ? kRed : kYellow;
    drawStrokeGlyph({ 580.0f * s, 73.0f * s }, kDigitRow + step / 10, kStrokeWidth, stepColour, 0.5f * s, g);
    drawStrokeGlyph({ 590.0f * s, 73.0f * s }, kDigitRow + step % 10, kStrokeWidth, stepColour, 0.5f * s, g);

    const int length = sequencer->getCurrentPattern().getPlayLength();
    drawStrokeGlyph({ 89.0f * s, 83.0f * s }, kDigitRow + length / 10, kStrokeWidth, kLengthReadoutColour, 0.41f * s, g);
    drawStrokeGlyph({ 96.0f * s, 83.0f * s }, kDigitRow + length % 10, kStrokeWidth, kLengthReadoutColour, 0.41f * s, g);
}

bool CCustomDisplay::smileyCondition() const
{
    if (sequencer == nullptr)
        return false;
    // Smileys appear while the second step has pitch 24 and all of Up, Down, Accent and Slide set.
    const PatternStep& step = sequencer->getCurrentPattern().steps[1];
    constexpr uint8_t kAll = kStepUp | kStepDown | kStepAccent | kStepSlide;
    return step.pitch == 24 && (step.flags & kAll) == kAll;
}

void CCustomDisplay::drawSmileys(juce::Graphics& g) const
{
    const float s = scale;
    // The train enters from the right edge, moves 10 panel units left per tick with smileys 200
    // apart, and restarts every 400 ticks.
    const float q = static_cast<float>(frameCounter % 400);
    for (int k = 0; k < 10; ++k)
    {
        const float cx = static_cast<float>(getWidth()) + 200.0f * static_cast<float>(k) * s - 10.0f * q * s;
        const float cy = static_cast<float>(getHeight() / 2) + 15.0f * s * std::sin(0.01f * cx - 0.1f * q);
        auto ellipse = [&](float left, float top, float w, float h, juce::Colour colour) {
            g.setColour(colour);
            g.fillEllipse(cx + left, cy + top, w, h);
        };
        ellipse(-35.0f * s, -35.0f * s, 70.0f * s, 70.0f * s, kSmileyColour);
        // A black ellipse partly covered by a face-coloured one leaves only the lower curve as a
        // smile.
        ellipse(-12.0f * s, 8.0f * s, 25.0f * s, 15.0f * s, juce::Colours::black);   // mouth ...
        ellipse(-15.0f * s, 3.0f * s, 30.0f * s, 15.0f * s, kSmileyColour);         // ... its upper part covered
        ellipse(-17.0f * s, -17.0f * s, 5.0f * s, 15.0f * s, juce::Colours::black);
        ellipse(13.0f * s, -17.0f * s, 5.0f * s, 15.0f * s, juce::Colours::black);
    }
}

// ----------------------------------------------------------------------------- file drop

bool CCustomDisplay::isInterestedInFileDrag(const juce::StringArray&)
{
    // Every drag is accepted; filesDropped sorts the files by extension.
    return true;
}

CCustomDisplay::DropResult CCustomDisplay::dropPatternFile(const juce::File& file, int slot)
{
    // the reader refuses a file that holds no pattern text and then leaves the slot alone
    if (! file.existsAsFile() || ! sequencer->patternBank[slot].readTextFile(file.getFullPathName().toRawUTF8()))
        return DropResult::patternNotLoaded;
    return DropResult::loaded;
}

CCustomDisplay::DropResult CCustomDisplay::dropAudioFile(const juce::File& file, juce::String& refusal,
                                                         const Pattern& beforeDrop, bool& undoStored)
{
    if (editor == nullptr || ! file.existsAsFile())
        return DropResult::unreadable;
    auto& processor = editor->getProcessor();
    // a file that cannot be read or is refused changes nothing in the analyser
    const auto result = processor.loadAnalyserAudioFile(file.getFullPathName());
    if (result != PluginProcessor::AnalyserLoad::loaded)
    {
        refusal = PluginProcessor::describeAnalyserLoad(result, file.getFileName());
        return DropResult::refused;
    }
    // the analyser transcribes into the current pattern; Undo gives back the pattern the
    // drop found, however many audio files it held
    if (auto* analyser = editor->getAnalyzerView())
    {
        // Stored once per drop from the snapshot, so several audio files give one undo entry.
        if (! undoStored)
        {
            editor->storeUndo(beforeDrop, CPatternAnalyzer::kUndoName);
            undoStored = true;
        }
        analyser->detect(false);
    }
    return DropResult::loaded;
}

void CCustomDisplay::filesDropped(const juce::StringArray& files, int, int)
{
    if (sequencer == nullptr)
        return;

    // Slots count up from the current pattern (0 if negative): dropping a.pat, b.wav and c.pat on
    // pattern 5 loads a into 5, analyses b into the current pattern and loads c into 7.
    int slot = juce::jmax(0, sequencer->currentPattern);
    Pattern beforeDrop;
    // Taken before any file is handled, so undo restores the pattern as the drop found it.
    beforeDrop.copyFrom(sequencer->getCurrentPattern());
    bool undoStored = false;
    juce::String firstProblem;
    int problems = 0;
    for (const auto& path : files)
    {
        if (slot >= Synth303::kAddressablePatterns)
            break;   // the bank ends at 127: the rest are ignored
        const juce::File file(path);
        // the extension after the last dot of the file name, in any case
        const juce::String extension = file.getFileExtension().toLowerCase();
        DropResult result = DropResult::unknownType;
        juce::String refusal;
        if (extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".mp3")
            result = dropAudioFile(file, refusal, beforeDrop, undoStored);
        else if (extension == ".pat")
            result = dropPatternFile(file, slot);

        if (result != DropResult::loaded)
        {
            // Only the first problem's text is kept; the rest are counted, as in "Cannot read
            // x.pat (+2 more)".
            if (problems == 0)
            {
                if (result == DropResult::refused)
                    firstProblem = refusal;
                else
                {
                    const char* what = result == DropResult::patternNotLoaded ? "Could not load "
                                       : result == DropResult::unreadable     ? "Cannot read "
                                                                              : "Not a pattern or audio file: ";
                    firstProblem = what + file.getFileName();
                }
            }
            ++problems;
        }
        ++slot;   // every file takes a slot, whatever its type
    }

    if (problems > 0 && editor != nullptr)
    {
        juce::String text = firstProblem;
        if (problems > 1)
            text << " (+" << (problems - 1) << " more)";
        editor->setInfoText(text, kDropMessageTicks);
    }
    repaint();
}
