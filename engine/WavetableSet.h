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

    // How a set is made: its shape, the most tables it may hold, the length of
    // table 0 and the shortest length of any table.
    struct Recipe
    {
        Shape shape;
        int tableCount;
        int longestLength;
        int shortestLength;
    };

    // The four sets of the voice: A saw and B square (VCO models 0 and 2),
    // C saw and D square (VCO model 1).
    static constexpr int kVoiceSets = 4;
    static constexpr Recipe kVoiceRecipes[kVoiceSets] = {
        {Shape::Saw, 181, 2432, 49},
        {Shape::Square, 164, 1320, 174},
        {Shape::Saw, 194, 2522, 54},
        {Shape::Square, 193, 2519, 53},
    };

    // The arrays of a set kept as constant data: the voice's four sets are made
    // by create() when the program is built and carried in it (EngineTables.h).
    struct Constants
    {
        int tableCount;
        int sampleCount;
        const uint8_t* map;       // kMapSize entries
        const int* lengths;       // one per table
        const int* offsets;       // one per table
        const int* harmonics;     // one per table
        const float* samples;     // sampleCount
    };

    // Builds a set of tables of the given shape by additive synthesis (see the .cpp).
    // longestLength is the length of table 0; no table is shorter than shortestLength;
    // tableCount is the most tables the set may hold (at most 256).
    static WavetableSet* create(Shape shape, int tableCount, int longestLength, int shortestLength);
    static WavetableSet* create(const Recipe& recipe)
    {
        return create(recipe.shape, recipe.tableCount, recipe.longestLength, recipe.shortestLength);
    }

    // A set that reads constant data in place (nothing is copied; the data must
    // outlive the set).
    static WavetableSet* view(const Constants& constants);

    // The voice's four sets, shared by every voice of the process (each call adds a
    // reference for the caller to release).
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
    const int* harmonics = nullptr;   // highest harmonic held by each table
    uint8_t* ownedMap = nullptr;      // the arrays of a set made by create()
    int* ownedLengths = nullptr;
    int* ownedOffsets = nullptr;
    float* ownedSamples = nullptr;
    int* ownedHarmonics = nullptr;

public:
    int getSampleCount() const { return sampleCount; }
    int getHarmonicCount(int table) const { return harmonics[table]; }
};
