#pragma once

#include <cstdint>

// The process-wide pseudo-random generator the product draws from wherever it
// "rolls the dice" (random pattern, step shuffle, click levels, new seeds).
// Linear congruential, 0..32767 per draw like the classic C runtime rand().
// One generator per process; lock-free so that the audio thread and the message
// thread may draw at the same time.
namespace RuntimeRandom
{
constexpr int kMax = 32767;

void seed(uint32_t value);
void seedFromTime();     // seeds from the current time
int next();              // 0..32767
}
