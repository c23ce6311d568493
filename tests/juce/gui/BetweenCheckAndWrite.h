#pragma once

// Stands in for another thread (a MIDI pattern select on the audio thread, a host's tempo)
// that changes a refreshed control's source just after the control's listener has checked
// its echo and before it writes: what `change` does runs there once, at the first check of the
// control with that name, while this object lives.

#include "RefreshEcho.h"

#include <functional>
#include <utility>

struct BetweenCheckAndWrite
{
    BetweenCheckAndWrite(juce::String sliderName, std::function<void()> change)
    {
        RefreshEcho::afterCheck = [name = std::move(sliderName), change = std::move(change), this](const juce::Slider& s)
        {
            if (s.getName() == name || s.getComponentID() == name)
            {
                if (checks++ == 0)
                    change();
            }
        };
    }
    ~BetweenCheckAndWrite() { RefreshEcho::afterCheck = nullptr; }

    int checks = 0;

    BetweenCheckAndWrite(const BetweenCheckAndWrite&) = delete;
    BetweenCheckAndWrite& operator=(const BetweenCheckAndWrite&) = delete;
};
