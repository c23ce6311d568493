// Restoring the plug-in state (what a host or the standalone program does once per instance at
// start): the time of one setStateInformation with a fully varied state, the allocations it
// makes, and what it leaves behind in the heap. Run pinned to one core, e.g.
//   taskset -c 3 state_restore_bench --benchmark_repetitions=3
//
// Counters:
//   allocations   operator new calls of one restore
//   bytes         the size of the restored block
//   heap_kept_kB  growth of the heap's in-use bytes over the first restore of a new processor,
//                 after the restore returned (what the restore leaves allocated)
//   heap_grown_kB growth of the heap's arena (memory taken from the system) over that restore
#include "AllocationCounter.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Every saved field away from its default: random patterns, maps and tuning, and pattern
// names of realistic length (some with characters beyond ASCII).
void varyEverything(PluginProcessor& p)
{
    std::mt19937 random(2024);
    for (int i = 0; i < kParameterCount; ++i)
        p.parameterObjects[i]->setValue(static_cast<float>(random() % 10001) / 10000.0f);
    p.uiWidth = 1131;
    p.uiHeight = 414;
    p.LastSkinName = "Default.zel3skin";
    p.getSynth()->currentPattern = 42;
    p.Tempo = 128.5;
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
    {
        Pattern& pattern = p.getSynth()->patternBank[i];
        pattern.header = static_cast<uint32_t>(1 + random() % 64) | (static_cast<uint32_t>(random() % 128) << 8);
        for (int j = 0; j < Pattern::kMaxSteps; ++j)
        {
            pattern.steps[j].pitch = static_cast<int8_t>(static_cast<int>(random() % 25) - 12);
            pattern.steps[j].flags = static_cast<uint8_t>(random() & 0x1F);
        }
        p.MidiCCMap[i] = static_cast<int>(random() % 22) - 1;
        p.MidiKeyMap[i] = static_cast<int>(random() % 55) - 1;
        p.TuningTable[i] = 8.0 + (random() % 100000) / 10.0;
        p.PatternNames[i] = juce::String(juce::CharPointer_UTF8("/home/user/Patterns/acid caf\xc3\xa9 ")) + juce::String(i) + ".pat";
    }
}

struct HeapFigures
{
    size_t inUse = 0;
    size_t arena = 0;
};

HeapFigures heapNow()
{
    const struct mallinfo2 info = mallinfo2();
    return { info.uordblks, info.arena };
}

void stateRestore(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::MemoryBlock block;
    {
        PluginProcessor source;
        varyEverything(source);
        source.getStateInformation(block);
    }

    // the first restore of a new processor, as at a program's start
    auto processor = std::make_unique<PluginProcessor>();
    const HeapFigures before = heapNow();
    size_t allocations = 0;
    {
        AllocationScope scope;
        processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        allocations = scope.allocations();
    }
    const HeapFigures after = heapNow();

    for (auto _ : state)
    {
        processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["bytes"] = static_cast<double>(block.getSize());
    state.counters["heap_kept_kB"] = (static_cast<double>(after.inUse) - static_cast<double>(before.inUse)) / 1024.0;
    state.counters["heap_grown_kB"] = (static_cast<double>(after.arena) - static_cast<double>(before.arena)) / 1024.0;
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}
} // namespace

BENCHMARK(stateRestore)->ComputeStatistics("min", minimum)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
