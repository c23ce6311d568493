// The step clock driven sample by sample, as an engine drives it.
#include "Synth303.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
enum EventKind { kTrigger = 0, kGate = 1, kVelocity = 2 };

struct ClockEvent
{
    int sample;
    int kind;
    int note;    // kVelocity only
    int value;   // kGate: new gateOn; kVelocity: new velocity
    bool operator<(const ClockEvent& o) const
    {
        return std::tie(sample, kind, note, value) < std::tie(o.sample, o.kind, o.note, o.value);
    }
    bool operator==(const ClockEvent& o) const
    {
        return sample == o.sample && kind == o.kind && note == o.note && value == o.value;
    }
};

std::ostream& operator<<(std::ostream& os, const ClockEvent& e)
{
    static const char* names[] = {"trigger", "gate", "velocity"};
    return os << "{" << e.sample << " " << names[e.kind] << " " << e.note << " " << e.value << "}";
}

ClockEvent T(int sample) { return {sample, kTrigger, 0, 0}; }
ClockEvent G(int sample, int value) { return {sample, kGate, 0, value}; }
ClockEvent V(int sample, int note, int value) { return {sample, kVelocity, note, value}; }

// Ticks the clock and records every trigger, gate edge and midiOutVelocity change.
// The trigger is cleared after each tick, as a render engine does.
std::vector<ClockEvent> runClock(Synth303& voice, int samples, int firstSample = 0)
{
    std::vector<ClockEvent> events;
    int gate = voice.gateOn;
    int velocity[128];
    std::copy(voice.midiOutVelocity, voice.midiOutVelocity + 128, velocity);
    for (int i = firstSample; i < firstSample + samples; ++i)
    {
        voice.tickSequencer();
        if (voice.trigger != 0)
            events.push_back(T(i));
        voice.trigger = 0;
        if (voice.gateOn != gate)
            events.push_back(G(i, voice.gateOn));
        gate = voice.gateOn;
        for (int m = 0; m < 128; ++m)
            if (voice.midiOutVelocity[m] != velocity[m])
                events.push_back(V(i, m, voice.midiOutVelocity[m]));
        std::copy(voice.midiOutVelocity, voice.midiOutVelocity + 128, velocity);
    }
    return events;
}

struct StepSpec
{
    int pitch;
    int flags;
};

struct ClockCase
{
    const char* name;
    double bpm;
    int length;
    int shuffle;
    bool triplet;
    std::vector<StepSpec> steps;   // missing steps: pitch 0, gate
    int accentThreshold;
    int samples;
    std::vector<ClockEvent> expected;
};

constexpr int kG = kStepGate;

