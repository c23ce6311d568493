#pragma once

#include <cstdint>

// The looped amplifier hiss of the VCA noise: kLength 16-bit samples, made by our
// own generator (see the .cpp) when the program is built and carried in it
// (EngineTables.h).
class VcaNoiseRecording
{
public:
    static constexpr int kLength = 107100;
    static constexpr double kTargetRms = 600.0;   // in 16-bit units

    // The kLength samples (constant data of the program).
    static const int16_t* samples();

    // Computes the kLength samples into out, as the build does.
    static void compute(int16_t* out);
};
