// The option menu's pattern and file commands as a new user meets them: saved files carry
// their extension, only pattern text loads as a pattern, the pattern chooser never starts on a
// file of another kind, the window repaints when a menu or chooser closes, and MIDI learn starts
// aimed at nothing. Choosers are answered by the file-dialog double.
#include "MenuTestSupport.h"

#include "CBitmapSlider.h"
#include "CPatternAnalyzer.h"
#include "InfoTextMode.h"
#include "MenuCommand.h"
#include "ParameterIds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

using namespace menutest;

namespace
{
// A short mono WAV file: 4410 samples of a 110 Hz square wave at 44.1 kHz.
void writeWav(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> buffer(1, 4410);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample(0, i, (i / 200) % 2 == 0 ? 0.5f : -0.5f);
    std::unique_ptr<juce::OutputStream> stream(new juce::FileOutputStream(file));
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), 44100.0, 1, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    stream.release();   // the writer owns it now
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()));
}

// A child that counts its paint calls.
struct PaintRecorder : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colours::black);
    }
    int paints = 0;
};

class MenuFileCommands : public EditorFixture
{
protected:
    void run(int id) { editor->handleMenuCommand(id); }
    ScratchFolder scratch;
};
} // namespace

// ---------------------------------------------------------------- saved names

TEST_F(MenuFileCommands, SaveCommandsGiveTheirExtension)
{
    build();
    synth().currentPattern = 4;
    synth().patternBank[4] = makePattern(6, 4);
    struct Case
    {
        int id;
        const char* extension;
        const char* typed;
        const char* written;
        bool remembered;   // the written file becomes the last chosen file
    };
    const Case cases[] = {
        { kMenuSavePattern, ".pat", "mybass", "mybass.pat", true },
        { kMenuSavePattern, ".pat", "take.2", "take.2.pat", true },
        { kMenuSavePattern, ".pat", "ready.pat", "ready.pat", true },
        { kMenuSavePattern, ".pat", "LOUD.PAT", "LOUD.PAT", true },
        { kMenuSaveMidiMap, ".map", "controllers", "controllers.map", true },
        { kMenuSaveMidiMap, ".map", "kept.map", "kept.map", true },
        { kMenuExportRepatch, ".repatch", "bass", "bass.repatch", false },
        { kMenuExportRepatch, ".repatch", "lead.repatch", "lead.repatch", false },
        // the MIDI export puts its extension in place of the chosen name's own
        { kMenuExportMidi, ".mid", "mybass.pat", "mybass.mid", false },
        { kMenuExportMidi, ".mid", "take.2", "take.mid", false },
        { kMenuExportMidi, ".mid", "plain", "plain.mid", false },
        { kMenuExportMidi, ".mid", "Loud.MID", "Loud.MID", false },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const juce::File folder = scratch.file("case" + juce::String(n++));
        ASSERT_TRUE(folder.createDirectory());
        editor->lastChosenFile = juce::File();
        run(c.id);
        EXPECT_EQ(dialogs.lastRequest().saveExtension, c.extension) << c.typed;
        EXPECT_EQ(dialogs.lastRequest().replaceExtension, c.id == kMenuExportMidi) << c.typed;
        dialogs.answer({ folder.getChildFile(c.typed) });
        const juce::File written = folder.getChildFile(c.written);
        EXPECT_TRUE(written.existsAsFile()) << c.typed;
        EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*").size(),
                  c.id == kMenuSavePattern ? 2 : 1) << c.typed << ": only the file (and its parameter file)";
        EXPECT_EQ(editor->lastChosenFile, c.remembered ? written : juce::File()) << c.typed;
        if (c.id == kMenuSavePattern)
        {
            EXPECT_EQ(processor->PatternNames[4], written.getFullPathName()) << c.typed;
            EXPECT_TRUE(written.withFileExtension(".param").existsAsFile()) << c.typed;
        }
    }

    // the saved pattern is found again: the menu lists it under its name
    ASSERT_TRUE(scratch.file("found").createDirectory());
    run(kMenuSavePattern);
    dialogs.answer({ scratch.file("found/mybass") });
    ASSERT_TRUE(waitForScan(editor->getPatternList()));
    bool listed = false;
    for (juce::PopupMenu::MenuItemIterator it(menu(), false); it.next();)
        listed = listed || (it.getItem().itemID >= kMenuPatternFileBase && it.getItem().text == "mybass");
    EXPECT_TRUE(listed);
}

