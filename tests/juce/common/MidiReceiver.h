#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <set>

// A receiver of the MIDI output: it holds the notes it is sent. A note struck while it holds
// it, a note-off for a note it does not hold, or anything but a note is a fault.
struct MidiReceiver
{
    std::set<int> held;
    int noteOns = 0;

    // Takes one block's output; returns the count of its events.
    int receive(const juce::MidiBuffer& midi)
    {
        int events = 0;
        for (const auto metadata : midi)
        {
            ++events;
            const auto message = metadata.getMessage();
            const int note = message.getNoteNumber();
            if (message.isNoteOn())
            {
                EXPECT_TRUE(held.insert(note).second) << "note " << note << " struck while the receiver holds it";
                ++noteOns;
            }
            else if (message.isNoteOff())
            {
                EXPECT_EQ(held.erase(note), 1u) << "note-off for note " << note << ", which the receiver does not hold";
            }
            else
            {
                ADD_FAILURE() << "not a note event";
            }
        }
        return events;
    }
};
