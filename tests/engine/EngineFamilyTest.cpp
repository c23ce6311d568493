// The render engine family as a whole: every EmulationEngine index at every
// supported rate renders finite audio at the right pitch, out-of-range indices
// render silence, the sleep rules and the note-mode rule of engines 0 and 8.

#include "EngineFamilyTestUtil.h"
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

using namespace familytest;

namespace
{
const double kRates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};

struct EngineRate
{
    int engine;
    double rate;
};

std::vector<EngineRate> allEngineRates()
{
    std::vector<EngineRate> cases;
    for (int e = 0; e <= 8; ++e)
        for (double r : kRates)
            cases.push_back({e, r});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<EngineRate>& info)
{
    std::ostringstream s;
    s << "Engine" << info.param.engine << "_" << static_cast<int>(info.param.rate);
    return s.str();
}
} // namespace

class EngineFamilyRates : public ::testing::TestWithParam<EngineRate> {};

TEST_P(EngineFamilyRates, Pitch33AtDetuneHalfSoundsAt440Hz)
{
    const EngineRate c = GetParam();
    auto s = std::make_unique<Synth303>();
    setRate(*s, c.rate);
    s->detune = 0.5;   // octave ratio 2: note 33 + 36 = 69 = 6.875 x 2^(72/12) = 440 Hz
    s->knob[Synth303::kKnobCutoff] = 0.2f;
    s->knob[Synth303::kKnobResonance] = 0.0f;
    s->knob[Synth303::kKnobEnvmod] = 0.0f;
    s->vcaNoise = 0;
    s->vcoMode = 1;   // a wavetable model in every engine
    holdOnePitch(*s, 33);
    s->start();

    std::vector<float> out(static_cast<size_t>(c.rate * 0.6));
    renderBlocks(*s, c.engine, out.data(), static_cast<int>(out.size()), 512, c.rate);
    ASSERT_TRUE(allFinite(out));
    const double hz = dominantFrequency(out, static_cast<size_t>(c.rate * 0.2), c.rate, 400.0, 480.0);
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.003);
}

TEST_P(EngineFamilyRates, BusyPatternStaysFiniteAtEveryModelAndResonance)
{
    const EngineRate c = GetParam();
    static const int kModels[] = {0, 1, 2, 3, 4, Synth303::kVcoModelNaive, Synth303::kVcoModelCircuitTable};
    for (int model : kModels)
        for (float waveform : {0.0f, 1.0f})
            for (float resonance : {0.3f, 1.0f})
            {
                auto s = std::make_unique<Synth303>();
                setRate(*s, c.rate);
                s->knob[Synth303::kKnobResonance] = resonance;
                s->knob[Synth303::kKnobCutoff] = 0.9f;
                s->knob[Synth303::kKnobEnvmod] = 1.0f;
                s->knob[Synth303::kKnobAccent] = 1.0f;
                s->knob[Synth303::kKnobWaveform] = waveform;
                s->knob[Synth303::kKnobDistort] = 0.5f;
                s->knobMirror[Synth303::kMirrorResonance] = resonance;
                s->knobMirror[Synth303::kMirrorCutoff] = 0.9f;
                s->knobMirror[Synth303::kMirrorEnvmod] = 1.0f;
                s->vcoMode = model;
                s->vcaClicks = 1;
                busyPattern(*s);
                s->bpm = 240.0;
                setRate(*s, c.rate);
                s->start();
                std::vector<float> out(static_cast<size_t>(c.rate * 0.15));
                renderBlocks(*s, c.engine, out.data(), static_cast<int>(out.size()), 256, c.rate);
                ASSERT_TRUE(allFinite(out)) << "model " << model << " waveform " << waveform << " res " << resonance;
                EXPECT_LT(peakOf(out), 1.0e3) << "model " << model << " waveform " << waveform << " res " << resonance;
            }
}

