// Host sync: tempo, transport, step and phase from the host's position, stop when the host
// stops or moves while stopped, triplets, loops and positions before the song start.

#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{

class HostSync : public ::testing::Test
{
protected:
    HostSync() { rig.attachPlayHead(); }

    ProcessorRig rig;
    PluginProcessor& p = rig.proc();
    Synth303& v = rig.voice();
    FakePlayHead& head = rig.playHead;

    // Runs only the host-sync step and returns the host-driven flag.
    int sync(int& runRequest) { return p.syncToHost(runRequest); }
    int sync()
    {
        int g = v.runRequest;
        return sync(g);
    }
};

// Step and fraction of a playing host, for one block's sync step.
TEST_F(HostSync, StepAndFractionFromThePosition)
{
    struct Case
    {
        double ppq;
        int length;
        bool triplet;
        int step;
        double fraction;
    };
    const Case cases[] = {
        { 2.5, 16, false, 10, 0.0 },    // 38,400 ticks / 3,840
        { 2.5, 8, false, 2, 0.0 },      // 10 mod 8
        { 2.3, 16, false, 9, 0.2 },     // 35,328 ticks: 9.2 steps
        { 1.0, 16, true, 3, 0.0 },      // T = 15,360 x 0.75 = 11,520
        { 7.75, 16, false, 15, 0.0 },   // 119,040 ticks: step 31 -> 15
        { 4.0, 16, false, 0, 0.0 },     // one bar
        { 5.0625, 16, false, 4, 0.25 }, // 77,760 ticks: 20.25 steps
        // Before the song start: counted downward from step 0, never negative.
        { -0.125, 16, false, 15, 0.5 }, // -1,920 ticks: half way through step -1
        { -4.0, 16, false, 0, 0.0 },    // -16 steps
        { -0.25, 3, false, 2, 0.0 },    // step -1 of a 3-step pattern
        { -1.0e12, 16, false, 0, 0.0 }, // far beyond the int range, still a valid step
    };
    for (const Case& c : cases)
    {
        Pattern& pattern = v.getCurrentPattern();
        pattern.setLength(c.length);
        pattern.setTriplet(c.triplet);
        head.playing = true;
        head.ppq = c.ppq;
        v.stepIndex = 99;   // force a re-position
        EXPECT_EQ(sync(), 1) << c.ppq;
        EXPECT_EQ(v.stepIndex, c.step) << c.ppq;
        EXPECT_NEAR(v.stepPhase, c.fraction, 1e-9) << c.ppq;
        EXPECT_NEAR(p.stepFraction, c.fraction, 1e-9) << c.ppq;
        EXPECT_GE(v.stepIndex, 0);
        EXPECT_LT(v.stepIndex, c.length);
    }
}

TEST_F(HostSync, RepositionsOnlyBeyondTheTolerance)
{
    head.playing = true;
    p.previousHostPlaying = 1;   // the transport already runs
    head.ppq = 2.5;   // step 10, fraction 0
    v.stepIndex = 10;
    v.stepPhase = 0.0005;
    v.stepSampleCounter = 1234;
    sync();
    EXPECT_EQ(v.stepPhase, 0.0005);
    EXPECT_EQ(v.stepSampleCounter, 1234);

    v.stepPhase = 0.002;
    sync();
    EXPECT_EQ(v.stepPhase, 0.0);
    EXPECT_EQ(v.stepIndex, 10);
}

TEST_F(HostSync, SampleCounterTakesTheBlockCounter)
{
    head.playing = true;
    p.previousHostPlaying = 1;   // the transport already runs
    head.ppq = 2.3;          // fraction 0.2
    p.stepFraction = 0.1;    // the fraction went up: the counter stays
    p.blockCounter = 7;
    v.stepIndex = 0;
    sync();
    EXPECT_EQ(v.stepSampleCounter, 7);

    head.ppq = 2.5;          // fraction 0.0 < 0.2: a new step began
    v.stepIndex = 0;
    sync();
    EXPECT_EQ(p.blockCounter, 0);
    EXPECT_EQ(v.stepSampleCounter, 0);
}

// The block in which the host's transport starts driving the sequencer restarts the audio
// path from its defined state; the blocks after it while the transport runs do not.
TEST_F(HostSync, TransportStartRestartsFromTheDefinedState)
{
    p.setParameterValue(kParameterTuning, 0.25f);
    p.blockCounter = 9;
    p.stepFraction = 0.9;
    p.volumeSmoother.value = 0.3;
    p.heldVelocities[40] = 100;
    v.glide.state = 123.0;
    v.vcoPhase = 0.5f;
    v.noteHz = 300.0f;
    v.running = 1;
    v.runRequest = 1;
    head.playing = true;
    head.ppq = 2.5;   // step 10, fraction 0
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(v.glide.state, 0.0);
    EXPECT_EQ(v.vcoPhase, 0.0f);
    EXPECT_EQ(v.noteHz, 110.0f);
    EXPECT_EQ(v.running, 0) << "stopped, so this block's hand-over starts it from step 0";
    EXPECT_EQ(v.knobSmoother[Synth303::kSmoothTuning].state, 0.25) << "the smoothers at their targets";
    EXPECT_EQ(p.blockCounter, 0);
    EXPECT_EQ(p.volumeSmoother.value, 0.0);
    EXPECT_EQ(p.heldVelocities[40], 0);
    EXPECT_EQ(v.stepIndex, 10);

    // the transport runs on: nothing restarts
    v.glide.state = 123.0;
    v.running = 1;
    head.ppq = 2.75;
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(v.glide.state, 123.0);
    EXPECT_EQ(v.running, 1);

    // a reset makes the next playing block a transport start again
    p.reset();
    v.glide.state = 123.0;
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(v.glide.state, 0.0);
}

