#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The typeface of the vector-drawn views' text. The project installs it on every machine it
// builds or runs on, so the views look the same everywhere.
inline juce::Font viewFont(float height)
{
    return juce::Font("DejaVu Sans", height, juce::Font::plain);
}

// Draws one line of text in `area` with the context's current font, whole. The framework's
// drawText leaves out every character that ends more than a pixel beyond the area (and puts
// "..." in place of the last ones when the text is longer than three), so a text only a little
// wider than its box loses its last characters: a box that grows more slowly with the scale
// than the font does (the note names around a knob) or a font that stays the same while the
// box shrinks. Here such a text is narrowed to the area's width instead and drawn complete.
// Only a text too long for its box, one that would have to be narrowed below `narrowest` of its
// width, is shortened with an ellipsis at its own width; 0 narrows every text as far as needed.
inline void drawWholeText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification, float narrowest = 0.75f)
{
    const juce::Font font = g.getCurrentFont();
    const float width = font.getStringWidthFloat(text);
    const float room = area.getWidth();
    if (!(width > room) || !(room > 0.0f) || !std::isfinite(width))
    {
        g.drawText(text, area, justification, false);
        return;
    }
    const float narrowing = room / width;
    if (narrowing < narrowest)
    {
        g.drawText(text, area, justification, true);
        return;
    }
    juce::Graphics::ScopedSaveState state(g);
    g.setFont(font.withHorizontalScale(font.getHorizontalScale() * narrowing));
    g.drawText(text, area, justification, false);
}
