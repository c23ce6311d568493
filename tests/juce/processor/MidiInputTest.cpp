// MIDI input: pattern selection with held keys, note play with last-note priority and
// glide, the hold with step recording, controllers 64/120/123, pitch bend, controller and
// key learn, the randomiser controls and damaged messages.

#include "ProcessorRig.h"
#include "RandomizerControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

class MidiInput : public ::testing::Test
{
protected:
    ProcessorRig rig;
    PluginProcessor& p = rig.proc();
    Synth303& v = rig.voice();

    void send(const juce::MidiMessage& m) { p.handleMidiEvent(m); }
    void sendBytes(std::initializer_list<uint8_t> bytes)
    {
        const std::vector<uint8_t> data(bytes);
        p.handleMidiData(data.data(), static_cast<int>(data.size()));
    }
    Pattern& current() { return v.getCurrentPattern(); }
};

// ---------------------------------------------------------------- pattern MIDI mode

TEST_F(MidiInput, PatternModeKeysSelectStartAndStop)
{
    send(noteOn(60, 100));
    EXPECT_EQ(v.currentPattern, 60);
    EXPECT_EQ(v.running, 1);
    EXPECT_EQ(v.runRequest, 1);
    EXPECT_EQ(v.stepIndex, 0);
    EXPECT_EQ(p.midiActivity, 100);
    EXPECT_EQ(p.lastMidiData1, 60);

    // A second key restarts at step 0 even while the sequencer runs.
    v.stepIndex = 5;
    v.stepSampleCounter = 77;
    send(noteOn(62, 90));
    EXPECT_EQ(v.currentPattern, 62);
    EXPECT_EQ(v.stepIndex, 0);
    EXPECT_EQ(v.stepSampleCounter, 0);

    // Releasing 62 selects 60 again without a restart.
    v.stepIndex = 3;
    send(noteOff(62));
    EXPECT_EQ(v.currentPattern, 60);
    EXPECT_EQ(v.running, 1);
    EXPECT_EQ(v.stepIndex, 3);

    // Releasing the last key stops, and keeps the step where it was.
    v.gateOn = 1;
    send(noteOff(60));
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.runRequest, 0);
    EXPECT_EQ(v.gateOn, 0);
    EXPECT_EQ(v.stepIndex, 3);
    EXPECT_EQ(v.currentPattern, 60);
}

TEST_F(MidiInput, PatternLockKeepsThePatternButStillStartsAndStops)
{
    p.PatternLock = 1;
    v.currentPattern = 9;
    send(noteOn(60, 100));
    EXPECT_EQ(v.currentPattern, 9);
    EXPECT_EQ(v.running, 1);
    send(noteOn(62, 100));
    send(noteOff(62));
    EXPECT_EQ(v.currentPattern, 9);
    send(noteOff(60));
    EXPECT_EQ(v.running, 0);
}

TEST_F(MidiInput, HostDrivenKeysOnlySelect)
{
    v.hostPlaying = 1;
    v.running = v.runRequest = 1;
    v.stepIndex = 7;
    send(noteOn(40, 100));
    EXPECT_EQ(v.currentPattern, 40);
    EXPECT_EQ(v.stepIndex, 7);   // no restart
    send(noteOff(40));
    EXPECT_EQ(v.running, 1);     // no stop
}

TEST_F(MidiInput, VelocityZeroActsAsNoteOffOnAnyChannel)
{
    send(noteOn(60, 100, 1));
    send(noteOn(61, 100, 16));
    EXPECT_EQ(v.currentPattern, 61);
    sendBytes({ 0x9F, 61, 0 });   // note-on with velocity 0, channel 16
    EXPECT_EQ(v.currentPattern, 60);
    EXPECT_EQ(p.heldVelocities[61], 0);
    sendBytes({ 0x85, 60, 64 });  // note-off with a release velocity, channel 6
    EXPECT_EQ(v.running, 0);
}

// ---------------------------------------------------------------- key learn and key map

