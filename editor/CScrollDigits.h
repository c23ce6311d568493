#pragma once

#include "CBitmapSlider.h"

// A row of decimal digits from a ten-frame strip (frames 0 to 9 are the digits 0 to 9),
// right-aligned with leading zeros; digits above the count are not shown. A negative digit
// has no frame and leaves its cell empty.
class CScrollDigits : public CBitmapSlider
{
public:
    explicit CScrollDigits(juce::Image* image);

    void setDigitCount(int count) noexcept { digitCount = count; }
    int getDigitCount() const noexcept { return digitCount; }

    // The width of a cell is the frame width times this scale.
    void setScale(float scale) noexcept { digitScale = scale; }
    float getScale() const noexcept { return digitScale; }

    // The width of one digit cell in pixels.
    int cellWidth() const noexcept;

    // The frame drawn in each cell, leftmost first; -1 for an empty cell. At most the rightmost
    // 64 cells (a wider count would add only leading zeros; those cells stay empty).
    juce::Array<int> digitFrames() const;

    // The frame drawn in cell `cell` (0 is the leftmost); -1 when nothing is drawn there.
    int digitFrame(int cell) const;

    // The units digit's frame (the rightmost cell).
    int currentFrame() const override;

    void paint(juce::Graphics& g) override;

private:
    static constexpr int maxCells = 64;

    int digitCount = 3;
    float digitScale = 1.0f;
};
