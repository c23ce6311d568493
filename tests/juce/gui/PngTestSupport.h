#pragma once

// PNG files built chunk by chunk in a test: the test's own pictures, with the exact bytes it
// wants (a damaged header, a chunk of a given size, stored image data of a fixed length).

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace pngtest
{
using Bytes = std::vector<unsigned char>;

inline void putBigEndian32(Bytes& out, juce::uint32 v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

inline void putChunk(Bytes& out, const char* type, const Bytes& data)
{
    putBigEndian32(out, static_cast<juce::uint32>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian32(out, static_cast<juce::uint32>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

inline Bytes signature()
{
    return { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
}

inline Bytes header(juce::uint32 width, juce::uint32 height, int bitDepth, int colourType)
{
    Bytes ihdr;
    putBigEndian32(ihdr, width);
    putBigEndian32(ihdr, height);
    ihdr.push_back(static_cast<unsigned char>(bitDepth));
    ihdr.push_back(static_cast<unsigned char>(colourType));
    ihdr.push_back(0);   // deflate
    ihdr.push_back(0);   // adaptive filters
    ihdr.push_back(0);   // not interlaced
    return ihdr;
}

inline Bytes deflated(const Bytes& raw, int level = 9)
{
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(length);
    compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), level);
    out.resize(length);
    return out;
}

// A whole PNG: signature, header, the given extra chunks, the image data, end.
inline Bytes pngOf(const Bytes& ihdr, const Bytes& idat, const std::vector<std::pair<std::string, Bytes>>& extra = {})
{
    Bytes out = signature();
    putChunk(out, "IHDR", ihdr);
    for (const auto& chunk : extra)
        putChunk(out, chunk.first.c_str(), chunk.second);
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", {});
    return out;
}

} // namespace pngtest
