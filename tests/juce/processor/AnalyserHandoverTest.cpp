// The analyser's file reaches the audio thread at a block start, and no file is freed while a
// block may still read it. These tests also run in a build with AddressSanitizer
// (scripts/test.sh), where reading a freed file stops the program.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    double& owned = position.beginBlock(0);
    EXPECT_EQ(owned, 120.0);
    owned += 64.0;
    position.seek(500.0);               // posted while the block runs
    EXPECT_EQ(owned, 184.0);            // the running block goes on from where it was
    position.endBlock();
    EXPECT_EQ(position.get(), 500.0);   // the waiting seek, not the block's end
    EXPECT_EQ(position.beginBlock(0), 500.0);
    position.endBlock();
    EXPECT_EQ(position.get(), 500.0);

    EXPECT_EQ(position.beginBlock(0), 500.0);   // no seek: the block goes on where it was
    position.endBlock();

    // back to the start with a seek waiting: the seek is kept for the next block
    position.seek(42.0);
    position.restart();
    EXPECT_EQ(position.get(), 42.0);
    EXPECT_EQ(position.beginBlock(0), 42.0);
    position.restart();
    position.endBlock();
    EXPECT_EQ(position.get(), 0.0);

    position.seek(std::nan(""));   // not a number: the file's start
    EXPECT_EQ(position.get(), 0.0);
    EXPECT_EQ(position.beginBlock(0), 0.0);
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

