/*
 * Builds a table of stroke-font glyphs in rows of fixed length and turns those rows into drawable
 * paths. Only a few rows are carried; all others are built empty. Each row holds a vertex count,
 * an advance and then x, y pairs, where a pair of -1, -1 lifts the pen. The table is built once,
 * on first use, behind glyphTable; the exported array reference, the path builder and the drawing
 * function all read it there.
 */
#include "StrokeFont.h"

#include <initializer_list>

namespace
{
// One carried glyph: the table row it fills, its advance and its vertex list.
struct GlyphSource
{
    int row;
    int advance;
    // Pen-up pairs of -1, -1 are part of the list and count as vertices.
    std::initializer_list<int> xy;   // vertex pairs
};

// The space and the digits of the Hershey simplex Roman font.
const GlyphSource kCarriedGlyphs[] = {
    { 0, 16, {} },
    { 16, 20, { 9, 21, 6, 20, 4, 17, 3, 12, 3, 9, 4, 4, 6, 1, 9, 0, 11, 0, 14, 1, 16, 4, 17, 9, 17, 12, 16, 17,
                14, 20, 11, 21, 9, 21 } },
    { 17, 20, { 6, 17, 8, 18, 11, 21, 11, 0 } },
    { 18, 20, { 4, 16, 4, 17, 5, 19, 6, 20, 8, 21, 12, 21, 14, 20, 15, 19, 16, 17, 16, 15, 15, 13, 13, 10, 3, 0,
                17, 0 } },
    { 19, 20, { 5, 21, 16, 21, 10, 13, 13, 13, 15, 12, 16, 11, 17, 8, 17, 6, 16, 3, 14, 1, 11, 0, 8, 0, 5, 1, 4, 2,
                3, 4 } },
    { 20, 20, { 13, 21, 3, 7, 18, 7, -1, -1, 13, 21, 13, 0 } },
    { 21, 20, { 16, 21, 5, 21, 4, 12, 5, 13, 8, 14, 11, 14, 14, 13, 16, 11, 17, 8, 17, 6, 16, 3, 14, 1, 11, 0, 8, 0,
                5, 1, 4, 2, 3, 4 } },
    { 22, 20, { 16, 18, 15, 20, 12, 21, 10, 21, 7, 20, 5, 17, 4, 12, 4, 7, 5, 3, 7, 1, 10, 0, 11, 0, 14, 1, 16, 3,
                17, 6, 17, 7, 16, 10, 14, 12, 11, 13, 10, 13, 7, 12, 5, 10, 4, 7 } },
    { 23, 20, { 17, 21, 7, 0, -1, -1, 3, 21, 17, 21 } },
    { 24, 20, { 8, 21, 5, 20, 4, 18, 4, 16, 5, 14, 7, 13, 11, 12, 14, 11, 16, 9, 17, 7, 17, 4, 16, 2, 15, 1, 12, 0,
                8, 0, 5, 1, 4, 2, 3, 4, 3, 7, 4, 9, 6, 11, 9, 12, 13, 13, 15, 14, 16, 16, 16, 18, 15, 20, 12, 21, 8,
                21 } },
    { 25, 20, { 16, 14, 15, 11, 13, 9, 10, 8, 9, 8, 6, 9, 4, 11, 3, 14, 3, 15, 4, 18, 6, 20, 9, 21, 10, 21, 13, 20,
                15, 18, 16, 14, 16, 9, 15, 4, 13, 1, 10, 0, 8, 0, 5, 1, 4, 3 } },
};

struct GlyphTable
{
    int rows[kStrokeFontRows][kStrokeFontRowSize];

    // Every row starts as count 0, advance 0 and all -1 coordinates, so a row that is not carried
    // draws nothing and advances by 0.
    GlyphTable()
    {
        for (auto& row : rows)
        {
            row[0] = 0;
            row[1] = 0;
            for (int i = 2; i < kStrokeFontRowSize; ++i)
                row[i] = -1;
        }
        for (const auto& source : kCarriedGlyphs)
        {
            int* row = rows[source.row];
            // The count includes pen-up pairs; example: row 20 lists 12 numbers, so six vertices,
            // one of which is the pen-up pair.
            row[0] = static_cast<int>(source.xy.size() / 2);
            row[1] = source.advance;
            int i = 2;
            for (int v : source.xy)
                row[i++] = v;
        }
    }
};

const GlyphTable& glyphTable()
{
    // A function-local static is built on the first call, and the language makes that first build
    // happen only once even across threads.
    static const GlyphTable table;
    return table;
}
}

// Binding through glyphTable() builds the table before the reference is taken, whatever order the
// translation units are initialised in.
const int (&kStrokeFontGlyphs)[kStrokeFontRows][kStrokeFontRowSize] = glyphTable().rows;

// Out-of-range glyph numbers give an empty path.
juce::Path strokeGlyphPath(juce::Point<float> origin, int glyph, float scale)
{
    juce::Path path;
    if (glyph < 0 || glyph >= kStrokeFontRows)
        return path;
    const int* row = glyphTable().rows[glyph];
    const int n = row[0];
    auto point = [&](int k)
    {
        // Glyph y grows upward from origin, so it is subtracted to reach screen coordinates.
        return juce::Point<float>(origin.x + static_cast<float>(row[2 + 2 * k]) * scale,
                                  origin.y - static_cast<float>(row[3 + 2 * k]) * scale);
    };
    auto penUp = [&](int k) { return row[2 + 2 * k] == -1 && row[3 + 2 * k] == -1; };
    for (int k = 1; k < n; ++k)
    {
        // A segment touching a pen-up pair is skipped on both sides; for row 20, segments 1 and 2
        // are drawn, 3 and 4 skipped, and 5 drawn.
        if (penUp(k - 1) || penUp(k))
            continue;
        // every segment is its own sub-path: consecutive segments are not joined
        path.startNewSubPath(point(k - 1));
        path.lineTo(point(k));
    }
    return path;
}

// Strokes the glyph with mitered joins and butt ends and returns its advance times scale;
// out-of-range glyphs draw nothing and advance by 0.
float drawStrokeGlyph(juce::Point<float> origin, int glyph, float strokeWidth, juce::Colour colour, float scale,
                      juce::Graphics& g)
{
    if (glyph < 0 || glyph >= kStrokeFontRows)
        return 0.0f;
    const juce::Path path = strokeGlyphPath(origin, glyph, scale);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return static_cast<float>(glyphTable().rows[glyph][1]) * scale;
}
