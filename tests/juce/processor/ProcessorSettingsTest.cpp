// A fresh processor: framework answers, settings and member defaults, the MIDI mode, the
// emulation engine change, the view index and the tuning table.
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "Synth303.h"

#include <cmath>

namespace
{
// Each test gets a freshly constructed processor. synth() dereferences getSynth() directly, so
// every test that calls it expects the processor to own a voice from construction on.
class ProcessorTest : public testing::Test
{
protected:
    PluginProcessor processor;
    Synth303& synth() { return *processor.getSynth(); }
};
} // namespace

TEST_F(ProcessorTest, FrameworkAnswers)
{
    EXPECT_EQ(processor.getName(), "ZEL3x");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    // Index 5 lies past the single program, yet it is still answered with "Default" rather than
    // refused.
    EXPECT_EQ(processor.getProgramName(5), "Default");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_TRUE(processor.producesMidi());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.silenceInProducesSilenceOut());
    // Channel names are 1-based numbers as text: index 0 is named "1".
    EXPECT_EQ(processor.getOutputChannelName(0), "1");
    EXPECT_EQ(processor.getOutputChannelName(1), "2");
    EXPECT_EQ(processor.getInputChannelName(0), "1");
    EXPECT_TRUE(processor.isOutputChannelStereoPair(0));
    EXPECT_TRUE(processor.isInputChannelStereoPair(0));
}

TEST_F(ProcessorTest, OutputLayoutsNoInputOneOrTwoChannels)
{
    EXPECT_EQ(processor.getTotalNumInputChannels(), 0);
    using Set = juce::AudioChannelSet;
    // A disabled input set adds no input bus at all, so the first three checks pass layouts with
    // zero input buses and only the last one has an input.
    auto layout = [](Set input, Set output) {
        juce::AudioProcessor::BusesLayout l;
        if (! input.isDisabled())
            l.inputBuses.add(input);
        l.outputBuses.add(output);
        return l;
    };
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layout(Set::disabled(), Set::mono())));
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layout(Set::disabled(), Set::stereo())));
    // LCR has three output channels, one more than the largest layout accepted.
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layout(Set::disabled(), Set::createLCR())));
    // Stereo in with stereo out is refused because the processor takes no audio input, as the zero
    // input channels above show.
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layout(Set::stereo(), Set::stereo())));
}

TEST_F(ProcessorTest, SettingsDefaults)
{
    EXPECT_EQ(processor.MidiMode, 0);
    EXPECT_EQ(processor.SyncMode, 1);
    EXPECT_EQ(processor.MidiOutput, 0);
    EXPECT_EQ(processor.UseVibrato, 0);
    EXPECT_EQ(processor.VCAClicks, 1);
    EXPECT_EQ(processor.VCANoise, 0);
    EXPECT_EQ(processor.VCOMode, 1);
    EXPECT_EQ(processor.OutputClipping, 1);
    EXPECT_EQ(processor.PatternLock, 0);
    EXPECT_EQ(processor.DefectSlide, 0);
    EXPECT_EQ(processor.DefectAccent, 0);
    EXPECT_EQ(processor.Oversampling, 0);
    EXPECT_EQ(processor.ShowSticker, 1);
    EXPECT_EQ(processor.VCOPhaseReset, 0);
    EXPECT_EQ(processor.ImprovedEmulation, 1);
    // The trims start at 0.5, which is exact in binary, so an exact comparison is sound.
    EXPECT_EQ(processor.ResoTrim, 0.5);
    EXPECT_EQ(processor.GateTrim, 0.5);
    EXPECT_EQ(processor.TuningTrim, 0.5);
    EXPECT_EQ(processor.VCFTrim, 0.5);
    EXPECT_EQ(processor.TuningMode, 0);
    EXPECT_EQ(processor.EmulationEngine, 2);
    EXPECT_EQ(processor.ProgrammingMode, 0);
    EXPECT_EQ(processor.useMTS, 0);
    EXPECT_EQ(processor.Tempo, 120.0);
    EXPECT_EQ(processor.PatternKnob, 0.0f);
    EXPECT_EQ(processor.LockToPresetLengths, 0);
    EXPECT_TRUE(processor.LastSkinName.isEmpty());
    EXPECT_EQ(processor.uiWidth, 0);
    EXPECT_EQ(processor.uiHeight, 0);
    EXPECT_EQ(synth().noteModeFlag, 0);
}

