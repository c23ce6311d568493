// Speed of every render engine, VCO model and waveform at 44.1 and 96 kHz on a
// busy pattern, in 512-sample blocks as the processor renders them. The counter
// xRealTime is seconds of audio rendered per second of computation on one core.

#include "Synth303.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// Every step is pitched at (i * 7) % 13 (step 3 gives 21 % 13 = 8). Gate is dropped on every
// seventh step (i % 7 == 6), accent is set where i % 4 == 1, slide where i % 5 == 2 and octave-up
// where i % 6 == 3, so neighbouring steps carry different flag mixes.
void busyPattern(Synth303& s)
{
    Pattern& p = s.patternBank[0];
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        PatternStep& step = p.steps[i];
        step.pitch = static_cast<int8_t>((i * 7) % 13);
        step.flags = static_cast<uint8_t>((i % 7 == 6 ? 0 : kStepGate) | (i % 4 == 1 ? kStepAccent : 0)
                                          | (i % 5 == 2 ? kStepSlide : 0) | (i % 6 == 3 ? kStepUp : 0));
    }
    s.currentPattern = 0;
}

void renderEngineBench(benchmark::State& state, int engine, int model, float waveform, double sr)
{
    auto s = std::make_unique<Synth303>();
    busyPattern(*s);
    s->vcoMode = model;
    s->knob[Synth303::kKnobWaveform] = waveform;
    s->knob[Synth303::kKnobResonance] = 0.7f;
    s->knob[Synth303::kKnobEnvmod] = 0.6f;
    s->knob[Synth303::kKnobAccent] = 0.8f;
    s->bpm = 130.0;
    // Sixteenth steps at 130 bpm come to 130 / 60 * 4 ≈ 8.667 steps per second. That is about
    // 5088.5 samples per step at 44100 and about 11077 at 96000.
    s->samplesPerStep = sr / (130.0 / 60.0 * 4.0);
    s->start();
    std::vector<float> out(kBlock);
    for (auto _ : state)
    {
        // Rate and rate ratio are set before every block. The ratio is 1 at 44.1 kHz and 44100 /
        // 96000 = 0.459375 at 96 kHz.
        s->sampleRate = sr;
        s->rateRatio = static_cast<float>(44100.0 / sr);
        std::memset(out.data(), 0, sizeof(float) * kBlock);
        s->beginProbeBlock();
        s->renderEngine(engine, out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Audio seconds are iterations * 512 / sr (1000 blocks at 44100 ≈ 11.6 s). kIsRate divides
    // this by the measured time.
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / sr, benchmark::Counter::kIsRate);
}

struct EngineModels
{
    int engine;
    std::vector<int> models;
};

int registerAll()
{
    // Each engine number is paired with the VCO models it is measured with. Engine 6 has only
    // models 1 and 2.
    const EngineModels table[] = {
        {0, {0, 1, 2}},
        {1, {0, 1, 2}},
        {2, {0, 1, 2}},
        {3, {0, 1, 2, 3, 4, Synth303::kVcoModelNaive}},
        {4, {0, 1, 2, Synth303::kVcoModelCircuitTable}},
        {5, {0, 1, 2, Synth303::kVcoModelCircuitTable}},
        {6, {1, 2}},
        {7, {0, 1, 2, Synth303::kVcoModelNaive}},
        {8, {0, 1, 2}},
    };
    // Each engine, model, waveform (0 saw, 1 square) and rate gets its own benchmark, such as
    // "Engine3/model:4/square/96000". The table's 32 pairs give 128 benchmarks.
    for (const EngineModels& e : table)
        for (int model : e.models)
            for (float waveform : {0.0f, 1.0f})
                for (double sr : {44100.0, 96000.0})
                {
                    const std::string name = "Engine" + std::to_string(e.engine) + "/model:" + std::to_string(model)
                                             + "/" + (waveform > 0.5f ? "square" : "saw") + "/"
                                             + std::to_string(static_cast<int>(sr));
                    // The table is local to registerAll, so the lambda must hold its own copies of
                    // every argument.
                    const int engine = e.engine;
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
                        renderEngineBench(st, engine, model, waveform, sr);
                    })->MinTime(0.2);
                }
    return 0;
}

// The value is only there so registerAll runs during static initialisation, before the benchmarks
// are run.
const int kRegistered = registerAll();
} // namespace
