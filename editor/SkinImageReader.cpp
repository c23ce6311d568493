#include "SkinImageReader.h"

#include "RegularFile.h"

#include <spng.h>

#include <cstring>

namespace
{
const juce::uint8 kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };

// Deflate packs at most 1032 bytes into one, so image data of n bytes needs at least n / 1032
// bytes of file: a small file that announces a large picture is refused before the picture's
// memory is taken.
constexpr juce::uint64 kMaxDeflateRatio = 1032;

juce::uint32 bigEndian32(const juce::uint8* p)
{
    return (static_cast<juce::uint32>(p[0]) << 24) | (static_cast<juce::uint32>(p[1]) << 16)
           | (static_cast<juce::uint32>(p[2]) << 8) | static_cast<juce::uint32>(p[3]);
}

// The chunks after the signature must run whole up to the end chunk: a file cut anywhere, even
// inside the end chunk, is damaged (bytes after the end chunk are ignored).
bool chunksRunToTheEnd(const juce::uint8* p, size_t size)
{
    size_t pos = 8;
    while (size - pos >= 12)
    {
        const size_t length = bigEndian32(p + pos);
        if (length > 0x7FFFFFFFu || length > size - pos - 12)
            return false;
        if (std::memcmp(p + pos + 4, "IEND", 4) == 0)
            return true;
        pos += 12 + length;
    }
    return false;
}

struct DecoderContext
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    DecoderContext() = default;
    ~DecoderContext()
    {
        if (ctx != nullptr)
            spng_ctx_free(ctx);
    }
    DecoderContext(const DecoderContext&) = delete;
    DecoderContext& operator=(const DecoderContext&) = delete;
};

int channelsOf(int colourType)
{
    switch (colourType)
    {
        case SPNG_COLOR_TYPE_GRAYSCALE: return 1;
        case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
        case SPNG_COLOR_TYPE_INDEXED: return 1;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
        default: return 0;
    }
}

// The decoder writes RGBA or RGB bytes; the framework keeps premultiplied ARGB pixels and RGB
// pixels in its own byte order.
void convertRow(juce::uint8* p, int width, bool alpha)
{
    if (alpha)
    {
        for (int x = 0; x < width; ++x, p += 4)
        {
            const juce::uint8 r = p[0], g = p[1], b = p[2], a = p[3];
            auto* pixel = reinterpret_cast<juce::PixelARGB*>(p);
            pixel->setARGB(a, r, g, b);
            if (a != 0xFF)
                pixel->premultiply();
        }
    }
    else
    {
        for (int x = 0; x < width; ++x, p += 3)
        {
            const juce::uint8 r = p[0], g = p[1], b = p[2];
            reinterpret_cast<juce::PixelRGB*>(p)->setARGB(0xFF, r, g, b);
        }
    }
}
}

juce::Image SkinImageReader::read(const void* data, size_t size)
{
    if (data == nullptr || size < sizeof kPngSignature || static_cast<juce::uint64>(size) > static_cast<juce::uint64>(kMaxFileBytes))
        return {};
    if (std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0
        || !chunksRunToTheEnd(static_cast<const juce::uint8*>(data), size))
        return {};

    // Every byte of the image data is covered by its chunk's CRC, which is checked; the
    // deflate stream's own check sum would only repeat that check.
    DecoderContext decoder;
    spng_ctx* ctx = decoder.ctx;
    if (ctx == nullptr)
        return {};
    spng_set_image_limits(ctx, kMaxSide, kMaxSide);
    spng_set_chunk_limits(ctx, kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    if (spng_set_png_buffer(ctx, data, size) != 0)
        return {};

    spng_ihdr ihdr {};
    if (spng_get_ihdr(ctx, &ihdr) != 0)
        return {};
    const juce::uint64 width = ihdr.width;
    const juce::uint64 height = ihdr.height;
    const int channels = channelsOf(ihdr.color_type);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || channels == 0
        || width * height > static_cast<juce::uint64>(kMaxPixels))
        return {};
    const juce::uint64 packedRowBytes = (width * static_cast<juce::uint64>(channels) * ihdr.bit_depth + 7) / 8;
    if (static_cast<juce::uint64>(size) * kMaxDeflateRatio < packedRowBytes * height)
        return {};

    spng_trns trns {};
    const bool transparencyChunk = spng_get_trns(ctx, &trns) == 0;
    const bool alpha = (ihdr.color_type & 4) != 0 || transparencyChunk;
    const int format = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4u : 3u);

    if (spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_PROGRESSIVE | (alpha ? SPNG_DECODE_TRNS : 0)) != 0)
        return {};

    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, false);
    {
        juce::Image::BitmapData bits(image, juce::Image::BitmapData::readWrite);
        // (no memory for the picture leaves the framework's image without pixels)
        if (bits.data == nullptr || bits.width != w || bits.height != h || bits.lineStride < static_cast<int>(rowBytes)
            || bits.pixelStride != (alpha ? 4 : 3))
            return {};

        int error = 0;
        for (;;)
        {
            spng_row_info row {};
            error = spng_get_row_info(ctx, &row);
            if (error != 0)
                break;
            if (row.row_num >= height)
                return {};
            juce::uint8* line = bits.getLinePointer(static_cast<int>(row.row_num));
            error = spng_decode_row(ctx, line, rowBytes);
            // a row of a picture without interlace is whole at once: converted while in cache
            if (!interlaced && (error == 0 || error == SPNG_EOI))
                convertRow(line, w, alpha);
            if (error != 0)
                break;
        }
        if (error != SPNG_EOI)
            return {};
        // the chunks after the image data, up to the end of the file, must be whole too
        if (spng_decode_chunks(ctx) != 0)
            return {};

        if (interlaced)
            for (int y = 0; y < h; ++y)
                convertRow(bits.getLinePointer(y), w, alpha);
    }
    return image;
}

juce::Image SkinImageReader::read(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!regularfile::read(file, bytes, static_cast<size_t>(kMaxFileBytes)))
        return {};
    return read(bytes.getData(), bytes.getSize());
}