TEST_F(MidiInput, KeyLearnMapsTheLastPanelCommand)
{
    current().steps[0].pitch = 5;
    v.currentPattern = 0;
    v.handlePanelCommand(kCmdCursorHome);   // any command: it becomes the last one
    v.handlePanelCommand(kCmdClearPattern);
    current().steps[0].pitch = 5;
    p.midiKeyLearnActive = 1;

    send(noteOn(50, 100));
    EXPECT_EQ(p.MidiKeyMap[50], kCmdClearPattern);
    EXPECT_EQ(current().steps[0].pitch, 0);   // executed at once
    EXPECT_EQ(p.patternChanged, 1);
    EXPECT_EQ(v.currentPattern, 0);            // not a pattern selection
    EXPECT_EQ(v.running, 0);

    send(noteOff(50));                          // ignored
    EXPECT_EQ(v.running, 0);

    send(noteOn(52, 100));                      // a second key takes the command over
    EXPECT_EQ(p.MidiKeyMap[52], kCmdClearPattern);
    EXPECT_EQ(p.MidiKeyMap[50], -1);
}

TEST_F(MidiInput, KeyLearnWithoutACommandSelectsPatterns)
{
    ASSERT_EQ(v.lastPanelCommand, -1);
    p.midiKeyLearnActive = 1;
    send(noteOn(20, 100));
    EXPECT_EQ(v.currentPattern, 20);
    EXPECT_EQ(v.running, 1);
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(p.MidiKeyMap[key], -1);
}

TEST_F(MidiInput, MappedKeyRunsItsCommandOnEveryPress)
{
    p.MidiKeyMap[40] = kCmdTransposeUp;
    current().steps[0].pitch = 3;
    send(noteOn(40, 100));
    send(noteOff(40));
    send(noteOn(40, 100));
    EXPECT_EQ(current().steps[0].pitch, 5);
    EXPECT_EQ(v.currentPattern, 0);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(p.heldVelocities[40], 0);

    // Its release changes nothing, even with the sequencer running from another key.
    send(noteOn(70, 100));
    send(noteOff(40));
    EXPECT_EQ(v.running, 1);
    EXPECT_EQ(v.currentPattern, 70);

    // In note mode the key map does not apply.
    p.setMidiMode(kMidiModeNote);
    send(noteOn(40, 100));
    EXPECT_EQ(v.lastNote, 40);
}

// A key map restored from a state or a map file may hold any int. A value of 0 or more is a
// command: the key never selects or starts a pattern, and a value no command has does
// nothing to the pattern. A negative value is no mapping: the key selects its pattern.
TEST_F(MidiInput, MappedKeysOutsideTheCommandRangeDoNoHarm)
{
    current().steps[0].pitch = 3;
    Pattern before;
    before.copyFrom(current());
    struct Case { int key; int command; };
    const Case commands[] = { { 40, 5000 }, { 41, 2147483647 }, { 42, 100 } };
    for (const Case& c : commands)
    {
        p.MidiKeyMap[c.key] = c.command;
        p.patternChanged = 0;
        send(noteOn(c.key, 100));
        EXPECT_EQ(p.patternChanged, 1) << c.command;
        EXPECT_EQ(v.currentPattern, 0) << c.command;
        EXPECT_EQ(v.running, 0) << c.command;
        EXPECT_EQ(p.heldVelocities[c.key], 0) << c.command;
        send(noteOff(c.key));
        EXPECT_EQ(v.running, 0) << c.command;
        EXPECT_EQ(std::memcmp(&before, &current(), sizeof(Pattern)), 0) << c.command;
    }

    p.MidiKeyMap[43] = -2147483647 - 1;
    send(noteOn(43, 100));
    EXPECT_EQ(v.currentPattern, 43);
    EXPECT_EQ(v.running, 1);
    send(noteOff(43));
    EXPECT_EQ(v.running, 0);
}

// ---------------------------------------------------------------- note play

