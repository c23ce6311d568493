// The voice's wavetable sets, the ladder's loop-limit table and the VCA noise recording are
// carried in the program as data computed at build time. Every byte must be what the voice computed for itself when
// each new process built them at run time: the checksums below were recorded from that
// computation, and the carried data must also equal what the code computes now.
#include "EngineTables.h"
#include "LadderLoopLimit.h"
#include "Synth303.h"
#include "VcaNoiseRecording.h"
#include "WavetableSet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// 64-bit FNV-1a over raw bytes
uint64_t checksum(const void* data, size_t bytes)
{
    // These are the 64-bit FNV-1a offset basis and prime; each byte is XORed in and then
    // multiplied, and unsigned overflow wraps modulo 2^64.
    uint64_t hash = 14695981039346656037ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i)
    {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// One row per wavetable set: its factory, its slot in kVoiceRecipes, the expected table and sample
// counts, and checksums of the sample, map, length, offset and harmonic-count bytes.
struct SetChecksums
{
    const char* name;
    WavetableSet* (*shared)();
    int slot;
    int tables;
    int samples;
    uint64_t sampleBytes;
    uint64_t mapBytes;
    uint64_t lengthBytes;
    uint64_t offsetBytes;
    uint64_t harmonicBytes;
};

// Each checksum covers raw bytes, so it depends on the platform's float and int layout and byte
// order.
const SetChecksums kRecorded[] = {
    {"A saw", &WavetableSet::createSetA, 0, 114, 68160, 0xd769b68ad35ab66dull, 0xd06866928e30ac94ull,
     0x8033cd3d8013f4bbull, 0xbf07bd37c47bc904ull, 0xc33a3e8c018fd304ull},
    {"B square", &WavetableSet::createSetB, 1, 97, 39764, 0xb1a0a76903308bbdull, 0x4d395932fe3e56bfull,
     0xaa5ed148fab63e78ull, 0x42bb71ac9e2667beull, 0x11c06b25dcf7dcefull},
    {"C saw", &WavetableSet::createSetC, 2, 121, 75236, 0x10ffba3fab250c28ull, 0x79672dbd99a3b657ull,
     0x92a288fb77f72a59ull, 0x04bcd579e6168ccdull, 0x9149f1abc7471962ull},
    {"D square", &WavetableSet::createSetD, 3, 121, 74832, 0xd35d5b94c2cfddd5ull, 0x4a8e28beb0b818cbull,
     0xd33c8460d789a9caull, 0xbcd81154cc147f7cull, 0x2c6fab0ff3f00a67ull},
};

constexpr uint64_t kRecordedLoopLimit = 0x5b84561016bbe29cull;
constexpr uint64_t kRecordedNoise = 0xcc795595e1389c2dull;

// Harmonic counts are read one table at a time into a vector so they can be checksummed and
// compared like the stored arrays.
std::vector<int> harmonicsOf(const WavetableSet& set)
{
    std::vector<int> h(static_cast<size_t>(set.getTableCount()));
    for (int t = 0; t < set.getTableCount(); ++t)
        h[static_cast<size_t>(t)] = set.getHarmonicCount(t);
    return h;
}
} // namespace

TEST(TableChecksums, EveryWavetableSetHasTheRecordedBytes)
{
    for (const SetChecksums& c : kRecorded)
    {
        SCOPED_TRACE(c.name);
        WavetableSet* set = c.shared();
        // The counts are asserted first because the checksum lengths below come from them; a wrong
        // count would read past the arrays.
        ASSERT_EQ(set->getTableCount(), c.tables);
        ASSERT_EQ(set->getSampleCount(), c.samples);
        const size_t tables = static_cast<size_t>(c.tables);
        EXPECT_EQ(checksum(set->samples, sizeof(float) * static_cast<size_t>(c.samples)), c.sampleBytes);
        EXPECT_EQ(checksum(set->map, static_cast<size_t>(set->mapSize)), c.mapBytes);
        EXPECT_EQ(checksum(set->lengths, sizeof(int) * tables), c.lengthBytes);
        EXPECT_EQ(checksum(set->offsets, sizeof(int) * tables), c.offsetBytes);
        EXPECT_EQ(checksum(harmonicsOf(*set).data(), sizeof(int) * tables), c.harmonicBytes);
        // Each set from a factory is released once it has been used.
        set->release();
    }
}

