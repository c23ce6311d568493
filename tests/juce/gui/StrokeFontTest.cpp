// The stroke font of the LCD readouts: the digit rows, the segments each digit draws, the
// advance, pen-ups, flat ends and the size at a given scale.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "StrokeFont.h"

#include <vector>

using namespace kit_test;

namespace
{
struct Segment
{
    // One straight stroke from `a` to `b`, in pixel coordinates.
    juce::Point<float> a, b;
};

// The separate segments of a path: each must be its own sub-path of one line.
std::vector<Segment> segmentsOf(const juce::Path& path, bool* allSingleLines)
{
    // Every `lineTo` becomes a segment from the previous point. The flag is cleared if any
    // sub-path has other than exactly one line, or if the path holds any curve or close element.
    std::vector<Segment> segments;
    *allSingleLines = true;
    juce::Path::Iterator it(path);
    bool open = false;
    juce::Point<float> start;
    int linesInSubPath = 0;
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                // The sub-path being ended by this new start must have held exactly one line.
                if (open && linesInSubPath != 1)
                    *allSingleLines = false;
                start = { it.x1, it.y1 };
                open = true;
                linesInSubPath = 0;
                break;
            case juce::Path::Iterator::lineTo:
                segments.push_back({ start, { it.x1, it.y1 } });
                // The segment's end becomes the start of the next one. This lets a polyline still
                // be split into segments, though it fails the flag.
                start = { it.x1, it.y1 };
                ++linesInSubPath;
                break;
            // Quadratic, cubic and close elements are not straight single strokes.
            default:
                *allSingleLines = false;
                break;
        }
    }
    // The last sub-path has no following start, so it is checked here.
    if (open && linesInSubPath != 1)
        *allSingleLines = false;
    return segments;
}

// The digit rows as the font defines them: vertex count, advance and the vertices.
struct DigitRow
{
    int digit;
    int count;
    int advance;
    std::vector<int> xy;
    int segments;   // pairs of consecutive vertices without a pen-up between them
};

const std::vector<DigitRow>& digitRows()
{
    // A (−1, −1) pair is a pen-up and counts as a vertex. Digit 4 has 6 vertices, pen-up at the
    // fourth, giving 2 + 1 = 3 segments; digit 7 has 5 vertices, giving 1 + 1 = 2. Every other
    // digit draws count − 1 segments, for example 17 → 16 for 0, whose last vertex returns to its
    // first.
    static const std::vector<DigitRow> rows = {
        { 0, 17, 20, { 9, 21, 6, 20, 4, 17, 3, 12, 3, 9, 4, 4, 6, 1, 9, 0, 11, 0, 14, 1, 16, 4, 17, 9, 17, 12, 16, 17, 14, 20, 11, 21, 9, 21 }, 16 },
        { 1, 4, 20, { 6, 17, 8, 18, 11, 21, 11, 0 }, 3 },
        { 2, 14, 20, { 4, 16, 4, 17, 5, 19, 6, 20, 8, 21, 12, 21, 14, 20, 15, 19, 16, 17, 16, 15, 15, 13, 13, 10, 3, 0, 17, 0 }, 13 },
        { 3, 15, 20, { 5, 21, 16, 21, 10, 13, 13, 13, 15, 12, 16, 11, 17, 8, 17, 6, 16, 3, 14, 1, 11, 0, 8, 0, 5, 1, 4, 2, 3, 4 }, 14 },
        { 4, 6, 20, { 13, 21, 3, 7, 18, 7, -1, -1, 13, 21, 13, 0 }, 3 },
        { 5, 17, 20, { 16, 21, 5, 21, 4, 12, 5, 13, 8, 14, 11, 14, 14, 13, 16, 11, 17, 8, 17, 6, 16, 3, 14, 1, 11, 0, 8, 0, 5, 1, 4, 2, 3, 4 }, 16 },
        { 6, 23, 20, { 16, 18, 15, 20, 12, 21, 10, 21, 7, 20, 5, 17, 4, 12, 4, 7, 5, 3, 7, 1, 10, 0, 11, 0, 14, 1, 16, 3, 17, 6, 17, 7, 16, 10, 14, 12, 11, 13, 10, 13, 7, 12, 5, 10, 4, 7 }, 22 },
        { 7, 5, 20, { 17, 21, 7, 0, -1, -1, 3, 21, 17, 21 }, 2 },
        { 8, 29, 20, { 8, 21, 5, 20, 4, 18, 4, 16, 5, 14, 7, 13, 11, 12, 14, 11, 16, 9, 17, 7, 17, 4, 16, 2, 15, 1, 12, 0, 8, 0, 5, 1, 4, 2, 3, 4, 3, 7, 4, 9, 6, 11, 9, 12, 13, 13, 15, 14, 16, 16, 16, 18, 15, 20, 12, 21, 8, 21 }, 28 },
        { 9, 23, 20, { 16, 14, 15, 11, 13, 9, 10, 8, 9, 8, 6, 9, 4, 11, 3, 14, 3, 15, 4, 18, 6, 20, 9, 21, 10, 21, 13, 20, 15, 18, 16, 14, 16, 9, 15, 4, 13, 1, 10, 0, 8, 0, 5, 1, 4, 3 }, 22 },
    };
    return rows;
}

