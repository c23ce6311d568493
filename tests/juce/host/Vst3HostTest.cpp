// The built ZEL3x.vst3 as a VST3 host sees it: one instrument, its 21 parameters first in
// the list with their names, defaults and step counts, texts through the host, sound from a
// MIDI note, the sequencer following the host's transport with its notes sent out as MIDI,
// the bypass, and the state round trip.
#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
const char* const kNames[21] = { "Tuning", "Cutoff", "Resonance", "Envmod", "Decay", "Accent", "Volume",
                                 "Waveform", "Highpass", "Drive", "Distort", "Dist Mode", "Reso Trim",
                                 "Gate Trim", "Detune", "Bass Boost", "VCF Trim", "Treble Boost", "Pregain",
                                 "Noise Level", "VCO Flutter" };
const float kDefaults[21] = { 0.5f, 0, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0, 0, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f,
                              0.5f, 0.2f, 0.1f };

class Vst3HostTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { plugin = new HostedPlugin(); }
    static void TearDownTestSuite() { delete plugin; }

    std::unique_ptr<juce::AudioPluginInstance> createInstance(double rate = 44100.0, int block = 512)
    {
        return plugin->createInstance(rate, block);
    }

    static HostedPlugin* plugin;
};

HostedPlugin* Vst3HostTest::plugin = nullptr;

// A receiver of the plug-in's MIDI output: it holds the notes it is sent. A note struck while
// it holds it, or a note-off for a note it does not hold, is a fault.
struct NoteReceiver
{
    std::vector<int> held;

    // Takes one block's output; returns the count of its note-ons and note-offs.
    int receive(const juce::MidiBuffer& midi)
    {
        int events = 0;
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (!m.isNoteOnOrOff())
                continue;
            ++events;
            const auto it = std::find(held.begin(), held.end(), m.getNoteNumber());
            if (m.isNoteOn())
            {
                EXPECT_TRUE(it == held.end()) << "note " << m.getNoteNumber() << " struck while held";
                held.push_back(m.getNoteNumber());
            }
            else
            {
                EXPECT_TRUE(it != held.end()) << "note-off for note " << m.getNoteNumber() << ", which is not held";
                if (it != held.end())
                    held.erase(it);
            }
        }
        return events;
    }
};
} // namespace

TEST_F(Vst3HostTest, BundleHoldsOneInstrument)
{
    ASSERT_EQ(plugin->descriptions.size(), 1) << ZEL3X_VST3_BUNDLE;
    const auto& d = *plugin->descriptions.getFirst();
    EXPECT_EQ(d.name, "ZEL3x");
    EXPECT_EQ(d.manufacturerName, "Quarnix");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_TRUE(d.category.contains("Instrument"));
    EXPECT_TRUE(d.category.contains("Synth"));
}

TEST_F(Vst3HostTest, ParametersFirstInTheListWithNamesDefaultsAndSteps)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_TRUE(instance->producesMidi());

    const auto& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), 21);
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(kNames[i]);
        auto* p = parameters[i];
        EXPECT_EQ(p->getName(100), kNames[i]);
        EXPECT_NEAR(p->getDefaultValue(), kDefaults[i], 1e-6f);
        // The value after construction: the default, except Pregain (0).
        EXPECT_NEAR(p->getValue(), i == 18 ? 0.0f : kDefaults[i], 1e-6f);
        // Every parameter reaches the host without a step count, the two switches included
        // (the framework's integer parameter is not a discrete one to a VST3 host); the
        // switches turn any value into one of their two states.
        EXPECT_EQ(p->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_TRUE(p->isAutomatable());
    }
}

