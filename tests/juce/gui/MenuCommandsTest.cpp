// What the option menu's items do, by id: settings, pattern timing, views, window sizes, undo,
// and the file commands answered by a file-dialog double (no real dialog opens). One test opens
// the real menu on the desktop and dismisses it.
#include "MenuTestSupport.h"

#include "HostEars.h"
#include "MidiReceiver.h"

#include "AdvancedRandom.h"
#include "CAdvancedRandomView.h"
#include "CBitmapSlider.h"
#include "CCustomDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CustomKnob.h"
#include "InfoTextMode.h"
#include "MenuCommand.h"
#include "ParameterIds.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace menutest;

namespace
{

const char* const kProduct = "Quarnix Morvane 3";

juce::File fixture(const char* relative)
{
    return juce::File(ZEL3X_TEST_FIXTURES).getChildFile(relative);
}

class MenuCommands : public EditorFixture
{
protected:
    void run(int id) { editor->handleMenuCommand(id); }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor->getStateInformation(block);
        return block;
    }

    // A new window on a new processor, prepared to play, with pattern 3 current and pattern 9
    // beside it.
    void freshSession(const Pattern& three, const Pattern& nine)
    {
        editor.reset();
        processor.reset();
        build();
        processor->prepareToPlay(44100.0, 512);
        synth().patternBank[3] = three;
        synth().patternBank[9] = nine;
        synth().currentPattern = 3;
    }

    // A MIDI note of the pattern mode selects the pattern, through a real block.
    static void selectByMidi(PluginProcessor& p, int pattern)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, pattern, static_cast<juce::uint8>(100)), 0);
        p.processBlock(buffer, midi);
    }

    ScratchFolder scratch;
};

// ---------------------------------------------------------------- settings

TEST_F(MenuCommands, SettingCommandsFromGivenValues)
{
    build();
    using Field = int PluginProcessor::*;
    const struct { int id; Field field; int start; int expected; bool marksPatternChanged; } cases[] = {
        // toggles: 0 becomes 1, anything else 0
        { 10, &PluginProcessor::midiLearnActive, 0, 1, true },
        { 10, &PluginProcessor::midiLearnActive, 7, 0, true },
        { 11, &PluginProcessor::midiKeyLearnActive, 0, 1, true },
        { 11, &PluginProcessor::midiKeyLearnActive, -2, 0, true },
        { 15, &PluginProcessor::MidiOutput, 5, 0, false },
        { 15, &PluginProcessor::MidiOutput, 0, 1, false },
        { 33, &PluginProcessor::ShowSticker, 1, 0, false },
        { 33, &PluginProcessor::ShowSticker, 0, 1, false },
        { 38, &PluginProcessor::OutputClipping, 2, 0, false },
        { 38, &PluginProcessor::OutputClipping, 0, 1, false },
        // flips: 1 - x, other values kept as they come
        { 52, &PluginProcessor::VCAClicks, 2, -1, false },
        { 52, &PluginProcessor::VCAClicks, 1, 0, false },
        { 53, &PluginProcessor::VCANoise, 0, 1, false },
        { 53, &PluginProcessor::VCANoise, -3, 4, false },
        { 54, &PluginProcessor::DefectSlide, 0, 1, false },
        { 54, &PluginProcessor::DefectSlide, 5, -4, false },
        { 55, &PluginProcessor::DefectAccent, -1, 2, false },
        { 55, &PluginProcessor::DefectAccent, 1, 0, false },
        { 58, &PluginProcessor::UseVibrato, 3, -2, false },
        { 59, &PluginProcessor::VCOPhaseReset, 1, 0, false },
        // a damaged state's ends of an int: 1 - INT_MIN is beyond an int and stays at INT_MAX
        { 52, &PluginProcessor::VCAClicks, INT32_MIN, INT32_MAX, false },
        { 54, &PluginProcessor::DefectSlide, INT32_MAX, -2147483646, false },
        { 59, &PluginProcessor::VCOPhaseReset, INT32_MIN + 1, INT32_MAX, false },
        // sync: 1 becomes 0, anything else 1
        { 8, &PluginProcessor::SyncMode, 1, 0, false },
        { 8, &PluginProcessor::SyncMode, 0, 1, false },
        { 8, &PluginProcessor::SyncMode, 2, 1, false },
        // MTS-ESP: by the lowest bit
        { 39, &PluginProcessor::useMTS, 3, 0, false },
        { 39, &PluginProcessor::useMTS, 2, 1, false },
        { 39, &PluginProcessor::useMTS, 0, 1, false },
        // engines by id
        { 41, &PluginProcessor::EmulationEngine, 2, 0, false },
        { 43, &PluginProcessor::EmulationEngine, 7, 2, false },
        { 45, &PluginProcessor::EmulationEngine, 0, 4, false },
        { 48, &PluginProcessor::EmulationEngine, 4, 7, false },
        // VCO models
        { 60, &PluginProcessor::VCOMode, 2, 0, false },
        { 61, &PluginProcessor::VCOMode, 0, 1, false },
        { 62, &PluginProcessor::VCOMode, 1, 2, false },
        // tuning on: switched off without a chooser
        { 17, &PluginProcessor::TuningMode, 1, 0, false },
        { 17, &PluginProcessor::TuningMode, 3, 0, false },
        // MIDI mode
        { 7, &PluginProcessor::MidiMode, 3, 0, false },
    };
    for (const auto& c : cases)
    {
        (*processor).*(c.field) = c.start;
        processor->patternChanged = 0;
        run(c.id);
        EXPECT_EQ((*processor).*(c.field), c.expected) << "id " << c.id << " from " << c.start;
        EXPECT_EQ(processor->patternChanged, c.marksPatternChanged ? 1 : 0) << "id " << c.id;
    }
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(MenuCommands, NoteModeStopsTheSequencer)
{
    build();
    processor->MidiMode = 0;
    synth().running = 1;
    run(kMenuToggleMidiMode);
    EXPECT_EQ(processor->MidiMode, 1);
    EXPECT_EQ(synth().noteModeFlag, 1);
    EXPECT_EQ(synth().running, 0);
}

// The MIDI output switched off while the sequencer's note sounds, by the menu's switch or by a
// restored state that has it off: the next block ends what the receiver holds, nothing more goes
// out while it is off, and switched on again it sends no note-off for a note the receiver does not
// hold. 120 BPM at 44.1 kHz in blocks of 512: step k starts near sample 5,512.5 k and its gate
// closes 2,756 samples later; pattern 0's steps are gated, pitch 0, note 36, velocity 99.
TEST_F(MenuCommands, MidiOutputSwitchedOffEndsTheNotesItSent)
{
    constexpr int kBlock = 512;
    struct Case
    {
        const char* name;
        bool byRestore;
        int onAgainAt;   // the first block with the output on again
    };
    const Case cases[] = {
        // block 400 ends at sample 205,312: step 37 at 0.25, its gate open
        { "by the menu, on again while a gate is open", false, 400 },
        // block 405 ends at sample 207,872: step 37 at 0.71, between two gates
        { "by the menu, on again between two gates", false, 405 },
        { "by a restored state, on again while a gate is open", true, 400 },
        { "by a restored state, on again between two gates", true, 405 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor.reset();
        processor.reset();
        build();
        processor->setRateAndBufferSizeDetails(44100.0, kBlock);
        processor->prepareToPlay(44100.0, kBlock);
        const juce::MemoryBlock outputOff = state();
        run(kMenuMidiOutput);
        ASSERT_EQ(processor->MidiOutput, 1);

        // The receiver: the notes it holds, from what it is sent.
        MidiReceiver receiver;
        const std::set<int>& held = receiver.held;
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        auto block = [&](bool start)
        {
            buffer.clear();
            midi.clear();
            if (start)
                midi.addEvent(juce::MidiMessage::noteOn(1, 0, static_cast<juce::uint8>(100)), 0);   // pattern 0, run
            processor->processBlock(buffer, midi);
            return receiver.receive(midi);
        };

        block(true);
        ASSERT_EQ(held, std::set<int> { 36 });
        if (c.byRestore)
            processor->setStateInformation(outputOff.getData(), static_cast<int>(outputOff.getSize()));
        else
            run(kMenuMidiOutput);
        ASSERT_EQ(processor->MidiOutput, 0);
        EXPECT_EQ(block(false), 1);
        EXPECT_TRUE(held.empty());
        int sentWhileOff = 0;
        for (int b = 2; b < c.onAgainAt; ++b)
            sentWhileOff += block(false);
        EXPECT_EQ(sentWhileOff, 0);
        ASSERT_EQ(synth().running, 1);   // the sequencer played on all the while

        run(kMenuMidiOutput);
        int noteOns = 0;
        for (int b = 0; b < 30; ++b)
        {
            const std::set<int> before = held;
            block(false);
            noteOns += held.size() > before.size() ? 1 : 0;
        }
        EXPECT_GE(noteOns, 2) << "the output works again";
    }
}

TEST_F(MenuCommands, ResetMidiLearnClearsBothMaps)
{
    build();
    processor->MidiCCMap[7] = 1;
    processor->MidiKeyMap[60] = 4;
    processor->patternChanged = 0;
    run(kMenuResetMidiLearn);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(processor->MidiCCMap[i], -1) << i;
        EXPECT_EQ(processor->MidiKeyMap[i], -1) << i;
    }
    EXPECT_EQ(processor->patternChanged, 1);
}

TEST_F(MenuCommands, PatternTimingCommandsKeepTheOtherHeaderBits)
{
    build();
    synth().currentPattern = 12;
    // triplet, shuffle 20, length 16: 0x80001410
    const struct { int id; uint32_t start; uint32_t expected; } cases[] = {
        { 21, 0x80001410u, 0x80000010u }, { 22, 0x80001410u, 0x80000810u }, { 23, 0x80001410u, 0x80001010u },
        { 24, 0x80001410u, 0x80002010u }, { 25, 0x80001410u, 0x80004010u }, { 23, 0x00007F05u, 0x00001005u },
        { 20, 0x80001410u, 0x00001410u }, { 20, 0x00000C07u, 0x80000C07u },
    };
    for (const auto& c : cases)
    {
        synth().patternBank[12].header = c.start;
        synth().patternBank[11].header = c.start;
        run(c.id);
        EXPECT_EQ(synth().patternBank[12].header, c.expected) << "id " << c.id;
        EXPECT_EQ(synth().patternBank[11].header, c.start) << "id " << c.id;
    }
}

TEST_F(MenuCommands, CopyPasteAndRepeat)
{
    build();
    synth().currentPattern = 3;
    synth().patternBank[3] = makePattern(7, 3, 8);
    run(kMenuCopyPattern);
    synth().currentPattern = 8;
    synth().patternBank[8] = makePattern(2, 9);
    run(kMenuPastePattern);
    EXPECT_TRUE(samePattern(synth().patternBank[8], synth().patternBank[3]));

    Pattern p = makePattern(3, 0);
    p.steps[0].pitch = 1;
    p.steps[1].pitch = 2;
    p.steps[2].pitch = 3;
    synth().patternBank[8] = p;
    run(kMenuRepeatSteps);
    const int abc[3] = { 1, 2, 3 };
    for (int k = 0; k < Pattern::kMaxSteps; ++k)
        EXPECT_EQ(synth().patternBank[8].steps[k].pitch, abc[k % 3]) << k;
    EXPECT_EQ(synth().patternBank[8].getLength(), 3);
}

TEST_F(MenuCommands, IdsWithoutACommandChangeNothing)
{
    build();
    editor->storeUndo(current(), "Clear Pattern");
    const juce::MemoryBlock before = state();
    const auto bounds = editor->getBounds();
    for (int id : { 0, -1, 9, 26, 32, 34, 35, 37, 40, 42, 44, 46, 47, 49, 50, 56, 68, 99, 199, 500, 999 })
    {
        run(id);
        EXPECT_TRUE(state() == before) << "id " << id;
    }
    EXPECT_EQ(editor->getBounds(), bounds);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(editor->getUndoActionName(), "Clear Pattern");
}

// ---------------------------------------------------------------- views and window sizes

TEST_F(MenuCommands, ViewSelectionShowsTheViewAfterOneTick)
{
    build();
    CBitmapSlider* selector = editor->findPanelControl("patternKnob");
    ASSERT_NE(selector, nullptr);
    auto views = [this]
    {
        return std::vector<juce::Component*> { editor->getClassicView(), editor->getPatternGridView(), editor->getAnalyzerView(),
                                               editor->getRandomizerView(), editor->getSetupView() };
    };
    const char* const names[5] = { "Classic Edit", "Pattern Edit", "Audio Analyzer", "Advanced Randomizer", "Preferences / Setup" };
    for (int n = 0; n < 5; ++n)
    {
        // start from the view after it
        const int start = (n + 1) % 5;
        processor->PatternKnob = static_cast<float>(start);
        selector->setValue(start * 0.25, juce::dontSendNotification);
        editor->timerCallback();
        ASSERT_TRUE(views()[static_cast<size_t>(start)]->isVisible());

        run(kMenuViewClassic + n);
        EXPECT_FLOAT_EQ(processor->PatternKnob, static_cast<float>(n)) << n;
        EXPECT_DOUBLE_EQ(selector->getValue(), n * 0.25) << n;
        EXPECT_EQ(editor->getInfoText(), names[n]) << n;
        EXPECT_EQ(editor->InfoTextMode, kInfoMessage) << n;
        EXPECT_EQ(editor->infoTicks, 50) << n;

        editor->timerCallback();
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(views()[static_cast<size_t>(v)]->isVisible(), v == n) << "chose " << n << ", view " << v;
    }
}

TEST_F(MenuCommands, WindowSizes)
{
    build();
    editor->setTopLeftPosition(12, 34);
    const struct { int id; int width; int height; } cases[] = {
        { 29, 1508, 552 }, { 28, 754, 276 }, { 27, 1131, 414 }, { 29, 1508, 552 },
    };
    for (const auto& c : cases)
    {
        run(c.id);
        EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(12, 34, c.width, c.height)) << "id " << c.id;
        editor->timerCallback();
        EXPECT_EQ(processor->uiWidth, c.width);
        EXPECT_EQ(processor->uiHeight, c.height);
    }
}

