/*
 * Draws and edits sixteen steps of the current pattern at a time, starting at pageOffset, as seven
 * rows laid out in unscaled units that every handler multiplies or divides by scale. mouseMove
 * finds the hovered cell or button area. mouseDown uses that hoveredButtonId and the cell under
 * the press to choose dragMode and to record the anchors (dragStartPitch, dragStartY,
 * pitchSnapshot, paintState, scrollStartX) that mouseDrag edits from. tick eases hoverLevel and
 * pitchDrawLevel, clears the processor's patternChanged flag and repaints what animates, and paint
 * reads the same state. Every edit is written straight into the pattern the sequencer returns as
 * current.
 */
#include "CPatternGridView.h"

#include "ViewTypeface.h"

#include "Pattern.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <algorithm>

namespace
{
// Indexed by row: row 0 shows step numbers, row 1 pitches, and rows 2..6 the flags rowFlag maps
// them to.
const char* const kRowNames[CPatternGridView::kRows] = { "Step", "Pitch", "Gate", "Down", "Up", "Accent", "Slide" };

// Presses below this unscaled height are grid presses; the hover takes two more units.
constexpr int kGridBottom = 126;
// mouseDown sets hoverColumn and hoverRow for presses up to here, so the two units below
// kGridBottom give a position but never a cell press.
constexpr int kHoverBottom = 128;
// mouseDown compares a press against this height times scale, so a press below it that takes no
// other target starts a page drag.
constexpr float kPageBarTop = 128.0f;

// The pitch-drawing overlay: a press between these unscaled heights sets the pitch of the step,
// the top giving the highest pitch and the bottom the lowest.
constexpr float kDrawTop = 44.0f;
// A press at unscaled y 83 gives t = (83 - 44) / 78 = 0.5, which drawnPitch turns into pitch 12.
constexpr float kDrawBottom = 122.0f;

// Labels and row backgrounds share the fill; label text uses the second colour.
const juce::Colour kLabelFill(0xFF222428u);
const juce::Colour kLabelText(0xFF9AA2B4u);

// Keeps the overlay level and drawing heights in 0..1, so row offsets and drawn pitches stay in
// range when a value overshoots.
double limit01(double v)
{
    return std::min(std::max(v, 0.0), 1.0);
}

// The pattern's length as stored (header bits 0..6), held to the 64 steps a pattern has so that a
// damaged header never addresses beyond them.
int storedLength(const Pattern& pattern)
{
    return std::min(pattern.getLength(), Pattern::kMaxSteps);
}

// A pitch from a height on the overlay: the top is 36, the bottom -12.
int drawnPitch(float t)
{
    // t 0 gives 36, t 1 gives -12 and t 0.25 gives 0.75 * 48 - 12 = 24; the cast truncates toward
    // zero, so results between -1 and 0 become 0.
    return static_cast<int>(static_cast<float>(limit01(1.0 - static_cast<double>(t))) * 48.0f - 12.0f);
}

int8_t toStoredPitch(int value)
{
    // a transposition has no musical limit, but the step holds 8 bits: it stops at their ends
    // instead of wrapping round to the other end of the range
    return static_cast<int8_t>(std::min(std::max(value, -128), 127));
}
} // namespace

CPatternGridView::CPatternGridView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner)
{
}

CPatternGridView::~CPatternGridView()
{
    // an image handed to this view belongs to it
    delete background;
    // Leaves no dangling pointer behind once the image is deleted.
    background = nullptr;
}

// ---------------------------------------------------------------- layout

float CPatternGridView::rowOffset(int row) const
{
    // Row 0 sits at the top and row 1 one rowPitch below it. From row 2 on, each row also moves
    // down by up to 100 units as the overlay opens, making room for the pitch sliders under row 1:
    // with rowPitch 18 and pitchDrawLevel 0.5, row 3 sits at 54 + 50 = 104.
    if (row <= 0)
        return 0.0f;
    if (row == 1)
        return rowPitch;
    const int slide = static_cast<int>(limit01(pitchDrawLevel) * 100.0);
    return static_cast<float>(row) * rowPitch + static_cast<float>(slide);
}

