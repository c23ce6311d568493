// Decoding skin pictures: the pixels the framework's own PNG reader gives for every kind of PNG,
// and a missing picture (no crash, no huge allocation) for anything damaged or hostile.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "DefaultSkinInstaller.h"
#include "PngTestSupport.h"
#include "SkinImageReader.h"

namespace
{
using namespace pngtest;

// An 8 x 8 RGBA picture in a few hundred bytes: filter byte 0, then a gradient.
Bytes smallPng()
{
    // Each of the 8 scanlines is one filter byte followed by 8 pixels of 4 bytes, so raw ends up 8
    // x 33 = 264 bytes before compression.
    Bytes raw;
    for (int y = 0; y < 8; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < 8; ++x)
        {
            // The channels stay inside a byte: red 0..224, green 0..224, blue 255 down to 143,
            // alpha 128..240, so every pixel is partly transparent and premultiplication changes
            // its stored colour.
            raw.push_back(static_cast<unsigned char>(x * 32));
            raw.push_back(static_cast<unsigned char>(y * 32));
            raw.push_back(static_cast<unsigned char>(255 - x * 16));
            raw.push_back(static_cast<unsigned char>(128 + y * 16));
        }
    }
    // header(8, 8, 8, 6) asks for 8 x 8 pixels, 8 bits per sample, colour type 6 (RGBA), and the
    // 264 raw bytes go into one deflated image data stream.
    return pngOf(header(8, 8, 8, 6), deflated(raw));
}

// A PNG written by libpng in any colour type, depth and interlace: sample (x, y, channel) is
// made from the position, so every channel of every pixel differs from its neighbours.
struct PngKind
{
    const char* name;
    int colourType;
    int bitDepth;
    bool interlaced;
    int transparency;   // 0 none; 1 a tRNS chunk (palette alphas, or one transparent colour)
};

