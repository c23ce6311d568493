#include "RefreshEcho.h"

#include <cmath>

std::function<void(const juce::Slider&)> RefreshEcho::afterCheck;

void RefreshEcho::show(juce::Slider& slider, double value, Source source)
{
    const double before = slider.getValue();
    slider.setValue(value, juce::sendNotificationAsync);
    const double after = slider.getValue();
    if (&slider != shownOn)
    {
        queued = false;
        resend = false;
    }
    // The slider queues a notification only when its value changed; one queued earlier and not
    // delivered yet now carries this value.
    if (after != before)
        queued = true;
    else if (resend && !queued)
    {
        // the dropped echo's value is still shown: away and back, quietly, then queued
        const double away = after > slider.getMinimum() ? slider.getMinimum() : slider.getMaximum();
        if (away != after)
        {
            slider.setValue(away, juce::dontSendNotification);
            slider.setValue(after, juce::sendNotificationAsync);
            queued = true;
        }
    }
    resend = false;
    shownOn = &slider;
    shownValue = after;
    shownSource = source;
}

bool RefreshEcho::acts(const juce::Slider& slider, Source current)
{
    if (&slider == shownOn)
    {
        // A drag, a wheel notch or a key reaches the listener at once and cancels a queued
        // notification; a click on a toggle queues its own, but always moves the value away
        // from what the refresh showed. So a notification that carries the shown value while
        // one is queued is the refresh's own.
        const bool echo = queued && slider.getValue() == shownValue;
        queued = false;
        if (echo && !same(shownSource, current))
        {
            resend = true;
            return false;
        }
    }
    if (afterCheck)
        afterCheck(slider);
    return true;
}

void RefreshEcho::shownQuietly(const juce::Slider& slider, Source source)
{
    shownOn = &slider;
    shownValue = slider.getValue();
    shownSource = source;
    queued = false;
    resend = false;
}

bool RefreshEcho::same(Source a, Source b)
{
    // a damaged value that reads as not-a-number still counts as the same source
    return a.place == b.place && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
}