juce::Rectangle<float> CPatternGridView::labelRect(int row) const
{
    return { gridOriginX - 50.0f, gridOriginY + 2.0f + rowOffset(row), 50.0f, cellHeight + 4.0f };
}

juce::Rectangle<float> CPatternGridView::rowBackgroundRect(int row) const
{
    // Spans all sixteen columns: 16 * 32 + 3 = 515 units at the default columnPitch.
    return { gridOriginX + 2.0f, gridOriginY + 2.0f + rowOffset(row), columnPitch * 16.0f + 3.0f, cellHeight + 4.0f };
}

juce::Rectangle<float> CPatternGridView::cellRect(int column, int row) const
{
    // Columns count from the page, not from step 0; callers add pageOffset to reach the step.
    return { static_cast<float>(column) * columnPitch + gridOriginX + 5.0f, gridOriginY + 4.0f + rowOffset(row),
             cellWidth, cellHeight };
}

juce::Rectangle<float> CPatternGridView::thumbRect() const
{
    // pageOffset 0..64 maps onto the track width less 5, and the thumb is a quarter of the grid
    // wide because a page shows 16 of 64 steps. At the highest offset, 48, it starts 48 / 64 * 507
    // = 380.25 units along at the default columnPitch.
    return { static_cast<float>(pageOffset) / 64.0f * (columnPitch * 16.0f - 5.0f) + gridOriginX + 5.0f, kPageBarTop,
             columnPitch * 16.0f * 0.25f - 3.0f, 6.0f };
}

juce::Rectangle<float> CPatternGridView::trackRect() const
{
    // The thumb lies inside this area, so mouseMove must test the thumb first for a press on it to
    // count as a thumb press.
    return { gridOriginX + 5.0f, kPageBarTop, columnPitch * 16.0f - 3.0f, 16.0f };
}

juce::Rectangle<float> CPatternGridView::buttonRect(int buttonId)
{
    // Fixed unscaled rectangles in the left column; any other id, including the thumb and track
    // ids, gives an empty rectangle.
    switch (buttonId)
    {
        case kButtonRunStop: return { 3.0f, 2.0f, 40.0f, 40.0f };
        case kButtonClear: return { 3.0f, 47.0f, 40.0f, 40.0f };
        case kButtonLength: return { 3.0f, 92.0f, 40.0f, 40.0f };
        default: return {};
    }
}

int CPatternGridView::columnAt(int ux) const
{
    // Truncation toward zero means points from gridOriginX up to the first cell's left edge also
    // give column 0; the handlers exclude points further left only by requiring ux >= gridOriginX.
    return static_cast<int>((static_cast<float>(ux) - 5.0f - gridOriginX) / columnPitch);
}

int CPatternGridView::rowAt(int uy) const
{
    // Rows are counted in whole rowPitch steps from 5 units below gridOriginY, without the slide
    // rowOffset adds to rows 2..6.
    return static_cast<int>((static_cast<float>(uy) - 5.0f - gridOriginY) / rowPitch);
}

juce::Colour CPatternGridView::steel(int b)
{
    // Red and green are 0.86 and 0.9 of b, giving a bluish grey: steel(150) is (129, 135, 150).
    return juce::Colour(static_cast<juce::uint8>(static_cast<int>(0.86 * b)),
                        static_cast<juce::uint8>(static_cast<int>(0.9 * b)), static_cast<juce::uint8>(b),
                        static_cast<juce::uint8>(255));
}

uint8_t CPatternGridView::rowFlag(int row)
{
    // Rows 0 and 1 give 0, a mask that selects no flag.
    switch (row)
    {
        case 2: return kStepGate;
        case 3: return kStepDown;
        case 4: return kStepUp;
        case 5: return kStepAccent;
        case 6: return kStepSlide;
        default: return 0;
    }
}

