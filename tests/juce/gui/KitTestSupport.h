/*
 * Builds hand-made mouse and wheel input for a component and reads back what it draws: a snapshot
 * at scale 1, so pixel coordinates match component coordinates, then scans that count, find or
 * bound pixels by alpha alone, so colour never matters. The helpers are free inline functions that
 * share no state.
 */
#pragma once

// Small helpers for driving the vector-drawn displays directly: mouse events built by hand,
// snapshots and pixel scans.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace kit_test
{
inline juce::MouseEvent mouseAt(juce::Component& c, float x, float y,
                                juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f })
{
    const juce::Point<float> position(x, y);
    // A negative x in downAt means "pressed where it is now", so a plain click needs no second
    // point, while a drag passes the press point.
    const juce::Point<float> down = downAt.x < 0.0f ? position : downAt;
    const juce::Time now = juce::Time::getCurrentTime();
    // The component is both event and originator, and event and press times are both now, so the
    // event reads as a fresh press.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                            clicks, false);
}

inline juce::ModifierKeys leftButton() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys rightButton() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }
inline juce::ModifierKeys shiftLeft()
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

inline juce::MouseWheelDetails wheel(float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

inline juce::Image snapshot(juce::Component& c)
{
    // Scale 1 keeps one pixel per component unit, and children are drawn too.
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

// The number of pixels with some alpha in row y (or column x) of an image.
inline int inkInRow(const juce::Image& image, int y)
{
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        n += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

inline int inkInColumn(const juce::Image& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        n += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

// Whether any pixel of the rectangle has alpha above `threshold`.
inline bool anyInk(const juce::Image& image, juce::Rectangle<int> area, int threshold = 0)
{
    // Clipping keeps getPixelAt inside the image; an area wholly outside becomes empty and yields
    // false.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > threshold)
                return true;
    return false;
}

// Bounds of every pixel with alpha above `threshold` (empty when none).
inline juce::Rectangle<int> inkBounds(const juce::Image& image, int threshold = 0)
{
    // The starting values are inverted, so the first hit sets all four; if nothing passes, x1
    // stays -1.
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > threshold)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    // Ink at x 3..5 on row 2 alone gives {3, 2, 3, 1}.
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

// Writes a PNG of the image over a dark panel colour when ZEL3X_SNAPSHOT_DIR is set.
inline void writeSnapshot(const juce::Image& image, const char* name)
{
    const char* folder = std::getenv("ZEL3X_SNAPSHOT_DIR");
    if (folder == nullptr)
        return;
    // The opaque fill behind the image makes its transparent parts visible in the PNG.
    juce::Image out(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        // The Graphics is scoped so drawing ends before the image is encoded.
        juce::Graphics g(out);
        g.fillAll(juce::Colour(0xFF20242Au));
        g.drawImageAt(image, 0, 0);
    }
    juce::File file = juce::File(folder).getChildFile(name);
    // An existing file is removed first, because FileOutputStream would otherwise append to it.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(out, stream);
}
}
