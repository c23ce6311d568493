// The classic panel's share of the editor's message-thread work while the sequencer plays:
// one full paint at the editor's default size (1131 x 414, scale 1.5: the panel is 933 x 199)
// over a background picture of four times the panel's resolution (argument 1; 0 without one)
// into an opaque buffer like the editor's window, and one tick call.
#include "CCustomDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Image makeBackground()
{
    juce::Image image(juce::Image::ARGB, 622 * 4, 133 * 4, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF2A2D33), 0.0f, 0.0f, juce::Colour(0xFF16181C), 0.0f,
                                           532.0f, false));
    g.fillAll();
    for (int row = 0; row < CCustomDisplay::kHitAreaCount; ++row)
    {
        g.setColour(juce::Colour(0xFF3C4048));
        g.fillRoundedRectangle(CCustomDisplay::hitRectangle(row, 4.0f, false).toFloat().reduced(4.0f), 6.0f);
    }
    return image;
}
} // namespace

static void classicPanelPaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    PluginEditor editor(processor);
    juce::Image background = makeBackground();
    CCustomDisplay view(state.range(0) != 0 ? &background : nullptr, &editor);
    view.setSequencer(processor.getSynth());
    view.setBounds(0, 0, 933, 199);
    view.setScale(1.5f);
    processor.getSynth()->running = 1;
    processor.getSynth()->patternBank[0].steps[0].pitch = 14;

    juce::Image target(juce::Image::RGB, 933, 199, true);   // the opaque editor's window buffer
    for (int i = 0; i < 30; ++i)   // past the start-up chase
    {
        juce::Graphics g(target);
        view.paintEntireComponent(g, false);
    }
    for (auto _ : state)
    {
        juce::Graphics g(target);
        view.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(target.getPixelData());
    }
}

static void classicPanelTick(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    PluginEditor editor(processor);
    CCustomDisplay view(nullptr, &editor);
    view.setSequencer(processor.getSynth());
    view.setBounds(0, 0, 933, 199);
    view.setScale(1.5f);
    for (auto _ : state)
    {
        view.tick(true);
        benchmark::DoNotOptimize(view.frameCounter);
    }
}

BENCHMARK(classicPanelPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(classicPanelTick)->Unit(benchmark::kNanosecond);
