#pragma once

#include <atomic>
#include <cstddef>

// Counts every call of the global operator new (all forms) in the test program.
// AllocationCounter.cpp replaces the global allocation functions; any test program
// that links zel3x_test_support and uses this header gets the counting versions.
namespace allocation_counter
{
// Total operator new calls since the program started.
std::size_t count();
} // namespace allocation_counter

// Counts the operator new calls made while the scope lives:
//   AllocationScope scope;  render(...);  EXPECT_EQ(scope.allocations(), 0u);
class AllocationScope
{
public:
    AllocationScope() : start(allocation_counter::count()) {}
    std::size_t allocations() const { return allocation_counter::count() - start; }

private:
    std::size_t start;
};
