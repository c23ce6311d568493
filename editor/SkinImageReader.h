#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads the pictures of a skin. Skins come from outside, so their pictures are decoded by a
// PNG decoder made for untrusted input (libspng), never by the framework's image readers.
// A skin's pictures are PNG files: anything else, a PNG the decoder rejects (a damaged chunk,
// a truncated file), a file larger than kMaxFileBytes, or a picture larger than kMaxSide on a
// side or kMaxPixels in all gives an empty image, which the panel draws as a missing picture.
//
// The result has the framework's own layout: ARGB with premultiplied alpha when the PNG has an
// alpha channel or a transparency chunk, RGB otherwise; the pixels are the ones the framework's
// PNG reader would give for the same file.
class SkinImageReader
{
public:
    static constexpr juce::int64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr juce::int64 kMaxPixels = 64 * 1024 * 1024;
    static constexpr int kMaxSide = 32768;
    // Chunks other than the image data: the largest one, and all of them together.
    static constexpr size_t kMaxChunkBytes = 1024 * 1024;
    static constexpr size_t kMaxChunkCacheBytes = 4 * 1024 * 1024;

    static juce::Image read(const juce::File& file);
    static juce::Image read(const void* data, size_t size);
};
