// Writes the default skin "ZEL3-DevuvaZad-2" (key file and image folder) into a folder.
//
//   DefaultSkinGenerator <output folder> [font folder]
//   DefaultSkinGenerator --preview <skin folder> <output folder>
//
// The build runs the first form and compiles the files into the plug-in. The second form puts
// the written pictures together the way the panel shows them, at 754, 1131 and 1508 pixels
// wide, for a look at the result.

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <vector>

#include <zlib.h>

#include "DefaultSkinArt.h"

using namespace juce;
namespace Layout = DefaultSkinLayout;

namespace
{
// Writes into a TemporaryFile beside the target and moves it over the target only after every
// write succeeded. On any early return the temporary is discarded and the existing target is left
// as it was.
bool writeFileAtomically (const File& target, const void* data, size_t size)
{
    TemporaryFile temp (target);

    // The stream lives only inside this block, so it is closed before the temporary replaces the
    // target at the end.
    if (auto out = temp.getFile().createOutputStream())
    {
        if (! out->write (data, size))
            return false;

        // Flushing first makes a failed write show up in the status check below and not go
        // unnoticed.
        out->flush();

        if (out->getStatus().failed())
            return false;
    }
    else
    {
        return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

// Uses the framework's own PNG encoder; only the previews go this way, while skin pictures go
// through writeSkinPng.
bool writePng (const File& target, const Image& image)
{
    MemoryOutputStream png;

    if (! PNGImageFormat().writeImageToStream (image, png))
        return false;

    return writeFileAtomically (target, png.getData(), png.getDataSize());
}

// Returns false so a caller can report and bail out in one statement, as in "return fail (...)".
bool fail (const String& message)
{
    std::cerr << "DefaultSkinGenerator: " << message << std::endl;
    return false;
}

// A PNG chunk is length, four-byte type, data, then a CRC over type and data but not the length.
// So crcStart is taken after the length is written.
void appendChunk (MemoryOutputStream& png, const char* type, const void* data, size_t size)
{
    png.writeIntBigEndian ((int) size);
    const auto crcStart = png.getDataSize();
    png.write (type, 4);
    png.write (data, size);
    // The buffer pointer is fetched only after the data is written, because appending can move the
    // stream's memory. Size + 4 covers the type bytes plus the data.
    const auto* bytes = static_cast<const Bytef*> (png.getData()) + crcStart;
    png.writeIntBigEndian ((int) crc32 (0L, bytes, (uInt) (size + 4)));
}

// The skin's pictures are written with every row unfiltered: the flat panel art packs about as
// small that way, and the window decodes them about twice as fast as with the framework's
// adaptive row filters, a cost paid whenever a process opens its first window. The pixels are
// the framework writer's: straight (unpremultiplied) RGBA, or RGB for pictures without alpha.
bool encodeUnfilteredPng (const Image& image, MemoryOutputStream& png)
{
    // The alpha flag decides both the bytes per pixel here and the colour type written in the
    // header below, so the two always agree.
    const bool alpha = image.hasAlphaChannel();
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int channels = alpha ? 4 : 3;
    // Each row carries one leading filter-type byte before its pixels. For example, a 3016-pixel
    // RGB row is 3016 * 3 + 1 = 9049 bytes.
    const size_t rowBytes = (size_t) width * (size_t) channels + 1;
    std::vector<uint8> raw (rowBytes * (size_t) height);

    const Image::BitmapData bits (image, Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        uint8* out = raw.data() + rowBytes * (size_t) y;
        *out++ = 0;   // filter type None

        for (int x = 0; x < width; ++x)
        {
            const Colour c = bits.getPixelColour (x, y);
            *out++ = c.getRed();
            *out++ = c.getGreen();
            *out++ = c.getBlue();

            if (alpha)
                *out++ = c.getAlpha();
        }
    }

    // compressBound gives the worst-case size for the buffer. compress2 then lowers packedSize to
    // the bytes actually produced, and that value, not the vector's size, goes into the IDAT
    // chunk.
    uLongf packedSize = compressBound ((uLong) raw.size());
    std::vector<uint8> packed (packedSize);

    // compress2 writes a zlib stream with header and checksum, which is the form PNG expects
    // inside IDAT.
    if (compress2 (packed.data(), &packedSize, raw.data(), (uLong) raw.size(), Z_BEST_COMPRESSION) != Z_OK)
        return false;

    // The fixed PNG file signature that must open every PNG file.
    static const uint8 signature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    png.write (signature, sizeof (signature));

    // The IHDR body is 13 bytes: width, height, then five single bytes.
    MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    header.writeByte (8);                           // bits per channel
    header.writeByte ((char) (alpha ? 6 : 2));      // RGBA or RGB
    header.writeByte (0);                           // deflate
    header.writeByte (0);                           // adaptive filtering (every row: None)
    header.writeByte (0);                           // not interlaced
    appendChunk (png, "IHDR", header.getData(), header.getDataSize());
    appendChunk (png, "IDAT", packed.data(), packedSize);
    // IEND has no data, so a null pointer with size 0 writes only its length, type and CRC.
    appendChunk (png, "IEND", nullptr, 0);
    return true;
}

// Compares ARGB values pixel by pixel. An invalid image on either side, or a size mismatch, counts
// as different.
bool samePixels (const Image& a, const Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const Image::BitmapData x (a, Image::BitmapData::readOnly);
    const Image::BitmapData y (b, Image::BitmapData::readOnly);

    for (int row = 0; row < a.getHeight(); ++row)
        for (int col = 0; col < a.getWidth(); ++col)
            if (x.getPixelColour (col, row).getARGB() != y.getPixelColour (col, row).getARGB())
                return false;

    return true;
}

// A skin picture: written unfiltered, and read back to the very pixels that the framework's
// own PNG writing gives, so the panel looks exactly as before.
bool writeSkinPng (const File& target, const Image& image)
{
    MemoryOutputStream png, reference;

    // The reference is encoded by the framework's writer so that the two decodings can be
    // compared.
    if (! encodeUnfilteredPng (image, png) || ! PNGImageFormat().writeImageToStream (image, reference))
        return false;

    // The two files differ in bytes (filters, compression), so both are decoded and compared as
    // pixels. Nothing is written unless they match.
    const Image written = ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    const Image expected = ImageFileFormat::loadFrom (reference.getData(), reference.getDataSize());

    if (! samePixels (written, expected))
        return fail ("the unfiltered " + target.getFileName() + " does not read back as the framework writes it");

    return writeFileAtomically (target, png.getData(), png.getDataSize());
}

// Order matters: fonts, image folder, every picture, the shared-strip byte check, then the key
// file last. A failure at any step stops the run before the key file is written, though pictures
// written earlier stay on disk.
bool generate (const File& outputFolder, const File& fontFolder)
{
    DefaultSkinArt::Fonts fonts;

    if (! DefaultSkinArt::loadFonts (fontFolder, fonts))
        return fail ("cannot load DejaVuSans.ttf and DejaVuSans-Bold.ttf from " + fontFolder.getFullPathName());

    const File imageFolder = outputFolder.getChildFile (Layout::kSkinName);

    // The framework's createDirectory also succeeds when the folder already exists, so re-running
    // into the same output is fine.
    if (! imageFolder.createDirectory())
        return fail ("cannot create " + imageFolder.getFullPathName());

    // Each picture is painted only when its job runs in the loop below. The lambdas hold
    // references to fonts and to entries of kStrips, both of which outlive the jobs.
    struct Job { String name; std::function<Image()> paint; };
    std::vector<Job> jobs;
    jobs.push_back ({ "background.png", [&] { return DefaultSkinArt::paintBackground (fonts); } });
    jobs.push_back ({ "overlay.png", [] { return DefaultSkinArt::paintOverlay(); } });

    for (const auto& strip : Layout::kStrips)
        jobs.push_back ({ strip.file, [&fonts, &strip] { return DefaultSkinArt::paintStrip (strip, fonts); } });

    jobs.push_back ({ "Switchboard_Back_x4.png", [&] { return DefaultSkinArt::paintSwitchboard (fonts); } });
    jobs.push_back ({ "ZEL3-Logo-White.png", [&] { return DefaultSkinArt::paintLogo (fonts); } });

    // Stops at the first picture that cannot be painted, encoded, verified or written.
    for (const auto& job : jobs)
        if (! writeSkinPng (imageFolder.getChildFile (job.name), job.paint()))
            return fail ("cannot write " + job.name);

    // the plug-in carries these once: they must be the same bytes
    for (const auto& same : Layout::kSameStrips)
    {
        // Runs after all pictures exist, because it reads both files back. Any missing file or
        // byte difference fails the run.
        MemoryBlock a, b;

        if (! imageFolder.getChildFile (same.file).loadFileAsData (a)
            || ! imageFolder.getChildFile (same.sameAs).loadFileAsData (b) || a != b)
            return fail (String (same.file) + " is no longer drawn like " + same.sameAs
                         + ": carry it on its own (DefaultSkinLayout::kSameStrips)");
    }

    const String keyFile = DefaultSkinArt::skinKeyFileText();
    const File keyFileTarget = outputFolder.getChildFile (String (Layout::kSkinName) + ".zel3skin");

    // getNumBytesAsUTF8 excludes the terminating null, so the file holds just the text.
    if (! writeFileAtomically (keyFileTarget, keyFile.toRawUTF8(), keyFile.getNumBytesAsUTF8()))
        return fail ("cannot write " + keyFileTarget.getFullPathName());

    return true;
}

//==============================================================================
// Preview: the panel as the editor composes it, with a few lamps and texts of the views.

Image loadImage (const File& folder, const String& name)
{
    return ImageFileFormat::loadFrom (folder.getChildFile (name));
}

// d is output pixels per panel unit. Width 1131 gives d = 1131 / 754 = 1.5 and height round(276 *
// 1.5) = 414; width 754 gives d = 1 and height 276.
Image composePreview (const File& skinFolder, int width, const DefaultSkinArt::Fonts& fonts, bool aboutBox = false)
{
    const File images = skinFolder.getChildFile (Layout::kSkinName);
    const float d = (float) width / (float) Layout::kPanelWidth;
    const int height = roundToInt ((float) Layout::kPanelHeight * d);
    // The RGB image starts cleared, and the background picture covers it fully.
    Image out (Image::RGB, width, height, true);
    Graphics g (out);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);

    // the editor renders background and overlay at twice the window size, then draws them halved
    for (const char* name : { "background.png", "overlay.png" })
    {
        const Image source = loadImage (images, name);
        // At width 1131, the 3016 x 1104 picture is rescaled to 2262 x 828 and then drawn into
        // 1131 x 414.
        const Image twice = source.rescaled (2 * width, 2 * height, Graphics::highResamplingQuality);
        g.drawImage (twice, 0, 0, width, height, 0, 0, twice.getWidth(), twice.getHeight());
    }

    if (aboutBox)
    {
        // the about box: the logo at half its size, 6 units above the view's top, and the version line
        const Image logo = loadImage (images, "ZEL3-Logo-White.png");
        // View origin in pixels, truncated. At d = 1.5 this is (99, 195).
        const int vx = (int) (66.0f * d), vy = (int) (130.0f * d);
        g.drawImage (logo, vx, vy + (int) (-6.0f * d), (int) ((float) logo.getWidth() * 0.5f * d),
                     (int) ((float) logo.getHeight() * 0.5f * d), 0, 0, logo.getWidth(), logo.getHeight());
        g.setColour (Colour (140, 140, 140));
        g.setFont (Font (fonts.regular).withHeight (10.0f * d));
        g.drawText ("Version: 3.3.2.6  PC 64-bit ", Rectangle<int> (vx + (int) (85 * d), vy + (int) (121 * d), (int) (171 * d), (int) (16 * d)),
                    Justification::topRight);
        g.setColour (Colour (0xffebf5ff));
        g.setFont (Font (fonts.regular).withHeight (16.0f * d));
        g.drawText ("Credits scroll here", Rectangle<int> (vx + (int) (280 * d), vy + (int) (40 * d), (int) (330 * d), (int) (20 * d)),
                    Justification::centred);
    }
    else
    // classic keypad view at 0.9 opacity, with its key outlines and some lamps
    {
        const Image board = loadImage (images, "Switchboard_Back_x4.png");
        // Truncated to int and back, so the origin set below is the same whole pixel the about box
        // uses.
        const float vx = (float) (int) (66.0f * d), vy = (float) (int) (130.0f * d);
        // Restores origin and opacity when the block ends, so the strips and texts drawn later use
        // the panel's own coordinates at full opacity.
        Graphics::ScopedSaveState state (g);
        g.setOrigin ((int) vx, (int) vy);
        g.setOpacity (0.9f);
        // The keypad picture has 4 pixels per unit, so a quarter of its pixel size times d gives
        // its size in output pixels. For example, 2488 * 0.25 * 1.5 = 933.
        g.drawImage (board, 0, 0, (int) ((float) board.getWidth() * d * 0.25f), (int) ((float) board.getHeight() * d * 0.25f),
                     0, 0, board.getWidth(), board.getHeight());
        g.setOpacity (1.0f);

        // Rectangles as x, y, width, height in view units, relative to the origin set above.
        const float areas[][4] = { { 141, 82, 15, 30 }, { 158, 30, 15, 30 }, { 176, 82, 15, 30 }, { 193, 30, 15, 30 },
                                   { 211, 82, 15, 30 }, { 246, 82, 15, 30 }, { 263, 30, 15, 30 }, { 281, 82, 15, 30 },
                                   { 298, 30, 15, 30 }, { 316, 82, 15, 30 }, { 333, 30, 15, 30 }, { 351, 82, 15, 30 },
                                   { 387, 82, 15, 30 }, { 423, 82, 15, 30 }, { 458, 82, 15, 30 }, { 493, 82, 15, 30 },
                                   { 529, 82, 15, 30 }, { 501, 30, 30, 15 }, { 575, 41, 30, 15 }, { 568, 82, 45, 30 },
                                   { 19, 14, 30, 15 },  { 11, 82, 45, 30 },  { 82, 14, 30, 15 },  { 72, 71, 15, 15 },
                                   { 107, 71, 15, 15 }, { 82, 41, 30, 15 },  { 423, 15, 15, 30 }, { 457, 15, 15, 30 },
                                   { 14, 47, 14, 13 },  { 39, 47, 14, 13 },  { 92, 100, 30, 15 }, { 27, 42, 13, 12 },
                                   { 27, 53, 13, 12 },  { 575, 14, 30, 15 } };
        g.setColour (Colour (0xff505050));

        for (const auto& a : areas)
            g.drawRect (a[0] * d, a[1] * d, a[2] * d, a[3] * d, 1.0f);

        const float leds[][2] = { { 151, 74 }, { 168, 22 }, { 186, 74 }, { 203, 22 }, { 221, 74 }, { 256, 74 }, { 273, 22 },
                                  { 291, 74 }, { 308, 22 }, { 326, 74 }, { 343, 22 }, { 361, 74 }, { 397, 74 }, { 433, 74 },
                                  { 468, 74 }, { 503, 74 }, { 539, 74 }, { 519, 22 }, { 36, 74 }, { 84, 107 }, { 592, 21 } };

        // The count matches the 21 entries of leds.
        for (int i = 0; i < 21; ++i)
        {
            // Each lamp's centre is shifted 2.5 units left of its listed x, and its radius is 3.4
            // units.
            const float cx = (leds[i][0] - 2.5f) * d, cy = leds[i][1] * d, r = 3.4f * d;
            // Four lamps are shown lit; index 15 is red and the other three are white. The rest
            // are drawn as grey rings.
            const bool lit = i == 0 || i == 15 || i == 17 || i == 18;

            if (lit)
            {
                g.setColour (i == 15 ? Colours::red : Colours::white);
                g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
            }
            else
            {
                g.setColour (Colour (140, 140, 140));
                g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.5f);
            }
        }

        // the two readouts (the view draws them with its stroke font; a plain font stands in)
        Font mono (fonts.regular);
        g.setColour (Colours::yellow);
        g.setFont (mono.withHeight (14.0f * d));
        g.drawText ("01", Rectangle<float> (580.0f * d, 61.0f * d, 19.0f * d, 13.0f * d), Justification::centred);
        g.setColour (Colour (0xff00c8ff));
        g.setFont (mono.withHeight (11.5f * d));
        g.drawText ("16", Rectangle<float> (89.0f * d, 73.5f * d, 15.0f * d, 10.5f * d), Justification::centred);
    }

    // the panel controls at their places, each showing a middle frame
    for (const auto& strip : Layout::kStrips)
    {
        const Image img = loadImage (images, strip.file);
        // Frames are stacked vertically, so each one is the picture height divided by the frame
        // count.
        const int frameH = img.getHeight() / strip.frames;
        // The middle frame: frame 31 of 63, frame 1 of 2, frame 0 of 1. Rockers and view selectors
        // show frame 0, their first position.
        int frame = strip.frames / 2;

        if (strip.kind == Layout::StripKind::rocker || strip.kind == Layout::StripKind::viewSelector)
            frame = 0;

        // Each strip takes half its pixel size in units. Left and top are floored, right and
        // bottom ceiled. For a 100-pixel-wide strip at x = 262.75 and d = 1.5: left = 394, right =
        // ceil(394.125 + 75) = 470, so w = 76.
        const int left = (int) std::floor (strip.x * d), top = (int) std::floor (strip.y * d);
        const int right = (int) std::ceil (strip.x * d + (float) img.getWidth() * d / 2.0f);
        const int bottom = (int) std::ceil (strip.y * d + (float) img.getHeight() * d / (2.0f * (float) strip.frames));
        int w = right - left, h = bottom - top;

        // The sticker shrinks to 0.75 of its width and height, kept at its top-left corner.
        if (strip.kind == Layout::StripKind::sticker)
        {
            w = (int) (0.75f * (float) w);
            h = (int) (0.75f * (float) h);
        }

        // The source rectangle picks the chosen frame's row band out of the strip.
        g.drawImage (img, left, top, w, h, 0, frame * frameH, img.getWidth(), frameH);
    }

    // MIDI lamp, status line and pattern number
    const Rectangle<float> lamp (567.4f * d, 15.5f * d, 7.0f * d, 7.0f * d);
    g.setColour (Colours::red);
    g.fillRect (lamp.reduced (1.0f));
    g.setColour (Colours::yellow);
    g.setFont (Font (fonts.regular).withHeight (14.0f * d));
    // The status line and the three digits use the rectangles given by kStatusX..kStatusH and
    // kDigitsX and kDigitsW.
    g.drawText ("Classic Edit", Rectangle<float> (244.0f * d, 6.0f * d, 216.0f * d, 25.0f * d), Justification::topLeft);
    g.drawText ("000", Rectangle<float> (460.0f * d, 6.0f * d, 51.0f * d, 25.0f * d), Justification::centred);
    Path play;
    // The triangle is built around the origin, 6 units tall, pointing right, and is then moved
    // into place.
    play.addTriangle (-3.0f * d, -3.0f * d, 3.0f * d, 0.0f, -3.0f * d, 3.0f * d);
    // Placed 8 units right of the digits' left edge, at the middle of the truncated status height
    // plus one unit.
    g.strokePath (play, PathStrokeType (1.5f), AffineTransform::translation (460.0f * d + 8.0f * d, 6.0f * d + (float) (int) (25.0f * d) / 2 + d));
    return out;
}

// Frames of the strips side by side at their pixel size: every frame of the short strips and
// the first, middle and last of the 63-frame knobs.
Image composeStripSheet (const File& skinFolder)
{
    // A fixed 1200 x 420 grey sheet at each strip's own pixel size, with no scaling.
    const File images = skinFolder.getChildFile (Layout::kSkinName);
    Image sheet (Image::RGB, 1200, 420, true);
    Graphics g (sheet);
    g.fillAll (Colour (0xffb4b7bb));
    int x = 8, y = 8, rowHeight = 0;

    for (const auto& strip : Layout::kStrips)
    {
        const Image img = loadImage (images, strip.file);
        const int frameH = img.getHeight() / strip.frames;
        Array<int> frames;

        // Strips with more than five frames show only the first, middle and last frame. For 63
        // frames that is 0, 31 and 62.
        if (strip.frames > 5)
            frames.addArray ({ 0, strip.frames / 2, strip.frames - 1 });
        else
            for (int k = 0; k < strip.frames; ++k)
                frames.add (k);

        for (int k : frames)
        {
            // Wraps to a new row when the next frame would come within 8 pixels of the right edge.
            // The row's height is the tallest frame placed in it.
            if (x + img.getWidth() > sheet.getWidth() - 8)
            {
                x = 8;
                y += rowHeight + 8;
                rowHeight = 0;
            }

            g.drawImageAt (img.getClippedImage ({ 0, k * frameH, img.getWidth(), frameH }), x, y);
            x += img.getWidth() + 6;
            rowHeight = jmax (rowHeight, frameH);
        }

        // Adds a wider gap between strips than the 6-pixel gap between frames of one strip.
        x += 10;
    }

    return sheet;
}

// Writes the strip sheet, a background detail, and the composed panel at three widths. The first
// write that fails stops the rest.
bool preview (const File& skinFolder, const File& outputFolder, const File& fontFolder)
{
    DefaultSkinArt::Fonts fonts;

    if (! DefaultSkinArt::loadFonts (fontFolder, fonts))
        return fail ("cannot load the fonts");

    outputFolder.createDirectory();

    if (! writePng (outputFolder.getChildFile ("preview-strips.png"), composeStripSheet (skinFolder)))
        return fail ("cannot write the strip sheet");

    // a corner of the printed panel at its own resolution (4 pixels per unit)
    const Image background = loadImage (skinFolder.getChildFile (Layout::kSkinName), "background.png");

    // The top-left 1000 x 560 pixels, which at 4 pixels per unit is 250 x 140 panel units.
    if (! writePng (outputFolder.getChildFile ("preview-background-detail.png"), background.getClippedImage ({ 0, 0, 1000, 560 })))
        return fail ("cannot write the background detail");

    for (int width : { 754, 1131, 1508 })
    {
        const File target = outputFolder.getChildFile ("preview-" + String (width) + ".png");

        const Image panel = composePreview (skinFolder, width, fonts);

        if (! writePng (target, panel))
            return fail ("cannot write " + target.getFullPathName());

        std::cout << target.getFullPathName() << std::endl;

        // The about-box version is composed only at the middle width.
        if (width == 1131)
        {
            const File about = outputFolder.getChildFile ("preview-1131-about.png");

            if (! writePng (about, composePreview (skinFolder, width, fonts, true)))
                return fail ("cannot write " + about.getFullPathName());
        }

        // The 1508-wide panel (d = 2, height 552) is also saved as two 754-pixel halves.
        if (width == 1508)
        {
            // the two halves at full size, for a close look
            for (int half = 0; half < 2; ++half)
            {
                const File part = outputFolder.getChildFile (String ("preview-1508-") + (half == 0 ? "left" : "right") + ".png");

                if (! writePng (part, panel.getClippedImage ({ half * 754, 0, 754, panel.getHeight() })))
                    return fail ("cannot write " + part.getFullPathName());

                std::cout << part.getFullPathName() << std::endl;
            }
        }
    }

    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    // Used when no font folder is given on the command line.
    const File defaultFonts ("/usr/share/fonts/truetype/dejavu");
    // Relative arguments are resolved against the working directory; the framework's getChildFile
    // keeps an absolute path as it is.
    auto arg = [argv] (int i) { return File::getCurrentWorkingDirectory().getChildFile (String (argv[i])); };

    // The preview form needs at least a skin folder and an output folder; a fifth argument
    // overrides the font folder.
    if (argc >= 4 && String (argv[1]) == "--preview")
        return preview (arg (2), arg (3), argc >= 5 ? arg (4) : defaultFonts) ? 0 : 1;

    // Exit code 2 is for wrong usage; generate and preview return 1 on failure and 0 on success.
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: DefaultSkinGenerator <output folder> [font folder]\n"
                     "       DefaultSkinGenerator --preview <skin folder> <output folder> [font folder]"
                  << std::endl;
        return 2;
    }

    return generate (arg (1), argc == 3 ? arg (2) : defaultFonts) ? 0 : 1;
}
