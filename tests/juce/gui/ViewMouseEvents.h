#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by the tests and handed to a view's handlers directly.
namespace viewtest
{
inline juce::MouseEvent mouseAt(juce::Component& view, int x, int y,
                                juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                juce::Point<int> downAt = { -1, -1 }, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position(static_cast<float>(x), static_cast<float>(y));
    const juce::Point<float> down = downAt.x < 0 ? position : downAt.toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now, down,
                            now, clicks, downAt.x >= 0);
}

inline juce::ModifierKeys shiftLeft()
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

// The view drawn at its own size (every pixel of the component, scale 1 snapshot).
inline juce::Image snapshot(juce::Component& view)
{
    return view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
}

// Writes the image as a PNG into the folder named by ZEL3X_VIEW_SNAPSHOTS, when it is set.
inline void keepSnapshot(const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable("ZEL3X_VIEW_SNAPSHOTS", {});
    if (folder.isEmpty())
        return;
    const juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}
}
