// Block processing: MIDI events between render segments, MIDI note output, block sizes,
// the capture ring, the output stages, analyser playback and real-time safety.

#include "AllocationCounter.h"
#include "ProcessorRig.h"
#include "RandomizerControl.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // step 0: pitch 3, octave up, slides into step 1 (same note, accented): 99 then 127
    // with no note-off between them.
    pattern.steps[0].pitch = 3;
    pattern.steps[0].flags = kStepGate | kStepUp | kStepSlide;
    pattern.steps[1].pitch = 3;
    pattern.steps[1].flags = kStepGate | kStepUp | kStepAccent;
    const auto out = collectOutput(rig, 5600, 1, { { 0, noteOn(2, 100) } });
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0].first, 0);
    EXPECT_EQ(out[0].second, (std::vector<Bytes> { { 0, 0x90, 51, 99 } }));
    EXPECT_EQ(out[1].first, 5513);
    EXPECT_EQ(out[1].second, (std::vector<Bytes> { { 0, 0x90, 51, 127 } }));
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

// ---------------------------------------------------------------- analyser playback

// A 48 kHz file at 44.1 kHz advances 48000 / 44100 samples per output sample and wraps at
// its end: positions 0, 1.088, 2.177, ..., 9.796, then 10.884 >= 10 -> 0.
TEST(AnalyserPlayback, LoopsTheFileAtItsRate)
{
    ProcessorRig rig(32);
    PluginProcessor& p = rig.proc();
    rig.setParameter(kParameterIndexVolume, 0.0f);
    for (int i = 0; i < 10; ++i)
        p.analyserFileBuffer.setSample(0, i, 100.0f + static_cast<float>(i));
    p.analyserFileLength = 10;
    p.analyserFileRate = 48000.0;
    p.analyserPlayback = 1;
    rig.run(32);
    const int expected[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1 };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(rig.buffer.getSample(0, i), 100.0f + static_cast<float>(expected[i]), 1e-3) << i;
        EXPECT_EQ(rig.buffer.getSample(1, i), rig.buffer.getSample(0, i)) << i;
    }

    // A damaged position or a length beyond the buffer never reads outside it.
    p.analyserPlayPosition = -50.0;
    p.analyserFileLength = 10000000;
    rig.run(32);
    EXPECT_NEAR(rig.buffer.getSample(0, 0), 100.0f, 1e-3);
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
    }
    EXPECT_EQ(scope.allocations(), 0u);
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
