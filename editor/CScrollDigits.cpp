/*
 * Shows the value as right-aligned decimal digits from a ten-frame strip. digitFrames builds the
 * frame of each cell. digitFrame, currentFrame and paint each rebuild that list and offset their
 * cell numbers by the cells cut off beyond the 64-cell cap. paint draws cell i at i times the cell
 * width.
 */
#include "CScrollDigits.h"

#include <cmath>
#include <limits>

CScrollDigits::CScrollDigits(juce::Image* image_)
    : CBitmapSlider(image_, 10)
{
}

int CScrollDigits::cellWidth() const noexcept
{
    // The width is computed in double and capped at 65536 so the int cast stays defined; a zero,
    // negative or non-finite width makes paint draw nothing.
    const double width = (double) frameWidth * (double) digitScale;
    if (!std::isfinite(width) || width <= 0.0)
        return 0;
    return (int) juce::jmin(width, 65536.0);
}

juce::Array<int> CScrollDigits::digitFrames() const
{
    juce::Array<int> cells;
    if (digitCount <= 0)
        return cells;

    // More cells than any display has would only be leading zeros.
    cells.insertMultiple(0, -1, juce::jmin(digitCount, maxCells));
    if (!hasDrawableFrames())
        return cells;

    // The value truncated to an int; kept inside the int range so the cast is defined.
    const double value = getValue();
    int n = 0;
    if (std::isfinite(value))
        n = (int) juce::jlimit((double) std::numeric_limits<int>::min() + 1.0,
                               (double) std::numeric_limits<int>::max(), value);

    for (int cell = cells.size() - 1; cell >= 0; --cell)
    {
        // For 47 in three cells the digits come out as 7, 4, then 0, giving frames 0, 4, 7. fmod
        // keeps the sign, so a negative n gives only negative digits.
        const auto digit = (float) std::fmod((double) n, 10.0);
        // A negative value has no digit frames: its cells stay empty.
        if (digit >= 0.0f)
            cells.set(cell, juce::jlimit(0, frames - 1, (int) digit));
        n = (int) ((float) n / 10.0f);
    }
    return cells;
}

int CScrollDigits::digitFrame(int cell) const
{
    const auto cells = digitFrames();
    // With 70 digits only 64 cells exist, so cell 6 maps to index 0 and cells 0 to 5 give -1.
    const int index = cell - (digitCount - cells.size());
    return juce::isPositiveAndBelow(index, cells.size()) ? cells.getUnchecked(index) : -1;
}

int CScrollDigits::currentFrame() const
{
    const auto cells = digitFrames();
    return cells.isEmpty() ? -1 : cells.getLast();
}

void CScrollDigits::paint(juce::Graphics& g)
{
    const int c = cellWidth();
    if (c <= 0)
        return;

    const auto cells = digitFrames();
    const int firstCell = digitCount - cells.size();
    for (int i = 0; i < cells.size(); ++i)
    {
        const auto x = (juce::int64) (firstCell + i) * c;
        if (cells.getUnchecked(i) >= 0 && x < getWidth())
            drawFrame(g, cells.getUnchecked(i), { (int) x, 0, c, getHeight() });
    }
}
