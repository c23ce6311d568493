/*
 * A step editor for the sequencer's current pattern, drawn as vertical lanes, one per column.
 * Clicks pick a column by x, then act by their height in unscaled units: in the lanes they set the
 * pitch, below them they toggle the octave squares, and above or further down they toggle the
 * gate, accent and slide flags. A press in the lanes records pressedStep, which later drags keep
 * rewriting until mouseUp clears it. tick eases hoverLevel toward hoverTarget for the hover
 * highlight and takes up the processor's patternChanged flag. Nothing edits or draws notes until
 * setSequencer has supplied a synth.
 */
#include "CPatternDisplay.h"

#include "InfoTextMode.h"
#include "Pattern.h"
#include "PluginEditor.h"
#include "Synth303.h"

#include <algorithm>
#include <cmath>

namespace
{
// How long the step readout stays on the status line.
constexpr int kInfoTicks = 30;

// The alpha is clamped, so hover brightness sums above 255 cannot wrap the byte.
juce::Colour white(int alpha)
{
    return juce::Colour(static_cast<juce::uint8>(255), static_cast<juce::uint8>(255), static_cast<juce::uint8>(255),
                        static_cast<juce::uint8>(std::clamp(alpha, 0, 255)));
}

// Height zones of a click, in units.
struct FlagZone
{
    // Half-open ranges, so a y on a shared border such as 121 belongs only to the lower zone.
    int top, bottom;   // top <= y < bottom
    uint8_t flag;
};
}

CPatternDisplay::CPatternDisplay(juce::Image* backgroundImage, PluginEditor* owner)
    : editor(owner), background(backgroundImage)
{
}

CPatternDisplay::~CPatternDisplay() = default;

void CPatternDisplay::setSequencer(Synth303* synth)
{
    sequencer = synth;
}

uint8_t* CPatternDisplay::processorPatternChanged() const
{
    // Without an editor there is no flag to read, and tick skips the check.
    return editor != nullptr ? &editor->getProcessor().patternChanged : nullptr;
}

void CPatternDisplay::tick(bool visible)
{
    // a change made elsewhere is taken up even while hidden, so it never waits for a showing
    if (auto* changed = processorPatternChanged(); changed != nullptr && *changed != 0)
    {
        repaint();
        *changed = 0;
    }
    if (!visible)
        return;
    // Halves the remaining distance each visible tick: from 0 toward 1 it goes 0.5, 0.75, 0.875.
    hoverLevel += (hoverTarget - hoverLevel) * 0.5f;
    if (auto* changed = processorPatternChanged(); changed != nullptr && *changed != 0)
    {
        repaint();
        *changed = 0;
    }
    // Repaints every visible tick so the hover fade keeps moving.
    frameCounter += 1;
    repaint();
}

int CPatternDisplay::columnAt(float pixelX) const
{
    if (!(scale > 0.0f) || !std::isfinite(pixelX))
        return -1;
    const double units = static_cast<double>(pixelX) / static_cast<double>(scale);
    // Adding 0.5 before truncating gives each column half a spacing on either side of its x. At
    // kFirstColumnX plus two spacings, position is 2.5, so column 2.
    const double position = (units - kFirstColumnX) / kColumnSpacing + 0.5;
    // The negated test also rejects NaN.
    if (!(position >= 0.0) || position >= kColumns)
        return -1;
    return static_cast<int>(position);
}

int CPatternDisplay::pitchForUnitY(int unitY)
{
    // Two units per semitone with integer division. y 15 gives 37, clamped to 36; y 86 gives 1;
    // anything from 88 down gives 0.
    return std::clamp((89 - unitY) / 2, 0, 36);
}

void CPatternDisplay::showStepText(int column)
{
    if (editor == nullptr || sequencer == nullptr || column < 0 || column >= kColumns)
        return;
    // Zero-filled, so the text stays terminated whatever noteName writes.
    char name[4] = {};
    PatternStep::noteName(sequencer->getCurrentPattern().steps[column], name);
    // Columns are shown counted from 1.
    editor->setInfoText(juce::String::formatted("Step: %d Pitch: %s", column + 1, name), kInfoTicks);
}

void CPatternDisplay::toggleFlag(int column, int flag)
{
    auto& step = sequencer->getCurrentPattern().steps[column];
    // XOR, so a second click on the same marker clears it again.
    step.flags = static_cast<uint8_t>(step.flags ^ flag);
    repaint();
}

// ---------------------------------------------------------------- mouse

void CPatternDisplay::mouseMove(const juce::MouseEvent& e)
{
    hoverTarget = 0.0f;
    const int column = columnAt(static_cast<float>(e.x));
    if (column < 0)
        return;
    hoveredStep = column;
    hoverTarget = 1.0f;
    showStepText(column);
}

void CPatternDisplay::mouseExit(const juce::MouseEvent&)
{
    hoverTarget = 0.0f;
    // Hands the status line back from the step readout.
    if (editor != nullptr)
        editor->InfoTextMode = kInfoStatus;
}

