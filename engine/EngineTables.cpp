#include "EngineTables.h"

#include <mutex>

// How the voice reaches the tables that the build computed (the data itself is in the
// generated EngineTablesData.cpp).
//
// The four wavetable sets: each wrapped once in a set object on first use and shared
// by every voice of the process (each voice holds one reference; the process keeps
// its own until it ends).

namespace
{
struct SetCache
{
    std::mutex lock;
    WavetableSet* sets[WavetableSet::kVoiceSets] = {nullptr, nullptr, nullptr, nullptr};
    ~SetCache()
    {
        for (auto*& set : sets)
            if (set != nullptr)
                set->release();
    }
};

SetCache& cache()
{
    static SetCache instance;
    return instance;
}

WavetableSet* sharedSet(int slot)
{
    SetCache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.sets[slot] == nullptr)
        c.sets[slot] = WavetableSet::view(EngineTables::wavetableSets[slot]);
    c.sets[slot]->addReference();
    return c.sets[slot];
}
} // namespace

WavetableSet* WavetableSet::createSetA() { return sharedSet(0); }
WavetableSet* WavetableSet::createSetB() { return sharedSet(1); }
WavetableSet* WavetableSet::createSetC() { return sharedSet(2); }
WavetableSet* WavetableSet::createSetD() { return sharedSet(3); }

const double* LadderLoopLimit::values()
{
    return EngineTables::ladderLoopLimit;
}

const int16_t* VcaNoiseRecording::samples()
{
    return EngineTables::vcaNoiseRecording;
}
