#pragma once

#include <cstdint>

// The small linear-congruential noise source of the VCA noise stages.
struct NoiseGenerator
{
    float range = 32767.0f;
    float amplitude = 10923.0f;          // A
    float scale = 1.0f / 32767.0f;
    uint32_t state = 22222u;

    // x := x * 196314165 + 907633515 (wrapping); u = (x / 2^32) A;
    // n = (6u - 3 (A - 1)) * (1/32767) * 1e-4, all in single precision.
    float next()
    {
        state = state * 196314165u + 907633515u;
        const float u = static_cast<float>(state) * (1.0f / 4294967296.0f) * amplitude;
        return (6.0f * u - 3.0f * (amplitude - 1.0f)) * scale * 1e-4f;
    }
};