// The MIDI export proposes the current pattern's name with ".mid", in the folder of the last
// file chosen (the documents folder before any); never the last file itself.
TEST_F(MenuFileCommands, MidiExportProposesThePatternName)
{
    build();
    synth().currentPattern = 6;
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const struct
    {
        juce::String patternName;   // the file the pattern was last loaded from or saved to
        juce::File last;            // the last file chosen
        juce::File proposed;
    } cases[] = {
        { scratch.file("songs/acid.pat").getFullPathName(), {}, documents.getChildFile("acid.mid") },
        { scratch.file("songs/acid.pat").getFullPathName(), scratch.file("loops/take.wav"), scratch.file("loops/acid.mid") },
        { scratch.file("songs/acid.pat").getFullPathName(), scratch.file("loops/mybass.pat"), scratch.file("loops/acid.mid") },
        { "C:\\Songs\\acid.line.pat", {}, documents.getChildFile("acid.line.mid") },
        { {}, scratch.file("loops/mybass.pat"), scratch.file("loops") },
        { {}, {}, documents },
    };
    for (const auto& c : cases)
    {
        processor->PatternNames[6] = c.patternName;
        editor->lastChosenFile = c.last;
        run(kMenuExportMidi);
        EXPECT_EQ(dialogs.lastRequest().startLocation, c.proposed) << c.patternName << " after " << c.last.getFullPathName();
        dialogs.answer({});
    }

    // a load that fails leaves the pattern's name, and the proposal with it
    const juce::File refused = scratch.file("loops/bassline.wav");
    writeWav(refused);
    processor->PatternNames[6] = scratch.file("songs/seven.pat").getFullPathName();
    run(kMenuLoadPattern);
    dialogs.answer({ refused });
    ASSERT_EQ(editor->getInfoText(), "Could not load bassline.wav");
    run(kMenuExportMidi);
    EXPECT_EQ(dialogs.lastRequest().startLocation, scratch.file("loops/seven.mid"));
    dialogs.answer({});
}

// ---------------------------------------------------------------- only patterns load

TEST_F(MenuFileCommands, OnlyPatternTextLoadsAsAPattern)
{
    // a WAV file named like a pattern, with a parameter file beside it, in the pattern folder
    const juce::File patterns = testDataFolder().getChildFile("Patterns");
    writeWav(patterns.getChildFile("fake.pat"));
    ASSERT_TRUE(patterns.getChildFile("fake.param").replaceWithText("\"Cutoff\" = 0.9\r\n"));
    build();
    ASSERT_TRUE(waitForScan(editor->getPatternList()));

    const juce::File wav = scratch.file("loops/bassline.wav");
    writeWav(wav);
    const juce::File good = scratch.file("loops/good.pat");
    ASSERT_TRUE(writePatternFile(good, makePattern(3, 1), 0.5f, 0.5f));

    synth().currentPattern = 7;
    synth().patternBank[7] = makePattern(5, 3, 16);
    processor->PatternNames[7] = "/before/seven.pat";
    processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.25f);
    const auto bank = bankCopy(synth());

    // Load Pattern: the preview of the WAV and the WAV chosen change nothing
    run(kMenuLoadPattern);
    dialogs.highlight(wav);
    EXPECT_TRUE(sameBank(bank, synth()));
    dialogs.answer({ wav });
    EXPECT_TRUE(sameBank(bank, synth()));
    EXPECT_EQ(processor->PatternNames[7], "/before/seven.pat");
    EXPECT_EQ(editor->getInfoText(), "Could not load bassline.wav");
    EXPECT_EQ(editor->infoTicks, 50);
    EXPECT_EQ(editor->InfoTextMode, kInfoMessage);

    // a good file heard in the preview, then the WAV chosen: the pattern, its name and its
    // sound are what they were when the chooser opened
    run(kMenuLoadPattern);
    dialogs.highlight(good);
    expectLoaded(synth().patternBank[7], 3, 1, "good.pat previewed");
    dialogs.answer({ wav });
    EXPECT_TRUE(sameBank(bank, synth()));
    EXPECT_EQ(processor->PatternNames[7], "/before/seven.pat");
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.25f);
    EXPECT_EQ(editor->getInfoText(), "Could not load bassline.wav");

    // several files: the bad one keeps its slot as it was, the good one fills the next
    run(kMenuLoadPattern);
    dialogs.answer({ patterns.getChildFile("fake.pat"), good });
    EXPECT_TRUE(samePattern(synth().patternBank[7], bank[7]));
    expectLoaded(synth().patternBank[8], 3, 1, "good.pat in 8");
    EXPECT_EQ(processor->PatternNames[7], "/before/seven.pat");
    EXPECT_EQ(editor->getInfoText(), "Could not load fake.pat");
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.5f);   // good.param
    EXPECT_EQ(editor->infoTicks, 50);

    // the menu's pattern-file item of the fake: nothing read, not even its parameter file
    processor->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.25f);
    const auto before = bankCopy(synth());
    auto& list = editor->getPatternList();
    ASSERT_TRUE(waitForScan(list));   // the load pointed the list at the folder again
    int fake = -1;
    for (int k = 0; k < list.getNumFiles(); ++k)
        if (list.getFile(k).getFileName() == "fake.pat")
            fake = k;
    ASSERT_GE(fake, 0);
    editor->setInfoText("", 0);
    run(kMenuPatternFileBase + fake);
    EXPECT_TRUE(sameBank(before, synth()));
    EXPECT_EQ(processor->PatternNames[7], "/before/seven.pat");
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexCutoff]->getValue(), 0.25f);
    EXPECT_EQ(editor->getInfoText(), "Could not load fake.pat");
    EXPECT_EQ(editor->infoTicks, 50);

    // two refused files: the first is named, the other counted
    run(kMenuLoadPattern);
    dialogs.answer({ wav, patterns.getChildFile("fake.pat") });
    EXPECT_TRUE(sameBank(before, synth()));
    EXPECT_EQ(editor->getInfoText(), "Could not load bassline.wav (+1 more)");
}

