// The analyser's file reaches the audio thread at a block start, and no file is freed while a
// block may still read it. These tests also run in a build with AddressSanitizer
// (scripts/test.sh), where reading a freed file stops the program.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
std::unique_ptr<AnalyserAudio> constantAudio(int channels, int length, double rate, float value)
{
    auto audio = AnalyserAudio::create(channels, length, rate);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(audio->samples.getWritePointer(c), value, length);
    return audio;
}

// A 32-bit float WAV file holding value in every sample of every channel.
juce::File writeConstantWav(const juce::File& file, int channels, int length, double rate, float value)
{
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), 32, {}, 0));
    EXPECT_NE(writer, nullptr);
    if (writer == nullptr)
        return file;
    stream.release();
    juce::AudioBuffer<float> buffer(channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, length);
    writer->writeFromAudioSampleBuffer(buffer, 0, length);
    return file;
}

struct TempFolder
{
    juce::File folder = juce::File::createTempFile("zel3x-handover");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File operator[](const char* name) const { return folder.getChildFile(name); }
};

// Every sample of both channels of the rig's last block equals value.
::testing::AssertionResult blockHolds(ProcessorRig& rig, int n, float value)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            if (std::abs(rig.buffer.getSample(c, i) - value) > 1e-6f)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << " is "
                                                     << rig.buffer.getSample(c, i) << ", not " << value;
    return ::testing::AssertionSuccess();
}

// A rig whose voice is silent (volume 0), with Play Wave on.
void playWaveOnly(ProcessorRig& rig)
{
    rig.setParameter(kParameterIndexVolume, 0.0f);
    rig.proc().analyserPlayback = 1;
}
} // namespace

// The order of events the hand-over is built for, step by step on one thread: a block takes a
// file, the message thread publishes the next one while that block still reads the first.
TEST(AnalyserHandover, FileReadByABlockIsKeptUntilTheNextBlock)
{
    AnalyserAudioExchange exchange;
    EXPECT_EQ(exchange.takeForBlock(), nullptr);   // nothing loaded: nothing to play

    auto a = constantAudio(1, 1000, 44100.0, 0.25f);
    const AnalyserAudio* fileA = a.get();
    exchange.publish(std::move(a));
    EXPECT_EQ(exchange.newest(), fileA);
    ASSERT_EQ(exchange.takeForBlock(), fileA);   // block 1 reads A

    auto b = constantAudio(2, 3000, 48000.0, -0.5f);
    const AnalyserAudio* fileB = b.get();
    exchange.publish(std::move(b));               // loaded while block 1 runs
    EXPECT_EQ(exchange.newest(), fileB);
    EXPECT_EQ(exchange.filesHeld(), 2u);          // A is kept: block 1 may still read it
    float sum = 0.0f;
    for (int i = 0; i < fileA->getLength(); ++i)   // block 1 goes on reading A
        sum += fileA->samples.getSample(0, i);
    EXPECT_EQ(sum, 250.0f);

    ASSERT_EQ(exchange.takeForBlock(), fileB);   // block 2 takes B over
    EXPECT_EQ(exchange.filesHeld(), 2u);          // the audio thread frees nothing
    exchange.releaseUnused();                     // the message thread does
    EXPECT_EQ(exchange.filesHeld(), 1u);
    EXPECT_EQ(exchange.newest(), fileB);

    // Two loads between blocks: the first was never taken and goes at once; B, which the last
    // block read, stays until a block has moved on.
    exchange.publish(constantAudio(1, 10, 44100.0, 0.1f));
    auto d = constantAudio(1, 20, 44100.0, 0.2f);
    const AnalyserAudio* fileD = d.get();
    exchange.publish(std::move(d));
    EXPECT_EQ(exchange.filesHeld(), 2u);
    ASSERT_EQ(exchange.takeForBlock(), fileD);
    exchange.releaseUnused();
    EXPECT_EQ(exchange.filesHeld(), 1u);

    // Nothing to play: the last file goes once no block reads it.
    exchange.publish(nullptr);
    EXPECT_EQ(exchange.newest(), nullptr);
    EXPECT_EQ(exchange.filesHeld(), 1u);
    EXPECT_EQ(exchange.takeForBlock(), nullptr);
    exchange.releaseUnused();
    EXPECT_EQ(exchange.filesHeld(), 0u);
}