// Timings, worked out from the clock rule at 44100 Hz.
// 120 BPM: samplesPerStep = 44100 / (120 / 60 x 4) = 5512.5.
// 130 BPM: samplesPerStep = 661500 / 130 = 5088.4615...
// The phase after the tick of sample i is (i + 1) / samplesPerStep (summed), so
// step k starts on the tick after the one on which the sum reaches k:
//   130 BPM: k x 5088.46 = 5088.46, 10176.92, 15265.38, 20353.85 -> steps start at
//   samples 5089, 10177, 15266, 20354; the gate ends on the first tick whose phase
//   passes k + 0.5: 2544.23, 7632.69, 12721.15, 17809.62 -> samples 2544, 7632, 12721, 17809.
//   120 BPM: 5513, 11026 (11025 exactly in real numbers; the summed double phase
//   stays just below 2 on that tick), 16538; gate ends 2756, 8268, 13781, 19293.
// Shuffle delay = truncate((float)(s / 127) x samplesPerStep):
//   s = 32 at 120 BPM: 0.2519685 x 5512.5 = 1388.98 -> 1388
//   s = 32 at 130 BPM: 0.2519685 x 5088.46 = 1282.13 -> 1282
//   s = 100 at 130 BPM: 0.7874016 x 5088.46 = 4006.66 -> 4006
// Unaccented notes are published with accentThreshold - 1, accented ones with 127.
std::vector<ClockCase> clockCases()
{
    return {
        {"plain120", 120.0, 16, 0, false, {}, 100, 22000,
         {T(0), G(0, 1), V(0, 36, 99), G(2756, 0), V(2756, 36, 0),
          T(5513), G(5513, 1), V(5513, 36, 99), G(8268, 0), V(8268, 36, 0),
          T(11026), G(11026, 1), V(11026, 36, 99), G(13781, 0), V(13781, 36, 0),
          T(16538), G(16538, 1), V(16538, 36, 99), G(19293, 0), V(19293, 36, 0)}},
        // odd steps start 1388 samples late and end where they would have ended
        {"shuffle32at120", 120.0, 16, 32, false, {}, 100, 22000,
         {T(0), G(0, 1), V(0, 36, 99), G(2756, 0), V(2756, 36, 0),
          T(6901), G(6901, 1), V(6901, 36, 99), G(8268, 0), V(8268, 36, 0),
          T(11026), G(11026, 1), V(11026, 36, 99), G(13781, 0), V(13781, 36, 0),
          T(17926), G(17926, 1), V(17926, 36, 99), G(19293, 0), V(19293, 36, 0)}},
        // a delay beyond half a step: the odd note opens and closes on its first
        // sample, only the trigger is left (5089 + 4006 = 9095, 15266 + 4006 = 19272)
        {"shuffle100", 130.0, 16, 100, false, {}, 100, 20000,
         {T(0), G(0, 1), V(0, 36, 99), G(2544, 0), V(2544, 36, 0),
          T(9095),
          T(10177), G(10177, 1), V(10177, 36, 99), G(12721, 0), V(12721, 36, 0),
          T(19272)}},
        // triplet: increment 0.75, a step is 5088.46 / 0.75 = 6784.62 samples:
        // starts 6785, 13570, 20354; gate ends at 3392.3, 10176.9, 16961.5 -> 3392, 10176, 16961
        {"triplet130", 130.0, 16, 0, true, {}, 100, 21000,
         {T(0), G(0, 1), V(0, 36, 99), G(3392, 0), V(3392, 36, 0),
          T(6785), G(6785, 1), V(6785, 36, 99), G(10176, 0), V(10176, 36, 0),
          T(13570), G(13570, 1), V(13570, 36, 99), G(16961, 0), V(16961, 36, 0),
          T(20354), G(20354, 1), V(20354, 36, 99)}},
        // step 0 is tied to step 1: it lasts two steps (next start 10177) but its gate
        // still ends at 2544; then step 1 (index + 1) plays in its turn
        {"tied", 130.0, 4, 0, false, {{0, kG}, {2, kG | kStepTie}, {4, kG}, {5, kG}}, 100, 20300,
         {T(0), G(0, 1), V(0, 36, 99), G(2544, 0), V(2544, 36, 0),
          T(10177), G(10177, 1), V(10177, 38, 99), G(12721, 0), V(12721, 38, 0),
          T(15266), G(15266, 1), V(15266, 40, 99), G(17809, 0), V(17809, 40, 0)}},
        // a rest ignores a tie that follows it (its tie count is 1)
        {"restBeforeTie", 130.0, 4, 0, false, {{0, kG}, {1, 0}, {2, kG | kStepTie}, {3, kG}}, 100, 20000,
         {T(0), G(0, 1), V(0, 36, 99), G(2544, 0), V(2544, 36, 0),
          T(10177), G(10177, 1), V(10177, 38, 99), G(12721, 0), V(12721, 38, 0),
          T(15266), G(15266, 1), V(15266, 39, 99), G(17809, 0), V(17809, 39, 0)}},
        // step 0 (accent, slide) glides into step 1: one trigger, the gate stays open
        // until step 1 passes half a step, step 1 carries the accent (127), both notes
        // stay published until that gate end. Step 2 slides into the rest at step 3,
        // which keeps the gate open until its own half-step point.
        {"slides", 130.0, 4, 0, false,
         {{0, kG | kStepSlide | kStepAccent}, {2, kG}, {4, kG | kStepSlide}, {5, 0}}, 100, 20300,
         {T(0), G(0, 1), V(0, 36, 127),
          V(5089, 38, 127),
          G(7632, 0), V(7632, 36, 0), V(7632, 38, 0),
          T(10177), G(10177, 1), V(10177, 40, 99),
          G(17809, 0), V(17809, 40, 0)}},
        // shuffle 127 at 120 BPM: step 1 waits 5512 samples and starts at 5513 + 5512
        // = 11025, the tick on which the phase passes the end of step 1; step 2 starts
        // on the next tick with its own trigger, so the odd note has only its trigger
        // sample; the gate then ends at step 2's half-step point (13781)
        {"shuffle127at120", 120.0, 16, 127, false, {}, 100, 14000,
         {T(0), G(0, 1), V(0, 36, 99), G(2756, 0), V(2756, 36, 0),
          T(11025), G(11025, 1), V(11025, 36, 99),
          T(11026),
          G(13781, 0), V(13781, 36, 0)}},
        // gated step 3 (no accent) slides into gated step 4 (accent): one trigger at
        // step 3, step 4 carries its own accent (127) while step 3's note stays at 99;
        // the gate stays open until step 4 passes half a step: 4.5 x 5088.46 = 22898.08
        {"slideIntoOwnAccent", 130.0, 8, 0, false,
         {{0, kG}, {0, kG}, {0, kG}, {3, kG | kStepSlide}, {5, kG | kStepAccent}}, 100, 23000,
         {T(0), G(0, 1), V(0, 36, 99), G(2544, 0), V(2544, 36, 0),
          T(5089), G(5089, 1), V(5089, 36, 99), G(7632, 0), V(7632, 36, 0),
          T(10177), G(10177, 1), V(10177, 36, 99), G(12721, 0), V(12721, 36, 0),
          T(15266), G(15266, 1), V(15266, 39, 99),
          V(20354, 41, 127),
          G(22898, 0), V(22898, 39, 0), V(22898, 41, 0)}},
        // notes: 0+36 = 36 accented; 1+12+36 = 49; 3-12+36 = 27; 12+12-12+36 = 48;
        // threshold 80 publishes unaccented notes with 79
        {"accentsAndOctaves", 130.0, 4, 0, false,
         {{0, kG | kStepAccent}, {1, kG | kStepUp}, {3, kG | kStepDown}, {12, kG | kStepUp | kStepDown}},
         80, 20000,
         {T(0), G(0, 1), V(0, 36, 127), G(2544, 0), V(2544, 36, 0),
          T(5089), G(5089, 1), V(5089, 49, 79), G(7632, 0), V(7632, 49, 0),
          T(10177), G(10177, 1), V(10177, 27, 79), G(12721, 0), V(12721, 27, 0),
          T(15266), G(15266, 1), V(15266, 48, 79), G(17809, 0), V(17809, 48, 0)}},
        // length 1: the index reaches 1 (odd) before it wraps, so every repetition is
        // delayed by 1282: 5089 + 1282 = 6371, 10177 + 1282 = 11459, 15266 + 1282 = 16548
        {"length1Shuffled", 130.0, 1, 32, false, {}, 100, 20300,
         {T(0), G(0, 1), V(0, 36, 99), G(2544, 0), V(2544, 36, 0),
          T(6371), G(6371, 1), V(6371, 36, 99), G(7632, 0), V(7632, 36, 0),
          T(11459), G(11459, 1), V(11459, 36, 99), G(12721, 0), V(12721, 36, 0),
          T(16548), G(16548, 1), V(16548, 36, 99), G(17809, 0), V(17809, 36, 0)}},
        // length 3: index 3 is odd, so the wrap to step 0 carries the delay too
        // (15266 + 1282 = 16548); then step 1 at 20354 + 1282 = 21636
        {"length3Shuffled", 130.0, 3, 32, false, {{0, kG}, {1, kG}, {2, kG}}, 100, 22000,
         {T(0), G(0, 1), V(0, 36, 99), G(2544, 0), V(2544, 36, 0),
          T(6371), G(6371, 1), V(6371, 37, 99), G(7632, 0), V(7632, 37, 0),
          T(10177), G(10177, 1), V(10177, 38, 99), G(12721, 0), V(12721, 38, 0),
          T(16548), G(16548, 1), V(16548, 36, 99), G(17809, 0), V(17809, 36, 0),
          T(21636), G(21636, 1), V(21636, 37, 99)}},
    };
}

