#include "AnalyserAudioExchange.h"

#include <algorithm>
#include <cstdlib>
#include <new>

std::unique_ptr<AnalyserAudio> AnalyserAudio::create(int channels, int length, double rate)
{
    if (channels < 1 || length < 0)
        return nullptr;
    const std::size_t count = static_cast<std::size_t>(channels) * static_cast<std::size_t>(length);
    // a long file may not fit in memory: that is an answer, not a crash
    std::unique_ptr<float, FreeSamples> storage(static_cast<float*>(std::calloc(count > 0 ? count : 1, sizeof(float))));
    if (storage == nullptr)
        return nullptr;

    // where each channel starts; the buffer keeps its own copy of these pointers
    std::vector<float*> channelStarts(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c)
        channelStarts[static_cast<std::size_t>(c)] = storage.get() + static_cast<std::size_t>(c) * static_cast<std::size_t>(length);

    auto audio = std::unique_ptr<AnalyserAudio>(new (std::nothrow) AnalyserAudio());
    if (audio == nullptr)
        return nullptr;
    audio->samples = juce::AudioBuffer<float>(channelStarts.data(), channels, length);
    audio->storage = std::move(storage);
    audio->rate = rate;
    return audio;
}

std::uint64_t AnalyserAudioExchange::publish(std::unique_ptr<AnalyserAudio> file)
{
    // numbered before it is published: the audio thread only ever reads it
    const std::uint64_t serial = file != nullptr ? ++filesPublished : 0;
    if (file != nullptr)
        file->serial = serial;
    newestFile = file.get();
    if (file != nullptr)
        files.push_back(std::move(file));
    published.store(newestFile);
    releaseUnused();
    return serial;
}

void AnalyserAudioExchange::releaseUnused()
{
    // Read after the newest was published: a block that marked an older file either still
    // shows it here (and keeps it) or has not yet checked it against the newest and will
    // drop it without reading.
    const AnalyserAudio* const marked = inUse.load();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [this, marked](const std::unique_ptr<AnalyserAudio>& f)
                               { return f.get() != newestFile && f.get() != marked; }),
                files.end());
}

const AnalyserAudio* AnalyserAudioExchange::takeForBlock() noexcept
{
    const AnalyserAudio* file = published.load();
    for (;;)
    {
        inUse.store(file);
        // still the newest after the mark: the message thread sees the mark before it frees
        const AnalyserAudio* const again = published.load();
        if (again == file)
            return file;
        file = again;
    }
}
