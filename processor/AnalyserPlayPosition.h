#pragma once

#include <atomic>
#include <cmath>
#include <limits>

// The play position of the analyser's file, in samples of the file, shared by the message
// thread (a load, Play Wave and clicks on the wave move it; the cursor shows it) and the audio
// thread (which owns it and advances it while the file plays). No lock and no allocation.
//
// The message thread posts a seek; the audio thread takes the seek waiting at its block start
// and publishes the position it reached after each block. A seek posted while a block runs
// takes effect at the next block; of several seeks posted between two blocks the last one
// wins.
class AnalyserPlayPosition
{
public:
    // ---- message thread
    // The next block plays from position (a position that is not a number starts the file).
    void seek(double position) noexcept { pending.store(std::isnan(position) ? 0.0 : position); }

    // ---- any thread
    // The position a waiting seek asks for, else where the audio thread last left it. With no
    // audio thread running, a seek therefore shows at once.
    double get() const noexcept
    {
        const double waiting = pending.load();
        return std::isnan(waiting) ? published.load() : waiting;
    }

    // ---- audio thread
    // Takes a waiting seek over; returns the position this block advances.
    double& beginBlock() noexcept
    {
        const double waiting = pending.exchange(kNone);
        if (!std::isnan(waiting))
        {
            position = waiting;
            published.store(position);
        }
        return position;
    }
    // Shows the position this block reached.
    void endBlock() noexcept { published.store(position); }

    // ---- audio thread, or any thread while no block runs
    // Back to the file's start. A seek still waiting is kept: the next block starts from it.
    void restart() noexcept
    {
        position = 0.0;
        published.store(0.0);
    }

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();   // no seek waiting
    static_assert(std::atomic<double>::is_always_lock_free, "the audio thread must not lock");

    std::atomic<double> pending { kNone };
    std::atomic<double> published { 0.0 };
    double position = 0.0;   // audio thread
};