// A new file starts at its first sample in the block that takes it over, whatever seeks came
// before or after the load, on one thread step by step. Files are numbered 1, 2, ... as the
// exchange numbers them; 0 is no file.
TEST(AnalyserHandover, PlayPositionStartsANewFileInTheBlockThatTakesIt)
{
    struct Case
    {
        const char* name;
        double seekBefore;          // posted for file 1 before the load (NaN: none)
        double seekAfter;           // posted for file 2 after the load (NaN: none)
        bool blockOnOldFileFirst;   // a block that still plays file 1 runs before file 2 is taken
        double shownBeforeBlock;    // get() after the load, before any block
        double start;               // where the block that takes file 2 starts
    };
    const double none = std::nan("");
    const Case cases[] = {
        { "a load alone", none, none, false, 0.0, 0.0 },
        { "a seek for the old file is dropped", 300.0, none, false, 0.0, 0.0 },
        { "a seek for the new file moves it", none, 250.0, false, 250.0, 250.0 },
        { "the newer of the two wins", 300.0, 250.0, false, 250.0, 250.0 },
        { "a block on the old file leaves the new file's seek waiting", none, 250.0, true, 250.0, 250.0 },
        { "a block on the old file drops nothing of the new one", 300.0, none, true, 0.0, 0.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnalyserPlayPosition position;
        position.fileLoaded(1);
        position.beginBlock(1) += 500.0;   // file 1 has played 500 samples
        position.endBlock();
        ASSERT_EQ(position.get(), 500.0);

        if (!std::isnan(c.seekBefore))
            position.seek(c.seekBefore);
        position.fileLoaded(2);
        if (!std::isnan(c.seekAfter))
            position.seek(c.seekAfter);
        EXPECT_EQ(position.get(), c.shownBeforeBlock);

        if (c.blockOnOldFileFirst)
        {
            // the load came after this block took its file: it goes on with file 1 where it was
            // (a seek for file 1 posted before the load is taken here, the last one for file 1)
            const double expected = std::isnan(c.seekBefore) ? 500.0 : c.seekBefore;
            EXPECT_EQ(position.beginBlock(1), expected);
            position.endBlock();
            EXPECT_EQ(position.get(), c.shownBeforeBlock);   // what file 2 will start from
        }
        EXPECT_EQ(position.beginBlock(2), c.start);
        position.endBlock();
        EXPECT_EQ(position.get(), c.start);
        EXPECT_EQ(position.beginBlock(2), c.start);   // taken once: the next block goes on from there
    }
}

namespace
{
// Ramp files for the audio thread to recognise: file k holds base(k) + i in sample i, with
// bases 10000 apart (all below 2^24, so every value is an exact float).
constexpr int kRampLength = 4000;
float rampBase(int k)
{
    return static_cast<float>((k % 500 + 1) * 10000);
}
} // namespace

// The message thread loads ramp files one after another while the audio thread plays Play Wave
// in blocks of 16 samples. Whenever a block plays a file the block before did not, its first
// sample must be the file's first sample. Before the file and its start went over as one, a
// block could take the new file but not the seek to its start, and play it from where the old
// one was for a block (a click). After each load the test waits (without any clock) until one
// more block has finished, so every file is played.
TEST(AnalyserHandover, EveryLoadStartsAtItsFirstSampleWhileBlocksRun)
{
    constexpr int kBlock = 16;
    constexpr int kLoads = 2000;
    ProcessorRig rig(kBlock);
    playWaveOnly(rig);
    PluginProcessor& p = rig.proc();
    p.setAnalyserAudio(rampAudio(kRampLength, rampBase(0)));

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> filesStarted { 0 };
    std::atomic<int> lateStarts { 0 };
    std::atomic<int> worstStart { 0 };
    std::thread audioThread([&] {
        int lastBase = -1;
        while (!stop.load())
        {
            rig.run(kBlock);
            const int value = static_cast<int>(std::lround(rig.buffer.getSample(0, 0)));
            const int base = value / 10000 * 10000;
            if (base != lastBase)
            {
                ++filesStarted;
                if (value != base)
                {
                    ++lateStarts;
                    worstStart.store(std::max(worstStart.load(), value - base));
                }
                lastBase = base;
            }
            ++blocks;
        }
    });

    for (int k = 1; k <= kLoads; ++k)
    {
        p.setAnalyserAudio(rampAudio(kRampLength, rampBase(k)));
        const int seen = blocks.load();
        while (blocks.load() < seen + 1)
            std::this_thread::yield();
    }
    stop.store(true);
    audioThread.join();
    EXPECT_EQ(lateStarts.load(), 0) << "of " << filesStarted.load() << " files, the latest start at sample "
                                    << worstStart.load();
    EXPECT_GE(filesStarted.load(), 2);
}

// Play Wave pressed again and again while blocks of 16 samples run: the first block that plays
// after a silent one starts where the press asked for, the file's start (no position clicked)
// or the clicked position. The press posts its seek before it sets the flag, and the block
// reads the flag before the seek, so no block plays from the old position first.
TEST(AnalyserHandover, PlayWaveStartsWhereAskedWhileBlocksRun)
{
    constexpr int kBlock = 16;
    ProcessorRig rig(kBlock);
    rig.setParameter(kParameterIndexVolume, 0.0f);
    PluginProcessor& p = rig.proc();
    const float base = rampBase(7);
    p.setAnalyserAudio(rampAudio(kRampLength, base));

    std::atomic<bool> stop { false };
    std::atomic<int> playingBlocks { 0 };
    std::atomic<int> silentBlocks { 0 };
    std::atomic<int> expectedStart { 0 };
    std::atomic<int> starts { 0 };
    std::atomic<int> wrongStarts { 0 };
    std::thread audioThread([&] {
        bool wasPlaying = false;
        while (!stop.load())
        {
            rig.run(kBlock);
            const float first = rig.buffer.getSample(0, 0);
            const bool playing = std::abs(first) > 0.5f;
            if (playing && !wasPlaying)
            {
                ++starts;
                if (static_cast<int>(std::lround(first - base)) != expectedStart.load())
                    ++wrongStarts;
            }
            wasPlaying = playing;
            ++(playing ? playingBlocks : silentBlocks);
        }
    });

    for (int k = 0; k < 300; ++k)
    {
        // as the analyser view does it: a click (every third press) seeks at once; a press
        // without a click since the last one seeks to the start, then sets the flag
        const int clicked = k % 3 == 0 ? (k * 37) % 3000 : 0;
        expectedStart.store(clicked);
        p.analyserPlayPosition.seek(static_cast<double>(clicked));
        p.analyserPlayback.store(1);
        const int played = playingBlocks.load();
        while (playingBlocks.load() < played + 2)
            std::this_thread::yield();
        const int silent = silentBlocks.load();
        p.analyserPlayback.store(0);
        while (silentBlocks.load() < silent + 1)
            std::this_thread::yield();
    }
    stop.store(true);
    audioThread.join();
    EXPECT_EQ(wrongStarts.load(), 0) << "of " << starts.load() << " starts";
    EXPECT_EQ(starts.load(), 300);
}
