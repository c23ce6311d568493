#pragma once

#include <cstdint>

// A pseudo-random stream with its own state: the rule and the range of the process-wide
// RuntimeRandom generator (linear congruential, 0..32767 per draw), for a single thread.
// The voice draws its click noise from one, so that what the audio path draws does not
// depend on what the message thread drew and restarts from a fixed seed.
struct RandomStream
{
    static constexpr uint32_t kFixedSeed = 1u;

    uint32_t state = kFixedSeed;

    static constexpr uint32_t step(uint32_t value) { return value * 214013u + 2531011u; }

    void seed(uint32_t value) { state = value; }

    // 0..32767
    int next()
    {
        state = step(state);
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
};
