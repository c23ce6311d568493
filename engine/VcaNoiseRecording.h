#pragma once

#include <cstdint>

// The looped amplifier hiss of the VCA noise: kLength 16-bit samples, made once
// by our own generator the first time a voice is constructed (see the .cpp).
class VcaNoiseRecording
{
public:
    static constexpr int kLength = 107100;
    static constexpr double kTargetRms = 600.0;   // in 16-bit units

    // The kLength samples (static storage, filled on the first call).
    static const int16_t* samples();
};
