#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Keeps the optimiser from removing a new/delete pair whose result is unused.
void keep(const void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

// The real-time tests lean on this counter: it must see what the thread under test
// allocates, and nothing that other threads allocate meanwhile.
TEST(AllocationCounter, SeesEveryAllocationFormOfItsOwnThread)
{
    AllocationScope scope;
    auto single = std::make_unique<int>(3);
    auto array = std::make_unique<int[]>(16);
    struct alignas(64) Wide { char bytes[64]; };
    auto aligned = std::make_unique<Wide>();
    int* quiet = new (std::nothrow) int(4);
    keep(single.get());
    keep(array.get());
    keep(aligned.get());
    keep(quiet);
    delete quiet;
    EXPECT_EQ(scope.allocations(), 4u);

    std::vector<int> grown;
    grown.reserve(100);
    keep(grown.data());
    EXPECT_EQ(scope.allocations(), 5u);
}

TEST(AllocationCounter, IgnoresAllocationsOfOtherThreads)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<long> made{0};
    // A busy neighbour, like the framework's timer thread, allocating throughout.
    std::thread neighbour([&] {
        started = true;
        while (!stop)
        {
            auto p = std::make_unique<std::vector<int>>(32);
            keep(p->data());
            made.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (!started)
        std::this_thread::yield();

    AllocationScope scope;
    const long before = made.load();
    while (made.load() < before + 1000)   // the neighbour certainly allocated inside the scope
        std::this_thread::yield();
    EXPECT_EQ(scope.allocations(), 0u);

    auto mine = std::make_unique<double>(1.0);   // and this thread's own allocation still counts
    keep(mine.get());
    EXPECT_EQ(scope.allocations(), 1u);

    stop = true;
    neighbour.join();
}

} // namespace
