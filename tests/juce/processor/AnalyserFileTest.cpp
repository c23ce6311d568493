// Loading an audio file for the analyser: the whole file with all its channels, up to ten
// minutes at its own rate; longer files are refused and change nothing. Files from anywhere,
// one class of input each: AnalyserFileInputTest.cpp.
#include "AnalysisBuffer.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// An audio file written through the framework's writer: channels x samples, sample i of
// channel c given by value(c, i).
juce::File writeAudio(juce::AudioFormat& format, const juce::File& file, int channels, int samples, double rate,
                      int bits, const std::function<float(int, int)>& value)
{
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), bits, {}, 0));
    EXPECT_NE(writer, nullptr);
    if (writer == nullptr)
        return file;
    stream.release();
    constexpr int kChunk = 65536;
    juce::AudioBuffer<float> buffer(channels, kChunk);
    for (int start = 0; start < samples; start += kChunk)
    {
        const int n = std::min(kChunk, samples - start);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, value(c, start + i));
        writer->writeFromAudioSampleBuffer(buffer, 0, n);
    }
    return file;
}

// A 16-bit mono WAV file of a square wave: period samples per cycle, low half first.
juce::File writeSquareWav(const juce::File& file, int samples, int period, float level, double rate)
{
    juce::WavAudioFormat wav;
    return writeAudio(wav, file, 1, samples, rate, 16,
                      [=](int, int i) { return (i % period) < period / 2 ? -level : level; });
}

struct TempFolder
{
    juce::File folder = juce::File::createTempFile("zel3x-analyser");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File operator[](const char* name) const { return folder.getChildFile(name); }
};
} // namespace

