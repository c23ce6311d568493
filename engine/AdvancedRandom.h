#pragma once

// Settings of the advanced pattern randomiser: 30 ints in this exact order (the plug-in
// state stores them field by field). Owned by the processor, edited by the randomiser
// view and by learned MIDI controllers; Pattern::randomizeAdvanced reads them.
struct AdvancedRandom
{
    static constexpr int kScaleSize = 12;
    static constexpr int kDefaultSeed = 12345;

    int patLength = 16;      // pattern length 1..64
    int upperRange = 1;      // allow one octave up
    int lowerRange = 1;      // allow one octave down
    int upperRange2 = 1;     // allow two octaves up
    int lowerRange2 = 1;     // allow two octaves down
    int noteDensity = 100;   // percent of steps that get a scale note
    int gateDensity = 100;   // percent of steps gated
    int slideDensity = 0;    // percent of steps with slide
    int accentDensity = 50;  // percent of steps with accent
    int scale[kScaleSize] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };  // 1 = semitone allowed
    int fixedScale = 0;      // 1 = walk the allowed notes upward instead of drawing them
    int randomizeNote = 1;
    int randomizeGate = 1;
    int randomizeSlide = 1;
    int randomizeAccent = 1;
    int root = 0;            // semitone 0..11 added to every pitch
    int mode = 0;            // stored and restored only
    int seed = kDefaultSeed; // copied into the generator state before every run
    int apply = 0;           // 0 = the randomiser does nothing
};

static_assert(sizeof(AdvancedRandom) == 30 * sizeof(int), "AdvancedRandom is 30 ints");