TEST_F(ProcessorTest, MembersAfterConstruction)
{
    // Both maps start at -1 in every one of the 128 entries, while the held-note, order and
    // output-note arrays start at 0.
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(processor.MidiCCMap[i], -1);
        EXPECT_EQ(processor.MidiKeyMap[i], -1);
        EXPECT_EQ(processor.heldVelocities[i], 0);
        EXPECT_EQ(processor.heldOrder[i], 0);
        EXPECT_EQ(processor.midiOutNoteState[i], 0);
        EXPECT_TRUE(processor.PatternNames[i].isEmpty());
    }
    EXPECT_EQ(processor.midiLearnActive, 0);
    EXPECT_EQ(processor.midiKeyLearnActive, 0);
    EXPECT_EQ(processor.midiLearnTarget, -1);
    EXPECT_EQ(processor.lastMidiData1, -1);
    EXPECT_EQ(processor.midiActivity, 0);
    EXPECT_EQ(processor.heldOrderCounter, 0);
    EXPECT_EQ(processor.patternChanged, 0);
    // This exact starting state is compared as an unsigned value. It is separate from
    // AdvancedRandom.seed, which is 12345.
    EXPECT_EQ(processor.randomizerState, 12141221u);

    const auto& r = processor.AdvancedRandom;
    EXPECT_EQ(r.patLength, 16);
    EXPECT_EQ(r.upperRange, 1);
    EXPECT_EQ(r.lowerRange, 1);
    EXPECT_EQ(r.upperRange2, 1);
    EXPECT_EQ(r.lowerRange2, 1);
    EXPECT_EQ(r.noteDensity, 100);
    EXPECT_EQ(r.gateDensity, 100);
    EXPECT_EQ(r.slideDensity, 0);
    EXPECT_EQ(r.accentDensity, 50);
    // Every one of the 12 scale entries starts set to 1.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(r.scale[k], 1);
    EXPECT_EQ(r.fixedScale, 0);
    EXPECT_EQ(r.randomizeNote, 1);
    EXPECT_EQ(r.randomizeGate, 1);
    EXPECT_EQ(r.randomizeSlide, 1);
    EXPECT_EQ(r.randomizeAccent, 1);
    EXPECT_EQ(r.root, 0);
    EXPECT_EQ(r.seed, 12345);
    EXPECT_EQ(r.apply, 0);

    // The last entry, 0.10000000149011612, is the double nearest to 0.1f. The exact comparison
    // therefore passes only if that value went through a float before being stored.
    const double legacy[21] = { 0.5, 0, 0, 0, 0, 0, 0.75, 0, 0, 0, 0, 0, 0.5, 1.0, 0.5, 0.5, 0.5, 0.5, 0, 0.5,
                                0.10000000149011612 };
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(processor.legacyValues[i], legacy[i]) << i;

    // Buffers the audio thread uses exist at their sizes, cleared. The analyser's file buffer
    // is built when a file is loaded: none yet.
    EXPECT_EQ(processor.captureBuffer.getNumChannels(), 1);
    // 441000 samples are 10 seconds at 44100 Hz. A magnitude of 0 over the whole range shows that
    // the entire buffer is cleared, not just its start.
    EXPECT_EQ(processor.captureBuffer.getNumSamples(), 441000);
    EXPECT_EQ(processor.captureBuffer.getMagnitude(0, 0, 441000), 0.0f);
    EXPECT_EQ(processor.analyserFileBuffer().getNumSamples(), 0);
    EXPECT_EQ(processor.analyserFiles.filesHeld(), 0u);
    EXPECT_EQ(processor.analyserFileLength, 0);
    EXPECT_EQ(processor.analyserFileRate, 44100.0);
    EXPECT_EQ(processor.analyserPlayback, 0);
    EXPECT_EQ(processor.captureIndex, 0);
    EXPECT_EQ(processor.probeChannel, 0);
    ASSERT_NE(processor.workBuffer, nullptr);

    // The voice: play position cleared, sequencer stopped, the tuning client handed over.
    EXPECT_EQ(synth().stepIndex, 0);
    EXPECT_EQ(synth().stepPhase, 0.0);
    EXPECT_EQ(synth().stepSampleCounter, 0);
    EXPECT_EQ(synth().runRequest, 0);
    EXPECT_EQ(synth().running, 0);
    EXPECT_EQ(synth().gateOn, 0);
    ASSERT_NE(processor.mtsClient, nullptr);
    // The pointers are compared by address: the voice holds the very client the processor owns,
    // not a copy.
    EXPECT_EQ(synth().mtsClient, processor.mtsClient.get());
    EXPECT_NE(processor.getDriveStage(), nullptr);
}

