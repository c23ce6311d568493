// The test's own connection to the display (Xlib's names stay in this file).
#include "PluginWindowWatch.h"

#include <utility>

#include <X11/Xlib.h>

namespace juce
{
class ComponentPeer;
// The framework's entry for the events of embedded windows: its X event loop hands every event
// of its display connection to it first.
bool juce_handleXEmbedEvent(ComponentPeer*, void*);
} // namespace juce

struct PluginWindowWatch::Connection
{
    Display* display = nullptr;
    Window plugin = 0;
    XEvent configure {};   // the kept ConfigureNotify (type 0 until there is one)
};

PluginWindowWatch::PluginWindowWatch(unsigned long hostWindow) : x(std::make_unique<Connection>())
{
    // Without a display connection isValid stays false, so every method below does nothing and
    // takeConfigures returns only what is already pending.
    x->display = XOpenDisplay(nullptr);
    if (x->display == nullptr)
        return;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x->display, static_cast<Window>(hostWindow), &root, &parent, &children, &count) != 0)
    {
        // Only a lone child counts as the plug-in's window; none or several leave plugin at 0.
        if (count == 1)
            x->plugin = children[0];
        if (children != nullptr)
            XFree(children);
    }
    if (x->plugin != 0)
    {
        // The selection makes the server report the window's ConfigureNotify events to this
        // connection; the sync puts it in effect before the constructor returns.
        XSelectInput(x->display, x->plugin, StructureNotifyMask);
        XSync(x->display, False);
    }
}

PluginWindowWatch::~PluginWindowWatch()
{
    if (x->display != nullptr)
        XCloseDisplay(x->display);
}

bool PluginWindowWatch::isValid() const
{
    return x->display != nullptr && x->plugin != 0;
}

std::vector<WindowGeometry> PluginWindowWatch::takeConfigures()
{
    if (isValid())
    {
        // The round trip brings in every event of earlier requests before the queue is drained.
        XSync(x->display, False);
        XEvent event;
        while (XCheckTypedWindowEvent(x->display, x->plugin, ConfigureNotify, &event))
            pending.push_back({ event.xconfigure.x, event.xconfigure.y, event.xconfigure.width, event.xconfigure.height });
    }
    // Also returns the events that narrowPluginWindow drained, then leaves the list empty.
    return std::exchange(pending, {});
}

bool PluginWindowWatch::narrowPluginWindow()
{
    if (!isValid())
        return false;
    XWindowAttributes attributes;
    // A width below 2 would ask for width 0, which X refuses.
    if (XGetWindowAttributes(x->display, x->plugin, &attributes) == 0 || attributes.width < 2)
        return false;
    XResizeWindow(x->display, x->plugin, static_cast<unsigned int>(attributes.width - 1),
                  static_cast<unsigned int>(attributes.height));
    XSync(x->display, False);
    XEvent event;
    bool found = false;
    while (XCheckTypedWindowEvent(x->display, x->plugin, ConfigureNotify, &event))
    {
        pending.push_back({ event.xconfigure.x, event.xconfigure.y, event.xconfigure.width, event.xconfigure.height });
        // Only the last drained event decides; it stays in event, so that is the one kept.
        found = event.xconfigure.width == attributes.width - 1;
    }
    if (found)
        x->configure = event;
    return found;
}

bool PluginWindowWatch::handConfigureToHost()
{
    if (x->configure.type != ConfigureNotify)
        return false;
    // A copy, so the kept event stays as the server sent it and can be handed over again.
    XEvent event = x->configure;
    return juce::juce_handleXEmbedEvent(nullptr, &event);
}