TEST_F(MidiInput, NoteModeLastNotePriorityWithGlide)
{
    p.setMidiMode(kMidiModeNote);
    send(noteOn(60, 90));
    EXPECT_EQ(v.noteHeld, 1);
    EXPECT_EQ(v.gateOn, 1);
    EXPECT_EQ(v.trigger, 1);
    EXPECT_EQ(v.slideIn, 0);
    EXPECT_FLOAT_EQ(v.noteHz, static_cast<float>(v.pitchTable[60]));
    EXPECT_EQ(v.running, 0);   // notes never start the sequencer here

    v.trigger = 0;
    send(noteOn(64, 110));
    EXPECT_EQ(v.lastNote, 64);
    EXPECT_EQ(v.slideIn, 1);   // glide, no new attack
    EXPECT_EQ(v.trigger, 0);
    EXPECT_FLOAT_EQ(v.noteHz, static_cast<float>(v.pitchTable[64]));

    send(noteOff(64));         // back to 60 with 60's velocity
    EXPECT_EQ(v.lastNote, 60);
    EXPECT_EQ(v.lastVelocity, 90);
    EXPECT_EQ(v.gateOn, 1);
    EXPECT_FLOAT_EQ(v.noteHz, static_cast<float>(v.pitchTable[60]));

    send(noteOff(60));         // the voice is released
    EXPECT_EQ(v.noteHeld, 0);
    EXPECT_EQ(v.gateOn, 0);
    EXPECT_EQ(v.slideIn, 0);
}

TEST_F(MidiInput, NoteModeReleasingAMiddleKeyGlidesToTheNewest)
{
    p.setMidiMode(kMidiModeNote);
    send(noteOn(60, 80));
    send(noteOn(64, 90));
    send(noteOn(67, 100));
    send(noteOff(64));
    EXPECT_EQ(v.lastNote, 67);
    EXPECT_EQ(v.lastVelocity, 100);
    send(noteOff(67));
    EXPECT_EQ(v.lastNote, 60);
    EXPECT_EQ(v.lastVelocity, 80);
    EXPECT_EQ(v.noteHeld, 1);
}

TEST_F(MidiInput, HoldSwitchesStepRecordingAndKeysPlay)
{
    v.editCursor = 5;
    send(controller(64, 64));
    EXPECT_EQ(v.stepRecord, 1);
    EXPECT_EQ(v.editCursor, 0);
    EXPECT_EQ(p.midiActivity, 20);

    // Pattern mode with the hold: keys play and are recorded; nothing starts.
    send(noteOn(48, 100));    // note 48 -> pitch 12, plain step
    send(noteOn(30, 110));    // legato: pitch 6 with kStepDown and an accent; step 0 slides
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.currentPattern, 0);
    EXPECT_EQ(current().steps[0].pitch, 12);
    EXPECT_EQ(current().steps[0].flags & (kStepGate | kStepSlide), kStepGate | kStepSlide);
    EXPECT_EQ(current().steps[1].pitch, 6);
    EXPECT_EQ(current().steps[1].flags & (kStepDown | kStepAccent | kStepGate),
              kStepDown | kStepAccent | kStepGate);
    EXPECT_EQ(v.editCursor, 2);

    p.midiActivity = 0;
    send(controller(64, 63));
    EXPECT_EQ(v.stepRecord, 0);
    EXPECT_EQ(p.midiActivity, 0);
}

// The hold records one step per key and moves on one step, whether the keypad's auto-advance is
// on or off: the keys play through the voice, not through the note-key commands.
TEST_F(MidiInput, HoldRecordsOneStepPerKeyWhateverAutoAdvance)
{
    for (int autoAdvance : { 0, 1 })
    {
        SCOPED_TRACE(autoAdvance);
        Pattern& pattern = current();
        pattern.setLength(16);
        for (int i = 0; i < 4; ++i)
        {
            pattern.steps[i].pitch = 9;
            pattern.steps[i].flags = 0;
        }
        v.autoAdvance = autoAdvance;
        send(controller(64, 127));
        send(noteOn(38, 100));   // pitch 2
        send(noteOff(38));
        send(noteOn(40, 100));   // pitch 4
        send(noteOff(40));
        EXPECT_EQ(pattern.steps[0].pitch, 2);
        EXPECT_EQ(pattern.steps[0].flags, kStepGate);
        EXPECT_EQ(pattern.steps[1].pitch, 4);
        EXPECT_EQ(pattern.steps[1].flags, kStepGate);
        EXPECT_EQ(pattern.steps[2].pitch, 9);
        EXPECT_EQ(pattern.steps[2].flags, 0);
        EXPECT_EQ(v.editCursor, 2);
        EXPECT_EQ(v.noteHeld, 0);
        send(controller(64, 0));
    }
}

// ---------------------------------------------------------------- controllers