Pattern* CPatternGridView::currentPattern() const
{
    // Checked before every edit and draw, since the sequencer or its pattern bank may be absent.
    if (sequencer == nullptr || sequencer->patternBank == nullptr)
        return nullptr;
    return &sequencer->getCurrentPattern();
}

void CPatternGridView::updateLayout()
{
    const float s = scale;
    // Stored in pixels so that tick can repaint them without scaling again.
    buttonRects[0] = buttonRect(kButtonRunStop) * s;
    buttonRects[1] = buttonRect(kButtonClear) * s;
    buttonRects[2] = buttonRect(kButtonLength) * s;
    // The old rectangle is kept so that tick repaints where the play marker was as well as where
    // it is now.
    previousPlayCellRect = playCellRect;
    const int playStep = sequencer != nullptr ? sequencer->stepIndex : 0;
    // Placed relative to the visible page, so a playing step on another page gives a rectangle off
    // the grid; the 10-pixel shift is not scaled.
    playCellRect = { (static_cast<float>(playStep - pageOffset) * columnPitch + gridOriginX + 5.0f) * s - 10.0f,
                     (gridOriginY + 4.0f) * s, cellWidth * s, cellHeight * s };
}

void CPatternGridView::resized()
{
    updateLayout();
}

bool CPatternGridView::containsScaled(const juce::Rectangle<float>& area, int ux, int uy) const
{
    const float s = scale;
    const float px = static_cast<float>(ux) * s;
    const float py = static_cast<float>(uy) * s;
    // Both the area and the point are multiplied by s before the half-open comparison.
    return area.getX() * s <= px && px < area.getRight() * s && area.getY() * s <= py && py < area.getBottom() * s;
}

void CPatternGridView::repaintArea(const juce::Rectangle<float>& pixels)
{
    // Rounded outward to whole pixels so that no partly covered pixel is left unpainted.
    repaint(pixels.getSmallestIntegerContainer());
}

// ---------------------------------------------------------------- mouse

void CPatternGridView::mouseMove(const juce::MouseEvent& e)
{
    const float s = scale;
    const int ux = static_cast<int>(static_cast<float>(e.x) / s);
    const int uy = static_cast<int>(static_cast<float>(e.y) / s);

    // Each move starts with nothing hovered, so a pointer that leaves every area clears the button
    // highlight.
    hoveredButtonId = -1;
    const int oldColumn = hoverColumn;
    const int oldRow = hoverRow;
    hoverColumn = -1;
    hoverRow = -1;

    // The grid takes priority: a move there never sets a button id, and it returns even when the
    // cell is out of range, leaving hoverTarget as it was.
    if (static_cast<float>(ux) >= gridOriginX && uy < kGridBottom)
    {
        hoverColumn = columnAt(ux);
        hoverRow = rowAt(uy);
        if (hoverColumn >= 0 && hoverColumn < kColumns && hoverRow >= 0 && hoverRow < kRows)
        {
            hoverTarget = 1.0f;
            // Only a change of cell repaints the whole view; tick eases hoverLevel toward the
            // target for the glow.
            if (hoverColumn != oldColumn || hoverRow != oldRow)
                repaint();
        }
        return;
    }

    hoverLevel = 0.0f;
    hoverTarget = 0.0f;
    const struct
    {
        int id;
        juce::Rectangle<float> area;
    } areas[] = {
        { kButtonThumb, thumbRect() },
        { kButtonTrack, trackRect() },
        { kButtonPitchLabel, labelRect(1) },
        { kButtonRunStop, buttonRect(kButtonRunStop) },
        { kButtonClear, buttonRect(kButtonClear) },
        { kButtonLength, buttonRect(kButtonLength) },
    };
    // The first hit wins, so the order of this list decides overlaps.
    for (const auto& a : areas)
    {
        if (containsScaled(a.area, ux, uy))
        {
            hoveredButtonId = a.id;
            hoverTarget = 1.0f;
            break;
        }
    }
}

void CPatternGridView::mouseExit(const juce::MouseEvent&)
{
    // Clears the hover so that the next paint highlights no cell.
    hoverTarget = 0.0f;
    hoverColumn = -1;
    hoverRow = -1;
    dragStartPitch = -1;
}

