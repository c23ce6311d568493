// Block processing: MIDI events between render segments, MIDI note output, block sizes,
// the capture ring, the output stages, analyser playback and real-time safety.

#include "AllocationCounter.h"
#include "MidiReceiver.h"
#include "ProcessorRig.h"
#include "RandomizerControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace
{

using Bytes = std::vector<int>;   // position, then the message bytes

// Runs `blocks` blocks of `size` samples and returns, per block that produced MIDI output,
// the block index and its events.
std::vector<std::pair<int, std::vector<Bytes>>> collectOutput(ProcessorRig& rig, int blocks, int size,
                                                              std::vector<MidiEvent> firstEvents = {})
{
    std::vector<std::pair<int, std::vector<Bytes>>> out;
    for (int b = 0; b < blocks; ++b)
    {
        rig.run(size, b == 0 ? firstEvents : std::vector<MidiEvent> {});
        auto events = rig.lastOutput();
        if (!events.empty())
            out.emplace_back(b, events);
    }
    return out;
}

// ---------------------------------------------------------------- MIDI output


// 120 BPM at 44.1 kHz: 5,512.5 samples per step. Started at sample 0, step 0 starts on the
// first tick (sample 0); its gate closes when the phase passes 0.5, on tick 2,757
// (2,757 / 5,512.5 > 0.5 > 2,756 / 5,512.5), i.e. sample 2,756; step 1 starts on tick
// 5,514, sample 5,513. Pattern 0 holds gated steps of pitch 0: note 36, unaccented
// velocity accentThreshold - 1 = 99.
TEST(MidiOutput, NoteOnAndOffAtTheGatesStartAndEndSampleExact)
{
    ProcessorRig rig(1);
    rig.proc().MidiOutput = 1;
    const auto out = collectOutput(rig, 5600, 1, { { 0, noteOn(0, 100) } });
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].first, 0);
    EXPECT_EQ(out[0].second, (std::vector<Bytes> { { 0, 0x90, 36, 99 } }));
    EXPECT_EQ(out[1].first, 2756);
    EXPECT_EQ(out[1].second, (std::vector<Bytes> { { 0, 0x80, 36, 0 } }));
    EXPECT_EQ(out[2].first, 5513);
    EXPECT_EQ(out[2].second, (std::vector<Bytes> { { 0, 0x90, 36, 99 } }));
}

// The same with 512-sample blocks and the starting note at sample 400 of block 0: the
// segment split puts the gate's end at sample 400 + 2,756 = 3,156 (block 6) and step 1 at
// 400 + 5,513 = 5,913 (block 11); every output event sits at sample 0 of its block.
TEST(MidiOutput, EventPositionSplitsTheBlock)
{
    ProcessorRig rig(512);
    rig.proc().MidiOutput = 1;
    const auto out = collectOutput(rig, 12, 512, { { 400, noteOn(0, 100) } });
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].first, 0);
    EXPECT_EQ(out[1].first, 6);
    EXPECT_EQ(out[1].second, (std::vector<Bytes> { { 0, 0x80, 36, 0 } }));
    EXPECT_EQ(out[2].first, 11);
}

TEST(MidiOutput, AccentsOctavesAndSlidesIntoTheSameNote)
{
    ProcessorRig rig(1);
    PluginProcessor& p = rig.proc();
    p.MidiOutput = 1;
    Pattern& pattern = rig.voice().patternBank[2];
    // step 0: pitch 3, octave up, slides into step 1 (same note, accented): 99 then 127,
    // the sounding note ended just before it is struck again.
    pattern.steps[0].pitch = 3;
    pattern.steps[0].flags = kStepGate | kStepUp | kStepSlide;
    pattern.steps[1].pitch = 3;
    pattern.steps[1].flags = kStepGate | kStepUp | kStepAccent;
    const auto out = collectOutput(rig, 5600, 1, { { 0, noteOn(2, 100) } });
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0].first, 0);
    EXPECT_EQ(out[0].second, (std::vector<Bytes> { { 0, 0x90, 51, 99 } }));
    EXPECT_EQ(out[1].first, 5513);
    EXPECT_EQ(out[1].second, (std::vector<Bytes> { { 0, 0x80, 51, 0 }, { 0, 0x90, 51, 127 } }));
}

