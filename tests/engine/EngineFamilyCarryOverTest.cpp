// Switching engines without a reset: the next engine takes over exactly the
// states the engines share (the ladder, the default engine's envelopes and accent
// circuit, the saved charge, the oscillator phase and drift, the circuit oscillator
// constants, the feedback and constants the legacy engines rewrite) and nothing
// of another engine's private states.

#include "EngineFamilyTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace familytest;

namespace
{
std::unique_ptr<Synth303> playedVoice(int engine, double sr, int samples)
{
    auto s = std::make_unique<Synth303>();
    busyPattern(*s);
    s->vcaNoise = 0;
    s->knob[Synth303::kKnobResonance] = 0.8f;
    s->knob[Synth303::kKnobAccent] = 1.0f;
    s->start();
    std::vector<float> out(static_cast<size_t>(samples));
    renderBlocks(*s, engine, out.data(), samples, 512, sr);
    return s;
}

std::vector<float> render(Synth303& s, int engine, int samples, double sr = 44100.0)
{
    std::vector<float> out(static_cast<size_t>(samples));
    renderBlocks(s, engine, out.data(), samples, 512, sr);
    return out;
}
} // namespace

// The ladder's eight stages belong to every engine: engine 2's ringing filter is
// heard by engines 1, 3, 4, 6, 7 (and 0) that follow it. Clearing only the ladder
// of a twin changes what they render; clearing only engine 0's private states
// (which engine 2 never touches) changes nothing.
TEST(EngineFamilyCarryOver, LadderStateIsSharedLegacyStatesAreNot)
{
    for (int next : {0, 1, 3, 4, 6, 7})
    {
        auto a = playedVoice(2, 44100.0, 6000);
        auto b = playedVoice(2, 44100.0, 6000);
        auto c = playedVoice(2, 44100.0, 6000);
        b->clearLadderStates();
        c->legacyVca.state = 0.5;   // engine 0's own envelopes: private to engines 0 and 8
        c->legacyModEnvelope.state = 0.5;
        c->legacyAccentEnvelope.state = 0.5;
        const auto ra = render(*a, next, 400);
        const auto rb = render(*b, next, 400);
        const auto rc = render(*c, next, 400);
        EXPECT_NE(ra, rb) << "engine " << next << " takes over the ladder";
        if (next != 0)
        {
            EXPECT_EQ(ra, rc) << "engine " << next << " does not read engine 0's states";
        }
    }
}

// Engine 0 runs its own envelopes: after it has played, engine 2's envelopes and
// accent circuit are as they were; the saved charge (one member for both) and the
// ladder have moved.
TEST(EngineFamilyCarryOver, LegacyEngineLeavesTheDefaultEnvelopesAlone)
{
    auto s = std::make_unique<Synth303>();
    busyPattern(*s);
    s->knob[Synth303::kKnobAccent] = 1.0f;
    s->start();
    s->mainEnvelope.state = 0.3;
    s->secondEnvelope.state = 0.4;
    s->vcaEnvelope = 0.2;
    s->gateTime.state = 0.6;
    s->accentCapacitor.state = 0.1;
    s->savedCharge = 0.5f;
    render(*s, 0, 20000);
    EXPECT_EQ(s->mainEnvelope.state, 0.3);
    EXPECT_EQ(s->secondEnvelope.state, 0.4);
    EXPECT_EQ(s->vcaEnvelope, 0.2);
    EXPECT_EQ(s->gateTime.state, 0.6);
    EXPECT_EQ(s->accentCapacitor.state, 0.1);
    EXPECT_NE(s->savedCharge, 0.5f);
    EXPECT_NE(s->ladderStage[0].state, 0.0);
}

// Engines 1, 3, 4, 6 and 7 run on engine 2's envelopes: the main envelope that
// engine 2 left is where the next engine continues.
TEST(EngineFamilyCarryOver, OversamplingEnginesContinueTheDefaultEnvelopes)
{
    for (int next : {1, 3, 4, 6, 7})
    {
        auto a = playedVoice(2, 44100.0, 3000);
        auto b = playedVoice(2, 44100.0, 3000);
        b->mainEnvelope.state = 0.0;
        const auto ra = render(*a, next, 300);
        const auto rb = render(*b, next, 300);
        EXPECT_NE(ra, rb) << "engine " << next;
    }
}

// The circuit square of engines 3 and 7 writes c0..c5; c4 then feeds the cutoff of
// engines 1, 3, 4, 6 and 7 until a reset restores 0.31.
TEST(EngineFamilyCarryOver, CircuitConstantsStayUntilReset)
{
    auto s = std::make_unique<Synth303>();
    s->vcoMode = 4;
    s->knob[Synth303::kKnobWaveform] = 1.0f;
    s->knobMirror[Synth303::kMirrorWaveform] = 1.0f;
    holdOnePitch(*s, 12);
    s->start();
    render(*s, 3, 100);
    ASSERT_EQ(s->circuitVcoConstants[4], 0.305f);
    for (int next : {1, 2, 4, 6})
    {
        render(*s, next, 100);
        EXPECT_EQ(s->circuitVcoConstants[4], 0.305f) << "after engine " << next;
    }
    s->resetToDefaults();
    EXPECT_EQ(s->circuitVcoConstants[4], 0.31f);
    EXPECT_EQ(s->circuitVcoConstants[0], 0.54f);
}

// Engines 0 and 8 at 96 kHz and above raise the ladder feedback to 4.1 and rewrite
// constant slots 0, 1, 4, 5 and 12; all of it stays for the next engine until a reset.
TEST(EngineFamilyCarryOver, LegacyRewritesFeedbackAndConstants)
{
    auto s = playedVoice(0, 96000.0, 2000);
    EXPECT_EQ(s->vcfFeedback, 4.1f);
    EXPECT_EQ(s->circuitConstants[12], 0.014f);
    // P = 0.8: slot 0 = 0.32 P^2 + 0.22 (1 - P^2) = 0.2840, slot 1 = 0.665 P^2 + 0.64 (1 - P^2) = 0.6560,
    // slot 4 = 0.255 P + 0.27 (1 - P) = 0.2580
    EXPECT_NEAR(s->circuitConstants[0], 0.2840f, 1e-6);
    EXPECT_NEAR(s->circuitConstants[1], 0.6560f, 1e-6);
    EXPECT_NEAR(s->circuitConstants[4], 0.2580f, 1e-6);
    render(*s, 1, 500, 96000.0);
    EXPECT_EQ(s->vcfFeedback, 4.1f) << "engine 1 keeps it";
    s->resetToDefaults();
    EXPECT_EQ(s->vcfFeedback, 3.985f);
}

// Engine 4 reads the second VCA accent state only for its probe and leaves it as
// engine 3 left it.
TEST(EngineFamilyCarryOver, DefectEnginesKeepTheSecondVcaAccentState)
{
    auto s = playedVoice(3, 44100.0, 6000);
    s->vcaAccentSecond = 0.123;
    render(*s, 4, 3000);
    EXPECT_EQ(s->vcaAccentSecond, 0.123);
    EXPECT_EQ(s->probeBuffer[10][100], 0.123f);
}
