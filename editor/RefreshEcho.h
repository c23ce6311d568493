#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A refresh shows a value on a slider with a queued notification, and the slider's listener
// takes that notification, a moment later, as if the user had set the value. By then what the
// value was read from may hold something newer (another current pattern, a restored tempo), and
// acting on the echo would write the old value back over it. One RefreshEcho per refreshed
// slider remembers what the last refresh showed and what it was read from, so the listener can
// tell that refresh's own echo from a user's change, and drop the echo when its source has
// moved on. A user's turn, click or drag acts as always.
class RefreshEcho
{
public:
    // What a shown value was read from: the place (a pattern index, or 0 where there is one
    // place) and the value found there.
    struct Source
    {
        int place = 0;
        double value = 0.0;
    };

    // Sets the slider to value with a queued notification, as the refresh does, and remembers
    // the value the slider now shows (kept within its range and step) and its source. After an
    // echo was dropped, the next show queues a notification even when the slider already shows
    // the value, so the current source gets the echo it would have had.
    void show(juce::Slider& slider, double value, Source source);

    // The listener's question, on every notification of the slider: false when the notification
    // is the queued echo of the last refresh and its source no longer holds what was shown
    // (the echo then writes nothing); true for a current echo and for any other change.
    bool acts(const juce::Slider& slider, Source current);

    // The slider now shows source's value, set by its owner with a synchronous notification
    // that its listener took for nothing: no notification of a refresh is on its way.
    void shownQuietly(const juce::Slider& slider, Source source);

    // Called each time acts says true, between the listener's check and its write: the tests
    // change the source here, as another thread may at that moment. Empty in the program.
    static std::function<void(const juce::Slider&)> afterCheck;

private:
    static bool same(Source a, Source b);

    const juce::Slider* shownOn = nullptr;   // identity only, never followed
    double shownValue = 0.0;
    Source shownSource;
    bool queued = false;   // a notification of the refresh is on its way
    bool resend = false;   // the last echo was dropped
};
