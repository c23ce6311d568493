// The Standard MIDI File export, byte for byte against hand-worked tracks.
#include "FormatsTestUtil.h"
#include "MidiTrack.h"

#include <initializer_list>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The whole file around the given track events (End-of-Track appended here).
Bytes smf(std::initializer_list<uint8_t> events)
{
    Bytes track(events);
    for (uint8_t b : { 0x00, 0xFF, 0x2F, 0x00 })
        track.push_back(b);
    Bytes out = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k' };
    const uint32_t n = static_cast<uint32_t>(track.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>((n >> shift) & 0xFF));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

Pattern patternOf(int length, std::initializer_list<std::pair<int, int>> steps, bool triplet = false)
{
    Pattern p;
    p.header = static_cast<uint32_t>(length) | (triplet ? Pattern::kTripletBit : 0u);
    int i = 0;
    for (const auto& s : steps)
    {
        p.steps[i].pitch = static_cast<int8_t>(s.first);
        p.steps[i].flags = static_cast<uint8_t>(s.second);
        ++i;
    }
    return p;
}

Bytes exportOf(const Pattern& p, int threshold = 100)
{
    MidiTrack track;
    track.fromPattern(p, threshold);
    return bytesOf(track.toBytes());
}

constexpr int G = kStepGate, S = kStepSlide, A = kStepAccent, U = kStepUp, D = kStepDown;
} // namespace

TEST(MidiExport, VariableLengthQuantities)
{
    struct Case { uint32_t value; Bytes bytes; };
    const Case cases[] = {
        { 0, { 0x00 } }, { 0x40, { 0x40 } }, { 0x7F, { 0x7F } }, { 0x80, { 0x81, 0x00 } },
        { 1500, { 0x8B, 0x5C } }, { 0x3FFF, { 0xFF, 0x7F } }, { 0x4000, { 0x81, 0x80, 0x00 } },
        { 0x0FFFFFFF, { 0xFF, 0xFF, 0xFF, 0x7F } },
    };
    for (const Case& c : cases)
    {
        std::string out;
        writeVariableLength(c.value, out);
        EXPECT_EQ(bytesOf(out), c.bytes) << c.value;
    }
}

TEST(MidiExport, PlainStepsSlidesAccentsGapsAndTriplets)
{
    struct Case { const char* name; Pattern pattern; Bytes expected; };
    Pattern gap = patternOf(64, { { 0, G } });
    gap.steps[63].pitch = 0;
    gap.steps[63].flags = G;
    const Case cases[] = {
        { "two plain steps", patternOf(2, { { 0, G }, { 2, G } }),
          smf({ 0x00, 0x90, 36, 99, 0x0C, 0x80, 36, 99, 0x0C, 0x90, 38, 99, 0x0C, 0x80, 38, 99 }) },
        { "slide into the same pitch", patternOf(2, { { 0, G | S }, { 0, G } }),
          smf({ 0x00, 0x90, 36, 99, 0x24, 0x80, 36, 99 }) },
        { "slide into another pitch", patternOf(2, { { 0, G | S }, { 2, G } }),
          smf({ 0x00, 0x90, 36, 99, 0x18, 0x90, 38, 99, 0x0C, 0x80, 36, 99, 0x00, 0x80, 38, 99 }) },
        { "accent carried through the slide chain",
          patternOf(4, { { 0, G | A | S }, { 3, G | S }, { 5, G }, { 7, G } }),
          smf({ 0x00, 0x90, 36, 127, 0x18, 0x90, 39, 127, 0x18, 0x90, 41, 127, 0x0C, 0x80, 36, 127,
                0x00, 0x80, 39, 127, 0x00, 0x80, 41, 127, 0x0C, 0x90, 43, 99, 0x0C, 0x80, 43, 99 }) },
        { "gap needing a two-byte delta", gap,
          smf({ 0x00, 0x90, 36, 99, 0x0C, 0x80, 36, 99, 0x8B, 0x5C, 0x90, 36, 99, 0x0C, 0x80, 36, 99 }) },
        { "triplet steps of 32 ticks", patternOf(2, { { 0, G }, { 0, G } }, true),
          smf({ 0x00, 0x90, 36, 99, 0x10, 0x80, 36, 99, 0x10, 0x90, 36, 99, 0x10, 0x80, 36, 99 }) },
        { "notes held within 0..127", patternOf(2, { { 100, G | U }, { -40, G | D } }),
          smf({ 0x00, 0x90, 127, 99, 0x0C, 0x80, 127, 99, 0x0C, 0x90, 0, 99, 0x0C, 0x80, 0, 99 }) },
        { "last step slides: released at the end", patternOf(1, { { 0, G | S } }),
          smf({ 0x00, 0x90, 36, 99, 0x18, 0x80, 36, 99 }) },
        { "a rest after a slide keeps the note", patternOf(3, { { 0, G | S }, { 0, 0 }, { 4, G } }),
          smf({ 0x00, 0x90, 36, 99, 0x30, 0x90, 40, 99, 0x0C, 0x80, 36, 99, 0x00, 0x80, 40, 99 }) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportOf(c.pattern), c.expected);
    }
}

