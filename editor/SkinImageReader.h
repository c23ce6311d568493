#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads the images of a skin. Skins come from outside: a file larger than kMaxFileBytes, or one
// whose header announces more than kMaxPixels pixels or a side above kMaxSide, gives an empty
// image instead of being decoded, as does anything the image readers cannot decode.
class SkinImageReader
{
public:
    static constexpr juce::int64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr juce::int64 kMaxPixels = 64 * 1024 * 1024;
    static constexpr int kMaxSide = 32768;

    static juce::Image read(const juce::File& file);
    static juce::Image read(const void* data, size_t size);

    // The size a PNG, GIF or JPEG header announces; false when none can be found.
    static bool announcedSize(const juce::uint8* data, size_t size, int& width, int& height);
};
