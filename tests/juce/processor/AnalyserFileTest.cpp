// Loading an audio file for the analyser into the processor's fixed buffer.
#include "AnalysisBuffer.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A 16-bit mono WAV file of a square wave: period samples per cycle, low half first.
juce::File writeSquare(juce::AudioFormat& format, const juce::File& file, int samples, int period, float level, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), rate, 1, 16, {}, 0));
    EXPECT_NE(writer, nullptr);
    stream.release();
    juce::AudioBuffer<float> buffer(1, samples);
    for (int i = 0; i < samples; ++i)
        buffer.setSample(0, i, (i % period) < period / 2 ? -level : level);
    writer->writeFromAudioSampleBuffer(buffer, 0, samples);
    return file;
}

juce::File writeSquareWav(const juce::File& file, int samples, int period, float level, double rate)
{
    juce::WavAudioFormat wav;
    return writeSquare(wav, file, samples, period, level, rate);
}
} // namespace

TEST(AnalyserFile, LoadsIntoTheFixedBufferAndTranscribes)
{
    const juce::File folder = juce::File::createTempFile("zel3x-analyser");
    folder.createDirectory();
    auto p = std::make_unique<PluginProcessor>();
    const float* bufferBefore = p->analyserFileBuffer.getReadPointer(0);

    const juce::File wav = writeSquareWav(folder.getChildFile("square.wav"), 16000, 400, 0.75f, 48000.0);
    p->loadAnalyserAudioFile(wav.getFullPathName());
    EXPECT_EQ(p->analyserFileLength, 16000);
    EXPECT_DOUBLE_EQ(p->analyserFileRate, 48000.0);
    EXPECT_EQ(p->analyserPlayPosition, 0.0);
    EXPECT_NE(p->analyserThumbnail, nullptr);
    EXPECT_EQ(p->analyserFileBuffer.getReadPointer(0), bufferBefore);   // never reallocated
    EXPECT_NEAR(p->analyserFileBuffer.getSample(0, 0), -0.75f, 1e-3f);
    EXPECT_NEAR(p->analyserFileBuffer.getSample(0, 200), 0.75f, 1e-3f);

    // Two steps of 8000 samples at 44100 for the analysis: period 400 gives note 45, level
    // 0.75 accents, sound in each step's last quarter makes both slide candidates.
    AnalysisBuffer view(16000, 44100);
    for (int i = 0; i < 16000; ++i)
        view.data[i] = p->analyserFileBuffer.getSample(0, i);
    int notes[2], gates[2], accents[2], slides[2];
    ASSERT_TRUE(view.analyse(notes, gates, accents, slides, 2));
    EXPECT_EQ(notes[0], 45);
    EXPECT_EQ(notes[1], 45);
    EXPECT_EQ(gates[0], 1);
    EXPECT_EQ(accents[0], 1);
    EXPECT_EQ(slides[1], 1);

    // A file longer than the buffer fills it and stops there.
    const juce::File longWav = writeSquareWav(folder.getChildFile("long.wav"), PluginProcessor::kBufferLength + 5000, 100, 0.5f, 44100.0);
    p->loadAnalyserAudioFile(longWav.getFullPathName());
    EXPECT_EQ(p->analyserFileLength, PluginProcessor::kBufferLength);
    EXPECT_EQ(p->analyserFileBuffer.getReadPointer(0), bufferBefore);

    // AIFF files come through the same readers.
    juce::AiffAudioFormat aiff;
    const juce::File aif = writeSquare(aiff, folder.getChildFile("square.aif"), 3000, 300, 0.5f, 22050.0);
    p->loadAnalyserAudioFile(aif.getFullPathName());
    EXPECT_EQ(p->analyserFileLength, 3000);
    EXPECT_DOUBLE_EQ(p->analyserFileRate, 22050.0);
    EXPECT_NEAR(p->analyserFileBuffer.getSample(0, 150), 0.5f, 1e-3f);

    // A file no reader accepts: length 0, nothing else.
    folder.getChildFile("noise.wav").replaceWithText("not audio");
    p->loadAnalyserAudioFile(folder.getChildFile("noise.wav").getFullPathName());
    EXPECT_EQ(p->analyserFileLength, 0);
    EXPECT_DOUBLE_EQ(p->analyserFileRate, 22050.0);
    folder.deleteRecursively();
}