TEST_F(MidiInput, AllNotesOffAndAllSoundOffStopOnAnyChannel)
{
    for (int number : { 123, 120 })
    {
        v.start();
        v.stepIndex = 6;
        v.stepPhase = 0.4;
        v.gateOn = 1;
        v.noteHeld = 1;
        send(controller(number, 0, 9));
        EXPECT_EQ(v.running, 0) << number;
        EXPECT_EQ(v.runRequest, 0) << number;
        EXPECT_EQ(v.stepIndex, 0) << number;
        EXPECT_EQ(v.stepPhase, 0.0) << number;
        EXPECT_EQ(v.noteHeld, 0) << number;
        EXPECT_EQ(v.gateOn, 0) << number;
        EXPECT_EQ(p.midiActivity, 20) << number;
    }
    // Stopped already: the position stays.
    v.stepIndex = 4;
    send(controller(123, 0));
    EXPECT_EQ(v.stepIndex, 4);
}

TEST_F(MidiInput, PitchBendTakesBothDataBytes)
{
    sendBytes({ 0xE3, 0x00, 0x40 });
    EXPECT_EQ(v.pitchBend, 8192);
    sendBytes({ 0xE0, 0x7F, 0x7F });
    EXPECT_EQ(v.pitchBend, 16383);
    sendBytes({ 0xE0, 0x05, 0x00 });
    EXPECT_EQ(v.pitchBend, 5);
    EXPECT_EQ(p.midiActivity, 20);
}

TEST_F(MidiInput, ControllerLearnMovesTheMappingAndAppliesAtOnce)
{
    p.midiLearnActive = 1;
    p.midiLearnTarget = kParameterIndexCutoff;
    send(controller(20, 64));
    EXPECT_EQ(p.MidiCCMap[20], kParameterIndexCutoff);
    EXPECT_NEAR(p.parameterObjects[kParameterIndexCutoff]->getValue(), 0.503937f, 1e-6);
    EXPECT_EQ(p.findCcForTarget(kParameterIndexCutoff), 20);

    send(controller(21, 127));
    EXPECT_EQ(p.MidiCCMap[21], kParameterIndexCutoff);
    EXPECT_EQ(p.MidiCCMap[20], -1);
    EXPECT_EQ(p.parameterObjects[kParameterIndexCutoff]->getValue(), 1.0f);

    // Learning off: the map applies.
    p.midiLearnActive = 0;
    send(controller(21, 0));
    EXPECT_EQ(p.parameterObjects[kParameterIndexCutoff]->getValue(), 0.0f);
    send(controller(20, 127));   // unmapped: nothing
    EXPECT_EQ(p.parameterObjects[kParameterIndexCutoff]->getValue(), 0.0f);

    // Controllers 64, 120 and 123 never reach learning.
    p.midiLearnActive = 1;
    send(controller(64, 127));
    send(controller(123, 0));
    EXPECT_EQ(p.MidiCCMap[64], -1);
    EXPECT_EQ(p.MidiCCMap[123], -1);

    p.resetMidiMaps();
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(p.MidiCCMap[i], -1);
        EXPECT_EQ(p.MidiKeyMap[i], -1);
    }
    EXPECT_EQ(p.findCcForTarget(kParameterIndexCutoff), -1);
}

TEST_F(MidiInput, MappedTargetsOutsideTheKnownRangesAreIgnored)
{
    p.MidiCCMap[10] = 57;
    p.MidiCCMap[11] = 125;
    p.MidiCCMap[12] = -7;
    Pattern before;
    before.copyFrom(current());
    send(controller(10, 100));
    send(controller(11, 100));
    send(controller(12, 100));
    EXPECT_EQ(std::memcmp(&before, &current(), sizeof(Pattern)), 0);
    EXPECT_EQ(p.patternChanged, 0);
}

// ---------------------------------------------------------------- randomiser controls

