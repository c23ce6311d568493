// How long a new PluginProcessor takes to build: the first one in a process (a fresh process
// per round, so the voice's tables and the framework's first-use work are in it) and a later
// one (while the first one lives on); and the plug-in state written, which a VST3 host asks for
// while it creates an instance. Run pinned to one core, e.g.
//   taskset -c 3 processor_construction_bench --benchmark_repetitions=3
#include "FreshProcess.h"
#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace
{
void processorFirstInProcess(benchmark::State& state)
{
    for (auto _ : state)
        if (!freshprocess::runRound(state, "processor"))
            break;
}

void processorLaterInProcess(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // the first one of the process stays, as in a host that has a project open
    const auto first = std::make_unique<PluginProcessor>();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<PluginProcessor>();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(processor.get());
        processor.reset();
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}

// The plug-in state written once (a VST3 host asks for it while it creates the instance).
void processorStateWrite(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        processor.getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["bytes"] = static_cast<double>(block.getSize());
}

int childRound(const juce::String& what)
{
    if (what != "processor")
        return 2;
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<PluginProcessor> processor;
    return freshprocess::timeOnceAndPrint([&] {
        processor = std::make_unique<PluginProcessor>();
        return processor != nullptr;
    });
}
} // namespace

BENCHMARK(processorFirstInProcess)
    ->UseManualTime()
    ->Iterations(5)
    ->ComputeStatistics("min", freshprocess::minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(processorLaterInProcess)
    ->UseManualTime()
    ->ComputeStatistics("min", freshprocess::minimum)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(processorStateWrite)->ComputeStatistics("min", freshprocess::minimum)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return freshprocess::main(argc, argv, childRound);
}