void CPatternGridView::mouseDown(const juce::MouseEvent& e)
{
    const float s = scale;
    const int ux = static_cast<int>(static_cast<float>(e.x) / s);
    const int uy = static_cast<int>(static_cast<float>(e.y) / s);
    const bool inGridX = static_cast<float>(ux) >= gridOriginX;

    // hoverColumn and hoverRow also serve as the pressed position that mouseDrag keeps reading and
    // moving.
    hoverColumn = -1;
    hoverRow = -1;
    if (inGridX && uy < kHoverBottom)
    {
        hoverColumn = columnAt(ux);
        hoverRow = rowAt(uy);
    }
    // A press that edits nothing keeps kDragNone, which below decides whether a low press goes to
    // the page bar.
    dragMode = kDragNone;

    Pattern* pattern = currentPattern();
    if (pattern == nullptr)
        return;
    const int length = storedLength(*pattern);

    // ---- a press on a cell
    const int c = hoverColumn;
    const int r = hoverRow;
    if (inGridX && uy < kGridBottom && c >= 0 && c < kColumns && r >= 0 && r < kRows)
    {
        // k stays within 0..63 because pageOffset is only ever assigned values clamped to 0..48
        // and c is 0..15.
        const int k = pageOffset + c;
        PatternStep& step = pattern->steps[k];
        if (r == 1)
        {
            dragStartPitch = step.pitch;
            dragStartY = uy;
            dragMode = kDragPitchRow;
            // Ctrl shifts the steps from k to length-2 up by one: with length 16 and k 3, steps
            // 14..3 move to 15..4 and step 3 stays, so it appears twice. A press on the last step
            // or beyond inserts nothing.
            if (e.mods.isCtrlDown() && k < length - 1)
            {
                // insert: the pressed step is doubled, the last step within the length drops out
                for (int i = length - 1; i > k; --i)
                    pattern->steps[i] = pattern->steps[i - 1];
                repaint();
            }
            // taken after the insertion, so that a Shift drag transposes what is shown
            for (int i = 0; i < Pattern::kMaxSteps; ++i)
                pitchSnapshot[i] = pattern->steps[i].pitch;
        }

        // In overlay mode a press on any row sets the pitch from its height; a press outside
        // 44..122 units leaves dragMode as set above.
        if (pitchDrawMode)
        {
            dragStartPitch = step.pitch;
            const float t = (static_cast<float>(uy) * s - kDrawTop * s) / (kDrawBottom * s - kDrawTop * s);
            if (t >= 0.0f && t <= 1.0f)
            {
                step.pitch = static_cast<int8_t>(drawnPitch(t));
                dragMode = kDragPitchDraw;
                repaint();
            }
        }
        else if (r >= 2)
        {
            const uint8_t bit = rowFlag(r);
            // paintState records whether the flag was on before the toggle: 1 means the drag goes
            // on to clear it, 0 means it sets it.
            paintState = (step.flags & bit) != 0 ? 1 : 0;
            step.flags = static_cast<uint8_t>(step.flags ^ bit);
            // Gives 102..106 for rows 2..6, the range mouseDrag tests for flag painting.
            dragMode = 100 + r;
            repaint();
        }
    }

    // ---- the buttons and the page bar
    // Low in the view a press that took neither a cell nor a button area still takes the page
    // bar; a press on a cell, a button or the track keeps its own meaning at every scale.
    const bool belowGrid = static_cast<float>(uy) >= kPageBarTop * s;
    // The id is forced to the thumb so that mouseDrag scrolls even when the press reached this
    // branch through the low-press fallback.
    if (hoveredButtonId == kButtonThumb || (hoveredButtonId == -1 && dragMode == kDragNone && belowGrid))
    {
        scrollStartOffset = pageOffset;
        scrollStartX = ux;
        hoveredButtonId = kButtonThumb;
        return;
    }

    switch (hoveredButtonId)
    {
        case kButtonPitchLabel:
            // tick animates pitchDrawLevel toward the new state.
            pitchDrawMode = pitchDrawMode ? 0 : 1;
            break;
        case kButtonRunStop:
            sequencer->setRunning(sequencer->running != 0 ? 0 : 1);
            break;
        case kButtonClear:
            if (editor != nullptr)
                editor->storeUndo(*pattern, "Clear Pattern");
            pattern->resetSteps();
            hoverLevel = 0.0f;
            repaint();
            break;
        case kButtonLength:
            dragStartY = uy;
            // paintState is reused to hold the length at the press, which mouseDrag counts from.
            paintState = pattern->getLength();
            break;
        case kButtonTrack:
        {
            const juce::Rectangle<float> thumb = thumbRect() * s;
            const float px = static_cast<float>(ux) * s;
            // A press right of the thumb goes to the next 16-step page, left of it to the previous
            // one: from 20, right gives 32 and left gives 0. A press within the thumb's span
            // changes nothing.
            if (px > thumb.getX() + thumb.getWidth())
                pageOffset = (pageOffset / 16 + 1) * 16;
            else if (px < thumb.getX())
                pageOffset = (pageOffset / 16) * 16 - 16;
            // Held to 0..48 so that the last page still shows steps 48..63.
            pageOffset = std::min(std::max(pageOffset, 0), kMaxPageOffset);
            repaint();
            break;
        }
        default:
            break;
    }
}