TEST_F(MidiInput, PatternLengthControl)
{
    current().header |= (5u << 8) | Pattern::kTripletBit;
    struct Case { int lock; int value; int length; };
    const Case cases[] = {
        { 0, 0, 1 }, { 0, 127, 64 }, { 0, 64, 32 },   // 64/127*64 = 32.25
        { 1, 0, 3 }, { 1, 127, 16 }, { 1, 64, 7 },    // entry 3 of 3 5 6 7 8 12 16
        { 1, 30, 5 },                                 // 30/127*6 = 1.417 -> entry 1
    };
    for (const Case& c : cases)
    {
        p.LockToPresetLengths = c.lock;
        p.patternChanged = 0;
        const uint32_t state = p.randomizerState;
        p.applyRandomizerControl(kRandomizerPatternLength, c.value);
        EXPECT_EQ(current().getLength(), c.length) << c.lock << " " << c.value;
        EXPECT_EQ(current().getShuffle(), 5);
        EXPECT_TRUE(current().isTriplet());
        EXPECT_EQ(p.patternChanged, 1);
        EXPECT_EQ(p.randomizerState, state);   // the randomiser does not run
    }
}

TEST_F(MidiInput, SettingControlsStoreTruncatedValues)
{
    auto& s = p.AdvancedRandom;
    p.applyRandomizerControl(kRandomizerNoteDensity, 64);    // 0.503937 * 100
    EXPECT_EQ(s.noteDensity, 50);
    p.applyRandomizerControl(kRandomizerGateDensity, 127);
    EXPECT_EQ(s.gateDensity, 100);
    p.applyRandomizerControl(kRandomizerSlideDensity, 1);    // 0.787
    EXPECT_EQ(s.slideDensity, 0);
    p.applyRandomizerControl(kRandomizerAccentDensity, 13);  // 10.236
    EXPECT_EQ(s.accentDensity, 10);
    p.applyRandomizerControl(kRandomizerRoot, 64);           // 5.543
    EXPECT_EQ(s.root, 5);
    p.applyRandomizerControl(kRandomizerRoot, 127);
    EXPECT_EQ(s.root, 11);
    p.applyRandomizerControl(kRandomizerScaleNote + 3, 0);
    EXPECT_EQ(s.scale[3], 0);
    p.applyRandomizerControl(kRandomizerScaleNote + 11, 1);
    EXPECT_EQ(s.scale[11], 1);

    struct Switch { int code; int* field; };
    const Switch switches[] = {
        { kRandomizerFixedScale, &s.fixedScale }, { kRandomizerLowerRange, &s.lowerRange },
        { kRandomizerUpperRange, &s.upperRange }, { kRandomizerLowerRange2, &s.lowerRange2 },
        { kRandomizerUpperRange2, &s.upperRange2 }, { kRandomizerApply, &s.apply },
    };
    for (const Switch& sw : switches)
    {
        p.applyRandomizerControl(sw.code, 1);
        EXPECT_EQ(*sw.field, 1) << sw.code;
        p.applyRandomizerControl(sw.code, 0);
        EXPECT_EQ(*sw.field, 0) << sw.code;
    }
}

TEST_F(MidiInput, ControlsRunTheRandomiserFromTheSeedWhenApplied)
{
    auto& s = p.AdvancedRandom;
    s.apply = 1;
    s.seed = 12345;
    p.randomizerState = 1;
    // gate density 64 -> 50 %: exactly 8 of the 16 steps gated.
    p.MidiCCMap[30] = kRandomizerGateDensity;
    send(controller(30, 64));
    EXPECT_EQ(s.gateDensity, 50);
    EXPECT_EQ(p.patternChanged, 1);
    int gates = 0;
    for (int i = 0; i < 16; ++i)
        gates += (current().steps[i].flags & kStepGate) ? 1 : 0;
    EXPECT_EQ(gates, 8);

    // The run starts from the seed each time: the same value twice gives the same pattern.
    Pattern first;
    first.copyFrom(current());
    const uint32_t stateAfterFirst = p.randomizerState;
    EXPECT_NE(stateAfterFirst, 12345u);
    send(controller(30, 64));
    EXPECT_EQ(std::memcmp(&first, &current(), sizeof(Pattern)), 0);
    EXPECT_EQ(p.randomizerState, stateAfterFirst);

    // With apply off the controls only store their values.
    p.applyRandomizerControl(kRandomizerApply, 0);
    Pattern before;
    before.copyFrom(current());
    p.applyRandomizerControl(kRandomizerGateDensity, 0);
    EXPECT_EQ(std::memcmp(&before, &current(), sizeof(Pattern)), 0);
}

