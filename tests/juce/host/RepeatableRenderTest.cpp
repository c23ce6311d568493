// The built ZEL3x.vst3 renders a host-synced timeline the same every time: a new instance,
// one that first processed blocks with the host's transport stopped, and one that played
// (a pattern started by a MIDI note, then a run of the transport) and was reset by the host
// all give the same samples, bit for bit.
#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// The host's transport at the test's rate.
struct Transport : HostTransport
{
    Transport() : HostTransport(kRate) {}
};

class RepeatableRender : public testing::Test
{
protected:
    static void SetUpTestSuite() { plugin = new HostedPlugin(); }
    static void TearDownTestSuite() { delete plugin; }

    // A prepared instance with the plug-in's own settings changed through its state, as a
    // saved project would have them.
    std::unique_ptr<juce::AudioPluginInstance> createInstance(const std::map<juce::String, int>& settings)
    {
        auto instance = plugin->createInstance(kRate, kBlock);
        if (instance == nullptr)
            return nullptr;
        if (! settings.empty())
        {
            EXPECT_TRUE(HostedPlugin::applySettings(*instance, settings));
        }
        instance->enableAllBuses();
        instance->prepareToPlay(kRate, kBlock);
        return instance;
    }

    // Runs blocks and returns channel 0 and channel 1 one after the other per block.
    static std::vector<float> run(juce::AudioPluginInstance& instance, Transport& transport, int blocks,
                                  int noteAtBlock = -1)
    {
        const int channels = juce::jmax(2, instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(channels, kBlock);
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == noteAtBlock)
                midi.addEvent(juce::MidiMessage::noteOn(1, 3, static_cast<juce::uint8>(100)), 17);
            buffer.clear();
            instance.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kBlock);
            if (transport.playing)
                transport.samples += kBlock;
        }
        return out;
    }

    // The timeline: the transport plays from the song start for three notes of the default
    // pattern (a step is 6000 samples at 48 kHz), about 18,400 samples.
    static std::vector<float> renderTimeline(juce::AudioPluginInstance& instance, Transport& transport)
    {
        transport.samples = 0;
        transport.playing = true;
        return run(instance, transport, 36);
    }

    static void expectSame(const std::vector<float>& expected, const std::vector<float>& got, const char* what)
    {
        ASSERT_EQ(got.size(), expected.size()) << what;
        size_t differing = 0, first = got.size();
        float largest = 0.0f;
        for (size_t i = 0; i < got.size(); ++i)
        {
            if (got[i] != expected[i])
            {
                ++differing;
                first = std::min(first, i);
                largest = std::max(largest, std::fabs(got[i] - expected[i]));
            }
        }
        EXPECT_EQ(differing, 0u) << what << ": first difference at " << first << ", largest " << largest;
    }

    void checkRepeatable(const std::map<juce::String, int>& settings)
    {
        // A new instance.
        auto fresh = createInstance(settings);
        ASSERT_NE(fresh, nullptr);
        Transport freshTransport;
        fresh->setPlayHead(&freshTransport);
        const auto expected = renderTimeline(*fresh, freshTransport);
        double energy = 0.0;
        for (float x : expected)
            energy += static_cast<double>(x) * x;
        EXPECT_GT(energy, 1e-2);

        // An instance that processed blocks with the transport stopped first.
        auto waited = createInstance(settings);
        ASSERT_NE(waited, nullptr);
        Transport waitedTransport;
        waited->setPlayHead(&waitedTransport);
        run(*waited, waitedTransport, 7);
        expectSame(expected, renderTimeline(*waited, waitedTransport), "after stopped blocks");

        // An instance that played: a MIDI note starts pattern 3 while the transport stands,
        // the transport runs a while elsewhere and stops; then the host resets it (and
        // prepares it again) and plays the timeline from the start.
        auto played = createInstance(settings);
        ASSERT_NE(played, nullptr);
        Transport playedTransport;
        played->setPlayHead(&playedTransport);
        run(*played, playedTransport, 9, 2);
        playedTransport.samples = 123456;
        playedTransport.playing = true;
        run(*played, playedTransport, 13);
        playedTransport.playing = false;
        run(*played, playedTransport, 3);
        played->reset();
        auto timeline = renderTimeline(*played, playedTransport);
        // the note selected pattern 3, which is like pattern 0 until edited: same sound
        expectSame(expected, timeline, "after playing and a reset");

        // The same instance again after its transport stops and starts (no reset): the
        // transport's start alone restarts the audio path.
        playedTransport.playing = false;
        run(*played, playedTransport, 5);
        expectSame(expected, renderTimeline(*played, playedTransport), "at the next start of the transport");

        fresh->releaseResources();
        waited->releaseResources();
        played->releaseResources();
    }

    static HostedPlugin* plugin;
};

HostedPlugin* RepeatableRender::plugin = nullptr;
} // namespace

TEST_F(RepeatableRender, DefaultSettings)
{
    checkRepeatable({});
}

// Engine 4 with VCA noise and its random clicks, the legacy engine 0 with its flutter.
TEST_F(RepeatableRender, RandomClicksNoiseAndFlutter)
{
    checkRepeatable({ { "EmulationEngine", 4 }, { "VCAClicks", 1 }, { "VCANoise", 1 } });
    checkRepeatable({ { "EmulationEngine", 0 }, { "VCANoise", 1 }, { "VCOMode", 0 } });
}