TEST_F(HostSync, TempoWheneverThePositionIsReported)
{
    head.bpm = 140.0;
    sync();
    EXPECT_EQ(v.bpm, 140.0);
    EXPECT_EQ(p.Tempo, 140.0);
    EXPECT_DOUBLE_EQ(v.samplesPerStep, 44100.0 / (140.0 / 60.0 * 4.0));   // 4725

    head.bpm = 0.0;   // reaches the voice as 1e-6, Tempo as reported
    sync();
    EXPECT_EQ(v.bpm, 1e-6);
    EXPECT_EQ(p.Tempo, 0.0);

    // No position: the sequencer keeps its own tempo.
    head.bpm = 90.0;
    head.reports = false;
    sync();
    EXPECT_EQ(v.bpm, 1e-6);
    EXPECT_EQ(p.Tempo, 0.0);
}

TEST_F(HostSync, NoteModeIgnoresTheHost)
{
    p.setMidiMode(kMidiModeNote);
    head.bpm = 150.0;
    head.playing = true;
    rig.run(512);
    EXPECT_EQ(p.Tempo, 120.0);
    EXPECT_EQ(v.bpm, 120.0);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.hostPlaying, 0);
}

TEST_F(HostSync, TriggerModeTakesTheTempoButNotTheTransport)
{
    p.SyncMode = kSyncModeMidiTrigger;
    head.bpm = 100.0;
    head.playing = true;
    rig.run(512);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.bpm, 100.0);
    rig.run(512, { { 0, noteOn(3, 100) } });
    EXPECT_EQ(v.running, 1);
    EXPECT_DOUBLE_EQ(v.samplesPerStep, 6615.0);   // 44100 / (100 / 60 x 4)
    head.playing = false;
    head.ppq = 8.0;   // moving while stopped stops only in host mode
    rig.run(512);
    EXPECT_EQ(v.running, 1);
}

TEST_F(HostSync, HostStartDrivesTheSequencerAndStopStopsIt)
{
    head.playing = true;
    head.ppq = 2.5;
    rig.run(512);
    // The run state changed in this block, so the play-position reset sent it to step 0.
    EXPECT_EQ(v.running, 1);
    EXPECT_EQ(v.hostPlaying, 1);
    EXPECT_EQ(v.stepIndex, 0);

    // The next block follows the host's step.
    head.ppq = 2.5 + 512.0 / 22050.0;   // 512 samples at 120 BPM later
    rig.run(512);
    EXPECT_EQ(v.stepIndex, 10);
    EXPECT_EQ(v.running, 1);

    head.playing = false;
    rig.run(512);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.runRequest, 0);
    EXPECT_EQ(v.hostPlaying, 0);
    EXPECT_EQ(v.gateOn, 0);
}

TEST_F(HostSync, LoopJumpBackRepositions)
{
    head.playing = true;
    head.ppq = 0.0;
    rig.run(512);
    head.ppq = 3.75;   // last step of the bar
    rig.run(512);
    EXPECT_EQ(v.stepIndex, 15);
    head.ppq = 0.0;    // the loop jumps back
    rig.run(512);
    EXPECT_EQ(v.stepIndex, 0);
    EXPECT_EQ(v.running, 1);
}

TEST_F(HostSync, StoppedHostStopsTheSequencerWhenItsPositionMoves)
{
    head.playing = false;
    head.ppq = 4.0;
    rig.run(512, { { 0, noteOn(5, 100) } });
    EXPECT_EQ(v.running, 1);
    rig.run(512);   // the position stands still
    EXPECT_EQ(v.running, 1);
    rig.run(512);
    EXPECT_EQ(v.running, 1);
    head.ppq = 4.5;  // moved while stopped
    rig.run(512);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.runRequest, 0);
}

TEST_F(HostSync, FirstReportedPositionStopsNothing)
{
    v.start();   // started before the host's first block
    head.playing = false;
    head.ppq = 12.0;
    rig.run(512);
    EXPECT_EQ(v.running, 1);
    EXPECT_EQ(v.runRequest, 1);
}

TEST_F(HostSync, KeysSelectButDoNotStartOrStopWhileTheHostDrives)
{
    head.playing = true;
    rig.run(512);
    ASSERT_EQ(v.hostPlaying, 1);
    rig.run(512, { { 10, noteOn(33, 100) } });
    EXPECT_EQ(v.currentPattern, 33);
    rig.run(512, { { 10, noteOff(33) } });
    EXPECT_EQ(v.running, 1);
}

} // namespace
