// Loading an audio file for the audio-to-pattern analyser.
#include "PluginProcessor.h"

#include <cmath>
#include <limits>

PluginProcessor::AnalyserLoad PluginProcessor::loadAnalyserAudioFile(const juce::String& path)
{
    const juce::File file(path);
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    if (reader == nullptr)
    {
        // nothing to play or analyse any more
        analyserFileLength = 0;
        analyserFiles.publish(nullptr);
        return AnalyserLoad::unreadable;
    }

    // From here on a file that cannot be taken changes nothing.
    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;
    const juce::int64 channels = static_cast<juce::int64>(reader->numChannels);
    if (channels < 1 || length < 0 || !std::isfinite(rate) || !(rate > 0.0))
        return AnalyserLoad::unreadable;
    // the whole file, up to ten minutes at its own rate
    if (static_cast<double>(length) > std::floor(kMaxAnalyserSeconds * rate))
        return AnalyserLoad::tooLong;
    if (length > std::numeric_limits<int>::max() || channels > std::numeric_limits<int>::max()
        || channels * length > kMaxAnalyserSamples)
        return AnalyserLoad::tooLarge;

    auto audio = AnalyserAudio::create(static_cast<int>(channels), static_cast<int>(length), rate);
    if (audio == nullptr)
        return AnalyserLoad::tooLarge;
    if (length > 0
        && !reader->read(audio->samples.getArrayOfWritePointers(), static_cast<int>(channels), 0, static_cast<int>(length)))
        return AnalyserLoad::unreadable;
    reader.reset();

    // a new thumbnail cache and a thumbnail of the file: the sign that a file is loaded
    analyserThumbnail.reset();
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache>(256);
    analyserThumbnail = std::make_unique<juce::AudioThumbnail>(128, formatManager, *thumbnailCache);
    analyserThumbnail->setSource(new juce::FileInputSource(file));

    setAnalyserAudio(std::move(audio));
    return AnalyserLoad::loaded;
}

void PluginProcessor::setAnalyserAudio(std::unique_ptr<AnalyserAudio> audio)
{
    analyserFileLength = audio != nullptr ? audio->getLength() : 0;
    if (audio != nullptr)
        analyserFileRate = audio->rate;
    analyserPlayPosition = 0.0;
    // the audio thread takes it over at its next block start; the file it played until then
    // is freed here, on the message thread, once that block has moved on
    analyserFiles.publish(std::move(audio));
}

const juce::AudioBuffer<float>& PluginProcessor::analyserFileBuffer() const
{
    const AnalyserAudio* newest = analyserFiles.newest();
    return newest != nullptr ? newest->samples : noAnalyserAudio;
}

juce::String PluginProcessor::describeAnalyserLoad(AnalyserLoad result, const juce::String& fileName)
{
    switch (result)
    {
        case AnalyserLoad::loaded:
            return {};
        case AnalyserLoad::unreadable:
            return "Cannot read " + fileName;
        case AnalyserLoad::tooLong:
            return "Over 10 minutes: " + fileName;
        case AnalyserLoad::tooLarge:
            return "Too large: " + fileName;
    }
    return {};
}