TEST_F(Vst3HostTest, TextsThroughTheHost)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), 21);

    EXPECT_EQ(parameters[0]->getText(0.5f, 128), "+0.0 semitones");
    EXPECT_EQ(parameters[0]->getText(0.25f, 128), "-6.0 semitones");
    EXPECT_EQ(parameters[1]->getText(0.75f, 128), "0.75");
    EXPECT_EQ(parameters[7]->getText(1.0f, 128), "303 Square");
    EXPECT_EQ(parameters[11]->getText(0.0f, 128), "Saturate");
    EXPECT_EQ(parameters[7]->getText(0.3f, 128), "303 Saw");
    EXPECT_EQ(parameters[7]->getText(0.7f, 128), "303 Square");
    EXPECT_EQ(parameters[11]->getText(0.7f, 128), "Foldback");
    EXPECT_NEAR(parameters[0]->getValueForText("+12 semitones"), 1.0f, 1e-6f);
    EXPECT_NEAR(parameters[11]->getValueForText("Foldback"), 1.0f, 1e-6f);
    EXPECT_NEAR(parameters[7]->getValueForText("303 Saw"), 0.0f, 1e-6f);
}

TEST_F(Vst3HostTest, MonoAndStereoOutputWithoutInput)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getTotalNumInputChannels(), 0);
    EXPECT_GE(instance->getTotalNumOutputChannels(), 1);
    EXPECT_LE(instance->getTotalNumOutputChannels(), 2);

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_TRUE(instance->setBusesLayout(mono));
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 1);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_TRUE(instance->setBusesLayout(stereo));
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);

    // With two channels the second carries a copy of the first.
    instance->prepareToPlay(44100.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    for (int block = 0; block < 20; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 48, static_cast<juce::uint8>(100)), 0);
        buffer.clear();
        instance->processBlock(buffer, midi);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(1, i), buffer.getSample(0, i)) << block << ":" << i;
    }
    instance->releaseResources();
}

TEST_F(Vst3HostTest, MidiNoteProducesSound)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay(44100.0, 512);

    const int channels = instance->getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer(juce::jmax(2, channels), 512);
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)   // about half a second
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        buffer.clear();
        instance->processBlock(buffer, midi);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float s = buffer.getSample(0, i);
            ASSERT_TRUE(std::isfinite(s));
            energy += static_cast<double>(s) * s;
        }
    }
    instance->releaseResources();
    EXPECT_GT(energy / (40.0 * 512.0), 1e-6);
}

TEST_F(Vst3HostTest, StateRoundTripsThroughTheHost)
{
    auto source = createInstance();
    ASSERT_NE(source, nullptr);
    const float values[21] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f, 0.15f, 0.25f, 0.35f, 1.0f,
                               0.45f, 0.55f, 0.65f, 0.75f, 0.85f, 0.95f, 0.05f, 0.33f, 0.66f };
    for (int i = 0; i < 21; ++i)
        source->getParameters()[i]->setValueNotifyingHost(values[i]);

    juce::MemoryBlock state;
    source->getStateInformation(state);
    EXPECT_GT(state.getSize(), 8u);

    auto target = createInstance();
    ASSERT_NE(target, nullptr);
    target->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(target->getParameters()[i]->getValue(), values[i], 1e-6f) << kNames[i];
}

