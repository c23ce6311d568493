// The voice's defined state: after restartVoice a voice renders exactly what a new voice
// renders after restartVoice, whatever it played before, with every engine; the click
// noise comes from the voice's own stream, never from the process-wide generator.
#include "EngineFamilyTestUtil.h"
#include "RuntimeRandom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace familytest;

namespace
{
struct Settings
{
    const char* name;
    int vcaNoise;
    int vcaClicks;
    int vibrato;
    int vcoMode;
    int defects;
};

// The same settings and knob targets for both voices (restartVoice leaves them alone).
void configure(Synth303& s, const Settings& c)
{
    s.vcaNoise = c.vcaNoise;
    s.vcaClicks = c.vcaClicks;
    s.vcoVibrato = c.vibrato;
    s.vcoMode = c.vcoMode;
    s.defectSlide = c.defects;
    s.defectAccent = c.defects;
    s.outputClipping = 1;
    s.detune = 0.5;
    s.knob[Synth303::kKnobCutoff] = 0.4f;
    s.knob[Synth303::kKnobResonance] = 0.7f;
    s.knob[Synth303::kKnobEnvmod] = 0.6f;
    s.knob[Synth303::kKnobDecay] = 0.3f;
    s.knob[Synth303::kKnobAccent] = 0.8f;
    s.knob[Synth303::kKnobTuning] = 0.5f;
    s.knob[Synth303::kKnobVcoFlutter] = 0.5f;
    s.knob[Synth303::kKnobNoiseLevel] = 0.5f;
    busyPattern(s);
}

// A history: other knobs, another rate, a played note with pitch bend, the sequencer
// running a while and stopped, free-running time afterwards.
void playSomething(Synth303& s, int engine)
{
    s.knob[Synth303::kKnobCutoff] = 0.9f;
    s.knob[Synth303::kKnobTuning] = 0.2f;
    s.knob[Synth303::kKnobResonance] = 0.2f;
    std::vector<float> out(30000);
    setRate(s, 48000.0);
    s.pitchBend = 12000;
    s.noteOn(50, 120);
    renderBlocks(s, engine, out.data(), 7000, 333, 48000.0);
    s.start();
    renderBlocks(s, engine, out.data(), 30000, 512, 48000.0);
    s.setRunning(0);
    renderBlocks(s, engine, out.data(), 1234, 256, 48000.0);
    s.noteOn(40, 60);   // still held when the restart comes
    renderBlocks(s, engine, out.data(), 999, 999, 48000.0);
    for (int i = 0; i < 7; ++i)
        RuntimeRandom::next();   // the message thread draws as well
}

std::vector<float> renderFromRestart(Synth303& s, int engine)
{
    s.restartVoice();
    setRate(s, 44100.0);
    s.start();
    std::vector<float> out(3 * 5513 + 4000);
    renderBlocks(s, engine, out.data(), static_cast<int>(out.size()), 512, 44100.0);
    return out;
}
} // namespace

TEST(VoiceRestart, EveryEngineRendersTheSameFromTheDefinedState)
{
    const Settings settings[] = {
        { "noise and clicks, model 2", 1, 1, 0, 1, 0 },
        { "flutter model, vibrato, defects", 0, 1, 1, 0, 1 },
        { "model 3", 1, 0, 0, 2, 0 },
        { "circuit table model", 1, 1, 0, Synth303::kVcoModelCircuitTable, 0 },
    };
    for (int engine = 0; engine <= 8; ++engine)
    {
        for (const Settings& c : settings)
        {
            SCOPED_TRACE(testing::Message() << "engine " << engine << ", " << c.name);
            auto fresh = std::make_unique<Synth303>();
            configure(*fresh, c);
            const auto expected = renderFromRestart(*fresh, engine);

            auto used = std::make_unique<Synth303>();
            configure(*used, c);
            playSomething(*used, engine);
            configure(*used, c);
            const auto got = renderFromRestart(*used, engine);

            ASSERT_TRUE(allFinite(got));
            // engine 6 has no model 0 and only engines 4 and 5 the table-fed circuit:
            // those voices are (almost) silent
            const bool silentModel = (engine == 6 && c.vcoMode == 0)
                                     || (c.vcoMode == Synth303::kVcoModelCircuitTable && engine != 4 && engine != 5);
            if (! silentModel)
            {
                EXPECT_GT(peakOf(expected), 1e-3);
            }
            size_t differing = 0, first = got.size();
            for (size_t i = 0; i < got.size(); ++i)
            {
                if (got[i] != expected[i])
                {
                    ++differing;
                    first = std::min(first, i);
                }
            }
            EXPECT_EQ(differing, 0u) << "first difference at sample " << first;
        }
    }
}