std::unique_ptr<Synth303> makeVoice()
{
    return std::make_unique<Synth303>();
}
} // namespace

TEST(StepClock, TimingTable)
{
    for (const ClockCase& c : clockCases())
    {
        SCOPED_TRACE(c.name);
        auto voice = makeVoice();
        Pattern& pattern = voice->patternBank[0];
        pattern.setLength(c.length);
        pattern.setShuffle(c.shuffle);
        pattern.setTriplet(c.triplet);
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            pattern.steps[k].pitch = static_cast<int8_t>(c.steps[k].pitch);
            pattern.steps[k].flags = static_cast<uint8_t>(c.steps[k].flags);
        }
        voice->accentThreshold = c.accentThreshold;
        voice->setTempo(c.bpm);
        voice->start();
        std::vector<ClockEvent> events = runClock(*voice, c.samples);
        std::vector<ClockEvent> expected = c.expected;
        std::sort(events.begin(), events.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(events, expected);
    }
}

TEST(StepClock, TripletStepLastsSevenThousandThreeHundredFiftySamplesAt120)
{
    // 5512.5 / 0.75 = 7350 samples per triplet step
    auto voice = makeVoice();
    voice->patternBank[0].setTriplet(true);
    voice->start();
    std::vector<int> starts;
    for (int i = 0; i < 30000; ++i)
    {
        voice->tickSequencer();
        if (voice->trigger)
            starts.push_back(i);
        voice->trigger = 0;
    }
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(starts[2] - starts[1], 7350);
    EXPECT_EQ(starts[3] - starts[2], 7350);
}

