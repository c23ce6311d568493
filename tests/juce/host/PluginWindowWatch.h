#pragma once

// The X side of a plug-in window that the host embeds, seen through a display connection of the
// test's own: the plug-in's window inside the host's embedding window, every change of it that
// the X server reports, and such a report handed to the host's embedding code the way the host's
// event loop hands it over.

#include <memory>
#include <ostream>
#include <vector>

struct WindowGeometry
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowGeometry& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    friend std::ostream& operator<<(std::ostream& out, const WindowGeometry& g)
    {
        return out << g.width << " x " << g.height << " at " << g.x << ", " << g.y;
    }
};

class PluginWindowWatch
{
public:
    // Watches the plug-in's window: the one child of the host's embedding window (the id
    // juce::XEmbedComponent::getHostWindowID gives).
    explicit PluginWindowWatch(unsigned long hostWindow);
    ~PluginWindowWatch();

    // A display connection, and the plug-in's window found in the embedding window.
    bool isValid() const;

    // Every ConfigureNotify the X server sent for the plug-in's window since the last call, in
    // order, with the geometry each reported. Complete up to the call: the server has answered
    // a round trip first, and it sends the events of a request before its reply.
    std::vector<WindowGeometry> takeConfigures();

    // Makes the plug-in's window one pixel narrower (the X server reports no change that changes
    // nothing) and keeps the ConfigureNotify the server sent for it. False when none came.
    bool narrowPluginWindow();

    // Hands the kept ConfigureNotify to the host's embedding code, as the host's event loop hands
    // over the events of its own connection. True when that code took it: it knows the plug-in's
    // window (it learns of it from its own events, on the message thread).
    bool handConfigureToHost();

private:
    struct Connection;
    std::unique_ptr<Connection> x;
    std::vector<WindowGeometry> pending;
};