void CPatternDisplay::mouseDown(const juce::MouseEvent& e)
{
    if (sequencer == nullptr || !(scale > 0.0f))
        return;
    const int column = columnAt(static_cast<float>(e.x));
    if (column < 0)
        return;
    // Truncated to whole units, so the zone borders below compare exactly.
    const int y = static_cast<int>(static_cast<float>(e.y) / scale);

    // Only this zone sets pressedStep, so only a press here can be continued by a drag.
    if (y >= 15 && y < 87)
    {
        sequencer->getCurrentPattern().steps[column].pitch = static_cast<int8_t>(pitchForUnitY(y));
        pressedStep = column;
        repaint();
        showStepText(column);
        return;
    }

    if (y >= 98 && y < 110)
    {
        // left of the lane's centre is the octave-down square, right of it the octave-up one
        const float unitX = static_cast<float>(e.x) / scale;
        toggleFlag(column, unitX < columnCentre(column) ? kStepDown : kStepUp);
        return;
    }

    // Clicks in the gaps (87–98, 110–112, from 134 down) fall through all zones and change
    // nothing.
    static const FlagZone zones[] = {
        { 0, 15, kStepGate },
        { 112, 121, kStepAccent },
        { 121, 134, kStepSlide },
    };
    for (const auto& zone : zones)
        if (y >= zone.top && y < zone.bottom)
        {
            toggleFlag(column, zone.flag);
            return;
        }
}

void CPatternDisplay::mouseDrag(const juce::MouseEvent& e)
{
    if (sequencer == nullptr || !(scale > 0.0f))
        return;
    // Without shift, the drag keeps rewriting the column first pressed, whatever x the pointer
    // moves to.
    int target = pressedStep;
    if (e.mods.isShiftDown())
    {
        target = columnAt(static_cast<float>(e.x));
        // beyond the 16 columns there is no step on screen to draw into
        if (target < 0)
            return;
        hoveredStep = target;
    }
    if (pressedStep < 0 || pressedStep >= kColumns || target < 0 || target >= kColumns)
        return;

    // Not limited to the lanes. pitchForUnitY clamps, so dragging above them gives 36 and below
    // them gives 0, which a click never reaches.
    const int y = static_cast<int>(static_cast<float>(e.y) / scale);
    sequencer->getCurrentPattern().steps[target].pitch = static_cast<int8_t>(pitchForUnitY(y));
    // With shift the pressed column follows the pointer, so later drags continue from there.
    pressedStep = target;
    repaint();
    showStepText(target);
}

void CPatternDisplay::mouseUp(const juce::MouseEvent&)
{
    pressedStep = -1;
}

// ---------------------------------------------------------------- drawing

void CPatternDisplay::paint(juce::Graphics& g)
{
    const float s = scale;
    g.fillAll(juce::Colour(0xFF400000u));
    if (sequencer == nullptr)
        return;
    const Pattern& pattern = sequencer->getCurrentPattern();

    // lanes
    for (int k = 0; k < kColumns; ++k)
    {
        const bool hovered = k == hoveredStep;
        g.setColour(white(hovered ? static_cast<int>(100.0f + 50.0f * hoverLevel) : 100));
        g.drawRect(juce::Rectangle<float>(kFirstColumnX * s + 1.0f + kColumnSpacing * static_cast<float>(k) * s - 3.0f * s,
                                          15.0f * s, 3.0f * s, 74.0f * s),
                   1.0f);
    }

    // note bars: pitch 36 at the top of the lanes, two units per semitone
    for (int k = 0; k < kColumns; ++k)
    {
        const bool hovered = k == hoveredStep;
        const float cx = columnCentre(k) * s;
        // Mirrors pitchForUnitY: pitch 36 sits at y 15 and pitch 1 at y 85.
        const float cy = 15.0f * s + 2.0f * s * static_cast<float>(36 - pattern.steps[k].pitch);
        const juce::Rectangle<float> bar(cx - 10.0f * s, cy - 2.0f * s, 20.0f * s, 4.0f * s);
        g.setColour(juce::Colours::black);
        g.fillRect(bar);
        g.setColour(white(hovered ? static_cast<int>(150.0f + 50.0f * hoverLevel) : 150));
        g.drawRect(bar, 1.0f);
    }

    // flag markers: red when set, a grey outline when clear
    struct Marker
    {
        uint8_t flag;
        bool square;
        float dx, y;
    };
    // Each marker's y falls inside the click zone that toggles its flag: 101 in 98–110, 6 in 0–15,
    // 115 in 112–121, 129 in 121–134.
    static const Marker markers[] = {
        { kStepDown, true, -5.0f, 101.0f },
        { kStepUp, true, 5.0f, 101.0f },
        { kStepGate, false, 0.0f, 6.0f },
        { kStepAccent, false, 0.0f, 115.0f },
        { kStepSlide, false, 0.0f, 129.0f },
    };
    const float side = 7.5f * s;
    for (int k = 0; k < kColumns; ++k)
    {
        // A hovered column peaks at 255 once hoverLevel reaches 1.
        const int alpha = k == hoveredStep ? static_cast<int>(220.0f + 35.0f * hoverLevel) : 220;
        const uint8_t flags = pattern.steps[k].flags;
        for (const auto& m : markers)
        {
            const juce::Rectangle<float> r((columnCentre(k) + m.dx) * s - side / 2.0f, m.y * s - side / 2.0f, side, side);
            const bool set = (flags & m.flag) != 0;
            if (set)
            {
                g.setColour(juce::Colour(static_cast<juce::uint8>(255), static_cast<juce::uint8>(0),
                                         static_cast<juce::uint8>(0), static_cast<juce::uint8>(std::min(alpha, 255))));
                if (m.square)
                    g.fillRect(r);
                else
                    g.fillEllipse(r);
            }
            else
            {
                g.setColour(juce::Colour(static_cast<juce::uint8>(0x8C), static_cast<juce::uint8>(0x8C),
                                         static_cast<juce::uint8>(0x8C), static_cast<juce::uint8>(std::min(alpha, 255))));
                if (m.square)
                    g.drawRect(r, 1.0f);
                else
                    g.drawEllipse(r.reduced(0.5f), 1.0f);
            }
        }
    }
}
