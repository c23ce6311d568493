// libFuzzer entry for an audio file dropped on the analyser: the bytes are written to a file and
// go the whole way through PluginProcessor::loadAnalyserAudioFile, the read-back of the samples,
// their transcription and a block of Play Wave (tests/juce/common/AnalyserLoadCheck.h). Built by
// scripts/fuzz.sh with clang, the plug-in's shared code and the framework under
// AddressSanitizer and UndefinedBehaviorSanitizer; no display needed.
//
// One framework initialisation, one data folder and one processor serve the whole run; the file
// each input leaves loaded is the one the next failed load must leave alone.
#include "AnalyserLoadCheck.h"
#include "DataFolderLocator.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
std::unique_ptr<PluginProcessor> processor;
juce::File documents;
juce::File input;
DataFolderLocator::Sources sources;

void finish()
{
    processor.reset();
    DataFolderLocator::setSourcesOverride(nullptr);
    documents.deleteRecursively();
    framework.reset();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    documents = juce::File::createTempFile("zel3x-fuzz-analyser");
    documents.getChildFile("Quarnix/ZEL3x").createDirectory();
    sources = { juce::File(), juce::File(), documents };
    DataFolderLocator::setSourcesOverride(&sources);
    processor = std::make_unique<PluginProcessor>();
    analyserload::prepare(*processor);
    input = documents.getChildFile("input.wav");
    std::atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    juce::String problem;
    analyserload::loadAndCheck(*processor, input, bytes, size, problem);
    if (problem.isNotEmpty())
    {
        std::fprintf(stderr, "analyser_load: %s\n", problem.toRawUTF8());
        __builtin_trap();
    }
    return 0;
}