TEST_F(Vst3HostTest, SequencerFollowsTheHostTransportAndSendsItsNotes)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);

    // Switch the plug-in's MIDI output on through its own state, as a saved project would.
    ASSERT_TRUE(HostedPlugin::applySettings(*instance, { { "MidiOutput", 1 } }));

    HostTransport transport;
    instance->setPlayHead(&transport);
    instance->enableAllBuses();
    instance->prepareToPlay(44100.0, 512);
    const int channels = juce::jmax(2, instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, 512);

    struct Event { int block; int status; int note; int velocity; };
    std::vector<Event> events;
    std::vector<double> energy;
    auto run = [&](int first, int count)
    {
        for (int block = first; block < first + count; ++block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            instance->processBlock(buffer, midi);
            double e = 0.0;
            for (int i = 0; i < 512; ++i)
                e += static_cast<double>(buffer.getSample(0, i)) * buffer.getSample(0, i);
            energy.push_back(e);
            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                if (m.isNoteOnOrOff())
                    events.push_back({ block, m.getRawData()[0], m.getNoteNumber(), m.getVelocity() });
            }
            if (transport.playing)
                transport.samples += 512;
        }
    };

    // Stopped host: the sequencer waits, nothing is sent.
    run(0, 10);
    EXPECT_TRUE(events.empty());

    // Host plays from the song start: the default pattern 0 (16 gated steps of pitch 0, note
    // 36) starts at once. At 120 BPM a step is 5512.5 samples and its gate closes after half of
    // it (sample 2756, block 5 of the run); the next step starts at sample 5513 (block 10).
    // Unaccented notes go out with velocity 99, all at the block's first sample.
    events.clear();
    transport.playing = true;
    run(0, 12);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].block, 0);
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].note, 36);
    EXPECT_EQ(events[0].velocity, 99);
    EXPECT_EQ(events[1].block, 5);
    EXPECT_EQ(events[1].status & 0xF0, 0x80);
    EXPECT_EQ(events[1].note, 36);
    EXPECT_EQ(events[2].block, 10);
    EXPECT_EQ(events[2].status, 0x90);
    EXPECT_EQ(events[2].note, 36);
    double playingEnergy = 0.0;
    for (double e : energy)
        playingEnergy += e;
    EXPECT_GT(playingEnergy, 1e-3);

    // The host stops: the sequencer stops with it; a second of audio later no note has
    // started and the voice has died away.
    events.clear();
    energy.clear();
    transport.playing = false;
    run(12, 90);
    for (const auto& e : events)
        EXPECT_NE(e.status, 0x90) << "note-on in block " << e.block;
    EXPECT_LT(energy.back(), 1e-6 * playingEnergy);
    instance->releaseResources();
}

// The host bypasses the plug-in through its bypass parameter while the sequencer's note goes
// out as MIDI: the framework's wrapper then calls the bypassed block, which ends the note. A
// receiver model holds what it is sent: one bypassed block later it holds nothing, nothing more
// goes out while bypassed, and after the bypass no note-off comes for a note it does not hold.
// The default pattern 0 at 120 BPM in 512-sample blocks: note 36 from sample 0, its gate
// closes at sample 2,756 (block 5), so in block 2 it sounds.
TEST_F(Vst3HostTest, BypassEndsTheNoteTheMidiOutputLeftSounding)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(HostedPlugin::applySettings(*instance, { { "MidiOutput", 1 } }));
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay(44100.0, 512);
    const int channels = juce::jmax(2, instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, 512);

    NoteReceiver receiver;
    const std::vector<int>& held = receiver.held;
    auto block = [&](bool start)
    {
        juce::MidiBuffer midi;
        if (start)
            midi.addEvent(juce::MidiMessage::noteOn(1, 0, static_cast<juce::uint8>(100)), 0);   // pattern 0, run
        buffer.clear();
        instance->processBlock(buffer, midi);
        return receiver.receive(midi);
    };

    block(true);
    block(false);
    ASSERT_EQ(held, std::vector<int> { 36 });

    bypass->setValueNotifyingHost(1.0f);
    block(false);
    EXPECT_TRUE(held.empty()) << "the bypassed plug-in left its note hanging";
    int sentWhileBypassed = 0;
    for (int b = 0; b < 20; ++b)
        sentWhileBypassed += block(false);
    EXPECT_EQ(sentWhileBypassed, 0);

    bypass->setValueNotifyingHost(0.0f);
    int sentAfter = 0;
    for (int b = 0; b < 40; ++b)
        sentAfter += block(false);
    EXPECT_GT(sentAfter, 0) << "the output goes on after the bypass";
    instance->releaseResources();
}

