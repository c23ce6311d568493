#pragma once

// A processor prepared at 44.1 kHz with a host-like play head, a stereo buffer and a MIDI
// buffer that are sized once, so that running blocks allocates nothing in the test itself.

#include "PluginProcessor.h"
#include "Synth303.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A play head whose position the test sets before each block.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    bool reports = true;   // false: the host reports no position
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!reports)
            return {};
        PositionInfo info;
        info.setBpm(bpm);
        info.setPpqPosition(ppq);
        info.setIsPlaying(playing);
        return info;
    }
};

struct MidiEvent
{
    int position;
    juce::MidiMessage message;
};

class ProcessorRig
{
public:
    static constexpr double kRate = 44100.0;
    static constexpr int kMaxBlock = 65536;

    explicit ProcessorRig(int blockSize = 512, int channels = 2)
        : processor(std::make_unique<PluginProcessor>()), buffer(channels, kMaxBlock)
    {
        processor->setRateAndBufferSizeDetails(kRate, blockSize);
        processor->prepareToPlay(kRate, blockSize);
        midi.ensureSize(8192);
    }

    ~ProcessorRig() { processor->setPlayHead(nullptr); }

    void attachPlayHead() { processor->setPlayHead(&playHead); }

    PluginProcessor& proc() { return *processor; }
    Synth303& voice() { return *processor->getSynth(); }

    // Runs one block of n samples with the given incoming events; returns the MIDI output.
    juce::MidiBuffer& run(int n, const std::vector<MidiEvent>& events = {})
    {
        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        midi.clear();
        for (const auto& e : events)
            midi.addEvent(e.message, e.position);
        processor->processBlock(buffer, midi);
        return midi;
    }

    // The raw bytes of every output event of the last block, each with its position.
    std::vector<std::vector<int>> lastOutput() const
    {
        std::vector<std::vector<int>> out;
        for (const auto metadata : midi)
        {
            std::vector<int> bytes { metadata.samplePosition };
            for (int i = 0; i < metadata.numBytes; ++i)
                bytes.push_back(metadata.data[i]);
            out.push_back(bytes);
        }
        return out;
    }

    void setParameter(int index, float value) { processor->parameterObjects[index]->setValue(value); }

    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    FakePlayHead playHead;
};

inline juce::MidiMessage noteOn(int key, int velocity, int channel = 1)
{
    return juce::MidiMessage::noteOn(channel, key, static_cast<juce::uint8>(velocity));
}

inline juce::MidiMessage noteOff(int key, int channel = 1)
{
    return juce::MidiMessage::noteOff(channel, key, static_cast<juce::uint8>(0));
}

inline juce::MidiMessage controller(int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent(channel, number, value);
}