// ---------------------------------------------------------------- undo

TEST_F(MenuCommands, UndoRestoresTheSlotThePatternCameFrom)
{
    build();
    synth().currentPattern = 5;
    const Pattern original = makePattern(8, 5);
    synth().patternBank[5] = original;
    editor->storeUndo(synth().patternBank[5], "Randomize Pattern");
    synth().patternBank[5] = makePattern(8, 50);
    processor->AdvancedRandom.apply = 1;

    synth().currentPattern = 9;
    const Pattern other = makePattern(4, 9);
    synth().patternBank[9] = other;
    processor->patternChanged = 0;
    run(kMenuUndo);

    EXPECT_TRUE(samePattern(synth().patternBank[5], original));
    EXPECT_TRUE(samePattern(synth().patternBank[9], other));
    EXPECT_EQ(processor->AdvancedRandom.apply, 0);
    EXPECT_EQ(processor->patternChanged, 1);
    EXPECT_TRUE(editor->getUndoActionName().isEmpty());
    const MenuEntry undo = findItem(menu(), kMenuUndo);
    EXPECT_EQ(undo.text, "Undo");
    EXPECT_FALSE(undo.enabled);

    // nothing left to undo: a second undo changes nothing
    synth().patternBank[5] = makePattern(8, 51);
    const auto bank = bankCopy(synth());
    run(kMenuUndo);
    EXPECT_TRUE(sameBank(bank, synth()));
}

TEST_F(MenuCommands, OnlyARandomiseUndoSwitchesTheRandomiserOff)
{
    build();
    const struct { const char* action; int applyAfter; } cases[] = {
        { "Clear Pattern", 1 }, { "randomize PATTERN", 0 }, { "Randomize Pattern", 0 }, { "Randomize", 1 },
    };
    for (const auto& c : cases)
    {
        editor->storeUndo(current(), c.action);
        processor->AdvancedRandom.apply = 1;
        run(kMenuUndo);
        EXPECT_EQ(processor->AdvancedRandom.apply, c.applyAfter) << c.action;
    }
}

// ---------------------------------------------------------------- choosers

TEST_F(MenuCommands, ChooserTitlesFiltersModesAndStartLocations)
{
    build();
    const juce::File folder = processor->patternFolder;
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const juce::File last = scratch.file("last/chosen.pat");
    using Mode = FileDialogs::Mode;
    const struct { int id; const char* title; const char* filters; Mode mode; bool inEditor; juce::File start; juce::File startAfterLast; } cases[] = {
        { 1, "Load Pattern...", "*.pat", Mode::openSeveral, true, folder, last },
        { 2, "Save Pattern...", "*.pat", Mode::save, true, folder, last },
        { 13, "Load MidiCC Map", "*.map", Mode::openOne, false, folder, folder },
        { 14, "Save MidiCC Map", "*.map", Mode::save, false, folder, folder },
        { 16, "Import ZEL1/ReBirth/technoBox2/TB-03/TD-3 Patterns", "*.rbs;*.tb;*.ph;*.prm;*.pat;*.seq", Mode::openOne, false, folder, last },
        { 17, "Import Tuning File (.tun)", "*.tun", Mode::openOne, false, folder, folder },
        { 18, "Export Reason Patch", "*.repatch", Mode::save, false, folder, last },
        // an unnamed pattern's export starts in the last file's folder, the file never proposed
        { 19, "Export Pattern as MIDI", "*.mid", Mode::save, false, documents, last.getParentDirectory() },
        { 30, "Select Skin File", "*.zel3skin;*.zel2skin;*.skn", Mode::openOne, false, folder.getParentDirectory(), folder.getParentDirectory() },
    };
    for (bool withLast : { false, true })
    {
        editor->lastChosenFile = withLast ? last : juce::File();
        for (const auto& c : cases)
        {
            dialogs.requests.clear();
            run(c.id);
            ASSERT_EQ(dialogs.requests.size(), 1u) << "id " << c.id;
            const auto& r = dialogs.lastRequest();
            EXPECT_EQ(r.title, c.title) << "id " << c.id;
            EXPECT_EQ(r.filters, c.filters) << "id " << c.id;
            EXPECT_TRUE(r.mode == c.mode) << "id " << c.id;
            EXPECT_EQ(r.preview != nullptr, c.id == 1) << "id " << c.id;
            EXPECT_EQ(r.parent, c.inEditor ? static_cast<juce::Component*>(editor.get()) : nullptr) << "id " << c.id;
            EXPECT_EQ(r.startLocation, withLast ? c.startAfterLast : c.start) << "id " << c.id;
            // 1131 x 414 is a small window (less than 450 high): the platform's own dialog
            EXPECT_TRUE(r.useNativeDialog) << "id " << c.id;
            dialogs.answer({});
        }
    }
    // a cancelled chooser leaves the last file as it was
    EXPECT_EQ(editor->lastChosenFile, last);

    // the pattern's own file comes before the last file
    synth().currentPattern = 3;
    const juce::File own = scratch.file("own/three.pat");
    processor->PatternNames[3] = own.getFullPathName();
    for (int id : { 1, 2 })
    {
        run(id);
        EXPECT_EQ(dialogs.lastRequest().startLocation, own) << "id " << id;
        dialogs.answer({});
    }

    // at 1508 x 552 the framework's own browser
    run(kMenuLargeSize);
    run(kMenuLoadMidiMap);
    EXPECT_FALSE(dialogs.lastRequest().useNativeDialog);
    dialogs.answer({});
}

