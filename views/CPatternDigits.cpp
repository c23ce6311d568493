#include "CPatternDigits.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"
#include "ViewTypeface.h"

#include <cmath>

CPatternDigits::CPatternDigits(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}

CPatternDigits::~CPatternDigits() = default;

void CPatternDigits::setTextColour(juce::Colour colour)
{
    textColour = colour;
}

void CPatternDigits::setDisplayText(const juce::String& text)
{
    if (text != displayText)
    {
        displayText = text;
        repaint();
    }
}

juce::String CPatternDigits::noteName(int n)
{
    static const char kNames[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
    const int index = ((n % 12) + 12) % 12;
    const int octave = static_cast<int>(std::floor(n / 12.0)) - 2;
    juce::String name = juce::String::charToString(kNames[2 * index]);
    // a sharp keeps its '#'; the hyphen of a natural note gives way to the octave number
    if (kNames[2 * index + 1] != '-')
        name += juce::String::charToString(kNames[2 * index + 1]);
    return name + juce::String(octave);
}

void CPatternDigits::showPatternStatus()
{
    if (sequencer == nullptr || editor == nullptr)
        return;
    const int n = sequencer->currentPattern;
    editor->setInfoText(juce::String::formatted("Pattern: %d Midi Note: %s", n, noteName(n).toRawUTF8()), 50);
}

void CPatternDigits::setPattern(int pattern)
{
    sequencer->currentPattern = juce::jlimit(0, PluginProcessor::kPatternCount - 1, pattern);
}

void CPatternDigits::paint(juce::Graphics& g)
{
    const float s = scale;
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(textColour);

    // play symbol, filled while the sequencer runs
    juce::Path play;
    play.addTriangle(-3.0f * s, -3.0f * s, 3.0f * s, 0.0f, -3.0f * s, 3.0f * s);
    play.applyTransform(juce::AffineTransform::translation(8.0f * s, static_cast<float>(h / 2) + s));
    if (sequencer != nullptr && sequencer->running != 0)
        g.fillPath(play);
    else
        g.strokePath(play, juce::PathStrokeType(gViewStrokeWidth));

    g.setFont(14.0f * s);
    drawWholeText(g, displayText, getLocalBounds().toFloat(), juce::Justification::centred);

    // padlock in glyph units (u, v), v up, 1.2 * s pixels per unit
    const float unit = 1.2f * s;
    const float originX = static_cast<float>(w) - 8.0f * s;
    const float originY = static_cast<float>(h / 2) + 3.0f * s;
    auto toPixel = [&](float u, float v) { return juce::Point<float>(originX + unit * u, originY - unit * v); };

    juce::Path lock;
    const auto bodyTopLeft = toPixel(-3.0f, 3.0f);
    const auto bodyBottomRight = toPixel(3.0f, -2.0f);
    lock.addRectangle(juce::Rectangle<float>(bodyTopLeft, bodyBottomRight));

    // the shackle: from the right end (2, 3) over the top (0, 6), on to the left end (-2, 3) when
    // locked; an open lock stops at the top
    const bool locked = editor != nullptr && editor->getProcessor().PatternLock != 0;
    const auto shackleCentre = toPixel(0.0f, 3.0f);
    // arc angles run clockwise from twelve o'clock: the right end is at a quarter turn
    const float halfPi = juce::MathConstants<float>::halfPi;
    lock.addCentredArc(shackleCentre.x, shackleCentre.y, 2.0f * unit, 3.0f * unit, 0.0f, halfPi,
                       locked ? -halfPi : 0.0f, true);
    g.strokePath(lock, juce::PathStrokeType(gViewStrokeWidth));
}

void CPatternDigits::mouseDown(const juce::MouseEvent& e)
{
    pressZone = kPressNone;
    const float s = scale;
    const float x = static_cast<float>(e.x);
    if (x <= 13.0f * s)
    {
        // the play symbol
        if (sequencer != nullptr)
            sequencer->setRunning(sequencer->running != 0 ? 0 : 1);
        pressZone = kPressPlay;
    }
    else if (x > static_cast<float>(getWidth()) - 13.0f * s)
    {
        // the padlock
        pressZone = kPressLock;
        if (editor == nullptr)
            return;
        int& lock = editor->getProcessor().PatternLock;
        lock = lock == 0 ? 1 : 0;
        repaint();
        editor->setInfoText(lock != 0 ? "Pattern Lock: On" : "Pattern Lock: Off", 50);
    }
    else
    {
        dragLastY = e.y;
        showPatternStatus();
        pressZone = kPressPattern;
    }
}

void CPatternDigits::mouseDrag(const juce::MouseEvent& e)
{
    if (pressZone != kPressPattern || sequencer == nullptr)
        return;
    // the reference moves with every event; dragging up raises the number
    const float next = static_cast<float>(sequencer->currentPattern)
                       - static_cast<float>(e.y - dragLastY) * 0.5f;
    setPattern(static_cast<int>(juce::jlimit(-1.0f, 128.0f, next)));
    showPatternStatus();
    dragLastY = e.y;
}

void CPatternDigits::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (sequencer == nullptr)
        return;
    float d = wheel.deltaY;
    if (wheel.isReversed)
        d = -d;
    if (!std::isfinite(d))
        return;
    // every wheel event moves at least one pattern
    const float step = d > 0.0f ? std::ceil(d) : std::floor(d);
    const float next = juce::jlimit(-1.0f, 128.0f, static_cast<float>(sequencer->currentPattern) + step);
    setPattern(static_cast<int>(next));
    showPatternStatus();
}

void CPatternDigits::mouseUp(const juce::MouseEvent&)
{
    pressZone = kPressNone;
}

void CPatternDigits::mouseExit(const juce::MouseEvent& e)
{
    mouseUp(e);
}
