#pragma once

// A processor, the editor and the classic panel at a given scale, with a known pattern and
// mouse events built by hand. Points are given in panel units; the pixel a test presses is
// (int)(unit * scale).
#include "CCustomDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace classicpanel
{
constexpr float kScales[] = { 1.0f, 1.5f };

enum Mods
{
    kPlain,
    kShift,
    kRight
};

inline juce::ModifierKeys modifierKeys(Mods mods)
{
    switch (mods)
    {
    case kShift:
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    case kRight:
        return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    default:
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    }
}

struct Harness
{
    PluginProcessor processor;
    PluginEditor editor { processor };
    std::unique_ptr<CCustomDisplay> view;
    Synth303& synth;
    float s;

    explicit Harness(float scale, juce::Image* background = nullptr)
        : synth(*processor.getSynth()), s(scale)
    {
        view = std::make_unique<CCustomDisplay>(background, &editor);
        view->setSequencer(&synth);
        view->setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        view->setScale(s);
        setKnownPattern();
    }

    // Pattern 0, length 16: step i (0..15) has pitch i and no flags; the steps beyond the
    // length have pitch 30 and an accent, so that edits within the length can be told apart.
    void setKnownPattern()
    {
        synth.currentPattern = 0;
        Pattern& p = synth.patternBank[0];
        p.initEmpty();
        p.setLength(16);
        for (int i = 0; i < Pattern::kMaxSteps; ++i)
        {
            p.steps[i].pitch = static_cast<int8_t>(i < 16 ? i : 30);
            p.steps[i].flags = i < 16 ? 0 : kStepAccent;
        }
        synth.editCursor = 0;
        synth.autoAdvance = 0;
        synth.running = 0;
        synth.stepRecord = 0;
        synth.lastPanelCommand = -1;
        synth.gateOn = 0;
        synth.noteHeld = 0;
        synth.slideIn = 0;
        synth.defaultGate = 1;
    }

    Pattern& pattern() { return synth.patternBank[synth.currentPattern]; }

    juce::Point<float> pixel(float ux, float uy) const
    {
        return { static_cast<float>(static_cast<int>(ux * s)), static_cast<float>(static_cast<int>(uy * s)) };
    }

    juce::MouseEvent event(juce::Point<float> position, juce::ModifierKeys mods, juce::Point<float> downPosition)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, view.get(),
                                view.get(), now, downPosition, now, 1, false);
    }

    // Moves to the point and presses there (the press is not released).
    void press(float ux, float uy, Mods mods = kPlain)
    {
        pressed = pixel(ux, uy);
        pressedMods = modifierKeys(mods);
        view->mouseMove(event(pressed, juce::ModifierKeys(pressedMods.getRawFlags() & ~juce::ModifierKeys::allMouseButtonModifiers), pressed));
        view->mouseDown(event(pressed, pressedMods, pressed));
    }

    // Drags the pressed pointer by dy pixels vertically.
    void dragBy(int dy)
    {
        view->mouseDrag(event(pressed.translated(0.0f, static_cast<float>(dy)), pressedMods, pressed));
    }

    void release()
    {
        view->mouseUp(event(pressed, juce::ModifierKeys(), pressed));
    }

    void click(float ux, float uy, Mods mods = kPlain)
    {
        press(ux, uy, mods);
        release();
    }

    void hover(float ux, float uy)
    {
        const auto p = pixel(ux, uy);
        view->mouseMove(event(p, juce::ModifierKeys(), p));
    }

    juce::Image snapshot()
    {
        return view->createComponentSnapshot(view->getLocalBounds(), true, 1.0f);
    }

    // Paints the start-up chase through (27 paints).
    void finishIntro()
    {
        for (int i = 0; i < CCustomDisplay::kIntroLength; ++i)
            snapshot();
    }

    juce::Point<float> pressed;
    juce::ModifierKeys pressedMods;
};

inline juce::String scaleName(float s)
{
    return "scale " + juce::String(s, 1);
}
} // namespace classicpanel