void CPatternGridView::mouseDrag(const juce::MouseEvent& e)
{
    Pattern* pattern = currentPattern();
    if (pattern == nullptr)
        return;
    const float s = scale;
    const int ux = static_cast<int>(static_cast<float>(e.x) / s);
    const int uy = static_cast<int>(static_cast<float>(e.y) / s);
    const bool shift = e.mods.isShiftDown();
    const bool ctrl = e.mods.isCtrlDown();
    const int length = storedLength(*pattern);

    // ---- the pitch row: one semitone per 4 units, upward raising
    if (hoverColumn >= 0 && hoverColumn < kColumns && hoverRow == 1)
    {
        // Dragging down gives positive semitones, which are subtracted so that upward movement
        // raises: 10 units up is -2.5, truncated to -2, raising two semitones.
        const int semitones = static_cast<int>(static_cast<float>(uy - dragStartY) * 0.25f);
        if (shift)
        {
            // the whole pattern against its pitches at the press
            for (int i = 0; i < length; ++i)
                pattern->steps[i].pitch = toStoredPitch(pitchSnapshot[i] - semitones);
            repaint();
        }
        else
        {
            int p = dragStartPitch - semitones;
            // a drag that has not moved a whole semitone from the anchor writes the anchor back
            // as it is, so a pitch outside the range a drag writes survives a click or a
            // sideways movement
            if (semitones != 0 && p < kLowestPitch)
            {
                // the anchor follows the limit, so that turning back responds at once
                p = kLowestPitch;
                dragStartPitch = kLowestPitch;
                dragStartY = uy;
            }
            if (semitones != 0 && p > kHighestPitch)
            {
                p = kHighestPitch;
                dragStartPitch = kHighestPitch;
                dragStartY = uy;
            }
            // Writes into the pressed column, not the column under the pointer.
            pattern->steps[pageOffset + hoverColumn].pitch = toStoredPitch(p);
            repaint();
        }
    }

    // ---- flag painting: each event writes the previous event's column, then moves on
    if (!pitchDrawMode && dragMode >= 102 && dragMode <= 106 && !shift && !ctrl)
    {
        // The row under the pointer picks the flag, so a drag that crosses rows writes that row's
        // flag into the previous column.
        const int c = columnAt(ux);
        const int r = rowAt(uy);
        if (c >= 0 && c < kColumns && r >= 2 && r < kRows && hoverColumn >= 0 && hoverColumn < kColumns)
        {
            PatternStep& step = pattern->steps[pageOffset + hoverColumn];
            const uint8_t bit = rowFlag(r);
            // Applies the press's outcome to every cell crossed rather than toggling each one.
            if (paintState != 0)
                step.flags = static_cast<uint8_t>(step.flags & ~bit);
            else
                step.flags = static_cast<uint8_t>(step.flags | bit);
            hoverRow = r;
            hoverColumn = c;
            repaint();
        }
    }

    // ---- pitch drawing: into the remembered column; Shift keeps drawing into the same step
    if (pitchDrawMode && dragMode == kDragPitchDraw)
    {
        if (hoverColumn >= 0 && hoverColumn < kColumns)
        {
            // Unscaled, so uy 122 gives t 1 and pitch -12; heights outside 44..122 are held by
            // drawnPitch through limit01.
            const float t = (static_cast<float>(uy) - kDrawTop) / (kDrawBottom - kDrawTop);
            pattern->steps[pageOffset + hoverColumn].pitch = static_cast<int8_t>(drawnPitch(t));
        }
        // Read after the write, so the step now under the pointer is written by the next event.
        if (!shift)
            hoverColumn = columnAt(ux);
        repaint();
    }

    // ---- page bar: one step per 8 units; length: one step per 4 units, upward lengthening.
    // Whole steps of movement are counted from the press, so that a small movement in either
    // direction leaves the value as it was.
    if (hoveredButtonId == kButtonThumb)
    {
        // At columnPitch 32 this is one step per 8 units: a 20-unit move gives 80 / 32 = 2.5,
        // truncated to 2.
        const int moved = static_cast<int>(static_cast<float>(ux - scrollStartX) * 4.0f / columnPitch);
        pageOffset = std::min(std::max(scrollStartOffset + moved, 0), kMaxPageOffset);
        repaint();
    }
    else if (hoveredButtonId == kButtonLength)
    {
        const int moved = static_cast<int>(static_cast<float>(uy - dragStartY) * 0.25f);
        // Dragging up makes moved negative and lengthens; the result stays within 1..64.
        pattern->setLength(std::min(std::max(paintState - moved, 1), Pattern::kMaxSteps));
        repaint();
    }
}