// Builds the whole file in memory through a custom write callback; if libpng reports an error it
// jumps back to the setjmp below and an empty buffer is returned, which callers treat as failure.
Bytes writeWithLibpng(const PngKind& kind, int width, int height)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's error handler longjmps here, so every failure after this point ends by destroying
    // both structs and returning {}.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The callback finds the output buffer through the io pointer and appends each block libpng
    // emits; no flush callback is given since nothing leaves memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length)
        {
            auto* target = static_cast<Bytes*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kind.bitDepth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    // The largest value a sample can hold, e.g. 1 for depth 1, 15 for depth 4, 65535 for depth 16.
    const int maxSample = (1 << kind.bitDepth) - 1;
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        // The palette has 2^depth entries, so any index a sample can hold is valid: depth 1 gives
        // 2 entries, depth 8 gives 256.
        const int entries = 1 << kind.bitDepth;
        std::vector<png_color> palette(static_cast<size_t>(entries));
        std::vector<png_byte> alphas(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i)
        {
            palette[static_cast<size_t>(i)] = { static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                                                static_cast<png_byte>(i * 5 + 3) };
            // Varied alphas per entry, e.g. entry 1 gets 67 and entry 4 gets 268 & 255 = 12; they
            // are written only when the kind asks for transparency.
            alphas[static_cast<size_t>(i)] = static_cast<png_byte>((i * 67) & 255);
        }
        png_set_PLTE(png, info, palette.data(), entries);
        if (kind.transparency != 0)
            png_set_tRNS(png, info, alphas.data(), entries, nullptr);
    }
    else if (kind.transparency != 0)
    {
        // For grey and RGB the tRNS chunk names one colour as fully transparent; at depth 8 that
        // is grey 85, or RGB (85, 51, 0).
        png_color_16 colour {};
        colour.gray = static_cast<png_uint_16>(maxSample / 3);
        colour.red = static_cast<png_uint_16>(maxSample / 3);
        colour.green = static_cast<png_uint_16>(maxSample / 5);
        colour.blue = 0;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // The header, palette and tRNS chunks are written here, before any row data.
    png_write_info(png, info);
    if (kind.bitDepth == 16)
        png_set_swap(png);   // samples below are in host order

    // Samples per pixel: palette images store one index per pixel, so they count as one channel
    // like grey.
    const int channels = kind.colourType == PNG_COLOR_TYPE_GRAY || kind.colourType == PNG_COLOR_TYPE_PALETTE ? 1
                         : kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA                                     ? 2
                         : kind.colourType == PNG_COLOR_TYPE_RGB                                            ? 3
                                                                                                            : 4;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        auto& row = rows[static_cast<size_t>(y)];
        // Room for two bytes per sample plus slack; the row is zero-filled because depths below 8
        // OR their bits into it.
        row.assign(static_cast<size_t>(width * channels * 2 + 8), 0);
        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                // A position-based value kept inside the depth by the modulo, e.g. x = 1, y = 0, c
                // = 0 at depth 8 gives 53 % 256 = 53.
                int v = (x * 53 + y * 29 + c * 71 + (x * y) % 7) % (maxSample + 1);
                // With tRNS on a non-palette kind, every pixel whose x + y is a multiple of 3 is
                // set to exactly the transparent colour chosen above, so the reader must turn
                // those pixels transparent.
                if (kind.transparency != 0 && kind.colourType != PNG_COLOR_TYPE_PALETTE && (x + y) % 3 == 0)
                    v = c == 0 ? maxSample / 3 : c == 1 ? (channels == 1 ? v : maxSample / 5) : 0;   // the transparent colour
                const int sampleIndex = x * channels + c;
                if (kind.bitDepth == 16)
                {
                    // At depth 16 the low byte is made to vary with x as well, e.g. v = 2 at x = 5
                    // gives 514 + 5 = 519; the result is masked to 16 bits.
                    const int big = v * 257 + (x & 0xFF);
                    reinterpret_cast<png_uint_16*>(row.data())[sampleIndex] = static_cast<png_uint_16>(big & 0xFFFF);
                }
                else if (kind.bitDepth == 8)
                {
                    row[static_cast<size_t>(sampleIndex)] = static_cast<png_byte>(v);
                }
                else
                {
                    // Sub-byte samples are packed from the high bits down; e.g. depth 2, sample 5
                    // has bitPos 10, lands in byte 1 with shift 8 - 2 - 2 = 4.
                    const int bitPos = sampleIndex * kind.bitDepth;
                    const int shift = 8 - kind.bitDepth - (bitPos % 8);
                    row[static_cast<size_t>(bitPos / 8)] |= static_cast<png_byte>(v << shift);
                }
            }
        }
    }
    // png_write_image takes one pointer per full row and, for interlaced kinds, writes every pass
    // from these rows.
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- comparing pictures

// The framework's own decode of bytes the test made itself (trusted input).
juce::Image frameworkDecode(const void* data, size_t size)
{
    // The stream is told not to copy the data, so the caller's buffer must stay alive until
    // decodeImage returns.
    juce::MemoryInputStream in(data, size, false);
    return juce::PNGImageFormat().decodeImage(in);
}

