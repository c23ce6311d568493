// The plug-in window's message-thread work on the default skin: a full paint at 1131 x 414 and
// 1508 x 552, a layout pass at the option menu's three sizes, the smallest size and a few odd
// ones between (a corner drag passes through any of them), and one timer tick while the
// sequencer plays with the classic view shown. The data folder is a temporary one, where the
// first start installs the skin.
#include "CCustomDisplay.h"
#include "DataFolderLocator.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
// A temporary documents folder for the whole run; the data folder is made inside it.
struct TemporaryDataFolder
{
    juce::File documents = juce::File::createTempFile("zel3x-bench-documents");
    DataFolderLocator::Sources sources { juce::File(), juce::File(), documents };

    TemporaryDataFolder()
    {
        documents.createDirectory();
        DataFolderLocator::setSourcesOverride(&sources);
    }
    ~TemporaryDataFolder()
    {
        DataFolderLocator::setSourcesOverride(nullptr);
        documents.deleteRecursively();
    }
};

struct OpenEditor
{
    juce::ScopedJuceInitialiser_GUI framework;
    TemporaryDataFolder folder;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;

    OpenEditor(int width, int height)
    {
        processor = std::make_unique<PluginProcessor>();
        processor->setRateAndBufferSizeDetails(44100.0, 512);
        processor->prepareToPlay(44100.0, 512);
        processor->uiWidth = width;
        processor->uiHeight = height;
        editor = std::make_unique<PluginEditor>(*processor);
        for (int i = 0; i < 100; ++i)   // past the version text and the LED chase
            editor->timerCallback();
    }
    ~OpenEditor()
    {
        editor.reset();
        processor.reset();
    }
};
} // namespace

static void editorPaint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    OpenEditor open(width, height);
    juce::Image target(juce::Image::RGB, width, height, true);   // the opaque window's buffer
    for (auto _ : state)
    {
        juce::Graphics g(target);
        open.editor->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(target.getPixelData());
    }
}

static void editorResized(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    OpenEditor open(width, height);
    for (auto _ : state)
        open.editor->resized();
}

static void editorTimerTickWhilePlaying(benchmark::State& state)
{
    OpenEditor open(1131, 414);
    auto& synth = *open.processor->getSynth();
    synth.setRunning(1);
    int step = 0;
    for (auto _ : state)
    {
        // the audio thread moves on between ticks
        synth.stepIndex = step = (step + 1) % 16;
        open.processor->midiActivity = step & 1;
        open.editor->timerCallback();
    }
}

BENCHMARK(editorPaint)->Args({ 1131, 414 })->Args({ 1508, 552 })->Unit(benchmark::kMillisecond);
BENCHMARK(editorResized)
    ->Args({ 1131, 414 })
    ->Args({ 754, 276 })
    ->Args({ 1508, 552 })
    ->Args({ 150, 55 })
    ->Args({ 999, 366 })
    ->Args({ 1333, 488 })
    ->Args({ 1507, 551 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(editorTimerTickWhilePlaying)->Unit(benchmark::kMicrosecond);
