// The plug-in window's message-thread work on the default skin: opening the window (the first
// time in the process, and again), a full paint at 1131 x 414 and 1508 x 552, a layout pass at
// the option menu's three sizes, the smallest size and a few odd ones between (a corner drag
// passes through any of them), and one timer tick while the sequencer plays with the classic
// view shown. The data folder is a temporary one, where the first start installs the skin.
#include "CCustomDisplay.h"
#include "DataFolderLocator.h"
#include "DefaultSkinInstaller.h"
#include "PluginEditor.h"
#include "SharedSkinImages.h"
#include "SkinImageReader.h"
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

bool windowOpenedInProcess = false;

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
        windowOpenedInProcess = true;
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

namespace
{

// Opening the window as a host does: the editor is built at the stored size (which lays it out)
// and paints itself once.
void openAndShow(PluginProcessor& processor, std::unique_ptr<PluginEditor>& editor)
{
    editor = std::make_unique<PluginEditor>(processor);
    juce::Image target(juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);
    juce::Graphics g(target);
    editor->paintEntireComponent(g, false);
    windowOpenedInProcess = true;
}

struct ProcessorOnly
{
    juce::ScopedJuceInitialiser_GUI framework;
    TemporaryDataFolder folder;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    std::unique_ptr<PluginEditor> editor;

    // the data folder as after an earlier start: the default skin has been there for a while
    ProcessorOnly()
    {
        const juce::File data(juce::String::fromUTF8(processor->getDataFolder()));
        DefaultSkinInstaller::install(data);
        for (const auto& name : DefaultSkinInstaller::imageFileNames())
            data.getChildFile(DefaultSkinInstaller::kSkinName).getChildFile(name).setLastModificationTime(juce::Time(2020, 0, 1, 0, 0));
    }
    ~ProcessorOnly()
    {
        editor.reset();
        processor.reset();
    }
};
} // namespace

// The very first window of the process: run it on its own
// (--benchmark_filter=editorOpenFirstInProcess), one iteration per process.
static void editorOpenFirstInProcess(benchmark::State& state)
{
    if (windowOpenedInProcess)
    {
        state.SkipWithError("a window was opened before in this process; run this benchmark alone");
        return;
    }
    ProcessorOnly open;
    for (auto _ : state)
        openAndShow(*open.processor, open.editor);
}

// A window opened when no picture of the skin is held (as after the last instance went).
static void editorOpenNothingShared(benchmark::State& state)
{
    ProcessorOnly open;
    openAndShow(*open.processor, open.editor);
    for (auto _ : state)
    {
        state.PauseTiming();
        open.editor.reset();
        juce::SharedResourcePointer<SharedSkinImages>()->releaseAllUnused();
        state.ResumeTiming();
        openAndShow(*open.processor, open.editor);
    }
}

// The window closed and opened again, as a host user does.
static void editorOpenAgain(benchmark::State& state)
{
    ProcessorOnly open;
    openAndShow(*open.processor, open.editor);
    for (auto _ : state)
    {
        state.PauseTiming();
        open.editor.reset();
        state.ResumeTiming();
        openAndShow(*open.processor, open.editor);
    }
    const auto pictures = juce::SharedResourcePointer<SharedSkinImages>()->getStatistics();
    state.counters["pictureMB"] = static_cast<double>(pictures.pixelBytes) / 1.0e6;
}

// Decoding the default skin's eleven distinct pictures (the carried bytes): with the skin
// picture reader, and for comparison with the framework's PNG reader on the same trusted bytes.
static void decodeDefaultSkinPictures(benchmark::State& state)
{
    const bool framework = state.range(0) != 0;
    const char* names[] = { "background.png", "overlay.png", "switch01d.png", "kb01d.png", "kb02d.png", "kb08d.png",
                            "selector01c.png", "sticker.png", "skb01.png", "Switchboard_Back_x4.png", "ZEL3-Logo-White.png" };
    for (auto _ : state)
    {
        for (const char* name : names)
        {
            const void* data = nullptr;
            int size = 0;
            DefaultSkinInstaller::getCarriedFile(name, data, size);
            const juce::Image image = framework ? juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size))
                                                : SkinImageReader::read(data, static_cast<size_t>(size));
            benchmark::DoNotOptimize(image.getPixelData());
        }
    }
    state.SetLabel(framework ? "framework PNG reader" : "skin picture reader");
}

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

BENCHMARK(editorOpenFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(editorOpenNothingShared)->Unit(benchmark::kMillisecond);
BENCHMARK(editorOpenAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeDefaultSkinPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