// A refused file keeps its report on the status line for its 50 ticks, whatever swing the
// previews left: the setup view's shuffle knob, which follows the pattern on every tick and
// shows "Pattern Shuffle" when it moves, neither speaks over the report nor writes a previewed
// swing into the restored pattern. Timer ticks and the delivery of the knob's (asynchronous)
// notifications are done by hand, in the orders the table gives.
TEST_F(MenuFileCommands, RefusedPatternKeepsItsReportWhateverThePreviewsChanged)
{
    const juce::File folder = scratch.file("swings");
    const struct
    {
        const char* name;
        int shuffle;
    } files[] = { { "s0", 0 }, { "s8", 8 }, { "s16", 16 } };
    for (const auto& f : files)
        ASSERT_TRUE(writePatternFile(folder.getChildFile(juce::String(f.name) + ".pat"), makePattern(6, 2, f.shuffle), 0.5f, 0.5f));
    const juce::File bad = folder.getChildFile("bad.pat");
    ASSERT_TRUE(bad.replaceWithText("not a pattern"));

    const struct
    {
        const char* name;
        int shuffle;             // the current pattern's swing when the chooser opens
        const char* previews;    // highlighted files; T a timer tick, D the pending messages delivered
        const char* chosen;      // the files the chooser answers with
        int shuffleAfter;        // -1: the pattern is the one the chooser opened on, byte for byte
    } cases[] = {
        { "arrowed past two other swings onto the refused file", 8, "s0 T D s16 T D bad T D", "bad", -1 },
        { "the knob's echo of a preview still on its way", 8, "s0 T D s16 T", "bad", -1 },
        { "an echo on its way that shows the swing restored", 8, "s0 T D s8 T", "bad", -1 },
        { "no tick since the preview", 8, "s0 T D s16", "bad", -1 },
        { "a swing the knob cannot show", 200, "s0 T D s16 T", "bad", -1 },
        { "a good file first, then the refused one", 8, "s0 T D", "s16 bad", 16 },
    };
    build();
    editor->stopTimer();   // every tick is the test's own
    auto deliver = [] { for (int i = 0; i < 50; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(0); };
    auto tick = [this] { editor->timerCallback(); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        synth().currentPattern = 12;
        processor->PatternNames[12] = {};
        // the setup view's knob shows the swing before the chooser opens (a swing above the
        // knob's 127 stays in the pattern while the knob rests at its end)
        for (const int shuffle : { std::min(c.shuffle, 127), c.shuffle })
        {
            synth().patternBank[12] = makePattern(9, 5);
            synth().patternBank[12].header = (synth().patternBank[12].header & ~Pattern::kShuffleMask)
                                             | (static_cast<uint32_t>(shuffle) << Pattern::kShuffleShift);
            tick();
            deliver();
        }
        const Pattern before = synth().patternBank[12];
        ASSERT_EQ(before.getShuffle(), c.shuffle);

        run(kMenuLoadPattern);
        for (const auto& step : juce::StringArray::fromTokens(c.previews, " ", ""))
        {
            if (step == "T")
                tick();
            else if (step == "D")
                deliver();
            else
                dialogs.highlight(folder.getChildFile(step + ".pat"));
        }
        juce::Array<juce::File> chosen;
        for (const auto& name : juce::StringArray::fromTokens(c.chosen, " ", ""))
            chosen.add(folder.getChildFile(name + ".pat"));
        dialogs.answer(chosen);
        EXPECT_EQ(editor->getInfoText(), "Could not load bad.pat");

        deliver();
        for (int t = 1; t <= 49; ++t)
        {
            tick();
            deliver();
            ASSERT_EQ(editor->getInfoText(), "Could not load bad.pat") << "after tick " << t;
            ASSERT_EQ(editor->InfoTextMode, kInfoMessage) << "after tick " << t;
        }
        tick();
        EXPECT_EQ(editor->InfoTextMode, kInfoStatus) << "the report ends after its 50 ticks";
        tick();
        EXPECT_TRUE(editor->getInfoText().contains("BPM")) << editor->getInfoText();

        if (c.shuffleAfter < 0)
        {
            EXPECT_TRUE(samePattern(synth().patternBank[12], before));
        }
        else
        {
            EXPECT_EQ(synth().patternBank[12].getShuffle(), c.shuffleAfter);
            expectLoaded(synth().patternBank[12], 6, 2, "the good file");
        }
    }
}

TEST_F(MenuFileCommands, PatternChooserStartsInTheFolderOfAFileOfAnotherKind)
{
    build();
    // the analyser's chooser makes a WAV the last file
    const juce::File wav = scratch.file("loops/bassline.wav");
    writeWav(wav);
    CPatternAnalyzer* analyser = editor->getAnalyzerView();
    ASSERT_NE(analyser, nullptr);
    analyser->controlClicked(CPatternAnalyzer::kLoad);
    dialogs.answer({ wav });
    ASSERT_EQ(editor->lastChosenFile, wav);

    for (int id : { kMenuLoadPattern, kMenuSavePattern })
    {
        run(id);
        EXPECT_EQ(dialogs.lastRequest().startLocation, scratch.file("loops")) << "id " << id;
        dialogs.answer({});
    }

    // the pattern's own name, when it names a file of another kind, gives its folder too
    synth().currentPattern = 9;
    processor->PatternNames[9] = scratch.file("songs/take.wav").getFullPathName();
    run(kMenuLoadPattern);
    EXPECT_EQ(dialogs.lastRequest().startLocation, scratch.file("songs"));
    dialogs.answer({});

    // a pattern file is still filled in, in any case
    processor->PatternNames[9] = scratch.file("songs/TAKE.PAT").getFullPathName();
    run(kMenuLoadPattern);
    EXPECT_EQ(dialogs.lastRequest().startLocation, scratch.file("songs/TAKE.PAT"));
    dialogs.answer({});
}

// ---------------------------------------------------------------- repaint after a menu or chooser

TEST_F(MenuFileCommands, ClosingTheMenuOrAChooserRepaintsTheWindow)
{
    ASSERT_TRUE(ignoreXErrors());
    build();
    editor->stopTimer();   // nothing else asks for a repaint
    // The window: a frame around the panel, as the standalone program draws one. One recorder
    // in the panel's bottom-left corner and one in the frame below it, where neither the menu
    // (below the status display) nor a chooser reaches.
    juce::Component window;
    constexpr int border = 4;
    window.setBounds(20, 20, editor->getWidth() + 2 * border, editor->getHeight() + 2 * border);
    window.addAndMakeVisible(*editor);
    editor->setTopLeftPosition(border, border);
    PaintRecorder inPanel, inFrame;
    inPanel.setBounds(0, editor->getHeight() - 8, 8, 8);
    editor->addAndMakeVisible(inPanel);
    inFrame.setBounds(0, window.getHeight() - border, 8, border);
    window.addAndMakeVisible(inFrame);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);

    auto deliver = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(0); };
    auto settle = [&]
    {
        for (int i = 0; i < 200; ++i)
            deliver();
        peer->performAnyPendingRepaintsNow();
        inPanel.paints = 0;
        inFrame.paints = 0;
    };
    // whether both corners are painted while at most `messages` messages are delivered
    auto paintedWithin = [&](int messages)
    {
        for (int i = 0; i <= messages; ++i)
        {
            peer->performAnyPendingRepaintsNow();
            if (inPanel.paints > 0 && inFrame.paints > 0)
                return true;
            deliver();
        }
        return false;
    };

    // the real menu, dismissed
    settle();
    editor->showOptionMenu();
    ASSERT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE(paintedWithin(500)) << "after the menu";

    // a command chosen in the menu
    settle();
    editor->optionMenuClosed(kMenuMidiOutput);
    EXPECT_TRUE(paintedWithin(0)) << "after a menu item";

    // a file chooser of the menu, cancelled and answered
    settle();
    run(kMenuSaveMidiMap);
    EXPECT_TRUE(dialogs.hasOpenChooser());
    dialogs.answer({});
    EXPECT_TRUE(paintedWithin(0)) << "after a cancelled chooser";
    settle();
    run(kMenuSaveMidiMap);
    dialogs.answer({ scratch.file("map") });
    EXPECT_TRUE(paintedWithin(0)) << "after a chosen file";

    // the analyser's chooser
    settle();
    editor->getAnalyzerView()->controlClicked(CPatternAnalyzer::kLoad);
    dialogs.answer({});
    EXPECT_TRUE(paintedWithin(0)) << "after the analyser's chooser";

    window.removeFromDesktop();
    window.removeChildComponent(editor.get());
}

