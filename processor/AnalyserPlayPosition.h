#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

// The play position of the analyser's file, in samples of the file, shared by the message
// thread (a load, Play Wave and clicks on the wave move it; the cursor shows it) and the audio
// thread (which owns it and advances it while the file plays). No lock and no allocation.
//
// Every file the analyser loads has a number of its own (AnalyserAudio::serial; 0 stands for
// no file). A file starts at its first sample: the block that takes a new file over starts it
// there, in the same step, so no block ever plays a new file from where the old one was.
//
// A seek belongs to the file that was the newest when it was posted. The audio thread takes
// the seek waiting at its block start when it belongs to the file that block plays; a seek
// for an older file is dropped, and one for a file the block has not taken yet waits for the
// block that takes it. A seek posted while a block runs takes effect at the next block; of
// several seeks posted between two blocks the last one wins.
//
// Each direction is a record with one writer, written between two steps of a counter that is
// odd while the record changes: the reader copies the record and keeps the copy only when the
// counter was even and the same before and after.
class AnalyserPlayPosition
{
public:
    // ---- message thread
    // The newest file is now the one numbered serial: it plays from its start, and seeks
    // posted from now on belong to it.
    void fileLoaded(std::uint64_t serial) noexcept { newestFile = serial; }
    // The next block that plays the newest file plays it from position (a position that is
    // not a number starts the file).
    void seek(double position) noexcept
    {
        lastSeek = std::isnan(position) ? 0.0 : position;
        lastSeekFile = newestFile;
        ++seeksPosted;
        seekVersion.fetch_add(1);   // odd: the record changes
        seekPosition.store(lastSeek);
        seekFile.store(newestFile);
        seekNumber.store(seeksPosted);
        seekVersion.fetch_add(1);   // even: whole again
    }
    // The position a waiting seek asks for; else the newest file's start while no block has
    // taken that file yet; else where the audio thread last left it. With no audio thread
    // running, a seek or a load therefore shows at once.
    double get() const noexcept
    {
        Shown shown;
        while (! readShown(shown))
            std::this_thread::yield();   // the audio thread is a few stores into it
        if (seeksPosted != shown.seeksTaken && lastSeekFile == newestFile)
            return lastSeek;
        if (shown.file != newestFile)
            return 0.0;
        return shown.position;
    }

    // ---- audio thread
    // The block starts playing the file numbered fileSerial (0: none): a file that is new to
    // this thread starts at its first sample, then a waiting seek that belongs to it is taken
    // over. Returns the position this block advances.
    double& beginBlock(std::uint64_t fileSerial) noexcept
    {
        if (fileSerial != playingFile)
        {
            playingFile = fileSerial;
            position = 0.0;
        }
        // a record caught while it changes is read again; one that keeps changing waits for
        // the next block
        for (int attempt = 0; attempt < kReadAttempts; ++attempt)
        {
            const std::uint32_t version = seekVersion.load();
            if ((version & 1u) != 0)
                continue;
            const double wanted = seekPosition.load();
            const std::uint64_t file = seekFile.load();
            const std::uint32_t number = seekNumber.load();
            if (seekVersion.load() != version)
                continue;
            if (number != seeksTaken && file <= playingFile)
            {
                if (file == playingFile)
                    position = wanted;
                seeksTaken = number;   // taken, or meant for a file that is gone
            }
            break;
        }
        publish();
        return position;
    }
    // Shows the position this block reached.
    void endBlock() noexcept { publish(); }

    // ---- audio thread, or any thread while no block runs
    // Back to the file's start. A seek still waiting is kept: the next block starts from it.
    void restart() noexcept
    {
        position = 0.0;
        publish();
    }

private:
    struct Shown
    {
        double position = 0.0;
        std::uint64_t file = 0;
        std::uint32_t seeksTaken = 0;
    };

    bool readShown(Shown& out) const noexcept
    {
        const std::uint32_t version = shownVersion.load();
        if ((version & 1u) != 0)
            return false;
        out.position = shownPosition.load();
        out.file = shownFile.load();
        out.seeksTaken = shownSeeksTaken.load();
        return shownVersion.load() == version;
    }
    void publish() noexcept
    {
        shownVersion.fetch_add(1);
        shownPosition.store(position);
        shownFile.store(playingFile);
        shownSeeksTaken.store(seeksTaken);
        shownVersion.fetch_add(1);
    }
    static constexpr int kReadAttempts = 4;
    static_assert(std::atomic<double>::is_always_lock_free, "the audio thread must not lock");
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must not lock");

    // message thread -> audio thread: the last seek posted
    std::atomic<std::uint32_t> seekVersion { 0 };
    std::atomic<double> seekPosition { 0.0 };
    std::atomic<std::uint64_t> seekFile { 0 };
    std::atomic<std::uint32_t> seekNumber { 0 };   // 0: none posted yet
    // message thread only
    std::uint64_t newestFile = 0;
    std::uint32_t seeksPosted = 0;
    double lastSeek = 0.0;
    std::uint64_t lastSeekFile = 0;

    // audio thread -> message thread: where the last block left the file it played
    std::atomic<std::uint32_t> shownVersion { 0 };
    std::atomic<double> shownPosition { 0.0 };
    std::atomic<std::uint64_t> shownFile { 0 };
    std::atomic<std::uint32_t> shownSeeksTaken { 0 };
    // audio thread only
    double position = 0.0;
    std::uint64_t playingFile = 0;
    std::uint32_t seeksTaken = 0;
};
