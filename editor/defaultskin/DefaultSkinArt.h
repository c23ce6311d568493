#pragma once

#include <juce_graphics/juce_graphics.h>

#include "DefaultSkinLayout.h"

// Paints every picture of the default skin. All drawing is vector work with the framework's
// software renderer and fixed-seed noise, so the same program always writes the same pixels.
namespace DefaultSkinArt
{
struct Fonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

// Loads "DejaVuSans.ttf" and "DejaVuSans-Bold.ttf" from the folder; false when either is missing.
bool loadFonts (const juce::File& folder, Fonts& fonts);

juce::Image paintBackground (const Fonts& fonts);   // 3016 x 1104, opaque
juce::Image paintOverlay();                         // 3016 x 1104, mostly transparent
juce::Image paintStrip (const DefaultSkinLayout::Strip& strip, const Fonts& fonts);
juce::Image paintSwitchboard (const Fonts& fonts);  // 2488 x 532
juce::Image paintLogo (const Fonts& fonts);         // white on transparent

// The skin's key file (CR LF line ends).
juce::String skinKeyFileText();
} // namespace DefaultSkinArt
