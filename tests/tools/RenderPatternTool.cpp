// Listening tool: renders a pattern through the plug-in's processor into a WAV file, so that
// what it writes is what a user hears from a new instance: the processor's defaults (the
// parameters, the settings, Config.ini of the data folder as the plug-in reads it), the
// chosen engine, and the bass/treble, drive, volume, VCA noise and limiter stages.
//   render_pattern out.wav [engine 0..8] [seconds] [sample rate] [busy|default]
// The sequencer runs pattern 0 from step 0 at its own tempo (120 BPM, no host). "busy" fills
// pattern 0 with a fixed line of gates, accents, slides and octave jumps.

#include "Pattern.h"
#include "PluginProcessor.h"
#include "RenderToWav.h"
#include "Synth303.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s out.wav [engine 0..8] [seconds] [rate] [busy|default]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int engine = argc > 2 ? std::atoi(argv[2]) : 2;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 4.0;
    const double rate = argc > 4 ? std::atof(argv[4]) : 44100.0;
    const bool busy = argc > 5 && std::strcmp(argv[5], "busy") == 0;
    if (seconds <= 0.0 || seconds > 600.0 || rate < 8000.0 || rate > 384000.0)
    {
        std::fprintf(stderr, "seconds must be in (0, 600], rate in [8000, 384000]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    constexpr int kBlock = 512;
    auto processor = std::make_unique<PluginProcessor>();
    processor->setEmulationEngine(engine);
    processor->setRateAndBufferSizeDetails(rate, kBlock);
    processor->prepareToPlay(rate, kBlock);

    Synth303& voice = *processor->getSynth();
    if (busy)
    {
        static const int pitches[16] = { 0, 12, 3, 0, 7, 0, 10, 12, 0, 5, 0, 3, 15, 0, 7, 24 };
        Pattern& p = voice.patternBank[0];
        for (int i = 0; i < 16; ++i)
        {
            p.steps[i].pitch = static_cast<int8_t>(pitches[i]);
            p.steps[i].flags = static_cast<uint8_t>(kStepGate | (i % 3 == 0 ? kStepAccent : 0)
                                                    | (i % 4 == 1 ? kStepSlide : 0) | (i % 5 == 2 ? kStepUp : 0));
        }
    }
    voice.currentPattern = 0;
    voice.start();

    const int total = static_cast<int>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(total), 0.0f);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < total; pos += kBlock)
    {
        const int n = total - pos < kBlock ? total - pos : kBlock;
        buffer.setSize(2, n, false, false, true);
        midi.clear();
        processor->processBlock(buffer, midi);
        std::memcpy(out.data() + pos, buffer.getReadPointer(0), sizeof(float) * static_cast<size_t>(n));
    }
    processor->releaseResources();
    processor.reset();

    if (!writeWav(path, out, static_cast<int>(rate)))
    {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