TEST_F(ProcessorTest, TuningTableBySuccessiveProducts)
{
    // Entry 0 is the base frequency. Each later entry is the previous one times 1.059463094359,
    // which falls just below the true twelfth root of two.
    EXPECT_EQ(processor.TuningTable[0], 8.175798915636872);
    // Successive products, not a power: entry 69 falls just short of 440.
    EXPECT_NEAR(processor.TuningTable[69], 439.9999999911709, 1e-9);
    EXPECT_LT(processor.TuningTable[69], 440.0);
    double expected = 8.175798915636872;
    for (int n = 1; n < 128; ++n)
    {
        expected *= 1.059463094359;
        // Exact equality holds only if the table is built by the same chain of double
        // multiplications in the same order. A table computed per entry with a power function
        // could differ in the last bits.
        EXPECT_EQ(processor.TuningTable[n], expected) << n;
    }
}

TEST_F(ProcessorTest, MidiModeNoteStopsTheSequencer)
{
    // These are the fields note mode is expected to clear, plus stepIndex, which the stop must
    // keep.
    auto setRunningVoice = [this] {
        synth().running = 1;
        synth().runRequest = 1;
        synth().noteHeld = 1;
        synth().gateOn = 1;
        synth().slideIn = 1;
        synth().stepIndex = 5;
    };

    setRunningVoice();
    // Mode 0 leaves a running sequencer exactly as it was.
    processor.setMidiMode(0);
    EXPECT_EQ(processor.MidiMode, 0);
    EXPECT_EQ(synth().noteModeFlag, 0);
    EXPECT_EQ(synth().running, 1);
    EXPECT_EQ(synth().runRequest, 1);
    EXPECT_EQ(synth().gateOn, 1);

    // Switching to mode 1 sets noteModeFlag and clears the run state, the request, the held note,
    // the gate and the slide.
    processor.setMidiMode(1);
    EXPECT_EQ(processor.MidiMode, 1);
    EXPECT_EQ(synth().noteModeFlag, 1);
    EXPECT_EQ(synth().running, 0);
    EXPECT_EQ(synth().runRequest, 0);
    EXPECT_EQ(synth().noteHeld, 0);
    EXPECT_EQ(synth().gateOn, 0);
    EXPECT_EQ(synth().slideIn, 0);
    EXPECT_EQ(synth().stepIndex, 5);   // the stop keeps the play position
}

TEST_F(ProcessorTest, EngineChangeResetsTheVoiceAtTheNextBlockOnly)
{
    synth().noteHz = 300.0f;
    synth().running = 1;

    // The same index: stored, no reset.
    processor.setEmulationEngine(2);
    // Storing the index the processor already holds schedules no reset, so noteHz keeps 300.
    EXPECT_EQ(processor.takeEmulationEngineForBlock(), 2);
    EXPECT_EQ(synth().noteHz, 300.0f);

    // Another index: stored at once; the voice is reset when the next block starts, not
    // while a block may be rendering.
    processor.setEmulationEngine(4);
    EXPECT_EQ(processor.EmulationEngine, 4);
    EXPECT_EQ(synth().noteHz, 300.0f);
    // The first take after a change resets the voice, putting noteHz back to 110, and returns the
    // new index.
    EXPECT_EQ(processor.takeEmulationEngineForBlock(), 4);
    EXPECT_EQ(synth().noteHz, 110.0f);
    EXPECT_EQ(synth().running, 1);   // the reset leaves the run state

    // Once only.
    synth().noteHz = 300.0f;
    // The pending reset is consumed by one take. A second take returns the index without resetting
    // again.
    EXPECT_EQ(processor.takeEmulationEngineForBlock(), 4);
    EXPECT_EQ(synth().noteHz, 300.0f);

    // Between blocks (prepareToPlay) the pending reset lands as well.
    processor.setEmulationEngine(7);
    // prepareToPlay applies the pending reset as well, so the take that follows finds nothing
    // pending and leaves 300.
    processor.prepareToPlay(44100.0, 512);
    EXPECT_EQ(synth().noteHz, 110.0f);
    synth().noteHz = 300.0f;
    EXPECT_EQ(processor.takeEmulationEngineForBlock(), 7);
    EXPECT_EQ(synth().noteHz, 300.0f);
}

