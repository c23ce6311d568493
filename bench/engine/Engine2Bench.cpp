// Cost of the default voice (engine 2) and of the drive stage, per output sample.
// "x realtime" is how many seconds of audio one second of one core renders.

#include "DriveStage.h"
#include "Synth303.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBlock = 512;

void prepare(Synth303& synth, double rate)
{
    synth.sampleRate = rate;
    synth.rateRatio = static_cast<float>(44100.0 / rate);
}

// Every step gated, with accents, slides and octave jumps, resonance and envelope up.
void busy(Synth303& synth)
{
    Pattern& p = synth.patternBank[0];
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        PatternStep& s = p.steps[i];
        s.pitch = static_cast<int8_t>((i * 5) % 25);
        s.flags = kStepGate;
        if (i % 2 == 0)
            s.flags |= kStepAccent;
        if (i % 3 == 1)
            s.flags |= kStepSlide;
        if (i % 4 == 3)
            s.flags |= kStepUp;
    }
    synth.currentPattern = 0;
    synth.knob[Synth303::kKnobResonance] = 0.85f;
    synth.knob[Synth303::kKnobEnvmod] = 0.7f;
    synth.knob[Synth303::kKnobAccent] = 0.8f;
    synth.vcaNoise = 1;
    synth.bpm = 140.0;
    synth.start();
}

void report(benchmark::State& state, double rate)
{
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    // x realtime = audio seconds per CPU second
    state.counters["x_realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void voice(benchmark::State& state, bool withBusyPattern, bool withDrive, int driveMode)
{
    const double rate = static_cast<double>(state.range(0));
    auto synth = std::make_unique<Synth303>();
    prepare(*synth, rate);
    if (withBusyPattern)
        busy(*synth);
    DriveStage drive;
    drive.rateRatio = 44100.0 / rate;
    drive.mode = driveMode;
    drive.driveTarget = 0.6f;
    drive.distortTarget = 0.5f;
    std::vector<float> buffer(kBlock);
    for (auto _ : state)
    {
        synth->renderSingleRate(buffer.data(), kBlock);
        if (withDrive)
            drive.process(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    report(state, rate);
}

void BM_Engine2Busy(benchmark::State& state) { voice(state, true, false, 0); }
void BM_Engine2BusyWithDriveSaturate(benchmark::State& state) { voice(state, true, true, 0); }
void BM_Engine2BusyWithDriveFoldback(benchmark::State& state) { voice(state, true, true, 1); }
// stopped sequencer, no note: the states sit at their dither (no denormal slow-down)
void BM_Engine2Silence(benchmark::State& state) { voice(state, false, false, 0); }

void driveOnly(benchmark::State& state, int mode, float distort)
{
    const double rate = static_cast<double>(state.range(0));
    DriveStage drive;
    drive.rateRatio = 44100.0 / rate;
    drive.mode = mode;
    drive.driveTarget = 0.6f;
    drive.distortTarget = distort;
    std::vector<float> buffer(kBlock);
    std::vector<float> input(kBlock);
    for (int i = 0; i < kBlock; ++i)
        input[i] = (i % 100) / 50.0f - 1.0f;
    for (auto _ : state)
    {
        buffer = input;
        drive.process(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    report(state, rate);
}

void BM_DriveHighpassOnly(benchmark::State& state) { driveOnly(state, 0, 0.0f); }
void BM_DriveSaturate(benchmark::State& state) { driveOnly(state, 0, 0.7f); }
void BM_DriveFoldback(benchmark::State& state) { driveOnly(state, 1, 0.7f); }

// The ladder alone: its four saturating RK4 stages and three clips form one serial
// chain that also closes over samples through the feedback, so this is the floor
// of engine 2's cost per sample.
void BM_LadderThreeSat(benchmark::State& state)
{
    auto synth = std::make_unique<Synth303>();
    prepare(*synth, 44100.0);
    float in = 0.3f, acc = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            in = -in;
            acc += synth->processLadderThreeSat(in, 0.8f, 0.7f);
        }
        benchmark::DoNotOptimize(acc);
    }
    report(state, 44100.0);
}

void BM_VcaNoise(benchmark::State& state)
{
    auto synth = std::make_unique<Synth303>();
    synth->vcaNoise = 1;
    synth->knob[Synth303::kKnobNoiseLevel] = 0.5f;
    float acc = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
            acc += synth->renderVcaNoise();
        benchmark::DoNotOptimize(acc);
    }
    report(state, 44100.0);
}
} // namespace

BENCHMARK(BM_Engine2Busy)->Arg(44100)->Arg(96000);
BENCHMARK(BM_Engine2BusyWithDriveSaturate)->Arg(44100)->Arg(96000);
BENCHMARK(BM_Engine2BusyWithDriveFoldback)->Arg(44100)->Arg(96000);
BENCHMARK(BM_Engine2Silence)->Arg(44100)->Arg(96000);
BENCHMARK(BM_DriveHighpassOnly)->Arg(44100);
BENCHMARK(BM_DriveSaturate)->Arg(44100)->Arg(96000);
BENCHMARK(BM_DriveFoldback)->Arg(44100)->Arg(96000);
BENCHMARK(BM_LadderThreeSat);
BENCHMARK(BM_VcaNoise);