TEST_F(MenuCommands, LoadPreviewThenCancelRestoresPatternParametersAndName)
{
    build();
    synth().currentPattern = 10;
    const Pattern original = makePattern(5, 7, 8);
    synth().patternBank[10] = original;
    processor->PatternNames[10] = "/before/orig.pat";
    for (int i = 0; i < kParameterCount; ++i)
        processor->parameterObjects[i]->setValueNotifyingHost(0.01f + 0.04f * static_cast<float>(i));
    processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.3f);
    float before[kParameterCount];
    for (int i = 0; i < kParameterCount; ++i)
        before[i] = processor->parameterObjects[i]->getValue();

    const juce::File a = scratch.file("a.pat");
    const juce::File b = scratch.file("b.pat");
    ASSERT_TRUE(writePatternFile(a, makePattern(3, 1), 0.9f, 0.8f));
    ASSERT_TRUE(writePatternFile(b, makePattern(6, 2), 0.1f, 0.2f));
    const auto bank = bankCopy(synth());

    run(kMenuLoadPattern);
    dialogs.highlight(a);
    expectLoaded(current(), 3, 1, "preview of a");
    dialogs.highlight(scratch.root);   // a folder: nothing happens
    expectLoaded(current(), 3, 1, "after the folder");
    dialogs.highlight(b);
    expectLoaded(current(), 6, 2, "preview of b");
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.1f);
    EXPECT_EQ(processor->PatternNames[10], b.getFullPathName());
    const int learnTarget = processor->midiLearnTarget;

    dialogs.answer({});
    EXPECT_TRUE(sameBank(bank, synth()));
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(processor->parameterObjects[i]->getValue(), before[i]) << kParameterNames[i];
    EXPECT_EQ(processor->PatternNames[10], "/before/orig.pat");
    // the knobs show the restored values, and their echo neither retargets learn nor the status
    CBitmapSlider* cutoff = editor->findPanelControl("cutoffKnob");
    ASSERT_NE(cutoff, nullptr);
    EXPECT_NEAR(cutoff->getValue(), 0.3, 1.0e-3);
    EXPECT_EQ(processor->midiLearnTarget, learnTarget);
    EXPECT_TRUE(editor->lastChosenFile == juce::File());
}

// What happens elsewhere while the pattern chooser stays open, then how it ends: a cancel, an
// Open, or the window closing (a host closes the plug-in's window: the chooser goes with it and
// never answers, and its previews are undone as a cancel undoes them). The chooser opens on
// pattern 3 ("three", 5 steps); pattern 9 is "nine" (12 steps). The previews go only to pattern
// 3, and the cancel puts its snapshot back there, unless a state has been restored since: that
// state stands, and a preview after it writes nothing. An Open loads into pattern 3 too, where
// the previews went.
TEST_F(MenuCommands, ChooserKeepsToThePatternItOpenedOn)
{
    enum class Meanwhile
    {
        nothing,                // preview a, preview b
        midiPatternSelect,      // preview a, a MIDI note selects pattern 9, preview b
        hostRestore,            // preview a, the host restores a state
        hostRestoreThenPreview, // the host restores a state, preview b
        hostRestoreInAPreview   // preview a, then the host restores a state while b's files are read
    };
    enum class Ending { cancel, open, windowCloses };
    const struct
    {
        const char* name;
        Meanwhile meanwhile;
        Ending ending;
    } cases[] = {
        { "a plain preview", Meanwhile::nothing, Ending::cancel },
        { "a plain preview, the window closes", Meanwhile::nothing, Ending::windowCloses },
        { "a MIDI pattern select", Meanwhile::midiPatternSelect, Ending::cancel },
        { "a MIDI pattern select, then Open", Meanwhile::midiPatternSelect, Ending::open },
        { "a MIDI pattern select, the window closes", Meanwhile::midiPatternSelect, Ending::windowCloses },
        { "a host restore", Meanwhile::hostRestore, Ending::cancel },
        { "a host restore, the window closes", Meanwhile::hostRestore, Ending::windowCloses },
        { "a host restore, then a preview", Meanwhile::hostRestoreThenPreview, Ending::cancel },
        { "a host restore, then a preview, the window closes", Meanwhile::hostRestoreThenPreview, Ending::windowCloses },
        { "a host restore inside a preview's load", Meanwhile::hostRestoreInAPreview, Ending::cancel },
    };

    const juce::File a = scratch.file("a.pat");
    const juce::File b = scratch.file("b.pat");
    ASSERT_TRUE(writePatternFile(a, makePattern(3, 1), 0.9f, 0.8f));
    ASSERT_TRUE(writePatternFile(b, makePattern(6, 2), 0.1f, 0.2f));
    const Pattern three = makePattern(5, 3);
    const Pattern nine = makePattern(12, 9);

    // The state a host restores: pattern 3 of 33 steps, cutoff 0.2.
    juce::MemoryBlock hostState;
    {
        PluginProcessor other;
        other.getSynth()->patternBank[3] = makePattern(33, 4);
        other.getSynth()->currentPattern = 3;
        other.PatternNames[3] = "/host/restored.pat";
        other.parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.2f);
        other.getStateInformation(hostState);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshSession(three, nine);
        processor->PatternNames[3] = "three";
        processor->PatternNames[9] = "nine";
        for (int i = 0; i < kParameterCount; ++i)
            processor->parameterObjects[i]->setValueNotifyingHost(0.01f + 0.04f * static_cast<float>(i));
        const juce::MemoryBlock before = state();
        float parametersBefore[kParameterCount];
        for (int i = 0; i < kParameterCount; ++i)
            parametersBefore[i] = processor->parameterObjects[i]->getValue();

        run(kMenuLoadPattern);
        juce::MemoryBlock restored;
        std::unique_ptr<HostEars> host;
        auto hostRestores = [&]
        {
            processor->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
            restored = state();
            host = std::make_unique<HostEars>(*processor);
        };
        switch (c.meanwhile)
        {
            case Meanwhile::nothing:
                dialogs.highlight(a);
                dialogs.highlight(b);
                break;
            case Meanwhile::midiPatternSelect:
                dialogs.highlight(a);
                selectByMidi(*processor, 9);
                ASSERT_EQ(synth().currentPattern, 9);
                dialogs.highlight(b);
                expectLoaded(synth().patternBank[3], 6, 2, "the preview after the select");
                EXPECT_TRUE(samePattern(synth().patternBank[9], nine));
                break;
            case Meanwhile::hostRestore:
                dialogs.highlight(a);
                hostRestores();
                break;
            case Meanwhile::hostRestoreThenPreview:
                hostRestores();
                dialogs.highlight(b);
                EXPECT_EQ(state(), restored) << "a preview wrote over the restored state";
                break;
            case Meanwhile::hostRestoreInAPreview:
                dialogs.highlight(a);
                processor->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint)
                {
                    processor->atPatternFilePoint = nullptr;
                    hostRestores();
                };
                dialogs.highlight(b);
                processor->atPatternFilePoint = nullptr;
                EXPECT_EQ(state(), restored) << "a preview wrote over the restored state";
                break;
        }
        switch (c.ending)
        {
            case Ending::cancel:
                dialogs.answer({});
                break;
            case Ending::open:
                dialogs.answer({ b });
                break;
            case Ending::windowCloses:
                ASSERT_TRUE(dialogs.hasOpenChooser());
                editor.reset();
                dialogs.answer({});   // what is left of the chooser's callback finds no window
                break;
        }

        switch (c.meanwhile)
        {
            case Meanwhile::nothing:
                EXPECT_EQ(state(), before);
                break;
            case Meanwhile::midiPatternSelect:
                EXPECT_EQ(synth().currentPattern, 9);
                EXPECT_TRUE(samePattern(synth().patternBank[9], nine));
                EXPECT_EQ(processor->PatternNames[9], "nine");
                if (c.ending == Ending::open)
                {
                    expectLoaded(synth().patternBank[3], 6, 2, "the opened file");
                    EXPECT_EQ(processor->PatternNames[3], b.getFullPathName());
                    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.1f);
                    break;
                }
                EXPECT_TRUE(samePattern(synth().patternBank[3], three));
                EXPECT_EQ(processor->PatternNames[3], "three");
                for (int i = 0; i < kParameterCount; ++i)
                    EXPECT_EQ(processor->parameterObjects[i]->getValue(), parametersBefore[i]) << kParameterNames[i];
                break;
            case Meanwhile::hostRestore:
            case Meanwhile::hostRestoreThenPreview:
            case Meanwhile::hostRestoreInAPreview:
                EXPECT_EQ(state(), restored);
                EXPECT_EQ(synth().patternBank[3].getLength(), 33);
                EXPECT_EQ(processor->PatternNames[3], "/host/restored.pat");
                EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.2f);
                EXPECT_EQ(host->changes, 0) << "the host was told of values over the restored state";
                break;
        }
    }
}