// Slides that reach a sounding note with another velocity: the note is ended and struck
// again in the same block, never struck twice. C is pitch 0 (note 36), E pitch 4 (note 40);
// unaccented notes go out with 99, accented and carried accents with 127. Each pattern ends
// with a rest, and the run stops in the middle of it, when every gate has closed.
TEST(MidiOutput, ANoteThatChangesItsVelocityIsEndedBeforeItIsStruckAgain)
{
    constexpr uint8_t G = kStepGate, S = kStepSlide, A = kStepAccent;
    struct Step
    {
        int pitch;
        uint8_t flags;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;                    // then one rest
        std::map<int, std::vector<int>> noteOns;    // note -> velocities in order
    };
    const Case cases[] = {
        // 99; at step 1 off and 127; off at step 1's gate end
        { "C slide, C accent", { { 0, G | S }, { 0, G | A } }, { { 36, { 99, 127 } } } },
        // step 2 carries the accent: 127 again, already sounding, nothing new
        { "C slide, C accent slide, C", { { 0, G | S }, { 0, G | A | S }, { 0, G } }, { { 36, { 99, 127 } } } },
        // C goes on sounding under the chain; step 2 carries E's accent to C
        { "C slide, E accent slide, C", { { 0, G | S }, { 4, G | A | S }, { 0, G } },
          { { 36, { 99, 127 } }, { 40, { 127 } } } },
        { "C, E, C accent", { { 0, G }, { 4, G }, { 0, G | A } }, { { 36, { 99, 127 } }, { 40, { 99 } } } },
        { "C slide, C", { { 0, G | S }, { 0, G } }, { { 36, { 99 } } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorRig rig(64);
        rig.proc().MidiOutput = 1;
        Pattern& pattern = rig.voice().patternBank[4];
        const int length = static_cast<int>(c.steps.size()) + 1;
        pattern.setLength(length);
        for (int i = 0; i < length; ++i)
        {
            const bool rest = i == length - 1;
            pattern.steps[i].pitch = rest ? 0 : static_cast<int8_t>(c.steps[i].pitch);
            pattern.steps[i].flags = rest ? 0 : c.steps[i].flags;
        }
        std::map<int, std::vector<int>> noteOns;
        std::map<int, int> noteOffs;
        std::map<int, bool> sounding;
        const double end = (length - 0.5) * 5512.5;
        for (int done = 0; done < end; done += 64)
        {
            rig.run(64, done == 0 ? std::vector<MidiEvent> { { 0, noteOn(4, 100) } } : std::vector<MidiEvent> {});
            for (const Bytes& e : rig.lastOutput())
            {
                ASSERT_EQ(e.size(), 4u);
                const int note = e[2];
                if (e[1] == 0x90)
                {
                    EXPECT_FALSE(sounding[note]) << "note " << note << " struck while it sounds";
                    sounding[note] = true;
                    noteOns[note].push_back(e[3]);
                }
                else
                {
                    EXPECT_EQ(e[1], 0x80);
                    EXPECT_TRUE(sounding[note]) << "note " << note << " ended while silent";
                    sounding[note] = false;
                    ++noteOffs[note];
                }
            }
        }
        EXPECT_EQ(noteOns, c.noteOns);
        for (const auto& [note, velocities] : c.noteOns)
        {
            EXPECT_EQ(noteOffs[note], static_cast<int>(velocities.size())) << note;
            EXPECT_FALSE(sounding[note]) << note;
        }
    }
}

// An accented note (pitch 3, octave up: note 51) followed by a rest: note-on with 127 at
// the step's start (sample 0), note-off 0x80 51 0 when its gate closes (sample 2,756, as
// for the plain note above), and nothing for the rest.
TEST(MidiOutput, AccentedNoteOnAndItsNoteOff)
{
    ProcessorRig rig(1);
    rig.proc().MidiOutput = 1;
    Pattern& pattern = rig.voice().patternBank[3];
    pattern.steps[0].pitch = 3;
    pattern.steps[0].flags = kStepGate | kStepUp | kStepAccent;
    pattern.steps[1].pitch = 0;
    pattern.steps[1].flags = 0;
    const auto out = collectOutput(rig, 5600, 1, { { 0, noteOn(3, 100) } });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].first, 0);
    EXPECT_EQ(out[0].second, (std::vector<Bytes> { { 0, 0x90, 51, 127 } }));
    EXPECT_EQ(out[1].first, 2756);
    EXPECT_EQ(out[1].second, (std::vector<Bytes> { { 0, 0x80, 51, 0 } }));
}

TEST(MidiOutput, OffSendsNothingAndTheFirstBlockSendsNoStrayNoteOffs)
{
    ProcessorRig rig(512);
    PluginProcessor& p = rig.proc();
    // Nothing sounding: the first block with output on sends nothing at all.
    p.MidiOutput = 1;
    rig.run(512);
    EXPECT_TRUE(rig.lastOutput().empty());

    // Output off: incoming events are dropped and the sequencer's notes are not sent.
    p.MidiOutput = 0;
    rig.run(512, { { 0, noteOn(0, 100) }, { 10, controller(7, 5) } });
    EXPECT_TRUE(rig.lastOutput().empty());
    EXPECT_EQ(rig.voice().running, 1);
}

TEST(MidiOutput, StoppingTheSequencerEndsItsNote)
{
    ProcessorRig rig(512);
    rig.proc().MidiOutput = 1;
    rig.run(512, { { 0, noteOn(0, 100) } });
    ASSERT_EQ(rig.lastOutput(), (std::vector<Bytes> { { 0, 0x90, 36, 99 } }));
    rig.run(512, { { 100, noteOff(0) } });
    EXPECT_EQ(rig.lastOutput(), (std::vector<Bytes> { { 0, 0x80, 36, 0 } }));
}

