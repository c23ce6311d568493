// Loading an audio file for the audio-to-pattern analyser.
#include "PluginProcessor.h"

PluginProcessor::AnalyserLoad PluginProcessor::loadAnalyserAudioFile(const juce::String& path)
{
    // Decoded apart from everything the analyser holds: a file that fails or is refused
    // leaves the loaded file, its length, rate and playback position as they were.
    std::unique_ptr<AnalyserAudio> audio;
    switch (AnalyserFileDecoder::decodeFile(path.toStdString(), audio))
    {
        case AnalyserFileDecoder::Result::decoded:
            break;
        case AnalyserFileDecoder::Result::unreadable:
            return AnalyserLoad::unreadable;
        case AnalyserFileDecoder::Result::tooManyChannels:
            return AnalyserLoad::tooManyChannels;
        case AnalyserFileDecoder::Result::tooLong:
            return AnalyserLoad::tooLong;
        case AnalyserFileDecoder::Result::tooLarge:
            return AnalyserLoad::tooLarge;
    }
    if (audio == nullptr)
        return AnalyserLoad::unreadable;
    setAnalyserAudio(std::move(audio));
    return AnalyserLoad::loaded;
}

void PluginProcessor::setAnalyserAudio(std::unique_ptr<AnalyserAudio> audio)
{
    analyserFileLength = audio != nullptr ? audio->getLength() : 0;
    if (audio != nullptr)
        analyserFileRate = audio->rate;
    // The audio thread takes it over at its next block and starts it at its first sample in
    // that same block; the file it played until then is freed here, on the message thread,
    // once that block has moved on. A seek posted before the load belonged to the old file and
    // is dropped; seeks from now on belong to this one.
    analyserPlayPosition.fileLoaded(analyserFiles.publish(std::move(audio)));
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
        case AnalyserLoad::tooManyChannels:
            return "Too many channels: " + fileName;
    }
    return {};
}
