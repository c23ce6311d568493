// processBlock at 44.1 kHz in 512-sample blocks with the default settings and a busy
// pattern (every step gated, accents, slides and octave jumps), the sequencer running.
// The "x_realtime" counter is the seconds of audio rendered per second of CPU time.

#include "PluginProcessor.h"
#include "Synth303.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{

constexpr double kRate = 44100.0;

void fillBusyPattern(Pattern& pattern)
{
    pattern.setLength(16);
    for (int i = 0; i < 16; ++i)
    {
        PatternStep& step = pattern.steps[i];
        step.pitch = static_cast<int8_t>((i * 7) % 13);
        step.flags = kStepGate;
        if (i % 3 == 0)
            step.flags |= kStepAccent;
        if (i % 4 == 1)
            step.flags |= kStepSlide;
        if (i % 5 == 2)
            step.flags |= kStepUp;
        if (i % 7 == 3)
            step.flags |= kStepDown;
    }
}

void processBlockBench(benchmark::State& state, int engine, int blockSize)
{
    juce::ScopedJuceInitialiser_GUI framework;
    auto processor = std::make_unique<PluginProcessor>();
    processor->setRateAndBufferSizeDetails(kRate, blockSize);
    processor->prepareToPlay(kRate, blockSize);
    processor->EmulationEngine = engine;
    processor->MidiOutput = 1;
    Synth303& voice = *processor->getSynth();
    fillBusyPattern(voice.patternBank[0]);
    voice.currentPattern = 0;
    voice.start();

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    for (int i = 0; i < 16; ++i)   // warm-up
    {
        // the buffer comes back holding the block's MIDI output; fed in again it would
        // select and stop patterns like played keys
        midi.clear();
        processor->processBlock(buffer, midi);
    }

    for (auto _ : state)
    {
        midi.clear();
        processor->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[blockSize - 1]);
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * blockSize / kRate;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * blockSize);
}

} // namespace

BENCHMARK_CAPTURE(processBlockBench, engine2_512, 2, 512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(processBlockBench, engine4_512, 4, 512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(processBlockBench, engine5_512, 5, 512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(processBlockBench, engine7_512, 7, 512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(processBlockBench, engine0_512, 0, 512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(processBlockBench, engine2_64, 2, 64)->Unit(benchmark::kMicrosecond);
// Index 9 renders nothing: what the processor itself costs (sync, stages, MIDI, capture).
BENCHMARK_CAPTURE(processBlockBench, processorOnly_512, 9, 512)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
