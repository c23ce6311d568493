#pragma once

// "First in a process" measurements: each round starts this program again as a fresh process
// with "--first <what>"; the child does the one measured thing once and prints its time in
// nanoseconds and the growth of its resident memory in bytes on its standard output. The parent hands the child's figure to the benchmark as
// the round's manual time, so process start-up and the framework's own set-up are not counted.

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace freshprocess
{
inline juce::File& ownExecutable()
{
    static juce::File file;
    return file;
}

// The smallest of the repetitions (the benchmark library reports mean, median and spread).
inline double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Resident memory of this process in bytes (Linux), 0 where it cannot be read.
inline long long residentBytes()
{
    long long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<long long>(sysconf(_SC_PAGESIZE));
}

// One measured round in a child process; false (and the benchmark's error) when it failed.
// The child's resident memory growth over the measured work is averaged into the counter
// "resident_MB".
inline bool runRound(benchmark::State& state, const char* what)
{
    juce::ChildProcess child;
    if (!child.start(juce::StringArray { ownExecutable().getFullPathName(), "--first", what }, juce::ChildProcess::wantStdOut))
    {
        state.SkipWithError("the child process did not start");
        return false;
    }
    const auto output = child.readAllProcessOutput().trim();
    const auto figures = juce::StringArray::fromTokens(output, " ", "");
    const auto nanoseconds = figures[0].getLargeIntValue();
    if (child.getExitCode() != 0 || nanoseconds <= 0)
    {
        state.SkipWithError(("the child process failed: " + output).toRawUTF8());
        return false;
    }
    state.SetIterationTime(static_cast<double>(nanoseconds) * 1e-9);
    auto& resident = state.counters["resident_MB"];
    resident.flags = benchmark::Counter::kAvgIterations;
    resident.value += static_cast<double>(figures[1].getLargeIntValue()) / (1024.0 * 1024.0);
    return true;
}

// Times one call in this process and prints it for the parent, with the growth of the
// resident memory over it.
template <typename Work>
int timeOnceAndPrint(Work&& work)
{
    const long long residentBefore = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!ok)
        return 1;
    std::printf("%lld %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()),
                residentBytes() - residentBefore);
    std::fflush(stdout);
    return 0;
}

// A home folder of the run's own, made by the parent before anything reads HOME and shared by
// its children (a fresh data folder, no user settings); removed when the parent ends.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* inherited = std::getenv("ZEL3X_BENCH_HOME"))
        {
            folder = juce::File(inherited);
            return;
        }
        folder = juce::File::createTempFile("zel3x-construction-home");
        folder.createDirectory();
        owner = true;
        setenv("ZEL3X_BENCH_HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", folder.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryHome()
    {
        if (owner)
            folder.deleteRecursively();
    }

private:
    juce::File folder;
    bool owner = false;
};

// The benchmark program's entry: a child round when asked for one, otherwise the benchmarks.
template <typename ChildRound>
int main(int argc, char** argv, ChildRound&& childRound)
{
    TemporaryHome home;
    ownExecutable() = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    if (argc == 3 && juce::String(argv[1]) == "--first")
        return childRound(juce::String(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace freshprocess