// ---------------------------------------------------------------- MIDI learn

TEST_F(MenuFileCommands, MidiLearnStartsAimedAtNothing)
{
    processor = std::make_unique<PluginProcessor>();
    processor->parameterObjects[kParameterIndexVCANoiseLevel]->setValueNotifyingHost(0.3f);
    editor = std::make_unique<PluginEditor>(*processor);
    editor->setFileDialogs(&dialogs);
    EXPECT_EQ(processor->midiLearnTarget, -1);

    // right after opening the version text is shown; learn replaces it on the next tick
    ASSERT_EQ(editor->InfoTextMode, kInfoVersion);
    run(kMenuMidiLearn);
    ASSERT_EQ(processor->midiLearnActive, 1);
    editor->timerCallback();
    EXPECT_EQ(editor->getInfoText(), "Touch a parameter");

    // the first controller moved binds nothing and moves nothing
    int ccMap[128];
    std::copy(std::begin(processor->MidiCCMap), std::end(processor->MidiCCMap), ccMap);
    processor->handleMidiEvent(juce::MidiMessage::controllerEvent(1, 20, 100));
    EXPECT_TRUE(std::equal(std::begin(ccMap), std::end(ccMap), std::begin(processor->MidiCCMap)));
    EXPECT_FLOAT_EQ(processor->parameterObjects[kParameterIndexVCANoiseLevel]->getValue(), 0.3f);

    // touching a knob aims it
    CBitmapSlider* cutoff = editor->findPanelControl("cutoffKnob");
    ASSERT_NE(cutoff, nullptr);
    cutoff->setValue(0.75, juce::sendNotificationSync);
    EXPECT_EQ(processor->midiLearnTarget, kParameterIndexCutoff);
    processor->handleMidiEvent(juce::MidiMessage::controllerEvent(1, 20, 127));
    EXPECT_EQ(processor->MidiCCMap[20], kParameterIndexCutoff);

    // learn switched off gives the status line back at once
    run(kMenuMidiLearn);
    editor->timerCallback();
    EXPECT_TRUE(editor->getInfoText().contains("BPM")) << editor->getInfoText();
}
