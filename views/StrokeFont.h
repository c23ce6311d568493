#pragma once

#include <juce_graphics/juce_graphics.h>

// The classic panel's LCD readouts are drawn as stroked vector glyphs (the Hershey simplex
// Roman font), so that they scale with the panel and look like a segment display.
//
// kStrokeFontGlyphs: one row per character code 32..126 (row = code - 32): [0] the vertex count,
// [1] the advance width, then x, y pairs in font units (y up from the baseline); a vertex
// (-1, -1) lifts the pen. Only the rows the panel draws are carried: the space and the digits
// 0..9 (rows 16..25); the other rows are empty.
constexpr int kStrokeFontRows = 95;
constexpr int kStrokeFontRowSize = 112;
extern const int (&kStrokeFontGlyphs)[kStrokeFontRows][kStrokeFontRowSize];

// Draws glyph row `glyph` with its baseline's left end at origin, stroking every segment on its
// own with flat ends, and returns the advance width times scale. A row outside 0..94 draws
// nothing and returns 0.
float drawStrokeGlyph(juce::Point<float> origin, int glyph, float strokeWidth, juce::Colour colour, float scale,
                      juce::Graphics& g);

// The path drawStrokeGlyph strokes (for tests and callers that want the outline).
juce::Path strokeGlyphPath(juce::Point<float> origin, int glyph, float scale);
