#pragma once

#include <juce_graphics/juce_graphics.h>

// The typeface of the vector-drawn views' text. The project installs it on every machine it
// builds or runs on, so the views look the same everywhere.
inline juce::Font viewFont(float height)
{
    return juce::Font("DejaVu Sans", height, juce::Font::plain);
}