// Same format, size and bytes of every pixel (every channel, alpha premultiplied).
::testing::AssertionResult samePixels(const juce::Image& expected, const juce::Image& actual)
{
    // An invalid image on either side is a failure, so two missing pictures never count as equal.
    if (!expected.isValid() || !actual.isValid())
        return ::testing::AssertionFailure() << "invalid image";
    if (expected.getFormat() != actual.getFormat())
        return ::testing::AssertionFailure() << "format " << static_cast<int>(actual.getFormat()) << " instead of "
                                             << static_cast<int>(expected.getFormat());
    if (expected.getBounds() != actual.getBounds())
        return ::testing::AssertionFailure() << "size " << actual.getWidth() << " x " << actual.getHeight();
    const juce::Image::BitmapData a(expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(actual, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.height; ++y)
    {
        // Whole rows are compared first; only a differing row is scanned pixel by pixel to report
        // the first pixel that differs, and bytes past width * pixelStride are never compared.
        if (std::memcmp(a.getLinePointer(y), b.getLinePointer(y), static_cast<size_t>(a.width * a.pixelStride)) != 0)
        {
            for (int x = 0; x < a.width; ++x)
                if (std::memcmp(a.getPixelPointer(x, y), b.getPixelPointer(x, y), static_cast<size_t>(a.pixelStride)) != 0)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << actual.getPixelAt(x, y).toDisplayString(true)
                           << " instead of " << expected.getPixelAt(x, y).toDisplayString(true);
        }
    }
    return ::testing::AssertionSuccess();
}

juce::Image readBytes(const Bytes& bytes)
{
    return SkinImageReader::read(bytes.data(), bytes.size());
}
} // namespace

TEST(SkinImageReader, DefaultSkinPicturesGiveTheFrameworksOwnPixels)
{
    // premultiplied ARGB in the framework's byte order for pictures with alpha, RGB without
    for (const auto& name : DefaultSkinInstaller::imageFileNames())
    {
        SCOPED_TRACE(name);
        const void* data = nullptr;
        int size = 0;
        // getCarriedFile fills data and size; the ASSERT ends the test if a listed picture isn't
        // carried.
        ASSERT_TRUE(DefaultSkinInstaller::getCarriedFile(name, data, size));
        const juce::Image expected = frameworkDecode(data, static_cast<size_t>(size));
        EXPECT_TRUE(samePixels(expected, SkinImageReader::read(data, static_cast<size_t>(size))));
    }
}