TEST(MidiExport, SixteenStepsAndThresholdVelocity)
{
    Pattern p = patternOf(16, {});
    for (int i = 0; i < 16; ++i)
        p.steps[i].flags = G;
    MidiTrack track;
    track.fromPattern(p, 100);
    ASSERT_EQ(track.count, 32);
    int tick = 0;
    for (int i = 0; i < 32; ++i)
    {
        tick += track.events[i].delta;
        EXPECT_EQ(tick, (i / 2) * 24 + (i % 2) * 12);
        EXPECT_EQ(track.events[i].type, i % 2 == 0 ? 9 : 8);
        EXPECT_EQ(track.events[i].data2, 99);
        EXPECT_EQ(track.events[i].channel, 0);
    }
    track.fromPattern(p, 64);
    EXPECT_EQ(track.events[0].data2, 63);
    EXPECT_EQ(track.division, 96);
}

TEST(MidiExport, WritesTheFile)
{
    ScratchFolder folder;
    const Pattern p = patternOf(1, { { 0, G } });
    MidiTrack track;
    track.fromPattern(p, 100);
    ASSERT_TRUE(track.write(folder.file("one.mid")));
    std::vector<char> bytes;
    ASSERT_TRUE(filebytes::readFile(folder.file("one.mid"), bytes));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), smf({ 0x00, 0x90, 36, 99, 0x0C, 0x80, 36, 99 }));
    EXPECT_FALSE(track.write(folder.file("no/such/folder/one.mid")));
}

TEST(MidiExport, SixteenTripletStepsEvery32Ticks)
{
    // Half a step is 16 ticks: note-on at 32 i, note-off at 32 i + 16, velocity 99.
    Pattern p = patternOf(16, {}, true);
    for (int i = 0; i < 16; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>(i);
        p.steps[i].flags = G;
    }
    Bytes events;
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t note = static_cast<uint8_t>(36 + i);
        for (uint8_t b : { uint8_t(i == 0 ? 0x00 : 0x10), uint8_t(0x90), note, uint8_t(99),
                           uint8_t(0x10), uint8_t(0x80), note, uint8_t(99) })
            events.push_back(b);
    }
    Bytes expected = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k',
                       0, 0, 0, 16 * 8 + 4 };
    expected.insert(expected.end(), events.begin(), events.end());
    for (uint8_t b : { 0x00, 0xFF, 0x2F, 0x00 })
        expected.push_back(b);
    EXPECT_EQ(exportOf(p), expected);
}

