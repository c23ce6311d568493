// How long a host takes to create the built ZEL3x.vst3 through the framework's VST3 hosting:
// the first instance in a process (a fresh process per round that, like a host opening a
// project, creates the instance from the description of an earlier scan: the module is loaded
// in the measured time) and a later one (after an instance was created and deleted). Run
// pinned to one core, e.g.
//   taskset -c 3 vst3_instance_bench --benchmark_repetitions=3
#include "FreshProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

juce::File descriptionFile()
{
    return juce::File(std::getenv("ZEL3X_BENCH_HOME")).getChildFile("description.xml");
}

// The scan, as a host does it once and keeps.
std::unique_ptr<juce::PluginDescription> scan(juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, ZEL3X_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription>(*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> create(juce::VST3PluginFormat& format, const juce::PluginDescription& description)
{
    juce::String error;
    return format.createInstanceFromDescription(description, kRate, kBlock, error);
}

void vst3InstanceFirstInProcess(benchmark::State& state)
{
    {
        juce::ScopedJuceInitialiser_GUI framework;
        juce::VST3PluginFormat format;
        auto description = scan(format);
        if (description == nullptr || !description->createXml()->writeTo(descriptionFile()))
        {
            state.SkipWithError("the bundle was not found or not scanned: " ZEL3X_VST3_BUNDLE);
            return;
        }
    }
    for (auto _ : state)
        if (!freshprocess::runRound(state, "vst3"))
            break;
}

void vst3InstanceLaterInProcess(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    auto description = scan(format);
    if (description == nullptr || create(format, *description) == nullptr)
    {
        state.SkipWithError("the bundle was not found or not scanned: " ZEL3X_VST3_BUNDLE);
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto instance = create(format, *description);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (instance == nullptr)
        {
            state.SkipWithError("no instance");
            break;
        }
        instance.reset();
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
}

int childRound(const juce::String& what)
{
    if (what != "vst3")
        return 2;
    juce::ScopedJuceInitialiser_GUI framework;
    juce::PluginDescription description;
    const auto xml = juce::parseXML(descriptionFile());
    if (xml == nullptr || !description.loadFromXml(*xml))
        return 1;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    return freshprocess::timeOnceAndPrint([&] {
        instance = create(format, description);
        return instance != nullptr;
    });
}
} // namespace

BENCHMARK(vst3InstanceFirstInProcess)
    ->UseManualTime()
    ->Iterations(5)
    ->ComputeStatistics("min", freshprocess::minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(vst3InstanceLaterInProcess)
    ->UseManualTime()
    ->ComputeStatistics("min", freshprocess::minimum)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return freshprocess::main(argc, argv, childRound);
}
