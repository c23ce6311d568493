// Step clock and DSP building blocks, per call.
#include "FloatSmoother.h"
#include "HalfBandDecimator.h"
#include "RkOnePole.h"
#include "SoftClip.h"
#include "Synth303.h"

#include <benchmark/benchmark.h>

#include <memory>

// Shuffle 40 is set, and steps 0, 3, 6, 9, 12 and 15 get slide and accent.
static void BM_TickSequencer(benchmark::State& state)
{
    auto voice = std::make_unique<Synth303>();
    voice->patternBank[0].setShuffle(40);
    for (int i = 0; i < 16; i += 3)
        voice->patternBank[0].steps[i].flags |= kStepSlide | kStepAccent;
    voice->start();
    for (auto _ : state)
    {
        voice->tickSequencer();
        // Trigger is cleared after each tick, so every measured call starts with it at 0.
        voice->trigger = 0;
        benchmark::DoNotOptimize(voice->gateOn);
    }
}
BENCHMARK(BM_TickSequencer);

static void BM_PanelCommandToggle(benchmark::State& state)
{
    auto voice = std::make_unique<Synth303>();
    for (auto _ : state)
    {
        voice->handlePanelCommand(kCmdToggleAccent);
        benchmark::DoNotOptimize(voice->patternBank[0].steps[0].flags);
    }
}
BENCHMARK(BM_PanelCommandToggle);

static void BM_WavetableRead(benchmark::State& state)
{
    // The set is created once outside the timed loop and released only after it.
    WavetableSet* set = WavetableSet::createSetA();
    float phase = 0.0f;
    for (auto _ : state)
    {
        // Phase advances by 0.0123 per read and wraps back into [0, 1).
        phase += 0.0123f;
        if (phase >= 1.0f)
            phase -= 1.0f;
        benchmark::DoNotOptimize(set->read(400, phase));
    }
    set->release();
}
BENCHMARK(BM_WavetableRead);

static void BM_RkOnePole(benchmark::State& state)
{
    RkOnePole pole;
    double x = 0.3;
    for (auto _ : state)
    {
        // The input flips sign every call, so the pole never settles at a constant value.
        x = -x;
        benchmark::DoNotOptimize(pole.process(x, 0.2));
    }
}
BENCHMARK(BM_RkOnePole);

static void BM_RkOnePoleScaled(benchmark::State& state)
{
    RkOnePole pole;
    double x = 0.3;
    for (auto _ : state)
    {
        x = -x;
        benchmark::DoNotOptimize(pole.processScaled(x, 0.2, 0.459375));
    }
}
BENCHMARK(BM_RkOnePoleScaled);

static void BM_HalfBandDecimatorPair(benchmark::State& state)
{
    HalfBandDecimator decimator;
    double x = 0.3;
    for (auto _ : state)
    {
        x = -x;
        // Each iteration feeds two samples, x and x * 0.5.
        decimator.process(x);
        benchmark::DoNotOptimize(decimator.process(x * 0.5));
    }
}
BENCHMARK(BM_HalfBandDecimatorPair);

static void BM_SoftClip(benchmark::State& state)
{
    float x = -3.5f;
    for (auto _ : state)
    {
        // The input sweeps -3.5 to 3.5 in 0.01 steps, about 700 calls per sweep, then starts over.
        x += 0.01f;
        if (x > 3.5f)
            x = -3.5f;
        benchmark::DoNotOptimize(softClip(x));
    }
}
BENCHMARK(BM_SoftClip);

static void BM_VoiceConstruction(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Each iteration times both the construction and the destruction of a voice.
        auto voice = std::make_unique<Synth303>();
        benchmark::DoNotOptimize(voice.get());
    }
}
BENCHMARK(BM_VoiceConstruction)->Unit(benchmark::kMillisecond);