TEST_F(MidiInput, NewSeedOnlyAtFullValue)
{
    auto& s = p.AdvancedRandom;
    s.apply = 1;
    s.seed = -5;   // no run can produce this
    p.patternChanged = 0;
    const uint32_t state = p.randomizerState;
    p.applyRandomizerControl(kRandomizerNewSeed, 126);
    EXPECT_EQ(s.seed, -5);
    EXPECT_EQ(p.randomizerState, state);
    EXPECT_EQ(p.patternChanged, 0);

    p.applyRandomizerControl(kRandomizerNewSeed, 127);
    EXPECT_GE(s.seed, 0);
    EXPECT_LE(s.seed, 32767);
    EXPECT_EQ(p.patternChanged, 1);
    EXPECT_NE(p.randomizerState, state);
}

TEST_F(MidiInput, RestoredOutOfRangeRandomiserSettingsAreHeldInRange)
{
    auto& s = p.AdvancedRandom;
    s.apply = 1;
    s.patLength = 1000;
    s.slideDensity = 500;
    p.applyRandomizerControl(kRandomizerAccentDensity, 127);   // runs with the stored values
    EXPECT_EQ(current().getLength(), 64);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_NE(current().steps[i].flags & kStepSlide, 0) << i;
        EXPECT_NE(current().steps[i].flags & kStepAccent, 0) << i;
    }
}

// ---------------------------------------------------------------- damaged and foreign messages

TEST_F(MidiInput, ShortAndDamagedMessagesAreIgnored)
{
    p.lastMidiData1 = 33;
    sendBytes({ 0x90 });                // one byte: no data byte is read
    sendBytes({ 0xF8 });                // clock
    EXPECT_EQ(p.lastMidiData1, 33);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(p.midiActivity, 0);

    sendBytes({ 0x90, 60 });            // note-on cut short: data byte shown, nothing played
    EXPECT_EQ(p.lastMidiData1, 60);
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(p.heldVelocities[60], 0);

    p.midiLearnActive = 1;
    p.midiLearnTarget = kParameterIndexCutoff;
    sendBytes({ 0xB0, 20 });            // controller cut short: not learned
    EXPECT_EQ(p.MidiCCMap[20], -1);

    sendBytes({ 0x90, 0x80, 0x40 });    // a status byte in the data: damaged
    sendBytes({ 0x90, 60, 0xC0 });
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(p.heldVelocities[60], 0);

    p.handleMidiData(nullptr, 3);
    const uint8_t none[1] = { 0x90 };
    p.handleMidiData(none, 0);
    EXPECT_EQ(v.running, 0);
}

TEST_F(MidiInput, OtherMessagesChangeNothing)
{
    sendBytes({ 0xA0, 60, 100 });   // polyphonic aftertouch
    sendBytes({ 0xC0, 5 });         // program change
    sendBytes({ 0xD0, 90 });        // channel pressure
    EXPECT_EQ(v.running, 0);
    EXPECT_EQ(v.currentPattern, 0);
    EXPECT_EQ(p.midiActivity, 0);
    EXPECT_EQ(p.lastMidiData1, 90);
}

TEST_F(MidiInput, SystemExclusiveGoesToTheTuningClient)
{
    // A single-note tuning change (real time): note 69 to 70 semitones + 0 (about 466 Hz).
    const uint8_t message[] = { 0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 69, 70, 0x00, 0x00, 0xF7 };
    const double before = p.mtsClient->ownFrequency(69);
    p.lastMidiData1 = 5;
    p.handleMidiData(message, static_cast<int>(sizeof(message)));
    EXPECT_NEAR(before, 440.0, 1e-6);
    EXPECT_NEAR(p.mtsClient->ownFrequency(69), 440.0 * std::pow(2.0, 1.0 / 12.0), 0.01);
    EXPECT_EQ(p.midiActivity, 0);
    // Its first data byte (the universal real-time id 0x7F) is the last data byte shown.
    EXPECT_EQ(p.lastMidiData1, 0x7F);

    // Without a tuning client the message is ignored, but its first data byte still shows.
    v.mtsClient = nullptr;
    p.mtsClient.reset();
    const uint8_t other[] = { 0xF0, 0x43, 0x10, 0x4C, 0xF7 };
    p.handleMidiData(other, static_cast<int>(sizeof(other)));
    EXPECT_EQ(p.lastMidiData1, 0x43);
    EXPECT_EQ(p.midiActivity, 0);
}

} // namespace