TEST(VoiceRestart, NoteStateAndSettings)
{
    auto s = std::make_unique<Synth303>();
    s->pitchBend = 100;
    s->noteOn(60, 127);
    s->start();
    s->runRequest = 1;
    s->midiOutVelocity[48] = 99;
    s->driftEnabled = 0;   // the drift setting stays off
    s->handlePanelCommand(kCmdToggleDrift);
    s->handlePanelCommand(kCmdToggleDrift);
    ASSERT_EQ(s->driftEnabled, 0);
    s->vcoPhase = 0.7f;
    s->vcfFeedback = 4.1f;
    s->circuitConstants[12] = 0.08f;
    s->clickRandom.next();
    s->knob[Synth303::kKnobCutoff] = 0.3f;
    s->bpm = 133.0;
    s->vcoMode = 0;

    s->restartVoice();
    EXPECT_EQ(s->noteHeld, 0);
    EXPECT_EQ(s->gateOn, 0);
    EXPECT_EQ(s->trigger, 0);
    EXPECT_EQ(s->pitchBend, Synth303::kPitchBendCentre);
    EXPECT_EQ(s->noteHz, 110.0f);
    EXPECT_EQ(s->midiOutVelocity[48], 0);
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(s->runRequest, 1) << "a standing run request stays";
    EXPECT_EQ(s->vcoPhase, 0.0f);
    EXPECT_EQ(s->driftRatio[0], 1.0) << "drift off";
    EXPECT_EQ(s->driftRatio[1], 1.0007);
    EXPECT_EQ(s->vcfFeedback, 3.985f);
    EXPECT_EQ(s->circuitConstants[12], 0.014f);
    EXPECT_EQ(s->clickRandom.state, 1u);
    EXPECT_EQ(s->knob[Synth303::kKnobCutoff], 0.3f) << "targets stay";
    EXPECT_EQ(s->bpm, 133.0);
    EXPECT_EQ(s->vcoMode, 0);

    // the next start plays step 0 from the play-position reset
    s->setRunning(1);
    EXPECT_EQ(s->stepSampleCounter, 0);
    EXPECT_EQ(s->stepIndex, 0);
}

// Tuning, Cutoff, Resonance, Decay, Envmod, Accent, Distort and the first spare slot.
TEST(VoiceRestart, KnobSmoothersStartAtTheirTargets)
{
    auto s = std::make_unique<Synth303>();
    const float targets[8] = { 0.5f, 0.25f, 0.75f, 0.125f, 0.375f, 0.625f, 0.875f, 0.0625f };
    const int slots[8] = { Synth303::kKnobTuning, Synth303::kKnobCutoff, Synth303::kKnobResonance,
                           Synth303::kKnobDecay, Synth303::kKnobEnvmod, Synth303::kKnobAccent,
                           Synth303::kKnobDistort, Synth303::kKnobSpare1 };
    for (int i = 0; i < 8; ++i)
        s->knob[slots[i]] = targets[i];
    s->restartVoice();
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(s->knobSmoother[i].state, static_cast<double>(targets[i])) << i;
        EXPECT_EQ(s->knobSmoothed[i], targets[i]) << i;
        EXPECT_EQ(s->knobSmoother[i].dither, 1e-5) << i;
    }
}

// Engine 4's clicks draw on the voice's own stream: seeded with 1 its first value is
// ((1 x 214013 + 2531011) >> 16) & 0x7fff = 41, whatever the process-wide generator did;
// the process-wide generator is not drawn on.
TEST(VoiceRestart, ClicksDrawOnTheVoiceStreamOnly)
{
    auto s = std::make_unique<Synth303>();
    setRate(*s, 44100.0);
    s->vcaNoise = 0;
    s->vcaClicks = 1;
    s->restartVoice();
    s->gateOn = 1;
    s->trigger = 1;
    RuntimeRandom::seed(1u);
    float out[1];
    s->renderDefects(out, 1);
    EXPECT_NEAR(s->clickLevel, 0.99 * 41.0 / 32767.0 + 0.01 * 1e-5, 1e-12);
    EXPECT_EQ(RuntimeRandom::next(), 41) << "the process-wide generator was not drawn on";
}
