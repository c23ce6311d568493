// Probe recording of the engine family: set B of engines 3, 4, 5 and 7, channel 0
// of engine 0, none for engines 1, 6 and 8; a block rendered in segments records
// the same as in one call; engine 5 records one slot per output sample.

#include "EngineFamilyTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace familytest;

namespace
{
std::unique_ptr<Synth303> runningVoice()
{
    auto s = std::make_unique<Synth303>();
    busyPattern(*s);
    s->vcaNoise = 0;
    s->start();
    return s;
}

// Renders one block of n samples as given segments (the processor splits at MIDI
// events), starting the probe block once.
void renderSegments(Synth303& s, int engine, float* out, const std::vector<int>& segments)
{
    s.beginProbeBlock();
    int offset = 0;
    for (int n : segments)
    {
        s.renderEngine(engine, out + offset, n);
        offset += n;
    }
}
} // namespace

TEST(EngineFamilyProbe, SetBNamesAndValues)
{
    static const char* const kNames[16] = {"audio", "gate", "bSlide", "bAccent", "bTrigger", "Env",
                                           "accent", "s_accent", "env_accent", "vca_accent", "s_vca_accent2",
                                           "d24", "N/A 12", "N/A 13", "N/A 14", "N/A 15"};
    for (int engine : {3, 4, 7})
    {
        auto s = runningVoice();
        std::vector<float> out(600, 0.0f);
        renderSegments(*s, engine, out.data(), {600});
        for (int k = 0; k < 16; ++k)
        {
            ASSERT_NE(s->probeName[k], nullptr);
            EXPECT_EQ(std::string(s->probeName[k]), kNames[k]) << "engine " << engine;
        }
        for (int i = 0; i < 600; ++i)
        {
            ASSERT_EQ(s->probeBuffer[0][i], out[i]) << "engine " << engine << " sample " << i;
            ASSERT_EQ(s->probeBuffer[12][i], 0.0f);
        }
        EXPECT_EQ(s->probeBuffer[4][0], 1.0f) << "the first sample starts step 0 with a trigger";
        EXPECT_EQ(s->probeBuffer[5][599], static_cast<float>(s->mainEnvelope.state));
        EXPECT_EQ(s->probeIndex, 600);
    }
}

TEST(EngineFamilyProbe, EngineZeroRecordsAudioOnlyAndOthersNone)
{
    for (int engine : {0, 1, 6, 8})
    {
        auto s = runningVoice();
        std::vector<float> out(600, 0.0f);
        renderSegments(*s, engine, out.data(), {600});
        for (int k = 1; k < 16; ++k)
            EXPECT_EQ(s->probeName[k], nullptr) << "engine " << engine << " channel " << k;
        if (engine == 0)
        {
            ASSERT_NE(s->probeName[0], nullptr);
            EXPECT_EQ(std::string(s->probeName[0]), "audio");
            for (int i = 0; i < 600; ++i)
                ASSERT_FLOAT_EQ(2.5f * s->probeBuffer[0][i], out[i]) << "sample " << i;
        }
        else
            EXPECT_EQ(s->probeName[0], nullptr) << "engine " << engine;
        EXPECT_EQ(s->probeIndex, 600) << "engine " << engine;
    }
}

TEST(EngineFamilyProbe, NothingIsRecordedWhileStopped)
{
    for (int engine : {0, 2, 3, 4, 5, 7})
    {
        auto s = std::make_unique<Synth303>();
        s->gateOn = 1;
        s->trigger = 1;
        std::vector<float> out(300, 0.0f);
        renderSegments(*s, engine, out.data(), {300});
        for (int k = 0; k < 16; ++k)
        {
            EXPECT_EQ(s->probeName[k], nullptr) << "engine " << engine;
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(s->probeBuffer[k][i], 0.0f) << "engine " << engine;
        }
    }
}

// A block split at MIDI event positions records exactly what one call records:
// sample j of the block at index j, whatever segment rendered it.
TEST(EngineFamilyProbe, SegmentedBlockRecordsLikeOneCall)
{
    for (int engine : {0, 2, 3, 4, 5, 7})
    {
        auto whole = runningVoice();
        auto split = runningVoice();
        std::vector<float> a(1200, 0.0f), b(1200, 0.0f);
        for (int block = 0; block < 3; ++block)
        {
            std::fill(a.begin(), a.end(), 0.0f);
            std::fill(b.begin(), b.end(), 0.0f);
            renderSegments(*whole, engine, a.data(), {1200});
            renderSegments(*split, engine, b.data(), {1, 99, 300, 257, 543});
            ASSERT_EQ(a, b) << "engine " << engine;
            for (int k = 0; k < 16; ++k)
                for (int i = 0; i < 1200; ++i)
                    ASSERT_EQ(whole->probeBuffer[k][i], split->probeBuffer[k][i])
                        << "engine " << engine << " block " << block << " channel " << k << " index " << i;
        }
    }
}

// Engine 5 renders two samples per output sample and records one slot per output
// sample: the second of each pair, so that indices 0..n-1 cover the block.
TEST(EngineFamilyProbe, DoubledRateRecordsOneSlotPerOutputSample)
{
    auto doubled = runningVoice();
    auto twin = runningVoice();
    const int n = 700;
    std::vector<float> out(n, 0.0f);
    doubled->beginProbeBlock();
    doubled->renderEngine(5, out.data(), n);

    // the same voice rendered by engine 4 itself at 88.2 kHz
    twin->sampleRate = 88200.0;
    twin->rateRatio = 0.5f;
    twin->samplesPerStep = 2.0 * 5512.5;
    std::vector<float> fine(2 * n, 0.0f);
    twin->renderDefects(fine.data(), 2 * n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(out[i], (fine[2 * i] + fine[2 * i + 1]) * 0.5f) << "sample " << i;
        ASSERT_EQ(doubled->probeBuffer[0][i], fine[2 * i + 1]) << "slot " << i;
    }
    EXPECT_EQ(doubled->probeBuffer[0][n], 0.0f) << "nothing beyond the block";
    EXPECT_EQ(doubled->sampleRate, 44100.0) << "the rate is handed back";
    EXPECT_EQ(doubled->rateRatio, 1.0f);
    EXPECT_EQ(doubled->samplesPerStep, 5512.5);
}