// The pattern chooser opens on pattern 3 and previews nothing. Meanwhile the musician
// step-records into pattern 3 over MIDI (hold pedal and keys), or the host automates the cutoff,
// or nothing happens; then Cancel or the window closing ends the chooser. It writes nothing: the
// recording and the automation stay, and with nothing done meanwhile the state is as before.
TEST_F(MenuCommands, ChooserThatPreviewedNothingWritesNothing)
{
    enum class Meanwhile { stepRecording, hostAutomation, nothing };
    enum class Ending { cancel, windowCloses };
    const struct
    {
        const char* name;
        Meanwhile meanwhile;
        Ending ending;
    } cases[] = {
        { "a step recording, then Cancel", Meanwhile::stepRecording, Ending::cancel },
        { "a step recording, then the window closes", Meanwhile::stepRecording, Ending::windowCloses },
        { "host automation, then Cancel", Meanwhile::hostAutomation, Ending::cancel },
        { "host automation, then the window closes", Meanwhile::hostAutomation, Ending::windowCloses },
        { "nothing, then Cancel", Meanwhile::nothing, Ending::cancel },
        { "nothing, then the window closes", Meanwhile::nothing, Ending::windowCloses },
    };
    const Pattern three = makePattern(5, 3);
    const Pattern nine = makePattern(12, 9);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshSession(three, nine);
        processor->PatternNames[3] = "three";
        processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.1f);
        const juce::MemoryBlock before = state();

        run(kMenuLoadPattern);
        ASSERT_TRUE(dialogs.hasOpenChooser());
        switch (c.meanwhile)
        {
            case Meanwhile::stepRecording:
            {
                // pedal down, two keys played one after the other, pedal up: two steps recorded
                juce::AudioBuffer<float> buffer(2, 512);
                juce::MidiBuffer midi;
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 0);
                midi.addEvent(juce::MidiMessage::noteOn(1, 40, static_cast<juce::uint8>(100)), 10);
                midi.addEvent(juce::MidiMessage::noteOff(1, 40), 100);
                midi.addEvent(juce::MidiMessage::noteOn(1, 45, static_cast<juce::uint8>(100)), 200);
                midi.addEvent(juce::MidiMessage::noteOff(1, 45), 300);
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 400);
                processor->processBlock(buffer, midi);
                ASSERT_EQ(synth().currentPattern, 3);
                ASSERT_FALSE(samePattern(synth().patternBank[3], three)) << "nothing was recorded";
                break;
            }
            case Meanwhile::hostAutomation:
                processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.77f);
                break;
            case Meanwhile::nothing:
                break;
        }
        const Pattern recorded = synth().patternBank[3];
        const juce::MemoryBlock meanwhile = state();
        HostEars host(*processor);

        if (c.ending == Ending::cancel)
        {
            dialogs.answer({});
        }
        else
        {
            editor.reset();
            dialogs.answer({});   // what is left of the chooser's callback finds no window
        }

        EXPECT_EQ(state(), meanwhile);
        EXPECT_EQ(host.changes, 0) << "the host was told of values";
        EXPECT_TRUE(samePattern(synth().patternBank[3], recorded));
        EXPECT_EQ(processor->PatternNames[3], "three");
        EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(),
                        c.meanwhile == Meanwhile::hostAutomation ? 0.77f : 0.1f);
        if (c.meanwhile == Meanwhile::nothing)
        {
            EXPECT_EQ(state(), before);
        }
        EXPECT_TRUE(samePattern(synth().patternBank[9], nine));
    }
}

// The user previews a file whose ".param" has cutoff 0.40 and decay 0.6, then opens one that
// has no sound values: the opened file loads over the sound as it was before the chooser opened
// (cutoff 0.10, decay 0.30), not over the preview's.
TEST_F(MenuCommands, OpenAfterAPreviewLoadsOverTheSoundFromBeforeTheChooser)
{
    const juce::File a = scratch.file("a.pat");
    const juce::File plain = scratch.file("plain.pat");
    ASSERT_TRUE(writePatternFile(a, makePattern(3, 1, 16), 0.4f, 0.6f));
    // three steps of pitch 4, 5 and 6, gated, no header values and no ".param" beside it
    ASSERT_TRUE(plain.replaceWithText("; ZEL3 Meta tag: 3\r\n4 0 0 0 0 1\r\n5 0 0 0 0 1\r\n6 0 0 0 0 1\r\n"));
    freshSession(makePattern(5, 3, 32), makePattern(12, 9));
    processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.1f);
    processor->parameterObjects[kParameterIndexDecay]->setValueNotifyingHost(0.3f);
    float parametersBefore[kParameterCount];
    for (int i = 0; i < kParameterCount; ++i)
        parametersBefore[i] = processor->parameterObjects[i]->getValue();

    run(kMenuLoadPattern);
    dialogs.highlight(a);
    ASSERT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.4f);
    dialogs.answer({ plain });

    const Pattern& loaded = synth().patternBank[3];
    EXPECT_EQ(loaded.getLength(), 3);
    EXPECT_EQ(loaded.steps[0].pitch, 4);
    EXPECT_EQ(loaded.steps[2].pitch, 6);
    EXPECT_EQ(loaded.getShuffle(), 0);   // no "Shuffle:" in the file
    EXPECT_EQ(processor->PatternNames[3], plain.getFullPathName());
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.1f);
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexDecay]->getValue(), 0.3f);
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(processor->parameterObjects[i]->getValue(), parametersBefore[i]) << kParameterNames[i];
}

// A follow of the current pattern's swing (after a chooser's cancel, and after a state the host
// restored) only reads: a MIDI note that selects pattern 9 while the setup page's shuffle knob
// is told of the swing gets nothing of pattern 3's swing, and pattern 3 keeps its own.
TEST_F(MenuCommands, AFollowOfTheSwingWritesIntoNoPattern)
{
    enum class Follow { chooserCancel, hostRestore };
    const struct { const char* name; Follow follow; } cases[] = {
        { "after a chooser's cancel", Follow::chooserCancel },
        { "after a host restore", Follow::hostRestore },
    };
    juce::MemoryBlock hostState;
    {
        PluginProcessor other;
        other.getSynth()->patternBank[3] = makePattern(5, 3, 20);
        other.getSynth()->patternBank[9] = makePattern(12, 9, 100);
        other.getSynth()->currentPattern = 3;
        other.getStateInformation(hostState);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshSession(makePattern(5, 3, 20), makePattern(12, 9, 100));
        editor->timerCallback();
        for (int i = 0; i < 4; ++i)   // the knob's echo of that tick arrives and is done with
            juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
        ASSERT_NEAR(editor->getSetupView()->getShuffleKnob()->getValue(), 20.0 / 127.0, 1.0e-6);

        // A MIDI note selects pattern 9 as the knob is told of pattern 3's swing (before the
        // page's own listener hears of it).
        struct SelectOnChange : juce::Slider::Listener
        {
            void sliderValueChanged(juce::Slider*) override
            {
                if (done++ == 0)
                    selectByMidi(*processor, 9);
            }
            PluginProcessor* processor = nullptr;
            int done = 0;
        } select;
        select.processor = processor.get();
        juce::Slider* knob = editor->getSetupView()->getShuffleKnob();
        ASSERT_NE(knob, nullptr);

        if (c.follow == Follow::chooserCancel)
        {
            // a preview, so that the cancel has something to put back
            const juce::File previewed = scratch.file("swing64.pat");
            ASSERT_TRUE(writePatternFile(previewed, makePattern(3, 1, 64), 0.5f, 0.5f));
            run(kMenuLoadPattern);
            dialogs.highlight(previewed);
            ASSERT_EQ(synth().patternBank[3].getShuffle(), 64);
            knob->addListener(&select);
            dialogs.answer({});
        }
        else
        {
            processor->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
            knob->addListener(&select);
            editor->timerCallback();
        }
        knob->removeListener(&select);
        ASSERT_EQ(select.done, 1) << "the knob was not told of the swing";
        ASSERT_EQ(synth().currentPattern, 9);
        EXPECT_EQ(synth().patternBank[9].getShuffle(), 100);
        EXPECT_EQ(synth().patternBank[3].getShuffle(), 20);
    }
}

