#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// One audio file loaded for the analyser: every channel of the whole file and its rate.
// Built on the message thread and never changed once published, so the audio thread can read
// it while the message thread builds the next one.
struct AnalyserAudio
{
    // Room for channels x length samples, or nullptr when memory is short (nothing is
    // allocated then). The samples start as silence.
    static std::unique_ptr<AnalyserAudio> create(int channels, int length, double rate);

    int getLength() const noexcept { return samples.getNumSamples(); }

    struct FreeSamples
    {
        void operator()(float* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<float, FreeSamples> storage;   // the sample memory, channel after channel
    juce::AudioBuffer<float> samples;     // refers to storage
    double rate = 44100.0;
    // The file's own number, given when it is published: every file gets a new one, 1 and up
    // (0 stands for no file). The audio thread knows a file it has not played yet by it.
    std::uint64_t serial = 0;
};

// Hands the analyser's files from the message thread to the audio thread with no lock and no
// allocation on the audio thread.
//
// The message thread builds a file and publishes it. Once in each block, before it reads a
// file, the audio thread takes the newest published file and marks it as the one it reads
// until it takes a file in its next block. The message thread frees a file only when it is
// neither the newest nor the one marked, so a file the audio thread reads is never freed
// under it: the audio thread marks a file first and checks that it is still the newest
// afterwards, and the message thread publishes first and reads the mark afterwards.
class AnalyserAudioExchange
{
public:
    AnalyserAudioExchange() = default;
    // Frees every file: the audio thread must not run any more.
    ~AnalyserAudioExchange() = default;

    // ---- message thread
    // Numbers file, makes it the newest (nullptr: nothing to play) and frees the files no
    // longer used. Returns the file's number (0 for nullptr).
    std::uint64_t publish(std::unique_ptr<AnalyserAudio> file);
    // Frees the files that are neither the newest nor marked by the audio thread. Called by
    // publish and, to give back memory soon after the audio thread moved on, from a timer.
    void releaseUnused();
    // The newest file, or nullptr.
    const AnalyserAudio* newest() const noexcept { return newestFile; }
    // Files alive: the newest and those the audio thread may still read.
    std::size_t filesHeld() const noexcept { return files.size(); }

    // ---- audio thread
    // The newest file, marked as read until the next call; nullptr when there is none.
    const AnalyserAudio* takeForBlock() noexcept;

private:
    std::atomic<const AnalyserAudio*> published { nullptr };
    std::atomic<const AnalyserAudio*> inUse { nullptr };
    const AnalyserAudio* newestFile = nullptr;            // message thread
    std::uint64_t filesPublished = 0;                     // message thread
    std::vector<std::unique_ptr<AnalyserAudio>> files;    // message thread: every file alive

    JUCE_DECLARE_NON_COPYABLE(AnalyserAudioExchange)
};