TEST(TableChecksums, TheLoopLimitTableAndTheNoiseRecordingHaveTheRecordedBytes)
{
    EXPECT_EQ(checksum(LadderLoopLimit::values(), sizeof(double) * LadderLoopLimit::kEntries), kRecordedLoopLimit);
    EXPECT_EQ(checksum(VcaNoiseRecording::samples(), sizeof(int16_t) * VcaNoiseRecording::kLength), kRecordedNoise);
}

// The checksum's own sanity: one flipped bit anywhere changes it.
TEST(TableChecksums, OneFlippedBitChangesTheChecksum)
{
    // Each flip changes one bit of a copy; the carried table itself is never written.
    std::vector<double> copy(LadderLoopLimit::values(), LadderLoopLimit::values() + LadderLoopLimit::kEntries);
    for (size_t at : {size_t{0}, size_t{511}, copy.size() - 1})
    {
        std::vector<double> flipped = copy;
        auto* bytes = reinterpret_cast<unsigned char*>(&flipped[at]);
        bytes[0] ^= 1;
        EXPECT_NE(checksum(flipped.data(), sizeof(double) * flipped.size()), kRecordedLoopLimit) << at;
    }
}

TEST(TableChecksums, TheCarriedDataIsWhatTheCodeComputesNow)
{
    for (const SetChecksums& c : kRecorded)
    {
        SCOPED_TRACE(c.name);
        WavetableSet* carried = c.shared();
        // memcmp compares bytes, which is stricter than float ==: it tells +0 from −0 and accepts
        // matching NaN patterns.
        WavetableSet* computed = WavetableSet::create(WavetableSet::kVoiceRecipes[c.slot]);
        ASSERT_EQ(computed->getTableCount(), carried->getTableCount());
        ASSERT_EQ(computed->getSampleCount(), carried->getSampleCount());
        const size_t tables = static_cast<size_t>(carried->getTableCount());
        EXPECT_EQ(std::memcmp(computed->samples, carried->samples, sizeof(float) * static_cast<size_t>(carried->getSampleCount())), 0);
        EXPECT_EQ(std::memcmp(computed->map, carried->map, static_cast<size_t>(WavetableSet::kMapSize)), 0);
        EXPECT_EQ(std::memcmp(computed->lengths, carried->lengths, sizeof(int) * tables), 0);
        EXPECT_EQ(std::memcmp(computed->offsets, carried->offsets, sizeof(int) * tables), 0);
        EXPECT_EQ(harmonicsOf(*computed), harmonicsOf(*carried));
        computed->release();
        carried->release();
    }
    std::vector<double> computed(LadderLoopLimit::kEntries);
    // computeTable fills a caller-owned buffer of kEntries doubles.
    LadderLoopLimit::computeTable(computed.data());
    EXPECT_EQ(std::memcmp(computed.data(), LadderLoopLimit::values(), sizeof(double) * computed.size()), 0);
    std::vector<int16_t> noise(VcaNoiseRecording::kLength);
    VcaNoiseRecording::compute(noise.data());
    EXPECT_EQ(std::memcmp(noise.data(), VcaNoiseRecording::samples(), sizeof(int16_t) * noise.size()), 0);
}

// A new voice computes none of them: it reads the carried arrays in place.
TEST(TableChecksums, AVoiceReadsTheCarriedDataInPlace)
{
    Synth303 voice;
    for (int w = 0; w < WavetableSet::kVoiceSets; ++w)
    {
        const WavetableSet::Constants& carried = EngineTables::wavetableSets[w];
        // Pointer equality shows the voice uses the carried arrays in place rather than copies of
        // them.
        EXPECT_EQ(voice.wavetableSet[w]->samples, carried.samples) << w;
        EXPECT_EQ(voice.wavetableSet[w]->map, carried.map) << w;
        EXPECT_EQ(voice.wavetableSet[w]->lengths, carried.lengths) << w;
        EXPECT_EQ(voice.wavetableSet[w]->offsets, carried.offsets) << w;
    }
    EXPECT_EQ(voice.kLadderLoopLimit, EngineTables::ladderLoopLimit);
    EXPECT_EQ(voice.vcaNoiseRecording, EngineTables::vcaNoiseRecording);
}