juce::Image blank(int w, int h)
{
    // `true` clears the image, so every pixel starts transparent.
    return juce::Image(juce::Image::ARGB, w, h, true);
}
}

TEST(StrokeFont, DigitRowsHoldTheFontsVertices)
{
    for (const DigitRow& row : digitRows())
    {
        SCOPED_TRACE(testing::Message() << "digit " << row.digit);
        // Digit d sits at row 16 + d. A row holds the vertex count, then the advance, then the
        // vertex pairs, then −1 up to `kStrokeFontRowSize`.
        const int* table = kStrokeFontGlyphs[16 + row.digit];
        ASSERT_EQ(static_cast<int>(row.xy.size()), 2 * row.count);
        EXPECT_EQ(table[0], row.count);
        EXPECT_EQ(table[1], row.advance);
        for (int i = 0; i < 2 * row.count; ++i)
            EXPECT_EQ(table[2 + i], row.xy[static_cast<size_t>(i)]) << "value " << i;
        for (int i = 2 + 2 * row.count; i < kStrokeFontRowSize; ++i)
            EXPECT_EQ(table[i], -1) << "unused value " << i;
    }
    // Row 0 (the space) has no vertices and an advance of 16.
    EXPECT_EQ(kStrokeFontGlyphs[0][0], 0);
    EXPECT_EQ(kStrokeFontGlyphs[0][1], 16);
}

TEST(StrokeFont, EachDigitDrawsItsSegmentsApartAndAdvancesTwentyUnits)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        for (const DigitRow& row : digitRows())
        {
            SCOPED_TRACE(testing::Message() << "digit " << row.digit << " at scale " << scale);
            const juce::Point<float> origin(10.0f, 50.0f);
            bool singleLines = false;
            const auto segments = segmentsOf(strokeGlyphPath(origin, 16 + row.digit, scale), &singleLines);
            EXPECT_EQ(static_cast<int>(segments.size()), row.segments);
            // Each segment must be its own sub-path, so that consecutive strokes are not joined
            // into one polyline.
            EXPECT_TRUE(singleLines) << "consecutive segments must not be joined";

            // the first segment runs from vertex 0 to vertex 1, y upward from the baseline
            ASSERT_FALSE(segments.empty());
            // The font's y runs up and the pixel y runs down: a pixel is at origin + (x·scale,
            // −y·scale). For example, digit 1's first vertex (6, 17) at scale 1.5 lands at (19,
            // 24.5).
            EXPECT_FLOAT_EQ(segments[0].a.x, origin.x + static_cast<float>(row.xy[0]) * scale);
            EXPECT_FLOAT_EQ(segments[0].a.y, origin.y - static_cast<float>(row.xy[1]) * scale);
            EXPECT_FLOAT_EQ(segments[0].b.x, origin.x + static_cast<float>(row.xy[2]) * scale);
            EXPECT_FLOAT_EQ(segments[0].b.y, origin.y - static_cast<float>(row.xy[3]) * scale);

            juce::Image image = blank(80, 80);
            juce::Graphics g(image);
            // The return value is the advance: 20 units, or 30 px at scale 1.5.
            EXPECT_EQ(drawStrokeGlyph(origin, 16 + row.digit, 1.5f, juce::Colours::white, scale, g), 20.0f * scale);
        }
    }
}

TEST(StrokeFont, SpaceDrawsNothingAndAdvancesSixteenUnits)
{
    juce::Image image = blank(40, 40);
    {
        juce::Graphics g(image);
        // The space advances 16 units × 1.5 = 24 px and produces no ink and an empty path.
        EXPECT_EQ(drawStrokeGlyph({ 5.0f, 30.0f }, 0, 1.5f, juce::Colours::white, 1.5f, g), 24.0f);
    }
    EXPECT_FALSE(anyInk(image, image.getBounds()));
    EXPECT_TRUE(strokeGlyphPath({ 5.0f, 30.0f }, 0, 1.5f).isEmpty());
}