// Play Wave runs; a new file replaces the old one at the next block start, with its own
// length, channels and rate, and the old one is freed on the message thread.
TEST(AnalyserHandover, LoadDuringPlayWaveTakesOverAtTheNextBlock)
{
    TempFolder temp;
    const auto fileA = writeConstantWav(temp["a.wav"], 1, 1000, 44100.0, 0.25f);
    const auto fileB = writeConstantWav(temp["b.wav"], 2, 3000, 48000.0, -0.5f);
    const auto tooLong = writeConstantWav(temp["long.wav"], 1, 600001, 1000.0, 0.75f);

    ProcessorRig rig(64);
    playWaveOnly(rig);
    PluginProcessor& p = rig.proc();
    ASSERT_EQ(p.loadAnalyserAudioFile(fileA.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
    rig.run(64);
    EXPECT_TRUE(blockHolds(rig, 64, 0.25f));

    ASSERT_EQ(p.loadAnalyserAudioFile(fileB.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
    EXPECT_EQ(p.analyserFiles.filesHeld(), 2u);   // the last block read A
    rig.run(64);
    EXPECT_TRUE(blockHolds(rig, 64, -0.5f));
    EXPECT_NEAR(p.analyserPlayPosition.get(), 64.0 * 48000.0 / 44100.0, 1e-9);   // at B's rate
    EXPECT_EQ(p.analyserFiles.filesHeld(), 2u);   // nothing freed by the audio thread
    p.releaseUnusedAnalyserAudio();
    EXPECT_EQ(p.analyserFiles.filesHeld(), 1u);

    // a refused file leaves B playing where it was
    const double position = p.analyserPlayPosition.get();
    EXPECT_EQ(p.loadAnalyserAudioFile(tooLong.getFullPathName()), PluginProcessor::AnalyserLoad::tooLong);
    EXPECT_EQ(p.analyserPlayPosition.get(), position);
    rig.run(64);
    EXPECT_TRUE(blockHolds(rig, 64, -0.5f));
}

// The audio thread plays without pause while the message thread loads a short mono file and
// a long stereo file in turn, 40 times. After each load the test waits (without any clock)
// until two more blocks have finished: the second began after the load, so it plays the new
// file and the old one can be freed. Every sample played belongs to one of the files, and
// under AddressSanitizer no block reads a freed file.
TEST(AnalyserHandover, LoadingWhilePlayWaveRunsOnTheAudioThread)
{
    TempFolder temp;
    const juce::File files[2] = { writeConstantWav(temp["short.wav"], 1, 700, 44100.0, 0.25f),
                                  writeConstantWav(temp["long.wav"], 2, 9000, 48000.0, -0.5f) };
    const float values[2] = { 0.25f, -0.5f };

    ProcessorRig rig(128);
    playWaveOnly(rig);
    PluginProcessor& p = rig.proc();
    ASSERT_EQ(p.loadAnalyserAudioFile(files[1].getFullPathName()), PluginProcessor::AnalyserLoad::loaded);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> strangeSamples { 0 };
    std::atomic<float> lastSample { 0.0f };
    std::thread audioThread([&] {
        while (!stop.load())
        {
            rig.run(128);
            for (int i = 0; i < 128; ++i)
            {
                const float s = rig.buffer.getSample(0, i);
                if (std::abs(s - values[0]) > 1e-6f && std::abs(s - values[1]) > 1e-6f)
                    ++strangeSamples;
            }
            lastSample.store(rig.buffer.getSample(0, 127));
            ++blocks;
        }
    });

    for (int k = 0; k < 40; ++k)
    {
        const int which = k % 2;
        ASSERT_EQ(p.loadAnalyserAudioFile(files[which].getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
        const int seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
        EXPECT_EQ(lastSample.load(), values[which]) << "load " << k;
        p.releaseUnusedAnalyserAudio();
        EXPECT_EQ(p.analyserFiles.filesHeld(), 1u) << "load " << k;
    }
    stop.store(true);
    audioThread.join();
    EXPECT_EQ(strangeSamples.load(), 0);
}

// ---------------------------------------------------------------- the play position

namespace
{
// A mono file at 44.1 kHz (one sample of the file per sample played) whose sample i holds
// base + i, so a block's first sample tells where it started.
std::unique_ptr<AnalyserAudio> rampAudio(int length, float base)
{
    auto audio = AnalyserAudio::create(1, length, 44100.0);
    for (int i = 0; i < length; ++i)
        audio->samples.setSample(0, i, base + static_cast<float>(i));
    return audio;
}
} // namespace

// The position on its own: the audio thread owns it between its block start and end, a seek
// waits for the next block, and a reader sees a waiting seek before the published position.
TEST(AnalyserHandover, PlayPositionHandsSeeksToTheNextBlock)
{
    AnalyserPlayPosition position;
    EXPECT_EQ(position.get(), 0.0);

    position.seek(120.0);
    EXPECT_EQ(position.get(), 120.0);   // no block yet: the seek shows at once
    double& owned = position.beginBlock();
    EXPECT_EQ(owned, 120.0);
    owned += 64.0;
    position.seek(500.0);               // posted while the block runs
    EXPECT_EQ(owned, 184.0);            // the running block goes on from where it was
    position.endBlock();
    EXPECT_EQ(position.get(), 500.0);   // the waiting seek, not the block's end
    EXPECT_EQ(position.beginBlock(), 500.0);
    position.endBlock();
    EXPECT_EQ(position.get(), 500.0);

    EXPECT_EQ(position.beginBlock(), 500.0);   // no seek: the block goes on where it was
    position.endBlock();

    // back to the start with a seek waiting: the seek is kept for the next block
    position.seek(42.0);
    position.restart();
    EXPECT_EQ(position.get(), 42.0);
    EXPECT_EQ(position.beginBlock(), 42.0);
    position.restart();
    position.endBlock();
    EXPECT_EQ(position.get(), 0.0);

    position.seek(std::nan(""));   // not a number: the file's start
    EXPECT_EQ(position.get(), 0.0);
    EXPECT_EQ(position.beginBlock(), 0.0);
}

// Seeks and loads between two blocks, on one thread: the next block starts where the last
// of them put the position. The rig has played 32 samples of file A (values 0, 1, 2, ...).
TEST(AnalyserHandover, SeekAndLoadBetweenBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<double> seeksBefore;   // then a load of file B (values 1000, 1001, ...) if load
        bool load;
        std::vector<double> seeksAfter;
        float firstSample;                 // the next block's first sample
        double start;                      // where that block starts
    };
    const Case cases[] = {
        { "no seek: on from the last block", {}, false, {}, 32.0f, 32.0 },
        { "one seek", { 300.0 }, false, {}, 300.0f, 300.0 },
        { "of two seeks the last wins", { 100.0, 500.0 }, false, {}, 500.0f, 500.0 },
        { "a seek back to the start", { 0.0 }, false, {}, 0.0f, 0.0 },
        { "a seek past the end wraps when played", { 1500.0 }, false, {}, 0.0f, 1500.0 },
        { "a load after a seek starts the new file", { 700.0 }, true, {}, 1000.0f, 0.0 },
        { "a load alone starts the new file", {}, true, {}, 1000.0f, 0.0 },
        { "a seek after a load moves in the new file", { 700.0 }, true, { 250.0 }, 1250.0f, 250.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorRig rig(32);
        playWaveOnly(rig);
        PluginProcessor& p = rig.proc();
        p.setAnalyserAudio(rampAudio(1000, 0.0f));
        rig.run(32);
        ASSERT_NEAR(rig.buffer.getSample(0, 31), 31.0f, 1e-3f);
        ASSERT_EQ(p.analyserPlayPosition.get(), 32.0);

        for (double s : c.seeksBefore)
            p.analyserPlayPosition.seek(s);
        if (c.load)
            p.setAnalyserAudio(rampAudio(1000, 1000.0f));
        for (double s : c.seeksAfter)
            p.analyserPlayPosition.seek(s);
        EXPECT_EQ(p.analyserPlayPosition.get(), c.start);   // shown before any block takes it

        rig.run(32);
        EXPECT_NEAR(rig.buffer.getSample(0, 0), c.firstSample, 1e-3f);
        EXPECT_NEAR(rig.buffer.getSample(0, 31), c.firstSample + 31.0f, 1e-3f);
        EXPECT_NEAR(rig.buffer.getSample(1, 0), c.firstSample, 1e-3f);
        const double end = (c.start >= 1000.0 ? 0.0 : c.start) + 32.0;
        EXPECT_EQ(p.analyserPlayPosition.get(), end);   // published by the block
    }
}

// The host's transport starts in the block that takes a seek: the start puts the file back to
// its beginning, and the seek, taken after it, still moves it.
TEST(AnalyserHandover, SeekIsNotUndoneByATransportStartInTheSameBlock)
{
    for (const bool seek : { false, true })
    {
        SCOPED_TRACE(seek ? "seek" : "no seek");
        ProcessorRig rig(32);
        playWaveOnly(rig);
        rig.attachPlayHead();
        PluginProcessor& p = rig.proc();
        p.setAnalyserAudio(rampAudio(1000, 0.0f));
        rig.run(32);
        rig.run(32);
        ASSERT_EQ(p.analyserPlayPosition.get(), 64.0);

        if (seek)
            p.analyserPlayPosition.seek(400.0);
        rig.playHead.playing = true;   // the transport starts
        rig.run(32);
        const float first = seek ? 400.0f : 0.0f;
        EXPECT_NEAR(rig.buffer.getSample(0, 0), first, 1e-3f);
        EXPECT_EQ(p.analyserPlayPosition.get(), static_cast<double>(first) + 32.0);
    }
}

// The message thread loads files, seeks and presses Play Wave while the audio thread runs
// blocks without pause. Nothing here waits for the other thread: the test checks that nothing
// crashes, that every sample played is silence or belongs to one of the files, and that the
// state after the audio thread stopped is the one the message thread left. Under
// ThreadSanitizer (scripts/test.sh) any field the two threads share without a hand-over stops
// the program.
TEST(AnalyserHandover, SeekingLoadingAndPlayWaveWhileBlocksRun)
{
    TempFolder temp;
    const juce::File files[2] = { writeConstantWav(temp["short.wav"], 1, 700, 44100.0, 0.25f),
                                  writeConstantWav(temp["long.wav"], 2, 9000, 48000.0, -0.5f) };

    ProcessorRig rig(128);
    playWaveOnly(rig);
    PluginProcessor& p = rig.proc();
    ASSERT_EQ(p.loadAnalyserAudioFile(files[0].getFullPathName()), PluginProcessor::AnalyserLoad::loaded);

    std::atomic<bool> stop { false };
    std::atomic<int> strangeSamples { 0 };
    std::thread audioThread([&] {
        while (!stop.load())
        {
            rig.run(128);
            for (int i = 0; i < 128; ++i)
            {
                // silence (the voice at volume 0) or one of the files
                const float s = rig.buffer.getSample(0, i);
                if (std::abs(s) > 1e-6f && std::abs(s - 0.25f) > 1e-6f && std::abs(s + 0.5f) > 1e-6f)
                    ++strangeSamples;
            }
        }
    });

    double cursorSum = 0.0;
    for (int k = 0; k < 300; ++k)
    {
        if (k % 50 == 0)
        {
            ASSERT_EQ(p.loadAnalyserAudioFile(files[(k / 50) % 2].getFullPathName()),
                      PluginProcessor::AnalyserLoad::loaded);
        }
        p.analyserPlayPosition.seek(static_cast<double>((k * 37) % 700));   // a click on the wave
        cursorSum += p.analyserPlayPosition.get();                          // the cursor
        if (k % 7 == 0)
            p.analyserPlayback = p.analyserPlayback.load() != 0 ? 0 : 1;    // Play Wave
        p.releaseUnusedAnalyserAudio();
        std::this_thread::yield();
    }
    stop.store(true);
    audioThread.join();
    EXPECT_EQ(strangeSamples.load(), 0);
    EXPECT_TRUE(std::isfinite(cursorSum));

    // Where the message thread left it: the long file (loaded last), 43 presses of Play Wave
    // from on (so off), and a seek that the next block starts from (48000 / 44100 samples of
    // the file per sample played).
    EXPECT_EQ(p.analyserPlayback.load(), 0);
    EXPECT_EQ(p.analyserFileLength, 9000);
    p.analyserPlayback = 1;
    p.analyserPlayPosition.seek(8000.0);
    rig.run(128);
    EXPECT_TRUE(blockHolds(rig, 128, -0.5f));
    EXPECT_NEAR(p.analyserPlayPosition.get(), 8000.0 + 128.0 * 48000.0 / 44100.0, 1e-6);
    p.releaseUnusedAnalyserAudio();
    EXPECT_EQ(p.analyserFiles.filesHeld(), 1u);
}
