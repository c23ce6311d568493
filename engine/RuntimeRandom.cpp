#include "RuntimeRandom.h"

#include "RandomStream.h"

#include <atomic>
#include <chrono>

namespace
{
// One state per process. Draws advance it with a compare-and-swap loop, so two
// threads drawing at once each get a distinct value and nobody waits on a lock.
std::atomic<uint32_t> gState{1u};

// the rule of RandomStream, the voice's own stream
uint32_t step(uint32_t state)
{
    return RandomStream::step(state);
}
} // namespace

namespace RuntimeRandom
{
void seed(uint32_t value)
{
    gState.store(value, std::memory_order_relaxed);
}

void seedFromTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    seed(static_cast<uint32_t>(seconds));
}

int next()
{
    uint32_t current = gState.load(std::memory_order_relaxed);
    uint32_t following = step(current);
    while (!gState.compare_exchange_weak(current, following, std::memory_order_relaxed))
        following = step(current);
    return static_cast<int>((following >> 16) & 0x7FFFu);
}
} // namespace RuntimeRandom