TEST_F(ProcessorTest, DefaultOptionsResetOnlyTheirSettings)
{
    processor.MidiMode = 1;
    processor.SyncMode = 0;
    processor.ResoTrim = 0.1;
    processor.VCOMode = 2;
    processor.EmulationEngine = 7;
    processor.ProgrammingMode = 4;
    processor.MidiOutput = 1;
    processor.ShowSticker = 0;
    processor.useMTS = 1;
    processor.Tempo = 90.0;
    processor.PatternKnob = 3.0f;
    processor.LockToPresetLengths = 1;
    // Parameter 18 is set through the generic parameter list by index. setDefaultOptions must
    // bring it back to 0.
    processor.getParameters()[18]->setValue(0.8f);
    synth().noteHz = 300.0f;

    // This call restores the mode, trim and engine settings and parameter 18. The checks further
    // down show it leaves MIDI output, sticker, tuning source, tempo, pattern knob and length lock
    // alone.
    processor.setDefaultOptions();

    EXPECT_EQ(processor.MidiMode, 0);
    EXPECT_EQ(synth().noteModeFlag, 0);
    EXPECT_EQ(processor.SyncMode, 1);
    EXPECT_EQ(processor.ResoTrim, 0.5);
    EXPECT_EQ(processor.VCOMode, 1);
    EXPECT_EQ(processor.EmulationEngine, 2);
    EXPECT_EQ(processor.ProgrammingMode, 0);
    EXPECT_EQ(processor.getParameters()[18]->getValue(), 0.0f);
    // The default engine index is written without going through the deferred reset. Neither this
    // call nor the next take touches noteHz.
    EXPECT_EQ(synth().noteHz, 300.0f);   // stored without the voice reset
    EXPECT_EQ(processor.takeEmulationEngineForBlock(), 2);
    EXPECT_EQ(synth().noteHz, 300.0f);
    // left as they were
    EXPECT_EQ(processor.MidiOutput, 1);
    EXPECT_EQ(processor.ShowSticker, 0);
    EXPECT_EQ(processor.useMTS, 1);
    EXPECT_EQ(processor.Tempo, 90.0);
    EXPECT_EQ(processor.PatternKnob, 3.0f);
    EXPECT_EQ(processor.LockToPresetLengths, 1);
}

TEST_F(ProcessorTest, CurrentViewTruncatesTowardZero)
{
    // getCurrentView truncates PatternKnob toward zero, so 2.7 gives 2 and -1.5 gives -1, not -2.
    // NaN and 1e20 have no int value, and both give 0.
    const std::pair<float, int> cases[] = { { 2.7f, 2 }, { -1.0f, -1 }, { -1.5f, -1 }, { 0.0f, 0 },
                                            { 4.0f, 4 }, { std::nanf(""), 0 }, { 1e20f, 0 } };
    for (auto [knob, view] : cases)
    {
        processor.PatternKnob = knob;
        EXPECT_EQ(processor.getCurrentView(), view) << knob;
    }
}

TEST_F(ProcessorTest, PrepareToPlaySetsTheVoiceRate)
{
    processor.prepareToPlay(48000.0, 256);
    EXPECT_EQ(synth().sampleRate, 48000.0);
    // rateRatio is 44100 divided by the host rate, computed in double and then narrowed to float.
    // At 48000 Hz this is 0.91875.
    EXPECT_EQ(synth().rateRatio, static_cast<float>(44100.0 / 48000.0));
    // A rate of 0 from a confused host keeps the last usable one.
    processor.prepareToPlay(0.0, 256);
    EXPECT_EQ(synth().sampleRate, 48000.0);
}

TEST(ProcessorLifetime, ManyInstancesComeAndGo)
{
    // Each round keeps two processors alive at once and destroys both at the end of the scope.
    // Distinct getSynth pointers show that each instance owns its own voice.
    for (int i = 0; i < 3; ++i)
    {
        PluginProcessor a, b;
        EXPECT_NE(a.getSynth(), b.getSynth());
    }
}
