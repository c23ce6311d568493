#pragma once

#include "PatternStep.h"

#include <cstdint>

struct AdvancedRandom;
struct PatternHeaderValues;

// One pattern: a 32-bit header and 64 steps, 132 bytes.
// Header bits 0..6 length (1..64), bit 7 reserved, bits 8..15 shuffle (0..127),
// bits 16..30 reserved, bit 31 triplet. The header value is also the meta tag of
// the pattern text file, so the layout must not change.
struct Pattern
{
    static constexpr int kMaxSteps = 64;
    static constexpr uint32_t kLengthMask = 0x7Fu;
    static constexpr uint32_t kShuffleMask = 0xFF00u;
    static constexpr int kShuffleShift = 8;
    static constexpr uint32_t kTripletBit = 0x80000000u;

    uint32_t header;
    PatternStep steps[kMaxSteps];

    Pattern();                 // length 16, shuffle 0, no triplet, all steps zero
    void initEmpty();          // header 0, all steps zero
    void copyFrom(const Pattern& source);

    // Header fields. getLength() is the raw 7-bit field; getPlayLength() is the same
    // held within 1..64, which is what every step loop uses so that a damaged header
    // can never address beyond the 64 steps.
    int getLength() const { return static_cast<int>(header & kLengthMask); }
    int getPlayLength() const;
    void setLength(int length);          // limited to 1..64, other header bits kept
    int getShuffle() const { return static_cast<int>((header & kShuffleMask) >> kShuffleShift); }
    void setShuffle(int shuffle);        // limited to 0..127, other header bits kept
    bool isTriplet() const { return (header & kTripletBit) != 0; }
    void setTriplet(bool flag);

    // Edits; "within the length" means steps 0..length-1.
    void clear(int gate);
    void resetSteps();
    void transpose(int semitones);
    void rotate(int offset);             // -1 or +1
    void repeatSteps();
    void normalizeFlags();
    void setFromAnalysis(int count, const int notes[], const int gates[], const int accents[],
                         const int slides[]);
    void randomizeAdvanced(const AdvancedRandom& settings, uint32_t& state);

    // Variants of the panel edits that nothing in the product calls.
    void insertRest(int index);
    void insertTie(int index);
    void shiftStepsRight(int index);
    void insertSlideCopy();
    int countTiedSteps(int index) const;
    void shuffleSteps();
    void randomize();

    // ---- pattern files (processor/formats/PatternFiles.cpp) ----
    // The pattern text file; values, when given, is reset and receives the header values.
    // False when the path is empty, the file cannot be opened or holds no pattern text (the
    // pattern is unchanged).
    bool readTextFile(const char* path, PatternHeaderValues* values = nullptr);
    // False when the path is empty or the file cannot be written.
    bool writeTextFile(const char* path, const PatternHeaderValues* values = nullptr) const;
    // The Reason patch document; false when the file cannot be written.
    bool exportRepatch(const char* path, const PatternHeaderValues* values = nullptr) const;
    // ---- end of pattern files ----
};

static_assert(sizeof(Pattern) == 132, "Pattern is 132 bytes");