TEST_F(MenuCommands, LoadSeveralFilesNearTheLastPattern)
{
    build();
    const juce::File f1 = scratch.file("set/f1.pat");
    const juce::File f2 = scratch.file("set/f2.pat");
    const juce::File f3 = scratch.file("set/f3.pat");
    ASSERT_TRUE(writePatternFile(f1, makePattern(3, 1), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(f2, makePattern(5, 2), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(f3, makePattern(7, 3), 0.5f, 0.5f));
    const Pattern sentinel127 = makePattern(11, 102);
    synth().patternBank[125] = makePattern(9, 100);
    synth().patternBank[126] = makePattern(10, 101);
    synth().patternBank[127] = sentinel127;
    processor->PatternNames[127] = "/keep/127.pat";

    // from 125: 125 and 126 filled, the third file skipped
    synth().currentPattern = 125;
    run(kMenuLoadPattern);
    dialogs.answer({ f1, f2, f3 });
    expectLoaded(synth().patternBank[125], 3, 1, "125");
    expectLoaded(synth().patternBank[126], 5, 2, "126");
    EXPECT_TRUE(samePattern(synth().patternBank[127], sentinel127));
    EXPECT_EQ(processor->PatternNames[125], f1.getFullPathName());
    EXPECT_EQ(processor->PatternNames[126], f2.getFullPathName());
    EXPECT_EQ(processor->PatternNames[127], "/keep/127.pat");
    EXPECT_EQ(processor->patternFolder, scratch.file("set"));
    EXPECT_EQ(editor->getPatternList().getDirectory(), scratch.file("set"));
    EXPECT_EQ(editor->lastChosenFile, f1);
    EXPECT_EQ(synth().currentPattern, 125);

    // from 127: every file skipped; the pattern keeps what the preview put there
    synth().currentPattern = 127;
    synth().patternBank[125] = makePattern(9, 100);
    synth().patternBank[126] = makePattern(10, 101);
    const auto bank = bankCopy(synth());
    run(kMenuLoadPattern);
    dialogs.highlight(f3);
    expectLoaded(synth().patternBank[127], 7, 3, "preview at 127");
    const Pattern previewed = synth().patternBank[127];
    dialogs.answer({ f1, f2, f3 });
    EXPECT_TRUE(samePattern(synth().patternBank[127], previewed));
    EXPECT_EQ(std::memcmp(bank.data(), synth().patternBank, 127 * sizeof(Pattern)), 0);
}

// A load of several files from pattern 20 while a MIDI note selects pattern 40 in the middle of
// the first file's load (the host hears of the file's sound values then). Each file and its name
// go to the slot it was loaded into; pattern 40 keeps its own name. Whenever the host hears of a
// change, and could save, each slot's pattern and its name belong together: both the old or both
// the file's.
TEST_F(MenuCommands, LoadSeveralFilesNamesEachSlotItsOwnFile)
{
    build();
    const juce::File f1 = scratch.file("set/f1.pat");
    const juce::File f2 = scratch.file("set/f2.pat");
    ASSERT_TRUE(writePatternFile(f1, makePattern(3, 1), 0.6f, 0.4f));
    ASSERT_TRUE(writePatternFile(f2, makePattern(5, 2), 0.7f, 0.3f));
    const Pattern forty = makePattern(9, 40);
    synth().patternBank[40] = forty;
    for (int slot : { 20, 21, 40 })
        processor->PatternNames[slot] = "/old/" + juce::String(slot) + ".pat";
    synth().currentPattern = 20;

    struct Host : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { heard(); }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        std::function<void()> heard;
    } host;
    int changesHeard = 0;
    host.heard = [&]
    {
        if (changesHeard++ == 0)
            synth().currentPattern = 40;   // a MIDI pattern select on the audio thread
        const struct { int slot, length, seed; const juce::File& file; } slots[] = { { 20, 3, 1, f1 }, { 21, 5, 2, f2 } };
        for (const auto& s : slots)
        {
            const Pattern& p = synth().patternBank[s.slot];
            const bool holdsFile = p.getLength() == s.length && p.steps[1].pitch == (s.seed + 1) % 13;
            const bool namedFile = processor->getPatternName(s.slot) == s.file.getFullPathName();
            EXPECT_EQ(holdsFile, namedFile) << "slot " << s.slot << " at change " << changesHeard;
        }
    };
    processor->addListener(&host);
    run(kMenuLoadPattern);
    dialogs.answer({ f1, f2 });
    processor->removeListener(&host);

    EXPECT_GT(changesHeard, 1);
    expectLoaded(synth().patternBank[20], 3, 1, "20");
    expectLoaded(synth().patternBank[21], 5, 2, "21");
    EXPECT_EQ(processor->PatternNames[20], f1.getFullPathName());
    EXPECT_EQ(processor->PatternNames[21], f2.getFullPathName());
    EXPECT_TRUE(samePattern(synth().patternBank[40], forty));
    EXPECT_EQ(processor->PatternNames[40], "/old/40.pat");
    EXPECT_EQ(synth().currentPattern, 40);
}

TEST_F(MenuCommands, LoadRefusesAPathTooLongForTheReaders)
{
    build();
    const juce::File shortFile = scratch.file("short.pat");
    ASSERT_TRUE(writePatternFile(shortFile, makePattern(3, 1), 0.5f, 0.5f));
    const juce::String folderName = juce::String::repeatedString("d", 90);
    const juce::File deep = scratch.root.getChildFile(folderName).getChildFile(folderName).getChildFile(folderName);
    ASSERT_TRUE(deep.createDirectory());
    const juce::File longFile = deep.getChildFile("long.pat");
    ASSERT_TRUE(shortFile.copyFileTo(longFile));
    ASSERT_GT(longFile.getFullPathName().getNumBytesAsUTF8(), 255u);

    synth().currentPattern = 2;
    const auto bank = bankCopy(synth());
    run(kMenuLoadPattern);
    dialogs.answer({ longFile });
    EXPECT_TRUE(sameBank(bank, synth()));
    EXPECT_EQ(editor->getInfoText(), "Could not load long.pat");
    EXPECT_EQ(editor->infoTicks, 50);
}

TEST_F(MenuCommands, SavePatternPointsTheListAtItsFolder)
{
    build();
    synth().currentPattern = 4;
    synth().patternBank[4] = makePattern(6, 4);
    const juce::File target = scratch.file("saved/mine.pat");
    ASSERT_TRUE(target.getParentDirectory().createDirectory());
    run(kMenuSavePattern);
    dialogs.answer({ target });
    ASSERT_TRUE(target.existsAsFile());
    EXPECT_EQ(processor->PatternNames[4], target.getFullPathName());
    EXPECT_EQ(processor->patternFolder, target.getParentDirectory());
    EXPECT_EQ(editor->getPatternList().getDirectory(), target.getParentDirectory());
    EXPECT_EQ(editor->lastChosenFile, target);
    Pattern back;
    ASSERT_TRUE(back.readTextFile(target.getFullPathName().toRawUTF8()));
    expectLoaded(back, 6, 4, "saved");

    // a folder that does not exist: reported, the folder stays
    run(kMenuSavePattern);
    dialogs.answer({ scratch.file("none/x.pat") });
    EXPECT_EQ(editor->getInfoText(), "Could not save x.pat");
    EXPECT_EQ(processor->patternFolder, target.getParentDirectory());
}

// "Save Pattern..." opens on pattern 3 (5 steps), named three.pat, so the chooser offers
// three.pat; pattern 9 (12 steps) is "nine". A MIDI note selects pattern 9 while the chooser is
// open, or just after the file is written and before the slot is named; the user accepts the
// offered file. The file holds pattern 3, pattern 3 is named after it, pattern 9 keeps its name.
TEST_F(MenuCommands, SaveKeepsToThePatternItOpenedOn)
{
    enum class Select { whileTheChooserIsOpen, betweenTheWriteAndTheName };
    const struct { const char* name; Select select; } cases[] = {
        { "a MIDI select while the chooser is open", Select::whileTheChooserIsOpen },
        { "a MIDI select between the write and the name", Select::betweenTheWriteAndTheName },
    };
    const Pattern three = makePattern(5, 3);
    const Pattern nine = makePattern(12, 9);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshSession(three, nine);
        const juce::File file = scratch.file("three.pat");
        file.deleteFile();
        processor->PatternNames[3] = file.getFullPathName();
        processor->PatternNames[9] = "nine";
        auto selectNine = [this] { selectByMidi(*processor, 9); };

        run(kMenuSavePattern);
        ASSERT_TRUE(dialogs.hasOpenChooser());
        EXPECT_EQ(dialogs.lastRequest().startLocation, file);
        int writes = 0;
        if (c.select == Select::whileTheChooserIsOpen)
            selectNine();
        else
            processor->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint point)
            {
                if (point != PluginProcessor::PatternFilePoint::saveWritten)
                    return;
                ++writes;
                selectNine();
            };
        dialogs.answer({ file });
        processor->atPatternFilePoint = nullptr;

        EXPECT_EQ(synth().currentPattern, 9);
        EXPECT_EQ(writes, c.select == Select::betweenTheWriteAndTheName ? 1 : 0);
        Pattern back;
        ASSERT_TRUE(back.readTextFile(file.getFullPathName().toRawUTF8()));
        expectLoaded(back, 5, 3, "the saved file");
        EXPECT_EQ(processor->PatternNames[3], file.getFullPathName());
        EXPECT_EQ(processor->PatternNames[9], "nine");
        EXPECT_TRUE(samePattern(synth().patternBank[3], three));
        EXPECT_TRUE(samePattern(synth().patternBank[9], nine));
    }
}