// Incoming MIDI while the host bypasses the plug-in through its bypass parameter: what lets go
// counts, a key pressed starts nothing, and nothing that came in goes out. Each row: the
// row's key (if any) at sample 0 of block 0, two blocks, four bypassed blocks with the row's
// message at sample 100 of the second, then sixty blocks, the first with the row's release
// at sample 50. The default pattern 0 at 120 BPM: a running sequencer strikes note 36 again
// every 5,512.5 samples, so within sixty blocks it would strike it five times or more. The
// receiver holds nothing at the end, no note-on came out of a bypassed block or after the
// bypass, and nothing sounds in the last twelve blocks (6,144 samples, more than a step): the
// swing of each (largest minus smallest sample) is at most 1e-4, where a struck note swings by
// more than 0.01 (a stopped voice's offset dies away through the 0.7 Hz high-pass by some 5 %
// a block: no swing to speak of).
// All Notes Off reaches the plug-in as the host sends controllers to a VST3 plug-in: through
// the plug-in's controller mapping as a parameter change, which the framework's wrapper turns
// back into the controller message.
TEST_F(Vst3HostTest, WhatLetsGoWhileBypassedCountsAndNothingThatCameInGoesOut)
{
    struct Case
    {
        const char* name;
        int midiOutput;
        bool keyBefore;                 // key 0 runs pattern 0 before the bypass
        juce::MidiMessage bypassed;     // at sample 100 of the second bypassed block
        bool releaseAfter;              // key 7 released in the first block after the bypass
    };
    const Case cases[] = {
        { "the running key released", 1, true, juce::MidiMessage::noteOff(1, 0), false },
        { "All Notes Off", 1, true, juce::MidiMessage::allNotesOff(1), false },
        { "a key pressed while bypassed, output on", 1, false,
          juce::MidiMessage::noteOn(1, 7, static_cast<juce::uint8>(100)), true },
        { "a key pressed while bypassed, output off", 0, false,
          juce::MidiMessage::noteOn(1, 7, static_cast<juce::uint8>(100)), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(HostedPlugin::applySettings(*instance, { { "MidiOutput", c.midiOutput } }));
        auto* bypass = instance->getBypassParameter();
        ASSERT_NE(bypass, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay(44100.0, 512);
        juce::AudioBuffer<float> buffer(juce::jmax(2, instance->getTotalNumOutputChannels()), 512);

        NoteReceiver receiver;
        int noteOns = 0;
        auto block = [&](const juce::MidiMessage* message, int position)
        {
            juce::MidiBuffer midi;
            if (message != nullptr)
                midi.addEvent(*message, position);
            buffer.clear();
            instance->processBlock(buffer, midi);
            receiver.receive(midi);
            for (const auto metadata : midi)
                noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;
        };
        auto swing = [&] { return buffer.findMinMax(0, 0, 512).getLength(); };

        const auto key = juce::MidiMessage::noteOn(1, 0, static_cast<juce::uint8>(100));
        block(c.keyBefore ? &key : nullptr, 0);
        block(nullptr, 0);
        block(nullptr, 0);
        if (c.keyBefore)
        {
            EXPECT_GT(swing(), 0.01f) << "nothing sounds before the bypass";
        }

        bypass->setValueNotifyingHost(1.0f);
        noteOns = 0;
        for (int b = 0; b < 4; ++b)
            block(b == 1 ? &c.bypassed : nullptr, 100);
        EXPECT_EQ(noteOns, 0) << "a note-on came out of a bypassed block";

        bypass->setValueNotifyingHost(0.0f);
        noteOns = 0;
        float lastSwing = 0.0f;
        const auto release = juce::MidiMessage::noteOff(1, 7);
        for (int b = 0; b < 60; ++b)
        {
            block(b == 0 && c.releaseAfter ? &release : nullptr, 50);
            if (b >= 48)
                lastSwing = juce::jmax(lastSwing, swing());
        }
        EXPECT_EQ(noteOns, 0) << "notes came out after the bypass";
        EXPECT_TRUE(receiver.held.empty()) << "the receiver holds " << receiver.held.size() << " notes";
        EXPECT_LE(lastSwing, 1e-4f) << "the plug-in sounds on after the bypass";
        instance->releaseResources();
    }
}