// A slide chain that comes back to a note still sounding strikes it again: the note ends at
// that tick, just before its new note-on, so every note-on has a note-off of its own.
TEST(MidiExport, ASlideChainBackToASoundingNoteEndsItFirst)
{
    // A C A C (notes 45, 36, 45, 36), sliding into each next step; the last step does not
    // slide. Ticks: A on 0, C on 24, A off and on 48, C off and on 72, both off at 84 (rising).
    EXPECT_EQ(exportOf(patternOf(4, { { 9, G | S }, { 0, G | S }, { 9, G | S }, { 0, G } })),
              smf({ 0x00, 0x90, 45, 99, 0x18, 0x90, 36, 99, 0x18, 0x80, 45, 99, 0x00, 0x90, 45, 99, 0x18, 0x80, 36,
                    99, 0x00, 0x90, 36, 99, 0x0C, 0x80, 36, 99, 0x00, 0x80, 45, 99 }));

    // An accented start carried through 16 sliding steps over four notes (36, 39, 41, 43), as
    // the analyser writes a pattern: from step 4 on, each step ends the note it strikes again
    // at its own tick; after the last step (which slides) the four notes end at 384.
    Pattern chain = patternOf(16, {});
    const int pitches[4] = { 0, 3, 5, 7 };
    for (int i = 0; i < 16; ++i)
    {
        chain.steps[i].pitch = static_cast<int8_t>(pitches[i % 4]);
        chain.steps[i].flags = static_cast<uint8_t>(i == 0 ? G | A | S : G | S);
    }
    MidiTrack track;
    track.fromPattern(chain, 100);
    struct Event { int tick, type, note; };
    std::vector<Event> expected;
    for (int i = 0; i < 16; ++i)
    {
        if (i >= 4)
            expected.push_back({ 24 * i, 8, 36 + pitches[i % 4] });
        expected.push_back({ 24 * i, 9, 36 + pitches[i % 4] });
    }
    for (int note : { 36, 39, 41, 43 })
        expected.push_back({ 384, 8, note });
    ASSERT_EQ(track.count, static_cast<int32_t>(expected.size()));   // 16 note-ons, 16 note-offs
    int tick = 0;
    for (int i = 0; i < track.count; ++i)
    {
        SCOPED_TRACE(i);
        tick += track.events[i].delta;
        EXPECT_EQ(tick, expected[static_cast<size_t>(i)].tick);
        EXPECT_EQ(track.events[i].type, expected[static_cast<size_t>(i)].type);
        EXPECT_EQ(track.events[i].data1, expected[static_cast<size_t>(i)].note);
        EXPECT_EQ(track.events[i].data2, 127);
    }
}

// Whatever the pattern, a note is never struck while it sounds, never ended while silent, and
// nothing sounds after the track: 5,000 patterns of random pitches (a few notes, so chains
// come back to them), gates, slides, accents, octaves, lengths and triplet flags.
TEST(MidiExport, EveryNoteOnHasItsOwnNoteOff)
{
    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int n = 0; n < 5000; ++n)
    {
        const int length = 1 + static_cast<int>(next(64));
        Pattern p = patternOf(length, {}, next(2) == 1);
        for (int i = 0; i < length; ++i)
        {
            p.steps[i].pitch = static_cast<int8_t>(static_cast<int>(next(4)) * 2 - 2);
            uint8_t flags = 0;
            if (next(4) != 0) flags |= G;
            if (next(2) == 0) flags |= S;
            if (next(4) == 0) flags |= A;
            if (next(6) == 0) flags |= U;
            if (next(6) == 0) flags |= D;
            p.steps[i].flags = flags;
        }
        MidiTrack track;
        track.fromPattern(p, 100);
        int sounding[128] = {};
        bool paired = true;
        for (int i = 0; i < track.count && paired; ++i)
        {
            const MidiTrackEvent& e = track.events[i];
            paired = e.delta >= 0 && (e.type == 9 ? sounding[e.data1]++ == 0 : sounding[e.data1]-- == 1);
        }
        for (int note = 0; note < 128 && paired; ++note)
            paired = sounding[note] == 0;
        ASSERT_TRUE(paired) << "pattern " << n << " (length " << length << ")";
    }
}