TEST(StepClock, ShuffleAbove63OpensAndClosesTheOddNoteOnOneSample)
{
    // shuffle 127 at 120 BPM: delay = truncate(1.0f x 5512.5) = 5512; step 1
    // would start at 5513 + 5512 = 11025, a sample before step 2 is due; it gets
    // its trigger and nothing else audible
    auto voice = makeVoice();
    voice->patternBank[0].setShuffle(127);
    voice->start();
    runClock(*voice, 5513);
    EXPECT_EQ(voice->stepIndex, 1);
    EXPECT_EQ(voice->stepSampleCounter, -5512);
}

TEST(StepClock, StoppedClockDoesNotAdvance)
{
    auto voice = makeVoice();
    ASSERT_EQ(voice->running, 0);
    const std::vector<ClockEvent> events = runClock(*voice, 20000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(voice->stepIndex, 0);
    EXPECT_EQ(voice->stepSampleCounter, Synth303::kCounterIdle);
    EXPECT_EQ(voice->stepPhase, 0.0);
}

TEST(StepClock, StartAndSetRunning)
{
    auto voice = makeVoice();
    voice->stepIndex = 7;
    voice->stepPhase = 0.3;
    voice->gateOn = 1;
    voice->setRunning(1);
    EXPECT_EQ(voice->running, 1);
    EXPECT_EQ(voice->runRequest, 1);
    EXPECT_EQ(voice->stepIndex, 0);
    EXPECT_EQ(voice->stepSampleCounter, 0);
    EXPECT_EQ(voice->stepPhase, 0.0);
    EXPECT_EQ(voice->gateOn, 0);
    EXPECT_EQ(voice->isRunning(), 1);

    runClock(*voice, 6000);   // now on step 1
    EXPECT_EQ(voice->stepIndex, 1);
    voice->setRunning(1);     // already running: nothing changes
    EXPECT_EQ(voice->stepIndex, 1);
    EXPECT_NE(voice->stepSampleCounter, 0);

    voice->setRunning(0);
    EXPECT_EQ(voice->running, 0);
    EXPECT_EQ(voice->runRequest, 0);
    EXPECT_EQ(voice->stepIndex, 0);
}

TEST(StepClock, StoppingClearsPublishedNotes)
{
    // a note published for MIDI output must not hang when the clock stops before
    // its gate end, however the stop happens
    enum Stop { kSetRunning, kRunStopCommand, kDirectStop };
    for (int how : {kSetRunning, kRunStopCommand, kDirectStop})
    {
        SCOPED_TRACE(how);
        auto voice = makeVoice();
        voice->start();
        runClock(*voice, 100);
        ASSERT_EQ(voice->midiOutVelocity[36], 99);
        if (how == kSetRunning)
            voice->setRunning(0);
        else if (how == kRunStopCommand)
            voice->handlePanelCommand(kCmdRunStop);
        else
        {
            // the processor's own stop writes the fields directly
            voice->running = 0;
            voice->runRequest = 0;
            voice->gateOn = 0;
            voice->tickSequencer();
        }
        for (int m = 0; m < 128; ++m)
            EXPECT_EQ(voice->midiOutVelocity[m], 0) << m;
    }
}

TEST(StepClock, ResetToDefaultsWhileRunningStartsStepOneAStepLater)
{
    auto voice = makeVoice();
    voice->currentPattern = 5;
    voice->start();
    runClock(*voice, 100);
    voice->resetToDefaults();
    EXPECT_EQ(voice->running, 1);
    EXPECT_EQ(voice->currentPattern, 5);
    EXPECT_EQ(voice->stepSampleCounter, Synth303::kCounterIdle);
    // the phase counts from 0 again: it reaches 1 on the 5513th tick (index 5512)
    // and step 1 starts on the next one
    const std::vector<ClockEvent> events = runClock(*voice, 6000);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), T(5513));
    EXPECT_EQ(voice->stepIndex, 1);
}

