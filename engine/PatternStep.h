#pragma once

#include <cstdint>

// Step flag bits (the second byte of a step).
constexpr uint8_t kStepGate = 0x01;
constexpr uint8_t kStepUp = 0x02;     // one octave up
constexpr uint8_t kStepDown = 0x04;   // one octave down
constexpr uint8_t kStepSlide = 0x08;  // glide into the next step, gate stays open
constexpr uint8_t kStepAccent = 0x10;
constexpr uint8_t kStepTie = 0x20;    // honoured by the step clock only; never saved

// One sequencer step: 2 bytes, stored inside Pattern records and in files.
struct PatternStep
{
    int8_t pitch;    // semitones above the pattern base; played note = pitch + 36
    uint8_t flags;   // kStep* bits

    PatternStep() : pitch(0), flags(0) {}

    // "C-3" style name: pitch class, then octave '0' + 3 + floor(pitch / 12) (+1 up, -1 down).
    static void noteName(const PatternStep& step, char out[4]);
    // Like noteName, but the octave digit is (pitch + 36) / 12 limited to 0..9; flags ignored.
    static void pitchName(const PatternStep& step, char out[4]);
};

static_assert(sizeof(PatternStep) == 2, "PatternStep is two bytes");