// A ".param" that cannot be written beside the pattern file (a folder of its name, there before
// the save or made as the disk fills after the ".pat" is written) makes a failed save: the status
// line says so, and no slot is named after the file.
TEST_F(MenuCommands, SaveThatCannotWriteItsParamFileSaysSo)
{
    enum class Blocked { beforeTheSave, afterThePatternFile };
    const struct { const char* name; Blocked blocked; } cases[] = {
        { "a folder named x.param", Blocked::beforeTheSave },
        { "the .param's place taken after the .pat was written", Blocked::afterThePatternFile },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshSession(makePattern(5, 3), makePattern(12, 9));
        processor->PatternNames[3] = "three";
        const juce::File folder = scratch.file(c.blocked == Blocked::beforeTheSave ? "before" : "after");
        ASSERT_TRUE(folder.createDirectory());
        const juce::File pat = folder.getChildFile("x.pat");
        const juce::File param = folder.getChildFile("x.param");
        if (c.blocked == Blocked::beforeTheSave)
        {
            ASSERT_TRUE(param.createDirectory());
        }
        else
            processor->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint point)
            {
                if (point == PluginProcessor::PatternFilePoint::savePatternWritten)
                    param.createDirectory();
            };
        const juce::File folderBefore = processor->patternFolder;

        run(kMenuSavePattern);
        dialogs.answer({ pat });
        processor->atPatternFilePoint = nullptr;

        EXPECT_EQ(editor->getInfoText(), "Could not save x.pat");
        EXPECT_EQ(processor->PatternNames[3], "three");
        EXPECT_EQ(processor->patternFolder, folderBefore);
        EXPECT_TRUE(param.isDirectory());
    }
}

// "Export Pattern as MIDI" and "Export Repatch" open on pattern 3 (one gated step of pitch 2);
// pattern 9 (two gated steps of pitch 7) is selected by a MIDI note while the chooser is open.
// The file holds pattern 3: a note-on of note 38 (pitch 2 + 36) at velocity 99 and its note-off
// twelve ticks later; the patch a length of 1 and a first pitch of 2, with the cutoff as set.
TEST_F(MenuCommands, ExportsKeepToThePatternTheyOpenedOn)
{
    Pattern three;
    three.setLength(1);
    three.steps[0].pitch = 2;
    three.steps[0].flags = kStepGate;
    Pattern nine;
    nine.setLength(2);
    for (int i = 0; i < 2; ++i)
    {
        nine.steps[i].pitch = 7;
        nine.steps[i].flags = kStepGate;
    }
    const struct { const char* name; int command; const char* file; } cases[] = {
        { "MIDI file", kMenuExportMidi, "three.mid" },
        { "Reason patch", kMenuExportRepatch, "three.repatch" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshSession(three, nine);
        processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.25f);
        const juce::File file = scratch.file(c.file);
        file.deleteFile();

        run(c.command);
        ASSERT_TRUE(dialogs.hasOpenChooser());
        selectByMidi(*processor, 9);
        ASSERT_EQ(synth().currentPattern, 9);
        dialogs.answer({ file });
        ASSERT_TRUE(file.existsAsFile());

        if (c.command == kMenuExportMidi)
        {
            juce::FileInputStream in(file);
            juce::MidiFile midi;
            ASSERT_TRUE(midi.readFrom(in));
            ASSERT_EQ(midi.getNumTracks(), 1);
            const juce::MidiMessageSequence& track = *midi.getTrack(0);
            std::vector<std::string> notes;
            for (const auto* event : track)
            {
                const auto& m = event->message;
                if (m.isNoteOn())
                    notes.push_back("on " + std::to_string(m.getNoteNumber()) + " " + std::to_string(m.getVelocity())
                                    + " @" + std::to_string(static_cast<int>(m.getTimeStamp())));
                else if (m.isNoteOff())
                    notes.push_back("off " + std::to_string(m.getNoteNumber()) + " @"
                                    + std::to_string(static_cast<int>(m.getTimeStamp())));
            }
            EXPECT_EQ(notes, (std::vector<std::string>{ "on 38 99 @0", "off 38 @12" }));
        }
        else
        {
            const juce::String text = file.loadFileAsString();
            EXPECT_TRUE(text.contains("property=\"dpatternlength\"  type=\"number\" >\r\n                1.000000\r\n"))
                << text;
            EXPECT_TRUE(text.contains("property=\"dpitch0\"  type=\"number\" >\r\n                2.000000\r\n")) << text;
            EXPECT_FALSE(text.contains("dpitch1")) << text;
            EXPECT_TRUE(text.contains("property=\"cutoff\"  type=\"number\" >\r\n                0.250000\r\n")) << text;
        }
        EXPECT_TRUE(samePattern(synth().patternBank[3], three));
        EXPECT_TRUE(samePattern(synth().patternBank[9], nine));
    }
}

