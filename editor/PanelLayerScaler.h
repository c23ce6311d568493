#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws the panel's two skin layers, the background and then the overlay, each stretched over
// a window of the given size, into one opaque picture of that size (black where no layer
// covers it).
//
// The look is that of resampling each layer with bilinear filtering to `oversample` times the
// window size and then averaging every oversample x oversample block of it, the layers
// blended over each other at the end; but it is done in one pass from the layers' own pixels,
// without the large intermediate pictures. The source images are only read.
class PanelLayerScaler
{
public:
    // How the rows are resampled: with the processor's vector unit where the build has one, or
    // in plain C++ (every build has it; both give the same pixels).
    enum class Path
    {
        fastest,
        portable
    };

    // width, height: the picture's size. An invalid image when either is not positive or when
    // neither layer has pixels.
    // oversample: 1 (plain bilinear resampling) or 2.
    static juce::Image compose(const juce::Image& background, const juce::Image& overlay, int width, int height,
                               int oversample, Path path = Path::fastest);

    // Whether Path::fastest uses the vector unit in this build.
    static bool hasVectorPath();
};