TEST_P(EngineFamilyRates, RendersWithoutAllocating)
{
    const EngineRate c = GetParam();
    auto s = std::make_unique<Synth303>();
    setRate(*s, c.rate);
    busyPattern(*s);
    s->start();
    std::vector<float> out(4096);
    AllocationScope scope;
    renderBlocks(*s, c.engine, out.data(), static_cast<int>(out.size()), 512, c.rate);
    EXPECT_EQ(scope.allocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllEngines, EngineFamilyRates, ::testing::ValuesIn(allEngineRates()), caseName);

TEST(EngineFamily, IndexOutsideTheTableWritesSilence)
{
    auto s = std::make_unique<Synth303>();
    busyPattern(*s);
    s->start();
    for (int engine : {-1, 9, 100, std::numeric_limits<int>::min()})
    {
        std::vector<float> out(300, 0.7f);
        const int stepBefore = s->stepIndex;
        const double phaseBefore = s->stepPhase;
        s->renderEngine(engine, out.data(), static_cast<int>(out.size()));
        for (float v : out)
            ASSERT_EQ(v, 0.0f) << "engine " << engine;
        EXPECT_EQ(s->stepIndex, stepBefore);
        EXPECT_EQ(s->stepPhase, phaseBefore);
    }
}

TEST(EngineFamily, CountBelowOneRendersNothing)
{
    for (int engine = 0; engine <= 8; ++engine)
    {
        auto s = std::make_unique<Synth303>();
        s->start();
        float out[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        s->renderEngine(engine, out, 0);
        s->renderEngine(engine, out, -3);
        for (float v : out)
            EXPECT_EQ(v, 0.5f) << "engine " << engine;
        EXPECT_EQ(s->stepSampleCounter, 0) << "the clock must not tick, engine " << engine;
    }
}

// Engines 0 and 8 add to the buffer; all the others store.
TEST(EngineFamily, LegacyEnginesAddTheOthersStore)
{
    for (int engine = 0; engine <= 8; ++engine)
    {
        auto a = std::make_unique<Synth303>();
        auto b = std::make_unique<Synth303>();
        for (Synth303* s : {a.get(), b.get()})
        {
            holdOnePitch(*s, 12);
            s->vcaNoise = 0;
            s->start();
        }
        std::vector<float> clean(2000, 0.0f), offset(2000, 0.25f);
        a->renderEngine(engine, clean.data(), 2000);
        b->renderEngine(engine, offset.data(), 2000);
        const bool adds = engine == 0 || engine == 8;
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(offset[i], adds ? clean[i] + 0.25f : clean[i]) << "engine " << engine << " sample " << i;
    }
}

// Engines 3 and 7 sleep 88200 samples after the gate closes; engines 0 and 8 too,
// and also while the Volume target is 0. A sleeping engine writes exact zeros.
TEST(EngineFamily, SleepAfterTwoSecondsWithoutGate)
{
    for (int engine : {0, 3, 7, 8})
    {
        auto s = std::make_unique<Synth303>();
        holdOnePitch(*s, 12);
        s->patternBank[0].setLength(1);
        s->patternBank[0].steps[0].flags = kStepGate;   // one short note per bar-step, then silence
        s->start();
        std::vector<float> out(3000);
        renderBlocks(*s, engine, out.data(), 3000, 512, 44100.0);
        EXPECT_GT(peakOf(out), 1e-3) << "engine " << engine;
        // stop: the gate closes and stays closed
        s->setRunning(0);
        std::vector<float> tail(88200 + 2000, 0.3f);
        renderBlocks(*s, engine, tail.data(), static_cast<int>(tail.size()), 1000, 44100.0);
        // the counter reaches 88200 at sample index 88199 of the silence
        for (size_t i = 88200; i < tail.size(); ++i)
            ASSERT_EQ(tail[i], 0.0f) << "engine " << engine << " sample " << i;
        EXPECT_NE(tail[88100], 0.0f) << "engine " << engine << " still awake just before";
    }
}

TEST(EngineFamily, SleepCounterSaturates)
{
    for (int engine : {0, 3, 7, 8})
    {
        auto s = std::make_unique<Synth303>();
        s->samplesSinceNote = Synth303::kCounterIdle;
        s->samplesSinceTrigger = Synth303::kCounterIdle;
        std::vector<float> out(100);
        renderBlocks(*s, engine, out.data(), 100, 100, 44100.0);
        EXPECT_EQ(s->samplesSinceNote, Synth303::kCounterIdle) << "engine " << engine;
        EXPECT_LE(s->samplesSinceTrigger, Synth303::kCounterIdle) << "engine " << engine;
        EXPECT_GE(s->samplesSinceTrigger, 0) << "engine " << engine;
    }
}

TEST(EngineFamily, LegacyEnginesMuteAtVolumeZeroAndResume)
{
    for (int engine : {0, 8})
    {
        auto s = std::make_unique<Synth303>();
        holdOnePitch(*s, 12);
        s->start();
        std::vector<float> out(2000);
        renderBlocks(*s, engine, out.data(), 2000, 500, 44100.0);
        const double vcaBefore = s->legacyVca.state;
        s->knob[Synth303::kKnobVolume] = 0.0f;
        renderBlocks(*s, engine, out.data(), 2000, 500, 44100.0);
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(s->legacyVca.state, vcaBefore) << "the voice is frozen while muted";
        s->knob[Synth303::kKnobVolume] = 0.75f;
        renderBlocks(*s, engine, out.data(), 2000, 500, 44100.0);
        EXPECT_GT(peakOf(out), 1e-3);
    }
}

// In the note MIDI mode engines 0 and 8 leave the clock alone; every other
// engine ticks it.
TEST(EngineFamily, LegacyEnginesLeaveTheClockAloneInNoteMode)
{
    for (int engine = 0; engine <= 8; ++engine)
    {
        auto s = std::make_unique<Synth303>();
        busyPattern(*s);
        s->noteModeFlag = 1;
        s->start();
        std::vector<float> out(20000);
        renderBlocks(*s, engine, out.data(), 20000, 512, 44100.0);
        if (engine == 0 || engine == 8)
        {
            EXPECT_EQ(s->stepIndex, 0) << "engine " << engine;
            EXPECT_EQ(s->stepPhase, 0.0) << "engine " << engine;
            EXPECT_EQ(s->stepSampleCounter, 0) << "engine " << engine;
        }
        else
            EXPECT_GT(s->stepIndex, 0) << "engine " << engine;
    }
}

// Engines 0 and 8 tick the clock in the pattern MIDI mode.
TEST(EngineFamily, LegacyEnginesTickTheClockInPatternMode)
{
    for (int engine : {0, 8})
    {
        auto s = std::make_unique<Synth303>();
        busyPattern(*s);
        s->noteModeFlag = 0;
        s->start();
        std::vector<float> out(20000);
        renderBlocks(*s, engine, out.data(), 20000, 512, 44100.0);
        // 20000 samples at 5512.5 samples per step: step 3
        EXPECT_EQ(s->stepIndex, 3) << "engine " << engine;
    }
}

// A sleeping engine 3 or 7 writes its zeros into the buffer (it does not rely on
// the caller having cleared it); engines 0 and 8 add nothing.
TEST(EngineFamily, SleepingEngineWritesItsSilence)
{
    for (int engine : {0, 3, 7, 8})
    {
        auto s = std::make_unique<Synth303>();
        s->samplesSinceNote = 88200;
        std::vector<float> out(500, 0.3f);
        s->renderEngine(engine, out.data(), 500);
        const float expected = (engine == 0 || engine == 8) ? 0.3f : 0.0f;
        for (float v : out)
            ASSERT_EQ(v, expected) << "engine " << engine;
    }
}

// Engines 1, 6 and 8 count the probe index up by one per sample and never reset
// it: the count stops at the largest int instead of overflowing.
TEST(EngineFamily, ProbeIndexCountSaturates)
{
    for (int engine : {1, 6, 8})
    {
        auto s = std::make_unique<Synth303>();
        s->start();
        s->probeIndex = std::numeric_limits<int>::max() - 2;
        std::vector<float> out(10, 0.0f);
        s->renderEngine(engine, out.data(), 10);
        EXPECT_EQ(s->probeIndex, std::numeric_limits<int>::max()) << "engine " << engine;
    }
}

// Asleep, engines 3 and 7 freeze their voice (nothing is cleared); the next gate
// continues from the frozen states.
TEST(EngineFamily, SleepFreezesTheVoice)
{
    for (int engine : {3, 7})
    {
        auto s = std::make_unique<Synth303>();
        holdOnePitch(*s, 12);
        s->start();
        std::vector<float> out(88200 + 3000);
        renderBlocks(*s, engine, out.data(), 3000, 512, 44100.0);
        s->setRunning(0);
        renderBlocks(*s, engine, out.data(), 88200, 1000, 44100.0);
        const double stage = s->ladderStage[0].state;
        const double env = s->mainEnvelope.state;
        const float phase = s->vcoPhase;
        renderBlocks(*s, engine, out.data(), 5000, 1000, 44100.0);
        EXPECT_EQ(s->ladderStage[0].state, stage) << "engine " << engine;
        EXPECT_EQ(s->mainEnvelope.state, env) << "engine " << engine;
        EXPECT_EQ(s->vcoPhase, phase) << "engine " << engine;
        // a played note wakes it: the gate opens and the voice moves on from there
        s->noteOn(48, 100);
        renderBlocks(*s, engine, out.data(), 1000, 500, 44100.0);
        EXPECT_NE(s->vcoPhase, phase) << "engine " << engine;
        EXPECT_GT(peakOf(std::vector<float>(out.begin(), out.begin() + 1000)), 1e-3) << "engine " << engine;
    }
}

namespace
{
// Forgets every worked-out coefficient the family engines keep between samples.
void forgetCachedCoefficients(Synth303& s)
{
    s.scaledLadderFront.valid = false;
    s.scaledLadderFront.outputRr = -1.0f;
    s.circuitCoefficients.rr = -1.0f;
    for (Synth303::CachedCoefficient* c : {&s.envelopeRate, &s.envelope2Rate, &s.defectsHighpassRate})
        *c = Synth303::CachedCoefficient();
    s.cachedTuningMirror = -1.0f;
    s.cachedVcaEnv = -1.0;
    s.cachedCircuitResonance = -1.0;
    s.legacyTuning[0] = s.legacyTuning[1] = -1.0;
}
} // namespace

// The coefficient caches change no sample: one voice renders in blocks, its twin
// one sample per call with every cache forgotten before each call. (The knob
// mirrors have settled first, so that the few values an engine reads once per
// call are the same in both.)
TEST(EngineFamily, CachedCoefficientsChangeNoSample)
{
    for (int engine : {0, 1, 3, 4, 5, 6, 7, 8})
    {
        auto a = std::make_unique<Synth303>();
        auto b = std::make_unique<Synth303>();
        for (Synth303* s : {a.get(), b.get()})
        {
            busyPattern(*s);
            s->vcoMode = engine == 3 || engine == 7 ? 1000 : 1;
            s->knob[Synth303::kKnobWaveform] = 1.0f;
            s->knob[Synth303::kKnobResonance] = 0.6f;
            s->knob[Synth303::kKnobAccent] = 0.9f;
            s->knob[Synth303::kKnobHighpass] = 0.3f;
            s->vcaNoise = 1;
            std::vector<float> warm(30000);
            renderBlocks(*s, engine, warm.data(), 30000, 512, 44100.0);
            s->start();
        }
        std::vector<float> blocks(6000), single(6000);
        renderBlocks(*a, engine, blocks.data(), 6000, 512, 44100.0);
        for (int i = 0; i < 6000; ++i)
        {
            forgetCachedCoefficients(*b);
            renderBlocks(*b, engine, single.data() + i, 1, 1, 44100.0);
        }
        for (int i = 0; i < 6000; ++i)
            ASSERT_EQ(blocks[i], single[i]) << "engine " << engine << " sample " << i;
    }
}