TEST_F(MenuCommands, PatternFileItemsLoadTheirEntry)
{
    const juce::File patterns = testDataFolder().getChildFile("Patterns");
    ASSERT_TRUE(writePatternFile(patterns.getChildFile("one.pat"), makePattern(3, 1), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(patterns.getChildFile("two.pat"), makePattern(5, 2), 0.5f, 0.5f));
    build();
    ASSERT_TRUE(waitForScan(editor->getPatternList()));
    synth().currentPattern = 20;
    run(kMenuPatternFileBase + 1);
    expectLoaded(synth().patternBank[20], 5, 2, "two.pat");
    EXPECT_EQ(editor->lastChosenFile, patterns.getChildFile("two.pat"));
    EXPECT_EQ(processor->PatternNames[20], patterns.getChildFile("two.pat").getFullPathName());

    const auto bank = bankCopy(synth());
    run(kMenuPatternFileBase + 2);   // beyond the list
    EXPECT_TRUE(sameBank(bank, synth()));
}

TEST_F(MenuCommands, ImportChoosesTheReaderByExtension)
{
    build();
    synth().currentPattern = 5;

    // a TD-3 file in a folder whose name looks like a pattern bank
    const juce::File seq = scratch.file("photos.ph/acid.seq");
    ASSERT_TRUE(seq.getParentDirectory().createDirectory());
    ASSERT_TRUE(fixture("imports/pattern.seq").copyFileTo(seq));
    auto bank = bankCopy(synth());
    run(kMenuImportPatterns);
    dialogs.answer({ seq });
    EXPECT_EQ(synth().patternBank[5].header, 8u | Pattern::kTripletBit);
    bank[5] = synth().patternBank[5];
    EXPECT_TRUE(sameBank(bank, synth())) << "only the current pattern changes";
    EXPECT_EQ(editor->lastChosenFile, seq);

    // a TB-03 file with its extension in capitals, in a folder named like a TD-3 file
    const juce::File prm = scratch.file("old.seq/BASS.PRM");
    ASSERT_TRUE(prm.getParentDirectory().createDirectory());
    ASSERT_TRUE(fixture("imports/bassline.prm").copyFileTo(prm));
    run(kMenuImportPatterns);
    EXPECT_EQ(dialogs.lastRequest().startLocation, seq);
    dialogs.answer({ prm });
    EXPECT_EQ(synth().patternBank[5].header, 16u | Pattern::kTripletBit);

    // no reader for the extension; a file too short for its reader
    bank = bankCopy(synth());
    const juce::File text = scratch.file("x.seq/notes.txt");
    ASSERT_TRUE(text.create());
    run(kMenuImportPatterns);
    dialogs.answer({ text });
    EXPECT_TRUE(sameBank(bank, synth()));
    EXPECT_EQ(editor->getInfoText(), "Could not import notes.txt");

    const juce::File shortSeq = scratch.file("short.seq");
    ASSERT_TRUE(shortSeq.replaceWithData("0123456789", 10));
    run(kMenuImportPatterns);
    dialogs.answer({ shortSeq });
    EXPECT_TRUE(sameBank(bank, synth()));
    EXPECT_EQ(editor->getInfoText(), "Nothing imported from short.seq");
    EXPECT_EQ(editor->infoTicks, 50);
}

namespace
{
// A file holding exactly these bytes.
void writeBytes(const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(out.write(bytes.data(), bytes.size()));
}

// 146 bytes, as many as a TD-3 file has, of no particular content: the format has no mark to
// tell it by, so they are read as one.
std::string anyBytes()
{
    std::string bytes(146, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

// A pattern bank: 128 patterns of length 3, each step with the pitch 7 and the gate.
std::string phBank()
{
    std::string text;
    for (int i = 0; i < 128; ++i)
    {
        text += "3 0 0\n";
        for (int s = 0; s < 16; ++s)
            text += "7 0 0 1 0 0 0 0 0\n";
    }
    return text;
}

// A technoBox2 file with the first half only: 12 empty records for the patterns 0 to 11.
std::string tbFile()
{
    std::string bytes = "9COT0303";
    const uint32_t count = 12 * 136;
    for (int b = 0; b < 4; ++b)
        bytes += static_cast<char>((count >> (8 * b)) & 0xFF);
    bytes += std::string(count, '\0');
    return bytes;
}

// A ReBirth song with one 303 unit, every slot of two steps.
std::string rbsSong()
{
    std::string record(1097, '\0');
    for (int slot = 0; slot < 32; ++slot)
    {
        record[static_cast<size_t>(10 + 34 * slot)] = 2;
        record[static_cast<size_t>(11 + 34 * slot)] = 5;
        record[static_cast<size_t>(13 + 34 * slot)] = 9;
    }
    std::string bytes = "303 ";
    for (int b = 3; b >= 0; --b)
        bytes += static_cast<char>((1097u >> (8 * b)) & 0xFF);
    return bytes + record + std::string(1, '\0');   // the pad byte of an odd size
}
} // namespace

// An import into the current pattern can be taken back with the menu's Undo, byte for byte and
// into the slot it went to; the imports of whole banks leave the undo slot as it was.
TEST_F(MenuCommands, ImportIntoTheCurrentPatternCanBeUndone)
{
    build();
    const struct
    {
        const char* file;
        std::string bytes;
    } cases[] = {
        { "acid.seq", anyBytes() },
        { "bass.prm", "END_STEP 3\nTRIPLET 0\nSTEP 1 = STATE=1 NOTE=48 ACCENT=1 SLIDE=0\n"
                      "STEP 2 = STATE=0 NOTE=50 ACCENT=0 SLIDE=1\n" },
        { "BASS.PRM", "END_STEP 0\nSTEP 1 = STATE=1 NOTE=60 ACCENT=0 SLIDE=0\n" },
        { "line.pat", "; ZEL3 Meta tag: 3\r\n5 0 0 1 0 1\r\n7 1 0 0 1 1\r\n0 0 1 0 0 0\r\n" },
        { "OLD.PAT", "c#4 1 0 1\r\nd-3 0 0 0\r\n" },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const juce::File file = scratch.file("case" + juce::String(n++) + "/" + c.file);
        writeBytes(file, c.bytes);
        synth().currentPattern = 5;
        synth().patternBank[5] = makePattern(9, 4, 16);
        synth().patternBank[5].header |= Pattern::kTripletBit;
        const Pattern before = synth().patternBank[5];
        EXPECT_EQ(findItem(menu(), kMenuUndo).text, "Undo");

        run(kMenuImportPatterns);
        dialogs.answer({ file });
        ASSERT_FALSE(samePattern(synth().patternBank[5], before)) << "the import changed the pattern";
        const MenuEntry undo = findItem(menu(), kMenuUndo);
        EXPECT_EQ(undo.text, "Undo Import Pattern");
        EXPECT_TRUE(undo.enabled);

        // another pattern is current when the user picks Undo: the import's slot gets its pattern back
        synth().currentPattern = 6;
        const Pattern other = synth().patternBank[6];
        editor->optionMenuClosed(kMenuUndo);
        EXPECT_TRUE(samePattern(synth().patternBank[5], before));
        EXPECT_TRUE(samePattern(synth().patternBank[6], other));
        EXPECT_EQ(findItem(menu(), kMenuUndo).text, "Undo");
        EXPECT_FALSE(findItem(menu(), kMenuUndo).enabled);
    }

    // an import that brings nothing keeps the undo of the edit before it
    synth().currentPattern = 5;
    const Pattern cleared = synth().patternBank[5];
    editor->storeUndo(synth().patternBank[5], "Clear Pattern");
    const juce::File shortSeq = scratch.file("short.seq");
    writeBytes(shortSeq, std::string(145, '\x01'));
    run(kMenuImportPatterns);
    dialogs.answer({ shortSeq });
    EXPECT_EQ(editor->getInfoText(), "Nothing imported from short.seq");
    EXPECT_EQ(editor->getUndoActionName(), "Clear Pattern");

    // the bank imports store no undo: the slot keeps the edit before them
    const struct
    {
        const char* file;
        std::string bytes;
    } banks[] = {
        { "bank.ph", phBank() },
        { "box.tb", tbFile() },
        { "song.rbs", rbsSong() },
    };
    for (const auto& b : banks)
    {
        SCOPED_TRACE(b.file);
        const juce::File file = scratch.file(b.file);
        writeBytes(file, b.bytes);
        synth().patternBank[5] = makePattern(9, 4, 16);
        const auto bank = bankCopy(synth());
        run(kMenuImportPatterns);
        dialogs.answer({ file });
        EXPECT_FALSE(sameBank(bank, synth())) << "the import changed the bank";
        EXPECT_EQ(editor->getUndoActionName(), "Clear Pattern");
        EXPECT_TRUE(samePattern(editor->getUndoPattern(), cleared));
        EXPECT_EQ(editor->getUndoPatternIndex(), 5);
    }
}

TEST_F(MenuCommands, MidiExportWritesAMidFile)
{
    build();
    current().steps[0].flags = kStepGate;
    run(kMenuExportMidi);
    dialogs.answer({ scratch.file("line.txt") });
    const juce::File mid = scratch.file("line.mid");
    ASSERT_TRUE(mid.existsAsFile());
    EXPECT_FALSE(scratch.file("line.txt").exists());
    juce::MemoryBlock bytes;
    ASSERT_TRUE(mid.loadFileAsData(bytes));
    ASSERT_GE(bytes.getSize(), 4u);
    EXPECT_EQ(std::memcmp(bytes.getData(), "MThd", 4), 0);
    EXPECT_TRUE(editor->lastChosenFile == juce::File());

    // a name without an extension gets one
    run(kMenuExportMidi);
    dialogs.answer({ scratch.file("plain") });
    EXPECT_TRUE(scratch.file("plain.mid").existsAsFile());

    run(kMenuExportMidi);
    dialogs.answer({ scratch.file("missing/line.txt") });
    EXPECT_EQ(editor->getInfoText(), "Could not export line.mid");
}

TEST_F(MenuCommands, ReasonPatchExport)
{
    build();
    run(kMenuExportRepatch);
    dialogs.answer({ scratch.file("bass.repatch") });
    EXPECT_TRUE(scratch.file("bass.repatch").existsAsFile());
    EXPECT_TRUE(editor->lastChosenFile == juce::File());

    run(kMenuExportRepatch);
    dialogs.answer({ scratch.file("missing/bass.repatch") });
    EXPECT_EQ(editor->getInfoText(), "Could not export bass.repatch");
}

TEST_F(MenuCommands, MidiMapSaveAndLoad)
{
    build();
    processor->resetMidiMaps();
    processor->MidiCCMap[5] = 3;
    processor->MidiKeyMap[60] = 7;
    const juce::File map = scratch.file("mine.map");
    run(kMenuSaveMidiMap);
    dialogs.answer({ map });
    ASSERT_TRUE(map.existsAsFile());
    EXPECT_EQ(editor->lastChosenFile, map);

    processor->resetMidiMaps();
    run(kMenuLoadMidiMap);
    dialogs.answer({ map });
    EXPECT_EQ(processor->MidiCCMap[5], 3);
    EXPECT_EQ(processor->MidiKeyMap[60], 7);

    run(kMenuLoadMidiMap);
    dialogs.answer({ scratch.file("missing.map") });
    EXPECT_EQ(editor->getInfoText(), "Could not load missing.map");
    EXPECT_EQ(processor->MidiCCMap[5], 3);
    run(kMenuSaveMidiMap);
    dialogs.answer({ scratch.file("none/x.map") });
    EXPECT_EQ(editor->getInfoText(), "Could not save x.map");
}

TEST_F(MenuCommands, TuningFileLoadAndFailure)
{
    build();
    processor->TuningMode = 0;
    run(kMenuLoadTuning);
    dialogs.answer({ scratch.file("missing.tun") });
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].first, kProduct);
    EXPECT_EQ(dialogs.boxes[0].second, "Could not load .tun file");
    EXPECT_EQ(processor->TuningMode, 0);
    EXPECT_EQ(editor->lastChosenFile, scratch.file("missing.tun"));

    run(kMenuLoadTuning);
    dialogs.answer({ fixture("tuning/partial.tun") });
    EXPECT_EQ(processor->TuningMode, 1);
    EXPECT_EQ(dialogs.boxes.size(), 1u);

    // with a tuning on, the item switches it off and opens nothing
    dialogs.requests.clear();
    run(kMenuLoadTuning);
    EXPECT_EQ(processor->TuningMode, 0);
    EXPECT_TRUE(dialogs.requests.empty());
}

// A map file without a map and a tuning file without a note are reported as failed loads, and
// the maps, the tuning table and the tuning mode stay as they were.
TEST_F(MenuCommands, MapAndTuningFilesThatHoldNothingAreRefused)
{
    build();
    for (int i = 0; i < 128; ++i)
    {
        processor->MidiCCMap[i] = i % 21;
        processor->MidiKeyMap[i] = 127 - i;
    }
    int cc[128], keys[128];
    std::memcpy(cc, processor->MidiCCMap, sizeof(cc));
    std::memcpy(keys, processor->MidiKeyMap, sizeof(keys));
    const struct
    {
        const char* file;
        const char* text;
    } maps[] = {
        { "zero.map", "MidiMapSize = 0\n5 7 1 3\n" },
        { "big.map", "MidiMapSize = 129\n5 7 1 3\n" },
        { "notes.map", "; my notes\nnothing to see here\n" },
    };
    for (const auto& m : maps)
    {
        SCOPED_TRACE(m.file);
        const juce::File file = scratch.file(m.file);
        writeBytes(file, m.text);
        editor->setInfoText("", 0);
        run(kMenuLoadMidiMap);
        dialogs.answer({ file });
        EXPECT_EQ(editor->getInfoText(), juce::String("Could not load ") + m.file);
        EXPECT_EQ(editor->infoTicks, 50);
        EXPECT_EQ(std::memcmp(cc, processor->MidiCCMap, sizeof(cc)), 0);
        EXPECT_EQ(std::memcmp(keys, processor->MidiKeyMap, sizeof(keys)), 0);
    }
    // a map is still read exactly
    const juce::File good = scratch.file("good.map");
    writeBytes(good, "MidiMapSize = 2\n5\n7\n-1\n3\n");
    editor->setInfoText("", 0);
    run(kMenuLoadMidiMap);
    dialogs.answer({ good });
    EXPECT_EQ(editor->getInfoText(), "");
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(processor->MidiCCMap[i], i == 0 ? 5 : i == 1 ? 7 : -1) << i;
        EXPECT_EQ(processor->MidiKeyMap[i], i == 1 ? 3 : -1) << i;
    }

    processor->TuningMode = 0;
    double table[128];
    std::copy(std::begin(processor->TuningTable), std::end(processor->TuningTable), table);
    const struct
    {
        const char* file;
        const char* text;
    } tunings[] = {
        { "readme.tun", "This is no tuning.\n" },
        { "range.tun", "note 128 = 100\nnote -1 = 100\n" },
    };
    for (const auto& t : tunings)
    {
        SCOPED_TRACE(t.file);
        const juce::File file = scratch.file(t.file);
        writeBytes(file, t.text);
        dialogs.boxes.clear();
        run(kMenuLoadTuning);
        dialogs.answer({ file });
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].first, kProduct);
        EXPECT_EQ(dialogs.boxes[0].second, "Could not load .tun file");
        EXPECT_EQ(processor->TuningMode, 0);
        EXPECT_FALSE(findItem(menu(), kMenuLoadTuning).ticked);
        for (int i = 0; i < 128; ++i)
            EXPECT_EQ(processor->TuningTable[i], table[i]) << i;
    }
    // one note is enough
    const juce::File one = scratch.file("one.tun");
    writeBytes(one, "note 69 = 440.5\n");
    dialogs.boxes.clear();
    run(kMenuLoadTuning);
    dialogs.answer({ one });
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(processor->TuningMode, 1);
    EXPECT_TRUE(findItem(menu(), kMenuLoadTuning).ticked);
    EXPECT_DOUBLE_EQ(processor->TuningTable[69], 440.5);
}