// The host bypasses the plug-in while notes of the MIDI output sound, and calls
// processBlockBypassed instead of processBlock. A receiver model holds what it is sent. One
// bypassed block later it holds nothing; nothing more goes out while bypassed, and the audio is
// the framework's bypassed block (silence); after the bypass no note-off goes out for a note it
// no longer holds, and the output goes on. 120 BPM, 512-sample blocks: step k starts near
// sample 5,512.5 k, a gate closes 2,756 samples after its step starts. Pattern 5: step 0 C
// (note 36), step 1 E (note 40), step 2 a rest; step 3 C again.
TEST(MidiOutput, BypassEndsTheNotesTheOutputLeftSounding)
{
    constexpr int kBlock = 512;
    constexpr uint8_t G = kStepGate, S = kStepSlide;
    struct Case
    {
        const char* name;
        uint8_t firstStep;     // step 0's flags
        int bypassFrom;        // the first bypassed block
        int bypassedBlocks;
        std::set<int> heldAtBypass;
    };
    const Case cases[] = {
        // block 2 ends at sample 1,536: C's gate is open
        { "a plain note", G, 2, 20, { 36 } },
        // block 12 (6,144 to 6,656): C slides into E and goes on sounding under it
        { "a held slide", G | S, 12, 20, { 36, 40 } },
        // the voice is where the bypass left it: E's gate is still open and E is struck anew
        { "a held slide, back at once", G | S, 12, 1, { 36, 40 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorRig rig(kBlock);
        PluginProcessor& p = rig.proc();
        p.MidiOutput = 1;
        Pattern& pattern = rig.voice().patternBank[5];
        pattern.setLength(4);
        const struct { int pitch; uint8_t flags; } steps[4] = { { 0, c.firstStep }, { 4, G }, { 0, 0 }, { 0, G } };
        for (int i = 0; i < 4; ++i)
        {
            pattern.steps[i].pitch = static_cast<int8_t>(steps[i].pitch);
            pattern.steps[i].flags = steps[i].flags;
        }

        MidiReceiver receiver;
        std::set<int>& held = receiver.held;
        int& noteOns = receiver.noteOns;
        auto receive = [&] { return receiver.receive(rig.midi); };
        auto bypassed = [&]
        {
            rig.buffer.setSize(2, kBlock, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill(rig.buffer.getWritePointer(ch), 0.5f, kBlock);
            rig.midi.clear();
            AllocationScope scope;
            p.processBlockBypassed(rig.buffer, rig.midi);
            EXPECT_EQ(scope.allocations(), 0u);
            EXPECT_EQ(rig.buffer.getMagnitude(0, kBlock), 0.0f) << "the bypassed block is silent";
            return receive();
        };

        for (int b = 0; b < c.bypassFrom; ++b)
        {
            rig.run(kBlock, b == 0 ? std::vector<MidiEvent> { { 0, noteOn(5, 100) } } : std::vector<MidiEvent> {});
            receive();
        }
        ASSERT_EQ(held, c.heldAtBypass);

        EXPECT_EQ(bypassed(), static_cast<int>(c.heldAtBypass.size()));
        EXPECT_TRUE(held.empty());
        int sentWhileBypassed = 0;
        for (int b = 1; b < c.bypassedBlocks; ++b)
            sentWhileBypassed += bypassed();
        EXPECT_EQ(sentWhileBypassed, 0);

        noteOns = 0;
        for (int b = 0; b < 60; ++b)
        {
            rig.run(kBlock);
            receive();
        }
        EXPECT_GE(noteOns, 2) << "the output goes on after the bypass";
        EXPECT_EQ(rig.voice().running, 1);
    }
}

// Incoming MIDI while the host bypasses the plug-in. A bypassed block starts nothing, but what
// lets go counts (a key released, the hold pedal up, All Notes Off, All Sound Off), and nothing
// that came in goes out. Each row: four blocks with the row's events in block 0 (the
// sequencer's notes go out), four bypassed blocks with the row's events in the second, then
// sixty blocks with the row's later events. The receiver of the MIDI output holds nothing at
// the end, no note-on ever came out of a bypassed block, every bypassed block is silent and
// allocates nothing, the sequencer is stopped and nothing sounds in the last twelve blocks (more
// than a step, so a running sequencer strikes a note in them), no pattern of the bank changed,
// and the current pattern is the row's. What sounds is measured as a block's swing (largest
// minus smallest sample): a stopped voice leaves an offset that the drive stage's 0.7 Hz
// high-pass takes seconds to remove (time constant 44,100 / (2 pi 0.7), about 10,000 samples,
// so a few thousandths move by some 5 % in a block), while a struck note or a held one in note
// mode swings by more than 0.01 with the defaults. Silence: a swing of at most 1e-4.
TEST(BypassedBlock, WhatLetsGoCountsAndNothingThatCameInGoesOut)
{
    constexpr int kBlock = 512;
    constexpr int kAfter = 60;
    constexpr int kLastBlocks = 12;   // 6,144 samples: more than a step (5,512.5)
    struct Later
    {
        int block;   // counted from the first block after the bypass
        MidiEvent event;
    };
    struct Case
    {
        const char* name;
        int midiMode;
        int midiOutput;
        std::vector<MidiEvent> before;
        std::vector<MidiEvent> bypassed;
        std::vector<Later> after;
        bool soundsAtBypass;   // the voice sounds in the last block before the bypass
        int pattern;           // the current pattern at the end
        int stillHeld;         // the key the held-key table still counts at the end, or -1
    };
    const Case cases[] = {
        // Key 5 runs pattern 5; its release would stop it, and sends nothing out.
        { "pattern mode: the running key released", kMidiModePattern, 1, { { 0, noteOn(5, 100) } },
          { { 100, noteOff(5) } }, {}, true, 5, -1 },
        // The release as a note-on with velocity 0.
        { "pattern mode: released by a note-on with velocity 0", kMidiModePattern, 1, { { 0, noteOn(5, 100) } },
          { { 100, noteOn(5, 0) } }, {}, true, 5, -1 },
        { "note mode: the played key released", kMidiModeNote, 1, { { 0, noteOn(48, 100) } },
          { { 100, noteOff(48) } }, {}, true, 0, -1 },
        // All Notes Off and All Sound Off stop and release the voice; like outside a bypass,
        // they leave the held-key table as it is.
        { "pattern mode: All Notes Off", kMidiModePattern, 1, { { 0, noteOn(5, 100) } },
          { { 100, controller(123, 0) } }, {}, true, 5, 5 },
        { "note mode: All Sound Off", kMidiModeNote, 1, { { 0, noteOn(48, 100) } },
          { { 100, controller(120, 0) } }, {}, true, 0, 48 },
        // The pedal held down switches step recording on; released while bypassed, it is
        // off again, so the next key selects and runs pattern 5 instead of being written
        // into pattern 0.
        { "the pedal released, then a key selects a pattern", kMidiModePattern, 1, { { 0, controller(64, 127) } },
          { { 100, controller(64, 0) } }, { { 0, { 0, noteOn(5, 100) } }, { 10, { 0, noteOff(5) } } }, false, 5, -1 },
        // A key pressed while bypassed starts nothing and does not come out of the output;
        // its release after the bypass is not passed on either.
        { "a key pressed while bypassed, released after, output on", kMidiModePattern, 1, {},
          { { 100, noteOn(7, 100) } }, { { 0, { 50, noteOff(7) } } }, false, 0, -1 },
        { "a key pressed while bypassed, released after, output off", kMidiModePattern, 0, {},
          { { 100, noteOn(7, 100) } }, { { 0, { 50, noteOff(7) } } }, false, 0, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorRig rig(kBlock);
        PluginProcessor& p = rig.proc();
        p.setMidiMode(c.midiMode);
        p.MidiOutput = c.midiOutput;
        Synth303& v = rig.voice();
        std::vector<Pattern> bank(Synth303::kPatternBankSize);
        for (int i = 0; i < Synth303::kPatternBankSize; ++i)
            bank[static_cast<size_t>(i)].copyFrom(v.patternBank[i]);

        MidiReceiver receiver;
        for (int b = 0; b < 4; ++b)
        {
            rig.run(kBlock, b == 0 ? c.before : std::vector<MidiEvent> {});
            receiver.receive(rig.midi);
        }
        if (c.soundsAtBypass)
        {
            EXPECT_GT(rig.buffer.findMinMax(0, 0, kBlock).getLength(), 0.01f) << "nothing sounds before the bypass";
        }

        for (int b = 0; b < 4; ++b)
        {
            rig.buffer.setSize(2, kBlock, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill(rig.buffer.getWritePointer(ch), 0.5f, kBlock);
            rig.midi.clear();
            if (b == 1)
            {
                for (const MidiEvent& e : c.bypassed)
                    rig.midi.addEvent(e.message, e.position);
            }
            {
                AllocationScope scope;
                p.processBlockBypassed(rig.buffer, rig.midi);
                EXPECT_EQ(scope.allocations(), 0u) << "bypassed block " << b;
            }
            EXPECT_EQ(rig.buffer.getMagnitude(0, kBlock), 0.0f) << "bypassed block " << b;
            const int noteOnsBefore = receiver.noteOns;
            receiver.receive(rig.midi);
            EXPECT_EQ(receiver.noteOns, noteOnsBefore) << "a note-on came out of bypassed block " << b;
        }

        float lastSwing = 0.0f;
        for (int b = 0; b < kAfter; ++b)
        {
            std::vector<MidiEvent> events;
            for (const Later& later : c.after)
            {
                if (later.block == b)
                    events.push_back(later.event);
            }
            rig.run(kBlock, events);
            receiver.receive(rig.midi);
            if (b >= kAfter - kLastBlocks)
                lastSwing = std::max(lastSwing, rig.buffer.findMinMax(0, 0, kBlock).getLength());
        }

        EXPECT_TRUE(receiver.held.empty()) << "the receiver holds " << receiver.held.size() << " notes";
        EXPECT_EQ(v.running, 0) << "the sequencer plays on";
        EXPECT_LE(lastSwing, 1e-4f) << "the voice sounds on";
        EXPECT_EQ(v.currentPattern, c.pattern);
        std::vector<int> changed;
        for (int i = 0; i < Synth303::kPatternBankSize; ++i)
        {
            if (std::memcmp(&bank[static_cast<size_t>(i)], &v.patternBank[i], sizeof(Pattern)) != 0)
                changed.push_back(i);
        }
        EXPECT_EQ(changed, std::vector<int> {}) << "patterns changed";
        for (int key = 0; key < 128; ++key)
            EXPECT_EQ(p.heldVelocities[key] != 0, key == c.stillHeld) << "key " << key;
        EXPECT_EQ(v.stepRecord, 0);
    }
}

// What lets go in a bypassed block is taken where processBlock takes an event: from sample 0
// to the block's last sample; an event before the block or at or after its end is skipped
// (a block of no samples takes none). Key 5 runs pattern 5; only a release taken stops it.
TEST(BypassedBlock, TakesWhatLetsGoWhereProcessBlockTakesEvents)
{
    struct Case
    {
        int blockSize;
        int position;
        bool taken;
    };
    const Case cases[] = {
        { 512, -1, false }, { 512, 0, true }, { 512, 511, true }, { 512, 512, false }, { 512, 900, false },
        { 0, 0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << " samples, release at " << c.position);
        ProcessorRig rig(512);
        rig.run(512, { { 0, noteOn(5, 100) } });
        ASSERT_EQ(rig.voice().running, 1);
        rig.buffer.setSize(2, c.blockSize, false, false, true);
        rig.midi.clear();
        rig.midi.addEvent(noteOff(5), c.position);
        rig.proc().processBlockBypassed(rig.buffer, rig.midi);
        EXPECT_EQ(rig.voice().running, c.taken ? 0 : 1);
        EXPECT_EQ(rig.proc().heldVelocities[5], c.taken ? 0 : 100);
        EXPECT_EQ(rig.midi.getNumEvents(), 0) << "an incoming event went out";
    }
}

// ---------------------------------------------------------------- events and segments

TEST(Segments, EventsAtOnePositionAreAllHandledAndOutsideTheBlockNone)
{
    ProcessorRig rig(512);
    Synth303& v = rig.voice();
    juce::MidiBuffer& midi = rig.midi;
    rig.buffer.setSize(2, 512, false, false, true);
    midi.clear();
    midi.addEvent(noteOn(5, 100), 100);
    midi.addEvent(noteOn(7, 100), 100);
    midi.addEvent(noteOn(9, 100), 512);   // at position n: dropped
    midi.addEvent(noteOn(11, 100), 700);  // after it: dropped
    rig.proc().processBlock(rig.buffer, midi);
    EXPECT_EQ(v.currentPattern, 7);
    EXPECT_EQ(rig.proc().heldVelocities[5], 100);
    EXPECT_EQ(rig.proc().heldVelocities[9], 0);
    EXPECT_EQ(rig.proc().heldVelocities[11], 0);
    // Both starts at sample 100; 412 samples of the clock after them.
    EXPECT_NEAR(v.stepPhase, 412.0 / 5512.5, 1e-9);

    midi.clear();
    midi.addEvent(noteOn(20, 100), -3);   // before the block: skipped
    midi.addEvent(noteOn(21, 100), 0);
    rig.proc().processBlock(rig.buffer, midi);
    EXPECT_EQ(rig.proc().heldVelocities[20], 0);
    EXPECT_EQ(v.currentPattern, 21);
}

TEST(Segments, OneByteMessagesInTheBufferAreHarmless)
{
    ProcessorRig rig(512);
    juce::MidiBuffer& midi = rig.midi;
    rig.buffer.setSize(2, 512, false, false, true);
    midi.clear();
    const uint8_t noteOnStatus = 0x90;
    const uint8_t clock = 0xF8;
    midi.addEvent(&noteOnStatus, 1, 10);
    midi.addEvent(&clock, 1, 20);
    rig.proc().lastMidiData1 = 42;
    rig.proc().processBlock(rig.buffer, midi);
    EXPECT_EQ(rig.proc().lastMidiData1, 42);
    EXPECT_EQ(rig.voice().running, 0);
}

// ---------------------------------------------------------------- block sizes and channels

TEST(BlockSizes, AnySizeAndEveryEngineStayInsideTheBuffers)
{
    for (int engine : { 2, 5, 4, 0, 9, -1 })
    {
        ProcessorRig rig(65536);
        PluginProcessor& p = rig.proc();
        p.EmulationEngine = engine;
        p.probeChannel = 3;
        p.MidiOutput = 1;
        rig.voice().start();
        for (int n : { 1, 7, 22050, 22051, 44100, 65536, 88201, 512 })
        {
            if (n > ProcessorRig::kMaxBlock)
                continue;
            rig.run(n, { { n - 1, noteOn(1, 100) } });
            const float* out = rig.buffer.getReadPointer(0);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(std::isfinite(out[i]) && std::fabs(out[i]) <= 0.99f) << engine << " " << n << " " << i;
            EXPECT_GE(p.captureIndex, 0);
            EXPECT_LE(p.captureIndex, PluginProcessor::kBufferLength);
        }
    }
}

TEST(BlockSizes, NoOutputChannelStillRunsTheClockAndMidi)
{
    ProcessorRig rig(512, 0);
    rig.proc().MidiOutput = 1;
    rig.run(512, { { 0, noteOn(0, 100) } });
    EXPECT_EQ(rig.voice().running, 1);
    EXPECT_EQ(rig.lastOutput(), (std::vector<Bytes> { { 0, 0x90, 36, 99 } }));
    EXPECT_NEAR(rig.voice().stepPhase, 512.0 / 5512.5, 1e-9);
}

TEST(BlockSizes, MonoBufferGetsTheSameAsTheFirstChannelOfStereo)
{
    ProcessorRig mono(512, 1), stereo(512, 2);
    for (ProcessorRig* rig : { &mono, &stereo })
    {
        rig->setParameter(kParameterIndexCutoff, 0.6f);
        rig->setParameter(kParameterIndexEnvmod, 0.5f);
        rig->run(512, { { 0, noteOn(0, 100) } });
        for (int b = 0; b < 8; ++b)
            rig->run(512);
    }
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ(mono.buffer.getSample(0, i), stereo.buffer.getSample(0, i)) << i;
        ASSERT_EQ(stereo.buffer.getSample(1, i), stereo.buffer.getSample(0, i)) << i;
    }
}

// ---------------------------------------------------------------- capture

// 120 BPM, 44.1 kHz: 16 steps are 88,200 samples, so the ring wraps there.
TEST(Capture, RingWrapsAfterSixteenSteps)
{
    ProcessorRig rig(441);
    PluginProcessor& p = rig.proc();
    rig.voice().start();
    for (int b = 0; b < 200; ++b)
        rig.run(441);
    EXPECT_EQ(p.captureIndex, 88200);
    rig.run(441);
    EXPECT_EQ(p.captureIndex, 441);

    // Stopped: nothing is recorded.
    rig.run(441, { { 0, controller(123, 0) } });
    const int index = p.captureIndex;
    rig.run(441);
    EXPECT_EQ(p.captureIndex, index);

    // A probe channel outside 0..15 records nothing either.
    rig.voice().start();
    p.probeChannel = 16;
    rig.run(441);
    EXPECT_EQ(p.captureIndex, index);
}

// ---------------------------------------------------------------- output stages

class OutputStages : public ::testing::Test
{
protected:
    OutputStages()
    {
        rig.setParameter(kParameterIndexVolume, 1.0f);
        rig.proc().handOverToVoice(0, 0, 44100.0);
    }
    void run() { rig.proc().applyOutputStages(block.data(), static_cast<int>(block.size()), 44100.0); }
    // A Nyquist-rate square alternating between a and b: the drive stage's 0.7 Hz high-pass
    // and the bass stage leave it as it is. 300 samples let the volume smoother (0.1 per
    // sample) and the bass/treble smoothers settle.
    void alternate(float a, float b)
    {
        block.assign(300, 0.0f);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = (i % 2 == 0) ? a : b;
    }
    ProcessorRig rig;
    std::vector<float> block;
};

TEST_F(OutputStages, LimiterAtPointNineNine)
{
    for (float level : { 1.5f, 2.0f })
    {
        alternate(level, -level);
        run();
        EXPECT_EQ(block[298], 0.99f) << level;
        EXPECT_EQ(block[299], -0.99f) << level;
    }

    rig.proc().OutputClipping = 0;
    for (float level : { 1.5f, -2.0f })
    {
        alternate(level, -level);
        run();
        EXPECT_NEAR(block[298], level, 2e-3);
        EXPECT_NEAR(block[299], -level, 2e-3);
    }
}

// Volume 0.75 gives the gain 0.5625 once the smoother has settled.
TEST_F(OutputStages, VolumeIsSquared)
{
    rig.setParameter(kParameterIndexVolume, 0.75f);
    alternate(0.5f, -0.5f);
    run();
    EXPECT_NEAR(block[298], 0.5f * 0.5625f, 1e-3);
    EXPECT_NEAR(block[299], -0.5f * 0.5625f, 1e-3);
}

// Bass and treble at 0.5, no drive, Volume 1 (gain 1 once the smoother has settled): a
// 1 kHz tone passes unchanged apart from the drive stage's 0.7 Hz high-pass.
TEST_F(OutputStages, NeutralSettingsAreTransparent)
{
    block.assign(4410, 0.0f);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0));
    const std::vector<float> input = block;
    run();
    for (size_t i = 2000; i < block.size(); ++i)
        ASSERT_NEAR(block[i], input[i], 2e-3) << i;
}

// Bass Boost at 1 adds twice the low-passed signal: a slow square gains about 3x.
TEST_F(OutputStages, BassBoostRaisesLowFrequencies)
{
    rig.setParameter(kParameterIndexBassBoost, 1.0f);
    block.assign(4410, 0.0f);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = ((i / 441) % 2 == 0) ? 0.1f : -0.1f;   // 50 Hz
    rig.proc().OutputClipping = 0;
    run();
    float peak = 0.0f;
    for (size_t i = 2205; i < block.size(); ++i)
        peak = std::max(peak, std::fabs(block[i]));
    EXPECT_GT(peak, 0.2f);
}

// Treble Boost on a Nyquist-rate square of +-0.3 (Bass Boost 0.5, so y = x): the treble
// low-pass (coefficient c2 = 1 - 0.5^k, k = 44100 / rate as a float) settles at
// +-L with L = c2 / (2 - c2) x 0.3, after which the output is y + (y - L)(t - 0.5) x 2.
//   44.1 kHz: c2 = 0.5, L = 0.1:                    t = 1 -> 0.5,      t = 0 -> 0.1
//   48 kHz:   k = 0.91875, c2 = 0.4710329, L = 0.0924218: t = 1 -> 0.5075782, t = 0 -> 0.0924218
TEST_F(OutputStages, TrebleBoostByTheRateScaledLowPass)
{
    struct Case { double rate; float treble; float high; };
    const Case cases[] = {
        { 44100.0, 1.0f, 0.5f },       { 44100.0, 0.0f, 0.1f },
        { 48000.0, 1.0f, 0.5075782f }, { 48000.0, 0.0f, 0.0924218f },
    };
    for (const Case& c : cases)
    {
        ProcessorRig fresh;
        fresh.setParameter(kParameterIndexVolume, 1.0f);
        fresh.setParameter(kParameterIndexTrebleBoost, c.treble);
        fresh.proc().handOverToVoice(0, 0, c.rate);
        std::vector<float> square(300);
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = (i % 2 == 0) ? 0.3f : -0.3f;
        fresh.proc().applyOutputStages(square.data(), static_cast<int>(square.size()), c.rate);
        EXPECT_NEAR(square[298], c.high, 1e-4) << c.rate << " " << c.treble;
        EXPECT_NEAR(square[299], -c.high, 1e-4) << c.rate << " " << c.treble;
    }

    // Without the improved emulation the stage is skipped: the square passes at gain 1.
    rig.setParameter(kParameterIndexTrebleBoost, 1.0f);
    rig.proc().ImprovedEmulation = 0;
    alternate(0.3f, -0.3f);
    run();
    EXPECT_NEAR(block[298], 0.3f, 1e-4);
    EXPECT_NEAR(block[299], -0.3f, 1e-4);
}

// An EmulationEngine outside 0..8 (from "Config.ini" or a restored state) renders nothing:
// with a running sequencer and every output stage active the voice stays silent, while the
// analyser's file is still mixed in after the stages (file 0.1 0.2 0.3 0.4 at the output
// rate, so sample i of each 32-sample block is entry i mod 4).
TEST(BlockSizes, UnknownEngineRendersSilenceButPlaybackStillAdds)
{
    for (int engine : { 9, -1, 2147483647, -2147483647 - 1 })
    {
        ProcessorRig rig(32);
        PluginProcessor& p = rig.proc();
        p.EmulationEngine = engine;
        p.ImprovedEmulation = 0;
        rig.setParameter(kParameterIndexVolume, 1.0f);
        auto file = AnalyserAudio::create(1, 4, 44100.0);
        for (int i = 0; i < 4; ++i)
            file->samples.setSample(0, i, 0.1f * static_cast<float>(i + 1));
        p.setAnalyserAudio(std::move(file));
        p.analyserPlayback = 1;
        rig.run(32, { { 0, noteOn(0, 100) } });
        ASSERT_EQ(rig.voice().running, 1);
        for (int b = 0; b < 20; ++b)
        {
            rig.run(32);
            for (int i = 0; i < 32; ++i)
            {
                const float expected = 0.1f * static_cast<float>(i % 4 + 1);
                ASSERT_NEAR(rig.buffer.getSample(0, i), expected, 1e-6) << engine << " " << b << " " << i;
                ASSERT_EQ(rig.buffer.getSample(1, i), rig.buffer.getSample(0, i)) << engine;
            }
        }
    }
}

// The velocity byte of MIDI output is the low byte of the stored velocity, limited to 127;
// note-on for a velocity above 0, note-off otherwise; only changed notes are sent.
TEST(MidiOutput, VelocityByteIsTheLowByteLimitedTo127)
{
    ProcessorRig rig(32);
    PluginProcessor& p = rig.proc();
    Synth303& v = rig.voice();
    struct Case { int note; int before; int velocity; std::vector<int> bytes; };
    const Case cases[] = {
        { 10, 0, 300, { 0, 0x90, 10, 44 } },      // 300 = 0x12C: low byte 0x2C
        { 11, 0, 200, { 0, 0x90, 11, 127 } },     // 0xC8 -> 127
        { 12, 0, 127, { 0, 0x90, 12, 127 } },
        { 13, 0, 1, { 0, 0x90, 13, 1 } },
        { 14, 99, 0, { 0, 0x80, 14, 0 } },
        { 15, 99, -1, { 0, 0x80, 15, 127 } },     // not above 0: a note-off, low byte 0xFF -> 127
        { 16, 99, 99, {} },                       // unchanged: nothing
    };
    for (const Case& c : cases)
    {
        std::fill(std::begin(v.midiOutVelocity), std::end(v.midiOutVelocity), 0);
        std::fill(std::begin(p.midiOutNoteState), std::end(p.midiOutNoteState), 0);
        v.midiOutVelocity[c.note] = c.velocity;
        p.midiOutNoteState[c.note] = c.before;
        rig.midi.clear();
        p.writeMidiOutput(rig.midi);
        const auto out = rig.lastOutput();
        if (c.bytes.empty())
        {
            EXPECT_TRUE(out.empty()) << c.note;
        }
        else
        {
            ASSERT_EQ(out.size(), 1u) << c.note;
            EXPECT_EQ(out[0], c.bytes) << c.note;
        }
        EXPECT_EQ(p.midiOutNoteState[c.note], c.velocity) << c.note;
    }
}

// ---------------------------------------------------------------- analyser playback

// A 48 kHz file at 44.1 kHz advances 48000 / 44100 samples per output sample and wraps at
// its end: positions 0, 1.088, 2.177, ..., 9.796, then 10.884 >= 10 -> 0.
TEST(AnalyserPlayback, LoopsTheFileAtItsRate)
{
    ProcessorRig rig(32);
    PluginProcessor& p = rig.proc();
    rig.setParameter(kParameterIndexVolume, 0.0f);
    auto file = AnalyserAudio::create(1, 10, 48000.0);
    for (int i = 0; i < 10; ++i)
        file->samples.setSample(0, i, 100.0f + static_cast<float>(i));
    p.setAnalyserAudio(std::move(file));
    p.analyserPlayback = 1;
    rig.run(32);
    const int expected[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1 };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(rig.buffer.getSample(0, i), 100.0f + static_cast<float>(expected[i]), 1e-3) << i;
        EXPECT_EQ(rig.buffer.getSample(1, i), rig.buffer.getSample(0, i)) << i;
    }

    // A damaged position, or a length on the message side that is not the file's, never
    // reads outside the file: the audio thread goes by the file it plays.
    p.analyserPlayPosition.seek(-50.0);
    p.analyserFileLength = 10000000;
    rig.run(32);
    EXPECT_NEAR(rig.buffer.getSample(0, 0), 100.0f, 1e-3);
    p.analyserPlayPosition.seek(9.5);
    rig.run(32);
    EXPECT_NEAR(rig.buffer.getSample(0, 0), 109.0f, 1e-3);
    EXPECT_NEAR(rig.buffer.getSample(0, 1), 100.0f, 1e-3);   // 10.588 >= 10: wrapped
}

// ---------------------------------------------------------------- real-time safety

TEST(RealTime, ProcessBlockAllocatesNothing)
{
    ProcessorRig rig(256);
    PluginProcessor& p = rig.proc();
    rig.attachPlayHead();
    rig.playHead.playing = true;
    p.MidiOutput = 1;
    p.VCANoise = 1;
    p.midiLearnActive = 1;
    p.midiLearnTarget = kParameterIndexCutoff;
    p.MidiCCMap[30] = kRandomizerGateDensity;
    p.MidiKeyMap[100] = kCmdTransposeUp;
    p.AdvancedRandom.apply = 1;
    rig.setParameter(kParameterIndexDistort, 0.5f);
    for (int b = 0; b < 4; ++b)   // let the framework's buffers settle
        rig.run(256, { { 0, noteOn(0, 100) }, { 3, controller(20, b) } });

    AllocationScope scope;
    for (int b = 0; b < 2000; ++b)
    {
        rig.playHead.ppq = b * 256.0 / 22050.0;
        if (b == 1000)
            p.midiLearnActive = 0;
        if (b == 1200)
            p.setEmulationEngine(5);   // taken over (with the voice reset) at the next block
        if (b == 1700)
            p.setEmulationEngine(7);
        rig.buffer.setSize(2, 256, false, false, true);
        rig.midi.clear();
        if (b % 50 == 0)
        {
            const uint8_t on[3] = { 0x90, static_cast<uint8_t>(b % 20), 100 };
            const uint8_t cc[3] = { 0xB0, static_cast<uint8_t>(b % 2 ? 20 : 30), static_cast<uint8_t>(b % 128) };
            const uint8_t key[3] = { 0x90, 100, 90 };
            const uint8_t bend[3] = { 0xE0, 0, static_cast<uint8_t>(b % 128) };
            rig.midi.addEvent(on, 3, 0);
            rig.midi.addEvent(cc, 3, 17);
            rig.midi.addEvent(key, 3, 40);
            rig.midi.addEvent(bend, 3, 200);
        }
        p.processBlock(rig.buffer, rig.midi);
        if (b == 1500)
            rig.playHead.playing = false;
        if (b == 1600)
            rig.playHead.playing = true;   // a transport start restarts the voice
    }
    EXPECT_EQ(scope.allocations(), 0u);
}

// Play Wave runs while files are loaded and the position is moved: the blocks that take a new
// file or a seek over allocate nothing either (the files are built and freed by the loading
// thread, outside the scope).
TEST(RealTime, TakingOverAnAnalyserFileAllocatesNothing)
{
    ProcessorRig rig(256);
    PluginProcessor& p = rig.proc();
    rig.setParameter(kParameterIndexVolume, 0.0f);
    p.analyserPlayback = 1;
    for (int b = 0; b < 4; ++b)   // let the framework's buffers settle
        rig.run(256);

    std::size_t allocations = 0;
    for (int k = 0; k < 6; ++k)
    {
        auto file = AnalyserAudio::create(1 + k % 2, 1000 + 3000 * k, 44100.0 + 2000.0 * k);
        juce::FloatVectorOperations::fill(file->samples.getWritePointer(0), 0.01f * static_cast<float>(k + 1),
                                          file->getLength());
        p.setAnalyserAudio(std::move(file));
        AllocationScope scope;
        for (int b = 0; b < 3; ++b)
        {
            if (b == 1)
                p.analyserPlayPosition.seek(100.0 * k);   // a block that takes a seek
            rig.run(256);
        }
        allocations += scope.allocations();
        EXPECT_NEAR(rig.buffer.getSample(0, 255), 0.01f * static_cast<float>(k + 1), 1e-4f);
        p.releaseUnusedAnalyserAudio();
    }
    EXPECT_EQ(allocations, 0u);
}

} // namespace

namespace
{

// An engine change from the message thread resets the voice only at the next block's start.
TEST(EngineChange, TakesEffectAtTheNextBlockStart)
{
    ProcessorRig rig(512);
    PluginProcessor& p = rig.proc();
    Synth303& v = rig.voice();
    rig.run(512);
    v.stepSampleCounter = 12345;   // stopped: only a reset changes it
    p.setEmulationEngine(7);
    EXPECT_EQ(v.stepSampleCounter, 12345);
    rig.run(512);
    EXPECT_EQ(v.stepSampleCounter, Synth303::kCounterIdle);

    // The same index again: no reset.
    v.stepSampleCounter = 12345;
    p.setEmulationEngine(7);
    rig.run(512);
    EXPECT_EQ(v.stepSampleCounter, 12345);
}

} // namespace
