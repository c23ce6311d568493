// Loading an audio file for the audio-to-pattern analyser.
#include "PluginProcessor.h"

void PluginProcessor::loadAnalyserAudioFile(const juce::String& path)
{
    const juce::File file(path);
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    if (reader == nullptr)
    {
        analyserFileLength = 0;
        return;
    }

    // The audio thread plays this buffer without a lock, so it is never freed or
    // reallocated here: the file fills the buffer allocated with the processor (channel 0,
    // up to its capacity), and the length is withdrawn while the samples change.
    analyserFileLength = 0;
    analyserPlayPosition = 0.0;
    const int capacity = analyserFileBuffer.getNumSamples();
    const int samples = static_cast<int>(juce::jlimit<juce::int64>(0, capacity, reader->lengthInSamples));
    if (samples > 0 && analyserFileBuffer.getNumChannels() > 0)
        reader->read(&analyserFileBuffer, 0, samples, 0, true, false);

    analyserThumbnail.reset();
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache>(256);
    analyserThumbnail = std::make_unique<juce::AudioThumbnail>(128, formatManager, *thumbnailCache);
    analyserThumbnail->setSource(new juce::FileInputSource(file));

    analyserFileRate = reader->sampleRate;
    analyserPlayPosition = 0.0;
    analyserFileLength = samples;
}