// ---------------------------------------------------------------- skins

class MenuSkinCommands : public MenuCommands
{
protected:
    void SetUp() override
    {
        MenuCommands::SetUp();
        const juce::File data = testDataFolder();
        ASSERT_TRUE(data.getChildFile("Gui.ini").replaceWithText("Background = \"old.png\"\r\nTextColorR = 10\r\nLitColorG = 20\r\n"));
        for (const char* name : { "Alpha.zel3skin", "Beta.zel2skin" })
            ASSERT_TRUE(data.getChildFile(name).replaceWithText("Skin = \"x\"\r\n"));
        build();
        ASSERT_TRUE(waitForScan(editor->getSkinList()));
        ASSERT_EQ(editor->getSkinList().getNumFiles(), 3);   // with the default skin, after these two
    }

    juce::String guiIni() const
    {
        juce::MemoryBlock bytes;
        testDataFolder().getChildFile("Gui.ini").loadFileAsData(bytes);
        return bytes.toString();
    }
};

TEST_F(MenuSkinCommands, SkinItemWritesGuiIniAndKeepsTheOpenSkin)
{
    ASSERT_TRUE(editor->isZel3Skin());
    processor->uiWidth = 1131;
    processor->uiHeight = 414;

    run(kMenuSkinBase + 1);
    EXPECT_EQ(guiIni(), "Skin = \"Beta.zel2skin\"\r\nBackground = \"\"\r\nTextColorR = 10\r\nLitColorG = 20\r\n");
    EXPECT_EQ(gSkinFileName, "Beta.zel2skin");
    EXPECT_TRUE(gBackgroundFileName.isEmpty());
    EXPECT_EQ(editor->getInfoText(), "Please reopen the GUI");
    EXPECT_EQ(editor->infoTicks, 50);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].first, kProduct);
    EXPECT_EQ(dialogs.boxes[0].second,
              "Please close and re-open the plug-in for the selected skin  to take effect. "
              "You can access the option menu in the upper left corner of the screen.");
    EXPECT_EQ(processor->uiWidth, 0);
    EXPECT_EQ(processor->uiHeight, 0);
    // the open window keeps its skin and its size
    EXPECT_TRUE(editor->isZel3Skin());
    EXPECT_FALSE(editor->isZel2Skin());
    EXPECT_EQ(gSkinName, "ZEL3-DevuvaZad-2");
    EXPECT_EQ(findItem(menu(), kMenuSelectSkinFile).text, "Select skin [Now ZEL3-DevuvaZad-2]");
    EXPECT_EQ(editor->getWidth(), 1131);
    EXPECT_TRUE(editor->lastChosenFile == juce::File());
}

TEST_F(MenuSkinCommands, SkinFileChooserUsesTheChosenName)
{
    const juce::File chosen = testDataFolder().getChildFile("Gamma.skn");
    ASSERT_TRUE(chosen.replaceWithText("BACKGROUND \"\" , 0,0,300,100\r\n"));
    run(kMenuSelectSkinFile);
    dialogs.answer({ chosen });
    EXPECT_EQ(guiIni(), "Skin = \"Gamma.skn\"\r\nBackground = \"\"\r\nTextColorR = 10\r\nLitColorG = 20\r\n");
    EXPECT_EQ(editor->lastChosenFile, chosen);

    // a name the key-file reader could not read back is refused
    const juce::String before = guiIni();
    run(kMenuSelectSkinFile);
    dialogs.answer({ testDataFolder().getChildFile(juce::String::repeatedString("n", 80) + ".skn") });
    EXPECT_EQ(editor->getInfoText(), "Skin name not usable");
    EXPECT_EQ(guiIni(), before);
    EXPECT_EQ(gSkinFileName, "Gamma.skn");
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    chosen.deleteFile();
}

TEST_F(MenuSkinCommands, SkinOutsideTheDataFolderIsRefusedWithItsReason)
{
    // Skins are read by name from the data folder only: a skin elsewhere used to be stored
    // by its name, and the next window then fell back to the default skin without a word.
    processor->uiWidth = 1131;
    processor->uiHeight = 414;
    const juce::String before = guiIni();
    const juce::File outside = scratch.file("Gamma.skn");
    ASSERT_TRUE(outside.replaceWithText("BACKGROUND \"\" , 0,0,300,100\r\n"));

    run(kMenuSelectSkinFile);
    dialogs.answer({ outside });
    EXPECT_EQ(editor->getInfoText(), "Skin is not in the data folder");
    EXPECT_EQ(editor->infoTicks, 50);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].first, kProduct);
    EXPECT_EQ(dialogs.boxes[0].second, "The skin Gamma.skn is not in the data folder "
                                           + testDataFolder().getFullPathName()
                                           + "/. Skins are read from there only: copy the skin there, with its "
                                             "pictures, and select it again.");
    // nothing is stored
    EXPECT_EQ(guiIni(), before);
    EXPECT_EQ(gSkinFileName, kDefaultSkinFile);
    EXPECT_EQ(processor->uiWidth, 1131);
    EXPECT_EQ(processor->uiHeight, 414);

    // the skin list of a pattern folder elsewhere lists skins outside the data folder too
    editor->getSkinList().setDirectory(scratch.root, false, true);
    ASSERT_TRUE(waitForScan(editor->getSkinList()));
    ASSERT_EQ(editor->getSkinList().getNumFiles(), 1);
    run(kMenuSkinBase + 0);
    EXPECT_EQ(editor->getInfoText(), "Skin is not in the data folder");
    EXPECT_EQ(guiIni(), before);
    EXPECT_EQ(gSkinFileName, kDefaultSkinFile);

    // the next window opens with the skin it had
    editor.reset();
    build();
    EXPECT_EQ(gSkinFileName, kDefaultSkinFile);
    EXPECT_TRUE(editor->isZel3Skin());
}

TEST_F(MenuSkinCommands, GuiIniThatCannotBeWritten)
{
    const juce::File ini = testDataFolder().getChildFile("Gui.ini");
    // a folder with something in it stands where the file should go
    ASSERT_TRUE(ini.deleteFile());
    ASSERT_TRUE(ini.getChildFile("keep").create());
    processor->uiWidth = 1131;
    processor->uiHeight = 414;
    run(kMenuSkinBase + 0);
    EXPECT_EQ(editor->getInfoText(), "Problem writing Gui.ini");
    EXPECT_EQ(editor->infoTicks, 50);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(gSkinFileName, "Alpha.zel3skin");
    EXPECT_EQ(processor->uiWidth, 0);
    EXPECT_EQ(processor->uiHeight, 0);
}

// ---------------------------------------------------------------- the real menu

TEST_F(MenuCommands, RealMenuOpensAndDismissingItChangesNothing)
{
    ASSERT_TRUE(ignoreXErrors());
    build();
    editor->setTopLeftPosition(20, 20);
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    editor->storeUndo(current(), "Clear Pattern");
    const juce::MemoryBlock before = state();
    const auto bounds = editor->getBounds();

    // the menu's window is a desktop window of its own until it has been deleted
    const int windows = juce::Desktop::getInstance().getNumComponents();
    editor->showOptionMenu();
    EXPECT_GE(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE(pumpUntil([windows] {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
               && juce::Desktop::getInstance().getNumComponents() <= windows;
    }));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE(state() == before);
    EXPECT_EQ(editor->getBounds(), bounds);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(editor->getUndoActionName(), "Clear Pattern");
    editor->removeFromDesktop();
}

} // namespace
