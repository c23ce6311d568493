#pragma once

#include <cstddef>

// Counts the calls of the global operator new (all forms), per thread.
// AllocationCounter.cpp replaces the global allocation functions; any test program
// that links zel3x_test_support and uses this header gets the counting versions.
namespace allocation_counter
{
// operator new calls made by the calling thread since it started.
std::size_t countOnThisThread();
} // namespace allocation_counter

// Counts the operator new calls that the thread which opened the scope makes while the
// scope lives. Other threads (the framework's timer, a thumbnail thread) allocate as they
// like without touching the count, so a busy machine cannot move it:
//   AllocationScope scope;  render(...);  EXPECT_EQ(scope.allocations(), 0u);
// Open the scope and read it on the thread under test.
class AllocationScope
{
public:
    AllocationScope() : start(allocation_counter::countOnThisThread()) {}
    std::size_t allocations() const { return allocation_counter::countOnThisThread() - start; }

private:
    std::size_t start;
};