// ---------------------------------------------------------------- animation

void CPatternGridView::tick(bool visible)
{
    // A hidden view skips all easing, so hoverLevel and pitchDrawLevel wait where they were.
    if (!visible)
        return;
    updateLayout();
    // Halves the gap on each tick: from 0 toward 1 it reads 0.5, 0.75, 0.875.
    hoverLevel += (hoverTarget - hoverLevel) * 0.5f;

    // A change flagged through the processor gets one full repaint, and clearing the flag keeps it
    // to one.
    if (editor != nullptr && editor->getProcessor().patternChanged != 0)
    {
        repaint();
        editor->getProcessor().patternChanged = 0;
    }

    pitchDrawLevel += pitchDrawMode ? 0.1 : -0.1;
    // ten steps of 0.1 fall short of 1 by a rounding error: snap to the ends
    if (pitchDrawLevel > 1.0 - 1e-9)
        pitchDrawLevel = 1.0;
    if (pitchDrawLevel < 1e-9)
        pitchDrawLevel = 0.0;
    // Full repaints happen only while the overlay is moving, since rows 2..6 slide with it.
    if (pitchDrawLevel > 0.0 && pitchDrawLevel < 1.0)
        repaint();

    // Every visible tick repaints the buttons, the play cell at its new and old places and the
    // thumb, which follows the play position and hover glow without a full repaint.
    for (const auto& r : buttonRects)
        repaintArea(r);
    repaintArea(playCellRect);
    repaintArea(previousPlayCellRect);
    repaintArea(thumbRect() * scale);
}

// ---------------------------------------------------------------- drawing