TEST(StepClock, PatternChangeTakesEffectAtTheNextStepAndNeverLeavesThePattern)
{
    auto voice = makeVoice();
    voice->patternBank[0].setShuffle(40);
    voice->patternBank[1].setLength(4);
    voice->patternBank[1].steps[0].pitch = 7;
    voice->start();
    // play into the shuffle delay before step 11 of pattern 0
    int ticks = 0;
    while (!(voice->stepIndex == 11 && voice->stepSampleCounter < 0) && ticks < 100000)
    {
        voice->tickSequencer();
        ++ticks;
    }
    ASSERT_EQ(voice->stepIndex, 11);
    voice->currentPattern = 1;
    // the waiting step lies beyond pattern 1's length of 4: pattern 1 starts over
    while (voice->stepSampleCounter != 0)
        voice->tickSequencer();
    voice->trigger = 0;
    voice->tickSequencer();
    EXPECT_EQ(voice->trigger, 1);
    EXPECT_EQ(voice->midiOutVelocity[43], 99);   // 7 + 36
    EXPECT_EQ(voice->stepIndex, 0);
}

TEST(StepClock, DamagedLengthFieldsStayWithinTheSteps)
{
    // a header from a file may carry length 0 or 65..127 in its 7-bit field
    for (uint32_t length : {0u, 65u, 127u})
    {
        SCOPED_TRACE(length);
        auto voice = makeVoice();
        voice->patternBank[0].header = length;
        voice->setTempo(999.0);
        voice->start();
        int maxIndex = 0;
        for (int i = 0; i < 200000; ++i)
        {
            voice->tickSequencer();
            maxIndex = std::max(maxIndex, voice->stepIndex);
        }
        EXPECT_LT(maxIndex, 64);
    }
}

