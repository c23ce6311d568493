#include "CPatchDisplay.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"
#include "ViewTypeface.h"

CPatchDisplay::CPatchDisplay(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}

CPatchDisplay::~CPatchDisplay() = default;

void CPatchDisplay::setTextColour(juce::Colour colour)
{
    textColour = colour;
}

void CPatchDisplay::setListener(ValueChangedListener* newListener)
{
    listener = newListener;
}

void CPatchDisplay::setMenuButtonId()
{
    controlId = 1001;
}

void CPatchDisplay::setDisplayText(const juce::String& text)
{
    if (text != displayText)
    {
        displayText = text;
        repaint();
    }
}

Synth303* CPatchDisplay::voice() const
{
    if (sequencer != nullptr)
        return sequencer;
    return editor != nullptr ? editor->getProcessor().getSynth() : nullptr;
}

void CPatchDisplay::paint(juce::Graphics& g)
{
    // no background: the panel shows through around the text
    g.setFont(14.0f * scale);
    g.setColour(textColour);
    drawWholeText(g, displayText, getLocalBounds().toFloat(), juce::Justification::topLeft);
}

void CPatchDisplay::mouseDown(const juce::MouseEvent& e)
{
    const bool modeClick = e.mods.isShiftDown() || e.mods.isRightButtonDown();
    if (!modeClick)
    {
        // the editor opens the option menu
        if (listener != nullptr)
            listener->valueChanged(controlId, 1.0f);
        return;
    }
    if (editor == nullptr)
        return;

    PluginProcessor& processor = editor->getProcessor();
    if (e.x < getWidth() / 2)
    {
        // left half: pattern mode <-> note mode; the sequencer stops either way
        processor.setMidiMode(processor.MidiMode == 0 ? 1 : 0);
        if (Synth303* synth = voice())
            synth->setRunning(0);
    }
    else
    {
        // right half: host sync <-> MIDI trigger
        processor.SyncMode = processor.SyncMode == 0 ? 1 : 0;
    }
    // the next timer tick shows the status line with the new mode at once
    editor->infoTicks = 0;
}

void CPatchDisplay::mouseUp(const juce::MouseEvent&)
{
    if (listener != nullptr)
        listener->valueChanged(controlId, 0.0f);
}

void CPatchDisplay::mouseExit(const juce::MouseEvent& e)
{
    mouseUp(e);
}
