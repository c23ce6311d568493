/*
 * Turns a pattern into a format-0 Standard MIDI File held in a fixed array of 1024 events.
 * fromPattern clears the array, then walks the steps and appends note-on and note-off events whose
 * deltas count ticks since the previous event. toBytes writes the header, the track chunk with its
 * length filled in afterwards, the events and End-of-Track; write saves those bytes through
 * filebytes. Call fromPattern or addEvent before toBytes or write.
 */
#include "MidiTrack.h"

#include "FileBytes.h"

MidiTrack::MidiTrack() : events(new MidiTrackEvent[kCapacity]) {}

MidiTrack::~MidiTrack()
{
    delete[] events;
}

bool MidiTrack::addEvent(int32_t delta, int32_t type, int32_t channel, int32_t data1, int32_t data2)
{
    // Once 1024 events are stored, each later event is dropped and false returned.
    if (count >= kCapacity)
        return false;
    MidiTrackEvent& e = events[count++];
    e.delta = delta;
    e.type = type;
    e.channel = channel;
    e.data1 = data1;
    e.data2 = data2;
    return true;
}

// Groups are taken least significant first and written in reverse; for example 200 gives groups
// 0x48 and 0x01 and is written 0x81 0x48. Five groups hold all 32 bits.
void writeVariableLength(uint32_t value, std::string& out)
{
    uint8_t groups[5];
    int n = 0;
    do
    {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 5);
    while (n > 0)
    {
        --n;
        out.push_back(static_cast<char>(n > 0 ? (groups[n] | 0x80) : groups[n]));
    }
}

namespace
{
void putBe32(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>((v >> 24) & 0xFF));
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

void putBe16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}
} // namespace

std::string MidiTrack::toBytes() const
{
    std::string out;
    out += "MThd";
    putBe32(out, 6);
    putBe16(out, 0);
    putBe16(out, 1);
    putBe16(out, static_cast<uint32_t>(division));
    out += "MTrk";
    // The track length is not known until the events are written, so a zero is reserved here and
    // replaced below.
    const size_t lengthField = out.size();
    putBe32(out, 0);
    for (int i = 0; i < count; ++i)
    {
        const MidiTrackEvent& e = events[i];
        writeVariableLength(static_cast<uint32_t>(e.delta < 0 ? 0 : e.delta), out);
        // Every event carries its own status byte, type in the high nibble and channel in the low
        // one; running status is never used.
        out.push_back(static_cast<char>(((e.type & 0x0F) << 4) | (e.channel & 0x0F)));
        out.push_back(static_cast<char>(e.data1 & 0x7F));
        out.push_back(static_cast<char>(e.data2 & 0x7F));
    }
    // Delta 0, then the End-of-Track meta event FF 2F 00.
    out.push_back(0);
    out.push_back(static_cast<char>(0xFF));
    out.push_back(0x2F);
    out.push_back(0);
    // The chunk length counts only the bytes after the 4-byte length field.
    const uint32_t trackLength = static_cast<uint32_t>(out.size() - lengthField - 4);
    for (int i = 0; i < 4; ++i)
        out[lengthField + static_cast<size_t>(i)] = static_cast<char>((trackLength >> (24 - 8 * i)) & 0xFF);
    return out;
}

bool MidiTrack::write(const std::string& path) const
{
    return filebytes::writeFile(path, toBytes());
}

void MidiTrack::fromPattern(const Pattern& pattern, int accentThreshold)
{
    count = 0;
    division = 96;
    // Two halves make one step: 24 ticks, or 32 in a triplet pattern.
    const int32_t half = (pattern.header & Pattern::kTripletBit) ? 16 : 12;
    int length = static_cast<int>(pattern.header & Pattern::kLengthMask);
    if (length < 1) length = 1;
    if (length > Pattern::kMaxSteps) length = Pattern::kMaxSteps;

    // Unaccented notes get accentThreshold - 1 clamped to 1..127, so a threshold of 100 gives 99;
    // carried notes get 127.
    int velocityOf = accentThreshold - 1;
    if (velocityOf < 1) velocityOf = 1;
    if (velocityOf > 127) velocityOf = 127;

    int32_t tick = 0;
    int32_t lastEventTick = 0;
    int lastNoteOn = -1;
    bool carried = false;
    int sounding[128] = {};

    auto add = [&](int type, int note, int velocity) {
        addEvent(tick - lastEventTick, type, 0, note, velocity);
        lastEventTick = tick;
    };
    auto releaseAll = [&]() {
        for (int n = 0; n < 128; ++n)
        {
            if (sounding[n] != 0)
            {
                add(8, n, sounding[n]);
                sounding[n] = 0;
            }
        }
    };

    bool previousSlide = false;
    for (int s = 0; s < length; ++s)
    {
        const PatternStep& step = pattern.steps[s];
        const bool gate = (step.flags & kStepGate) != 0;
        const bool slide = (step.flags & kStepSlide) != 0;
        const bool accent = (step.flags & kStepAccent) != 0;
        // An accent stays carried across a slide: after a gated accented slide step, the next
        // gated step plays at 127 even without an accent.
        carried = (gate && accent) || (carried && previousSlide);
        previousSlide = slide;

        int note = step.pitch + 36;
        if (step.flags & kStepUp) note += 12;
        if (step.flags & kStepDown) note -= 12;
        if (note < 0) note = 0;
        if (note > 127) note = 127;

        if (gate)
        {
            const int velocity = carried ? 127 : velocityOf;
            // A note slid into at the same pitch keeps sounding without a new note-on.
            if (note != lastNoteOn)
            {
                // A slide chain that comes back to a note still sounding strikes it again:
                // the earlier note ends first, so every note-on has a note-off of its own.
                if (sounding[note] != 0)
                    add(8, note, sounding[note]);
                add(9, note, velocity);
                lastNoteOn = note;
            }
            sounding[note] = velocity;
            tick += half;
            // Without a slide every sounding note ends after half a step; with one it is held into
            // the next step.
            if (! slide)
            {
                releaseAll();
                lastNoteOn = -1;
            }
            tick += half;
        }
        else
        {
            // A rest adds no event, and its ticks go into the next event's delta.
            tick += 2 * half;
        }
    }
    // Notes still held by a slide on the last step end here.
    releaseAll();
}
