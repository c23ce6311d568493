#include "RefreshEcho.h"

#include <cmath>

void RefreshEcho::show(juce::Slider& slider, double value, Source source)
{
    const double before = slider.getValue();
    slider.setValue(value, juce::sendNotificationAsync);
    const double after = slider.getValue();
    // The slider queues a notification only when its value changed; one queued earlier and not
    // delivered yet now carries this value.
    if (&slider != shownOn)
        queued = false;
    if (after != before)
        queued = true;
    shownOn = &slider;
    shownValue = after;
    shownSource = source;
}

bool RefreshEcho::acts(const juce::Slider& slider, Source current)
{
    if (&slider != shownOn)
        return true;
    // A user's change reaches the listener at once and cancels a queued notification, so a
    // notification that carries the shown value while one is queued is the refresh's own.
    const bool echo = queued && slider.getValue() == shownValue;
    queued = false;
    return !echo || same(shownSource, current);
}

bool RefreshEcho::same(Source a, Source b)
{
    // a damaged value that reads as not-a-number still counts as the same source
    return a.place == b.place && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
}