TEST(StrokeFont, FourAndSevenLiftThePenBetweenTheirTwoStrokes)
{
    // scale 2, origin (10, 60): font (x, y) is pixel (10 + 2x, 60 - 2y)
    struct Probe
    {
        int digit;
        float fx, fy;   // a point in font units
        bool inked;
    };
    const Probe probes[] = {
        { 4, 13.0f, 10.0f, true },    // on the stem (13, 21) - (13, 0)
        { 4, 8.0f, 14.0f, true },     // on the diagonal (13, 21) - (3, 7)
        { 4, 15.5f, 14.0f, false },   // half-way from (18, 7) to (13, 21): the pen is up
        { 7, 12.0f, 10.5f, true },    // on the stroke (17, 21) - (7, 0)
        { 7, 10.0f, 21.0f, true },    // on the top bar (3, 21) - (17, 21)
        { 7, 5.0f, 10.5f, false },    // half-way from (7, 0) to (3, 21): the pen is up
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(testing::Message() << "digit " << p.digit << " at (" << p.fx << ", " << p.fy << ")");
        juce::Image image = blank(60, 70);
        {
            juce::Graphics g(image);
            drawStrokeGlyph({ 10.0f, 60.0f }, 16 + p.digit, 1.5f, juce::Colours::white, 2.0f, g);
        }
        // For example, digit 4's probe (15.5, 14) maps to pixel (41, 32).
        const int px = static_cast<int>(10.0f + 2.0f * p.fx);
        const int py = static_cast<int>(60.0f - 2.0f * p.fy);
        // A 2 × 2 window around the pixel is inked if any alpha exceeds 100.
        EXPECT_EQ(anyInk(image, { px - 1, py - 1, 2, 2 }, 100), p.inked);
    }
}

TEST(StrokeFont, EndsAreFlatAndHalfScaleDigitsAreTenAndAHalfPixelsHigh)
{
    // digit 1's stem ends on the baseline with a flat end: nothing below it
    juce::Image image = blank(60, 70);
    {
        juce::Graphics g(image);
        // A 4 px pen at scale 2 puts the stem's bottom on the baseline, y 60.
        drawStrokeGlyph({ 10.0f, 60.0f }, 17, 4.0f, juce::Colour(0xFF00FF00u), 2.0f, g);
    }
    // the stem (11, 21) - (11, 0) is pixel x 32, 4 px wide: columns 30 .. 33
    EXPECT_TRUE(anyInk(image, { 30, 56, 4, 4 }, 200));
    // A round or square end on a 4 px pen would reach 2 px past the baseline; none of rows 60 and
    // below may be inked.
    EXPECT_FALSE(anyInk(image, { 28, 60, 8, 10 }));
    // Inside the stroke the pixel is exactly the pen colour.
    EXPECT_EQ(image.getPixelAt(31, 58).getARGB(), 0xFF00FF00u);

    for (int digit = 0; digit <= 9; ++digit)
    {
        SCOPED_TRACE(testing::Message() << "digit " << digit);
        // These are path bounds without the pen width. Every digit spans font y 0..21, so at scale
        // 0.5 it is 10.5 px high, from 9.5 down to the baseline at 20.
        const juce::Rectangle<float> bounds = strokeGlyphPath({ 4.0f, 20.0f }, 16 + digit, 0.5f).getBounds();
        EXPECT_FLOAT_EQ(bounds.getHeight(), 10.5f);
        EXPECT_FLOAT_EQ(bounds.getBottom(), 20.0f);
        EXPECT_FLOAT_EQ(bounds.getY(), 9.5f);
    }
}

TEST(StrokeFont, RowsOutsideTheTableDrawNothing)
{
    juce::Image image = blank(20, 20);
    juce::Graphics g(image);
    // For row indices −1 and 95, both calls return an advance of 0 and draw nothing.
    EXPECT_EQ(drawStrokeGlyph({ 2.0f, 18.0f }, -1, 1.5f, juce::Colours::white, 1.0f, g), 0.0f);
    EXPECT_EQ(drawStrokeGlyph({ 2.0f, 18.0f }, 95, 1.5f, juce::Colours::white, 1.0f, g), 0.0f);
    EXPECT_TRUE(strokeGlyphPath({ 2.0f, 18.0f }, 95, 1.0f).isEmpty());
}