TEST(AnalyserFile, LoadsAndTranscribes)
{
    TempFolder temp;
    auto p = std::make_unique<PluginProcessor>();

    const juce::File wav = writeSquareWav(temp["square.wav"], 16000, 400, 0.75f, 48000.0);
    EXPECT_EQ(p->loadAnalyserAudioFile(wav.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
    EXPECT_EQ(p->analyserFileLength, 16000);
    EXPECT_DOUBLE_EQ(p->analyserFileRate, 48000.0);
    EXPECT_EQ(p->analyserPlayPosition.get(), 0.0);
    ASSERT_EQ(p->analyserFileBuffer().getNumChannels(), 1);
    ASSERT_EQ(p->analyserFileBuffer().getNumSamples(), 16000);
    EXPECT_NEAR(p->analyserFileBuffer().getSample(0, 0), -0.75f, 1e-3f);
    EXPECT_NEAR(p->analyserFileBuffer().getSample(0, 200), 0.75f, 1e-3f);

    // Two steps of 8000 samples at 44100 for the analysis: period 400 gives note 45, level
    // 0.75 accents, sound in each step's last quarter makes both slide candidates.
    AnalysisBuffer view(16000, 44100);
    for (int i = 0; i < 16000; ++i)
        view.data[i] = p->analyserFileBuffer().getSample(0, i);
    int notes[2], gates[2], accents[2], slides[2];
    ASSERT_TRUE(view.analyse(notes, gates, accents, slides, 2));
    EXPECT_EQ(notes[0], 45);
    EXPECT_EQ(notes[1], 45);
    EXPECT_EQ(gates[0], 1);
    EXPECT_EQ(accents[0], 1);
    EXPECT_EQ(slides[1], 1);

    // AIFF files come through the same readers.
    juce::AiffAudioFormat aiff;
    const juce::File aif = writeAudio(aiff, temp["square.aif"], 1, 3000, 22050.0, 16,
                                      [](int, int i) { return (i % 300) < 150 ? -0.5f : 0.5f; });
    EXPECT_EQ(p->loadAnalyserAudioFile(aif.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
    EXPECT_EQ(p->analyserFileLength, 3000);
    EXPECT_DOUBLE_EQ(p->analyserFileRate, 22050.0);
    EXPECT_NEAR(p->analyserFileBuffer().getSample(0, 150), 0.5f, 1e-3f);

    // A file no decoder accepts changes nothing: the AIFF file stays loaded.
    temp["noise.wav"].replaceWithText("not audio");
    const float* samplesBefore = p->analyserFileBuffer().getReadPointer(0);
    EXPECT_EQ(p->loadAnalyserAudioFile(temp["noise.wav"].getFullPathName()), PluginProcessor::AnalyserLoad::unreadable);
    EXPECT_EQ(p->analyserFileLength, 3000);
    EXPECT_DOUBLE_EQ(p->analyserFileRate, 22050.0);
    EXPECT_EQ(p->analyserFileBuffer().getReadPointer(0), samplesBefore);
    EXPECT_NEAR(p->analyserFileBuffer().getSample(0, 150), 0.5f, 1e-3f);
}

// Files longer than the 441,000 samples a fixed buffer once held (10 s at 44.1 kHz, 4.6 s at
// 96 kHz) arrive whole, with every channel of the reader: channel c of sample i holds
// (c + 1) / 8 on even samples and -(c + 1) / 8 on odd ones, and the last sample is marked
// with 0.75 on every channel. The files hold 32-bit float samples, so every value is exact.
TEST(AnalyserFile, WholeFileWithAllItsChannels)
{
    struct Case
    {
        const char* name;
        int channels;
        int samples;
        double rate;
    };
    const Case cases[] = {
        { "12 s mono at 44.1 kHz", 1, 529200, 44100.0 },
        { "5 s stereo at 96 kHz", 2, 480000, 96000.0 },
        { "1 s in six channels at 48 kHz", 6, 48000, 48000.0 },
    };
    TempFolder temp;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int last = c.samples - 1;
        auto value = [last](int channel, int i)
        {
            if (i == last)
                return 0.75f;
            const float level = static_cast<float>(channel + 1) / 8.0f;
            return i % 2 == 0 ? level : -level;
        };
        juce::WavAudioFormat wav;
        const juce::File file = writeAudio(wav, temp["whole.wav"], c.channels, c.samples, c.rate, 32, value);
        PluginProcessor p;
        ASSERT_EQ(p.loadAnalyserAudioFile(file.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
        EXPECT_EQ(p.analyserFileLength, c.samples);
        EXPECT_DOUBLE_EQ(p.analyserFileRate, c.rate);
        const auto& buffer = p.analyserFileBuffer();
        ASSERT_EQ(buffer.getNumChannels(), c.channels);
        ASSERT_EQ(buffer.getNumSamples(), c.samples);
        for (int ch = 0; ch < c.channels; ++ch)
            for (const int i : { 0, 1, 441000 % c.samples, last - 1, last })
                EXPECT_EQ(buffer.getSample(ch, i), value(ch, i)) << "channel " << ch << " sample " << i;
    }
}

// Ten minutes at the file's own rate load; one sample more is refused and changes nothing.
// A rate of 1000 Hz keeps the files small: 600,000 samples are exactly ten minutes.
TEST(AnalyserFile, TenMinutesLoadLongerFilesAreRefused)
{
    TempFolder temp;
    juce::WavAudioFormat wav;
    auto constant = [](float v) { return [v](int, int) { return v; }; };
    const juce::File tenMinutes = writeAudio(wav, temp["ten.wav"], 1, 600000, 1000.0, 8, constant(0.5f));
    const juce::File longer = writeAudio(wav, temp["longer.wav"], 2, 600001, 1000.0, 8, constant(0.25f));
    const juce::File kept = writeSquareWav(temp["kept.wav"], 5000, 100, 0.5f, 44100.0);

    PluginProcessor p;
    ASSERT_EQ(p.loadAnalyserAudioFile(tenMinutes.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
    EXPECT_EQ(p.analyserFileLength, 600000);
    EXPECT_DOUBLE_EQ(p.analyserFileRate, 1000.0);

    ASSERT_EQ(p.loadAnalyserAudioFile(kept.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
    const float* samplesBefore = p.analyserFileBuffer().getReadPointer(0);
    p.analyserPlayPosition.seek(1234.0);

    EXPECT_EQ(p.loadAnalyserAudioFile(longer.getFullPathName()), PluginProcessor::AnalyserLoad::tooLong);
    EXPECT_EQ(p.analyserFileLength, 5000);
    EXPECT_DOUBLE_EQ(p.analyserFileRate, 44100.0);
    EXPECT_EQ(p.analyserPlayPosition.get(), 1234.0);
    ASSERT_EQ(p.analyserFileBuffer().getNumChannels(), 1);
    EXPECT_EQ(p.analyserFileBuffer().getNumSamples(), 5000);
    EXPECT_EQ(p.analyserFileBuffer().getReadPointer(0), samplesBefore);
    EXPECT_NEAR(p.analyserFileBuffer().getSample(0, 0), -0.5f, 1e-3f);
    EXPECT_EQ(p.analyserFiles.filesHeld(), 1u);
}

TEST(AnalyserFile, RefusalsSayWhy)
{
    using L = PluginProcessor::AnalyserLoad;
    EXPECT_EQ(PluginProcessor::describeAnalyserLoad(L::loaded, "a.wav"), "");
    EXPECT_EQ(PluginProcessor::describeAnalyserLoad(L::unreadable, "a.wav"), "Cannot read a.wav");
    EXPECT_EQ(PluginProcessor::describeAnalyserLoad(L::tooLong, "a.wav"), "Over 10 minutes: a.wav");
    EXPECT_EQ(PluginProcessor::describeAnalyserLoad(L::tooLarge, "a.wav"), "Too large: a.wav");
    EXPECT_EQ(PluginProcessor::describeAnalyserLoad(L::tooManyChannels, "a.wav"), "Too many channels: a.wav");
}

// A fresh processor holds no analyser file and allocates none.
TEST(AnalyserFile, NothingIsAllocatedBeforeALoad)
{
    PluginProcessor p;
    EXPECT_EQ(p.analyserFiles.filesHeld(), 0u);
    EXPECT_EQ(p.analyserFiles.newest(), nullptr);
    EXPECT_EQ(p.analyserFileBuffer().getNumChannels(), 0);
    EXPECT_EQ(p.analyserFileBuffer().getNumSamples(), 0);
    EXPECT_EQ(p.analyserFileLength, 0);
}
