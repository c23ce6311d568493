#pragma once

#include "Pattern.h"

#include <cstdint>
#include <string>

// One event of a MIDI track.
struct MidiTrackEvent
{
    int32_t delta = 0;     // ticks since the previous event
    int32_t type = 0;      // 8 note-off, 9 note-on
    int32_t channel = 0;
    int32_t data1 = 0;     // note number
    int32_t data2 = 0;     // velocity
};

// A single-track Standard MIDI File (format 0) under construction.
class MidiTrack
{
public:
    static constexpr int kCapacity = 1024;

    MidiTrack();
    virtual ~MidiTrack();
    MidiTrack(const MidiTrack&) = delete;
    MidiTrack& operator=(const MidiTrack&) = delete;

    // Appends an event; false when the track is full.
    bool addEvent(int32_t delta, int32_t type, int32_t channel, int32_t data1, int32_t data2);

    // The whole file: header, track chunk, the events and End-of-Track.
    std::string toBytes() const;
    // Writes the file; false when it cannot be created.
    bool write(const std::string& path) const;

    // The events of a pattern as the sequencer plays it: half a step of 12 ticks (16 for a
    // triplet pattern) per gate half, slides held over, accents carried through slides.
    void fromPattern(const Pattern& pattern, int accentThreshold);

    MidiTrackEvent* events;
    int32_t count = 0;
    int32_t division = 96;
};

// A MIDI variable-length quantity: 7-bit groups, most significant first, bit 7 set on every
// byte but the last.
void writeVariableLength(uint32_t value, std::string& out);
