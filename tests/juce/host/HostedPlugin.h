#pragma once

// The built ZEL3x.vst3 loaded through the framework's VST3 hosting, as a host loads it, and the
// plug-in's own settings changed through its state, as a saved project would bring them back.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

// A host transport at 120 BPM in 4/4 (two quarter notes per second), playing or stopped; the
// test moves it on block by block.
class HostTransport : public juce::AudioPlayHead
{
public:
    explicit HostTransport(double sampleRate = 44100.0) : rate(sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setTimeInSamples(samples);
        info.setPpqPosition(static_cast<double>(samples) / rate * 2.0);
        info.setIsPlaying(playing);
        return info;
    }

    double rate;
    juce::int64 samples = 0;
    bool playing = false;
};

class HostedPlugin
{
public:
    HostedPlugin() { format.findAllTypesForFile(descriptions, ZEL3X_VST3_BUNDLE); }

    // An instance of the bundle's one plug-in; null (and a failed expectation) when it cannot be made.
    std::unique_ptr<juce::AudioPluginInstance> createInstance(double rate, int block)
    {
        if (descriptions.size() != 1)
            return nullptr;
        juce::String error;
        auto instance = format.createInstanceFromDescription(*descriptions.getFirst(), rate, block, error);
        EXPECT_TRUE(error.isEmpty()) << error;
        return instance;
    }

    // Sets attributes of the plug-in's state element. The host keeps the plug-in's block
    // base64-encoded in its own "IComponent" element; what the framework stores after the
    // plug-in's own block (magic, length, text, 0) is kept. False when the state is not readable.
    static bool applySettings(juce::AudioPluginInstance& instance, const std::map<juce::String, int>& settings)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation(hostState);
        auto outer = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        auto* component = outer != nullptr ? outer->getChildByName("IComponent") : nullptr;
        juce::MemoryBlock block;
        if (component == nullptr || !block.fromBase64Encoding(component->getAllSubText()) || block.getSize() < 8)
            return false;
        auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
        if (xml == nullptr || !xml->hasTagName("ZEL3PLUGINSETTINGS"))
            return false;
        for (const auto& [key, value] : settings)
            xml->setAttribute(key, value);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary(*xml, edited);
        const auto textLength = static_cast<size_t>(
            juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + 4));
        const size_t ownLength = 8 + textLength + 1;
        if (block.getSize() > ownLength)
            edited.append(static_cast<const char*>(block.getData()) + ownLength, block.getSize() - ownLength);
        component->deleteAllTextElements();
        component->addTextElement(edited.toBase64Encoding());
        juce::MemoryBlock editedHostState;
        juce::AudioProcessor::copyXmlToBinary(*outer, editedHostState);
        instance.setStateInformation(editedHostState.getData(), static_cast<int>(editedHostState.getSize()));
        return true;
    }

    // The bytes the plug-in's component gave the host for its state (the host keeps them
    // base64-encoded in its "IComponent" element); empty when the host's state holds none.
    static juce::MemoryBlock componentState(juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation(hostState);
        auto outer = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        auto* component = outer != nullptr ? outer->getChildByName("IComponent") : nullptr;
        juce::MemoryBlock block;
        if (component == nullptr || ! block.fromBase64Encoding(component->getAllSubText()))
            return {};
        return block;
    }

    // Hands exactly these bytes to the plug-in's component as its state, the way the host
    // restores a project: its state element with the bytes in its "IComponent" element.
    static void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
    {
        juce::XmlElement outer("VST3PluginState");
        outer.createNewChildElement("IComponent")->addTextElement(bytes.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary(outer, hostState);
        instance.setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