void CPatternGridView::paint(juce::Graphics& g)
{
    const float s = scale;
    g.fillAll(juce::Colour(0xF0000000u));

    const Pattern* pattern = currentPattern();
    // With no pattern the length button shows 0.
    const int length = pattern != nullptr ? pattern->getLength() : 0;
    const bool running = sequencer != nullptr && sequencer->running != 0;

    // ---- buttons
    for (int id = kButtonRunStop; id <= kButtonLength; ++id)
    {
        const juce::Rectangle<float> r = buttonRect(id) * s;
        // Lit only while the target is exactly 1, which mouseMove sets over a button.
        const bool lit = hoveredButtonId == id && hoverTarget == 1.0f;
        g.setColour(steel(lit ? 180 : 150));
        g.fillRoundedRectangle(r, 3.0f * s);
        g.setColour(juce::Colour(0xFF000000u));
        const float cx = r.getCentreX();
        const float cy = r.getCentreY();
        if (id == kButtonRunStop)
        {
            if (running)
            {
                // Running shows a stop square 40 - 28 = 12 units wide; stopped shows a play
                // triangle.
                g.fillRect(r.reduced(14.0f * s));
            }
            else
            {
                juce::Path triangle;
                triangle.addTriangle(cx - 5.25f * s, cy - 7.5f * s, cx + 9.75f * s, cy, cx - 5.25f * s, cy + 7.5f * s);
                g.fillPath(triangle);
            }
        }
        else if (id == kButtonClear)
        {
            g.drawLine(cx - 10.0f * s, cy - 10.0f * s, cx + 10.0f * s, cy + 10.0f * s, 4.0f * s);
            g.drawLine(cx + 10.0f * s, cy - 10.0f * s, cx - 10.0f * s, cy + 10.0f * s, 4.0f * s);
        }
        else
        {
            g.setFont(viewFont(16.0f * s));
            // %2d pads lengths under 10 with a leading space.
            drawWholeText(g, juce::String::formatted("%2d", length), r, juce::Justification::centred);
        }
    }

    // ---- rows
    const double level = limit01(pitchDrawLevel);
    const juce::Font textFont = viewFont(12.0f * s);
    for (int j = 0; j < kRows; ++j)
    {
        const juce::Rectangle<float> label = labelRect(j) * s;
        g.setColour(kLabelFill);
        g.fillRoundedRectangle(label, 1.0f);
        g.setColour(kLabelText);
        g.setFont(textFont);
        drawWholeText(g, kRowNames[j], label, juce::Justification::centred);
        if (j == 1)
        {
            // points right while the overlay is closed, down while it is open
            juce::Path arrow;
            arrow.addTriangle(-3.0f * s, -3.0f * s, 3.0f * s, 0.0f, -3.0f * s, 3.0f * s);
            // 0 while closed and a quarter turn at full level; the rotation centre is one unit
            // left of the triangle's origin, before the move beside the label.
            const float angle = static_cast<float>(level * juce::MathConstants<double>::halfPi);
            arrow.applyTransform(juce::AffineTransform::rotation(angle, -1.0f, 0.0f)
                                     .translated(label.getRight() - 5.0f * s, label.getCentreY() + s));
            g.fillPath(arrow);
        }

        // With the overlay fully open, rows 2..6 keep their labels but lose backgrounds and cells,
        // leaving room for the sliders.
        if (j >= 2 && pitchDrawMode && pitchDrawLevel >= 1.0)
            continue;

        g.setColour(kLabelFill);
        g.fillRoundedRectangle(rowBackgroundRect(j) * s, 1.0f);

        if (pattern == nullptr)
            continue;

        for (int c = 0; c < kColumns; ++c)
        {
            const int k = pageOffset + c;
            const PatternStep& step = pattern->steps[k];
            const juce::Rectangle<float> cell = cellRect(c, j) * s;
            const float x = cell.getX();
            const float y = cell.getY();
            const float w = cell.getWidth();
            const float h = cell.getHeight();
            // The hovered cell glows from 140 up to 200 with hoverLevel; steps beyond the length
            // are drawn at half brightness, so 140 becomes 70.
            int b = (c == hoverColumn && j == hoverRow) ? static_cast<int>(hoverLevel * 60.0f + 140.0f) : 140;
            if (k >= length)
                b /= 2;
            const juce::Colour cellColour = steel(b);

            if (j == 0)
            {
                // Step numbers 1, 5, 9 and so on are bright.
                g.setColour(steel(k % 4 == 0 ? 240 : 150));
                g.setFont(textFont);
                drawWholeText(g, juce::String::formatted("%02d", k + 1), cell, juce::Justification::centred);

                juce::Path marker;
                // In step record a red marker follows the edit cursor, otherwise a green one
                // follows the playing step, so at most one of the two shows.
                if (sequencer != nullptr && sequencer->stepRecord != 0 && k == sequencer->editCursor)
                {
                    marker.addTriangle(x + 6.0f * s, y + 6.0f * s, x - 2.0f * s, y + 3.0f * s, x - 2.0f * s, y + 10.0f * s);
                    g.setColour(juce::Colour(0xFFDB0000u));
                    g.fillPath(marker);
                }
                else if (sequencer != nullptr && sequencer->stepRecord == 0 && k == sequencer->stepIndex)
                {
                    marker.addTriangle(x + 6.0f * s, y + 6.0f * s, x - 2.0f * s, y + 3.0f * s, x - 2.0f * s, y + 10.0f * s);
                    g.setColour(juce::Colour(0xFF9AE5B4u));
                    g.fillPath(marker);
                }
                // A blue marker on the cell's right edge marks the last step within the length.
                if (k == length - 1)
                {
                    juce::Path end;
                    end.addTriangle(x + w - 6.0f * s, y + 6.0f * s, x + w + 2.0f * s, y + 3.0f * s, x + w + 2.0f * s,
                                    y + 10.0f * s);
                    g.setColour(juce::Colour(0xFF00B4FFu));
                    g.fillPath(end);
                }
                continue;
            }

            // Set flags are filled and clear ones only outlined; fills stop once the overlay has
            // fully opened.
            if (j >= 2 && (step.flags & rowFlag(j)) != 0 && pitchDrawLevel < 1.0)
            {
                g.setColour(cellColour);
                g.fillRoundedRectangle(cell, 2.0f);
            }
            g.setColour(cellColour);
            g.drawRoundedRectangle(cell, 2.0f, gViewStrokeWidth);

            if (j == 1)
            {
                char name[4];
                PatternStep::pitchName(step, name);
                g.setColour(steel(k < length ? 240 : 120));
                g.setFont(textFont);
                drawWholeText(g, name, cell, juce::Justification::centred);

                // The knob's top falls 1.6 units per semitone above -12, so it moves 76.8 units
                // over the 48 semitones from -12 to 36.
                if (pitchDrawLevel > 0.0)
                {
                    // Both brightnesses fade in with the overlay level, the knob outline twice as
                    // bright as the track.
                    int b1 = static_cast<int>(pitchDrawLevel * 100.0);
                    int b2 = static_cast<int>(pitchDrawLevel * 200.0);
                    if (k >= length)
                    {
                        b1 /= 2;
                        b2 /= 2;
                    }
                    g.setColour(steel(b1));
                    g.drawRect(juce::Rectangle<float>(x + w / 2.0f - s, y + h + 8.0f * s, 4.0f * s, 80.0f * s), 1.0f);
                    const juce::Rectangle<float> knob(x + 5.0f * s,
                                                      y + h + 80.0f * s - static_cast<float>(step.pitch + 12) * 1.6f * s + 4.0f * s,
                                                      w - 8.0f * s, 4.0f * s);
                    g.setColour(juce::Colour(0xFF000000u));
                    g.fillRect(knob);
                    g.setColour(steel(b2));
                    g.drawRect(knob, 1.0f);
                }
            }
        }
    }

    // ---- the page-bar thumb (the track is not drawn)
    g.setColour(hoveredButtonId == kButtonThumb ? steel(static_cast<int>(hoverLevel * 50.0f + 150.0f))
                                                : juce::Colour(0xFF818796u));
    // Drawn last so that it lies over the rows; a hovered thumb eases from 150 toward 200 with
    // hoverLevel.
    g.fillRect(thumbRect() * s);
}