TEST(StepClock, ShuffleDelayIsSafeAtEveryTempo)
{
    // the delay is computed from samplesPerStep at the step change; tempi 1..999
    // at 192 kHz and a tempo far below 1 BPM must not overflow the counter
    struct Case
    {
        double sampleRate;
        double bpm;
        int expectedCounter;
    };
    // 192000 / (1 / 60 x 4) = 2880000; 1.0f x 2880000 -> 2880000
    // 44100 / (999 / 15) = 662.16; -> 662
    // 44100 / (1e-6 / 15) = 6.6e11 -> held at 1000000000
    const Case cases[] = {{192000.0, 1.0, -2880000}, {44100.0, 999.0, -662}, {44100.0, 1e-6, -1000000000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bpm);
        auto voice = makeVoice();
        voice->patternBank[0].setShuffle(127);
        voice->sampleRate = c.sampleRate;
        voice->setTempo(c.bpm);
        voice->start();
        voice->tickSequencer();         // step 0 starts
        voice->stepPhase = 1.0;         // the step is over on the next tick
        voice->tickSequencer();
        EXPECT_EQ(voice->stepIndex, 1);
        EXPECT_EQ(voice->stepSampleCounter, c.expectedCounter);
    }
}

TEST(StepClock, SequencerPitch)
{
    struct Case
    {
        int pitch;
        int flags;
        double detune;
        int useAlt;
        float tuning;
        float expectedHz;
        float tolerance;
    };
    // n = 33 + 36 = 69, r = 1.5 + 0.5 = 2: 6.875 x 2^(72/12) = 6.875 x 64 = 440
    // the same through the Tuning knob when the alternative table is selected
    // n = 12 + 12 + 36 = 60, r = 2: 6.875 x 2^(63/12) = 6.875 x 38.0546 = 261.6256
    // n = 36, detune 0: r = 1.5: 6.875 x 1.5^(39/12) = 6.875 x e^(3.25 x 0.405465) = 6.875 x 3.73505 = 25.6785
    // n = 33 - 12 + 36 = 57 with detune 0.5: 220
    const Case cases[] = {
        {33, kStepGate, 0.5, 0, 0.5f, 440.0f, 0.0f},
        {33, kStepGate, 0.0, 1, 0.5f, 440.0f, 0.0f},
        {12, kStepGate | kStepUp, 0.5, 0, 0.5f, 261.6256f, 1e-3f},
        {0, kStepGate, 0.0, 0, 0.5f, 25.6785f, 1e-3f},
        {33, kStepGate | kStepDown, 0.5, 0, 0.5f, 220.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto voice = makeVoice();
        voice->patternBank[0].steps[0].pitch = static_cast<int8_t>(c.pitch);
        voice->patternBank[0].steps[0].flags = static_cast<uint8_t>(c.flags);
        voice->detune = c.detune;
        voice->useAltPitchTable = c.useAlt;
        voice->knob[Synth303::kKnobTuning] = c.tuning;
        voice->start();
        voice->tickSequencer();
        if (c.tolerance == 0.0f)
            EXPECT_FLOAT_EQ(voice->noteHz, c.expectedHz) << c.pitch;
        else
            EXPECT_NEAR(voice->noteHz, c.expectedHz, c.tolerance) << c.pitch;
    }
}

TEST(StepClock, NotesOutsideTheMidiRangeAreNotPublished)
{
    // pitch 100 + 12 + 36 = 148 is limited to 127 for the pitch, left out of MIDI
    auto voice = makeVoice();
    voice->patternBank[0].steps[0].pitch = 100;
    voice->patternBank[0].steps[0].flags = kStepGate | kStepUp;
    voice->detune = 0.5;
    voice->start();
    voice->tickSequencer();
    EXPECT_EQ(voice->gateOn, 1);
    for (int m = 0; m < 128; ++m)
        EXPECT_EQ(voice->midiOutVelocity[m], 0) << m;
    // note 127 at r = 2: 6.875 x 2^(130/12)
    EXPECT_NEAR(voice->noteHz, 6.875 * std::pow(2.0, 130.0 / 12.0), 0.05);
}

TEST(StepClock, TriggerResetsCountersAndPhase)
{
    auto voice = makeVoice();
    voice->vcoPhaseReset = 1;
    voice->vcoPhase = 0.7f;
    voice->samplesSinceTrigger = 1234;
    voice->start();
    voice->tickSequencer();
    EXPECT_EQ(voice->samplesSinceTrigger, 0);
    EXPECT_EQ(voice->vcoPhase, 0.0f);
    EXPECT_EQ(voice->samplesSinceNote, 0);
}