TEST(SkinImageReader, EveryColourTypeDepthAndInterlaceGivesTheFrameworksOwnPixels)
{
    const PngKind kinds[] = {
        { "grey 1", PNG_COLOR_TYPE_GRAY, 1, false, 0 },
        { "grey 2", PNG_COLOR_TYPE_GRAY, 2, false, 0 },
        { "grey 4", PNG_COLOR_TYPE_GRAY, 4, false, 0 },
        { "grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 0 },
        { "grey 16", PNG_COLOR_TYPE_GRAY, 16, false, 0 },
        { "grey 8, one transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, 1 },
        { "grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0 },
        { "grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 0 },
        { "RGB 8", PNG_COLOR_TYPE_RGB, 8, false, 0 },
        { "RGB 16", PNG_COLOR_TYPE_RGB, 16, false, 0 },
        { "RGB 8, one transparent colour", PNG_COLOR_TYPE_RGB, 8, false, 1 },
        { "RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 0 },
        { "RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 0 },
        { "palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, 0 },
        { "palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, 0 },
        { "palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, 0 },
        { "palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, 0 },
        { "palette 8 with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, 1 },
        { "palette 4 with alphas", PNG_COLOR_TYPE_PALETTE, 4, false, 1 },
        { "interlaced grey 2", PNG_COLOR_TYPE_GRAY, 2, true, 0 },
        { "interlaced RGB 8", PNG_COLOR_TYPE_RGB, 8, true, 0 },
        { "interlaced RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 0 },
        { "interlaced RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 0 },
        { "interlaced palette 8 with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, 1 },
    };
    // 37 x 21: odd sizes, so that rows end in the middle of a byte and every interlace pass
    // has a ragged edge
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // 37 x 21 makes 1-, 2- and 4-bit rows end mid-byte; an empty buffer means libpng refused
        // the kind.
        const Bytes bytes = writeWithLibpng(kind, 37, 21);
        ASSERT_FALSE(bytes.empty());
        const juce::Image expected = frameworkDecode(bytes.data(), bytes.size());
        EXPECT_TRUE(samePixels(expected, readBytes(bytes)));
    }
}

TEST(SkinImageReader, OneFlippedBitAnywhereGivesAMissingPicture)
{
    const Bytes good = smallPng();
    ASSERT_TRUE(readBytes(good).isValid());
    // Every single-bit variant of the file is tried, good.size() * 8 in all, each expected to give
    // no picture.
    for (size_t bit = 0; bit < good.size() * 8; ++bit)
    {
        Bytes bad = good;
        // bit / 8 picks the byte and bit % 8 the bit within it, e.g. bit 19 flips mask 0x08 in
        // byte 2.
        bad[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        EXPECT_FALSE(readBytes(bad).isValid()) << "bit " << bit % 8 << " of byte " << bit / 8;
    }
}

TEST(SkinImageReader, EveryTruncationGivesAMissingPicture)
{
    const Bytes good = smallPng();
    // Lengths 0 to size - 1: every proper prefix including the empty one, never the whole file.
    for (size_t length = 0; length < good.size(); ++length)
    {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(readBytes(cut).isValid()) << length << " bytes of " << good.size();
    }
}

TEST(SkinImageReader, PicturesBeyondTheLimitsAreRefusedBeforeDecoding)
{
    Bytes oneRow;   // a little real image data: one filter byte and a few pixels
    // 33 bytes, one filter byte and 8 RGBA pixels, so each case has real image data and only the
    // header's size can cause the refusal.
    oneRow.assign(1 + 4 * 8, 0);
    const Bytes data = deflated(oneRow);

    struct Case
    {
        const char* name;
        juce::uint32 width, height;
    };
    // 8192 x 8192 is 67,108,864 pixels and 8192 x 8193 is 67,117,056; the first is refused here
    // only because the tiny data stream cannot fill it.
    const Case cases[] = {
        { "2^31 - 1 square", 0x7FFFFFFFu, 0x7FFFFFFFu },
        { "wider than the side limit", 32769, 1 },
        { "taller than the side limit", 1, 32769 },
        { "64 M pixels and one row more", 8192, 8193 },
        { "64 M pixels in a small file", 8192, 8192 },   // needs at least 256 MB / 1032 of data
        { "zero wide", 0, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case joins its own header to the same small data stream, with bit depth 8 and
        // colour type 6.
        EXPECT_FALSE(readBytes(pngOf(header(c.width, c.height, 8, 6), data)).isValid());
    }
}

TEST(SkinImageReader, OtherFormatsAndEmptyFilesGiveAMissingPicture)
{
    // An 8 x 8 orange picture that the framework's own JPEG writer turns into a real JPEG file.
    juce::Image picture(juce::Image::RGB, 8, 8, true);
    picture.clear(picture.getBounds(), juce::Colours::orange);

    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, jpeg));

    // the smallest GIF: 1 x 1, a two-colour table, LZW code size 2
    const Bytes gif = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B };
    // a GIF whose LZW code size (14) is beyond the format's limit
    Bytes badGif = gif;
    // Counting from zero, index 29 is the byte right after the image descriptor.
    badGif[29] = 14;

    const Bytes jpegBytes(static_cast<const unsigned char*>(jpeg.getData()),
                          static_cast<const unsigned char*>(jpeg.getData()) + jpeg.getDataSize());
    // Only the PNG signature, with no chunks after it.
    const Bytes signatureOnly = signature();

    EXPECT_FALSE(readBytes(jpegBytes).isValid());
    EXPECT_FALSE(readBytes(gif).isValid());
    EXPECT_FALSE(readBytes(badGif).isValid());
    EXPECT_FALSE(readBytes(signatureOnly).isValid());
    // A null pointer and a non-null pointer with zero size must both give no picture.
    EXPECT_FALSE(SkinImageReader::read(nullptr, 0).isValid());
    const unsigned char nothing = 0;
    EXPECT_FALSE(SkinImageReader::read(&nothing, 0).isValid());
}

TEST(SkinImageReader, ImageDataLargerThanTheChunkLimitStillDecodes)
{
    // one IDAT chunk above the limit for the other chunks: a big picture written in one piece
    const int width = 1024, height = 1100;
    // 1100 rows of one filter byte plus 1024 x 3 bytes make 3,380,300 raw bytes.
    Bytes raw;
    juce::uint32 noise = 12345;
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < width * 3; ++x)
        {
            // A linear congruential step; only the top byte is used because the low bits of such a
            // generator repeat in short cycles.
            noise = noise * 1664525u + 1013904223u;   // incompressible, so the chunk stays large
            raw.push_back(static_cast<unsigned char>(noise >> 24));
        }
    }
    const Bytes data = deflated(raw);
    // Guarantees the premise of the test: the single data chunk really is larger than the
    // per-chunk limit.
    ASSERT_GT(data.size(), SkinImageReader::kMaxChunkBytes);
    // Colour type 2 is 8-bit RGB, matching the three bytes per pixel written above.
    const Bytes bytes = pngOf(header(width, height, 8, 2), data);
    const juce::Image expected = frameworkDecode(bytes.data(), bytes.size());
    EXPECT_TRUE(samePixels(expected, readBytes(bytes)));
}

TEST(SkinImageReader, ChunksBeyondTheirLimitsAreSkippedOrRefused)
{
    // Each row is filter byte 0 and 32 bytes of one grey level y * 30, used for every channel.
    Bytes raw;
    for (int y = 0; y < 8; ++y)
    {
        raw.push_back(0);
        raw.insert(raw.end(), 32, static_cast<unsigned char>(y * 30));
    }
    const Bytes data = deflated(raw);
    const juce::Image plain = readBytes(pngOf(header(8, 8, 8, 6), data));
    ASSERT_TRUE(plain.isValid());

    auto comment = [](size_t bytes)
    {
        Bytes text(bytes, 'a');
        // Byte 7 is the keyword's terminating zero; the rest of the chunk is the text.
        text[7] = 0;   // keyword "aaaaaaa", then the text
        return std::make_pair(std::string("tEXt"), text);
    };
    // one comment above the chunk limit is passed over without being kept: the picture shows
    EXPECT_TRUE(samePixels(plain, readBytes(pngOf(header(8, 8, 8, 6), data, { comment(SkinImageReader::kMaxChunkBytes + 1) }))));
    // comments that together would take more than the limit for kept chunks: refused
    std::vector<std::pair<std::string, Bytes>> many;
    // Each comment is half the chunk limit, so alone it is allowed; the loop adds them until their
    // sum is more than kMaxChunkCacheBytes, and only the total is too large.
    const size_t each = SkinImageReader::kMaxChunkBytes / 2;
    for (size_t total = 0; total <= SkinImageReader::kMaxChunkCacheBytes; total += each)
        many.push_back(comment(each));
    EXPECT_FALSE(readBytes(pngOf(header(8, 8, 8, 6), data, many)).isValid());
}

TEST(SkinImageReader, FilesAreReadThroughTheSameDecoder)
{
    // createTempFile only yields an unused name in the temporary folder; createDirectory turns it
    // into a folder for the test files.
    const juce::File folder = juce::File::createTempFile("zel3x-reader");
    folder.createDirectory();
    const Bytes good = smallPng();
    const juce::File png = folder.getChildFile("a.png");
    png.replaceWithData(good.data(), good.size());
    const juce::File empty = folder.getChildFile("empty.png");
    empty.create();

    // Reading the file must give exactly the pixels that reading the same bytes from memory gives.
    EXPECT_TRUE(samePixels(readBytes(good), SkinImageReader::read(png)));
    // An empty file, a missing file and a folder must each give no picture rather than an error.
    EXPECT_FALSE(SkinImageReader::read(empty).isValid());
    EXPECT_FALSE(SkinImageReader::read(folder.getChildFile("missing.png")).isValid());
    EXPECT_FALSE(SkinImageReader::read(folder).isValid());
    // Removes the folder and both files inside it.
    folder.deleteRecursively();
}
