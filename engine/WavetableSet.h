#pragma once

#include <cstdint>

// A set of band-limited single-cycle tables, one per band of oscillator periods.
// The map turns a period key (period in samples at 44.1 kHz, 0..mapSize-1) into
// the table to read; long periods use table 0, the longest and richest.
class WavetableSet
{
public:
    enum class Shape { Saw, Square };

    static constexpr int kMapSize = 22050;

    // Builds a set of tables of the given shape by additive synthesis (see the .cpp).
    // longestLength is the length of table 0; no table is shorter than shortestLength;
    // tableCount is the most tables the set may hold (at most 256).
    static WavetableSet* create(Shape shape, int tableCount, int longestLength, int shortestLength);

    // The four sets of the voice: A saw and B square (VCO models 0 and 2),
    // C saw and D square (VCO model 1).
    static WavetableSet* createSetA();
    static WavetableSet* createSetB();
    static WavetableSet* createSetC();
    static WavetableSet* createSetD();

    // Linear interpolation inside the table that the key selects; phase 0..1.
    float read(int key, float phase) const;

    void addReference() { ++referenceCount; }
    void release();         // deletes the set when the last reference goes

    int getTableCount() const { return tableCount; }
    int getTableIndex(int key) const;

    const uint8_t* map = nullptr;     // mapSize entries
    const int* lengths = nullptr;     // one per table
    int mapSize = kMapSize;
    const int* offsets = nullptr;     // first sample of each table in samples
    const float* samples = nullptr;   // all tables, one after another
    int referenceCount = 1;

private:
    WavetableSet() = default;
    ~WavetableSet();
    WavetableSet(const WavetableSet&) = delete;
    WavetableSet& operator=(const WavetableSet&) = delete;

    int tableCount = 0;
    int sampleCount = 0;
    uint8_t* ownedMap = nullptr;
    int* ownedLengths = nullptr;
    int* ownedOffsets = nullptr;
    float* ownedSamples = nullptr;
    int* ownedHarmonics = nullptr;    // highest harmonic held by each table

public:
    int getSampleCount() const { return sampleCount; }
    int getHarmonicCount(int table) const { return ownedHarmonics[table]; }
};
