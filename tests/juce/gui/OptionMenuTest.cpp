// The option menu as it would open: every item's id, label, tick and enabled state for a few
// states of the plug-in, looked up by id through the sub-menus.
#include "MenuTestSupport.h"

#include "MenuCommand.h"

#include <map>
#include <set>

using namespace menutest;

namespace
{

// One row of the menu as it should open: the item's id, its exact label, and whether it is enabled
// and ticked.
struct Expected
{
    int id;
    const char* label;
    bool enabled;
    bool ticked;
};

// Looks each row's id up through the sub-menus and checks label, enabled state and tick. An
// ASSERT_TRUE failure returns from this helper, so if one id is missing the later rows go
// unchecked while the test goes on.
void expectItems(const juce::PopupMenu& menu, std::initializer_list<Expected> rows)
{
    for (const auto& row : rows)
    {
        const MenuEntry item = findItem(menu, row.id);
        ASSERT_TRUE(item.found) << "id " << row.id;
        // The count of matches must be 1, so an id that shows up twice fails here even when its
        // first copy looks right.
        EXPECT_EQ(item.count, 1) << "id " << row.id;
        // Labels are written as UTF-8 literals and decoded before comparing, so multi-byte text
        // compares by characters.
        EXPECT_EQ(item.text, juce::String::fromUTF8(row.label)) << "id " << row.id;
        EXPECT_EQ(item.enabled, row.enabled) << "id " << row.id;
        EXPECT_EQ(item.ticked, row.ticked) << "id " << row.id;
    }
}

// The ticked ones among the ids.
std::set<int> tickedAmong(const juce::PopupMenu& menu, std::initializer_list<int> ids)
{
    // A set, so the order of the ids given does not matter. Comparing it with an expected set also
    // fails on an extra tick, not only on a missing one.
    std::set<int> ticked;
    for (int id : ids)
        if (findItem(menu, id).ticked)
            ticked.insert(id);
    return ticked;
}

// Adds nothing of its own. build(), menu(), editor and processor all come from EditorFixture.
class OptionMenu : public EditorFixture
{
};

TEST_F(OptionMenu, FreshInstanceShowsTheDefaults)
{
    build();
    // Both file scans must finish before the menu is built, so skin item 100 in the rows below
    // comes from a completed scan.
    ASSERT_TRUE(waitForScan(editor->getSkinList()));
    ASSERT_TRUE(waitForScan(editor->getPatternList()));
    // outline() writes ids in order, "|" for a separator and Title{...} for a sub-menu, as the
    // expected string below shows.
    const juce::PopupMenu m = menu();

    // Main menu, its sub-menus in table order, separators only between groups.
    EXPECT_EQ(outline(m),
              "1 2 | 3 4 5 6 | 7 8 | 10 11 12 13 14 15 | 16 17 18 | 19 "
              "Pattern Timing{21 22 23 24 25 20} | 30 Skin{100 | 28 27 29 33} | View{63 64 65 66 67} | "
              "Emulation Engine{41 48 43 45 | 60 61 62 58 52 53 59 | 54 55 38}");

    // In a fresh instance only Undo and the two defect items are disabled. Exactly six items are
    // ticked: swing 50%, the sticker, Classic, ZEL3.3 (Model 1), VCO Model 2 and VCA Clicks.
    expectItems(m, {
        { 1, "Load Pattern", true, false },
        { 2, "Save Pattern", true, false },
        { 3, "Copy Pattern", true, false },
        { 4, "Paste Pattern", true, false },
        { 5, "Repeat Steps", true, false },
        { 6, "Undo", false, false },
        { 7, "MIDI Mode: Pattern", true, false },
        { 8, "Sync Mode: Host", true, false },
        { 10, "Activate MIDI Learn", true, false },
        { 11, "Activate MIDI Key Learn", true, false },
        { 12, "Reset MIDI Learn", true, false },
        { 13, "Load MidiCC Map", true, false },
        { 14, "Save MidiCC Map", true, false },
        { 15, "MIDI Output [VST]", true, false },
        { 16, "Import TB-03 Pattern", true, false },
        { 17, "Load Tuning File", true, false },
        { 18, "Export Reason .repatch", true, false },
        { 19, "Export Pattern as MIDI", true, false },
        { 21, "MPC Swing 50%", true, true },
        { 22, "MPC Swing 66%", true, false },
        { 23, "MPC Swing 75%", true, false },
        { 24, "MPC Swing 80%", true, false },
        { 25, "MPC Swing 100%", true, false },
        { 20, "Pattern Triplet", true, false },
        { 30, "Select skin [Now ZEL3-DevuvaZad-2]", true, false },
        { 100, "ZEL3-DevuvaZad-2", true, false },   // the installed default skin
        { 28, "Small GUI Size", true, false },
        { 27, "Default GUI Size", true, false },
        { 29, "Large GUI Size", true, false },
        { 33, "Show Sticker", true, true },
        { 63, "Classic", true, true },
        { 64, "Grid", true, false },
        { 65, "Analyzer", true, false },
        { 66, "Randomizer", true, false },
        { 67, "Setup", true, false },
        { 41, "ZEL2", true, false },
        { 48, "ZEL3.2", true, false },
        { 43, "ZEL3.3 (Model 1)", true, true },
        { 45, "ZEL3.3 (Model 2)", true, false },
        { 60, "VCO Model 1", true, false },
        { 61, "VCO Model 2", true, true },
        { 62, "VCO Model 3", true, false },
        { 58, "VCO Vibrato", true, false },
        { 52, "VCA Clicks", true, true },
        { 53, "VCA Noise", true, false },
        { 59, "VCO Phase Reset", true, false },
        { 54, "Defect Slide (C35)", false, false },
        { 55, "Defect Accent Capacitor (C13)", false, false },
        { 38, "Output Limiter: On", true, false },
    });
    // With no MTS-ESP master the item is left out entirely, not shown disabled.
    EXPECT_FALSE(findItem(m, kMenuUseMtsEsp).found);
}

// No scan is awaited here, so only the fixed ids are checked; skin ids from 100 up depend on the
// scan.
TEST_F(OptionMenu, ItemsSitInTheirSubMenus)
{
    build();
    const juce::PopupMenu m = menu();
    const struct { const char* title; std::vector<int> ids; } groups[] = {
        { "Pattern Timing", { 21, 22, 23, 24, 25, 20 } },
        { "Skin", { 28, 27, 29, 33 } },
        { "View", { 63, 64, 65, 66, 67 } },
        { "Emulation Engine", { 41, 48, 43, 45, 60, 61, 62, 58, 52, 53, 59, 54, 55, 38 } },
    };
    for (const auto& group : groups)
    {
        // ASSERT_NE ends the test if a sub-menu is missing, since the lookups below would
        // dereference null.
        const juce::PopupMenu* sub = findSubMenu(m, group.title);
        ASSERT_NE(sub, nullptr) << group.title;
        for (int id : group.ids)
            EXPECT_TRUE(findItem(*sub, id).found) << group.title << " " << id;
    }
    // "Select skin" stays in the main menu, outside the "Skin" sub-menu
    EXPECT_FALSE(findItem(*findSubMenu(m, "Skin"), kMenuSelectSkinFile).found);
}

TEST_F(OptionMenu, UndoNamesTheRandomise)
{
    build();
    // Storing an undo step enables Undo and appends the stored action's name to the label.
    editor->storeUndo(current(), "Randomize Pattern");
    expectItems(menu(), { { 6, "Undo Randomize Pattern", true, false } });
}

TEST_F(OptionMenu, EngineTicksAndDefectItems)
{
    build();
    // The defect flags stay fixed across the loop, so the ticks on 54 (on) and 55 (off) never
    // change. Only their enabled state follows the engine.
    processor->DefectSlide = 1;
    processor->DefectAccent = 0;
    // Only engines 0, 7, 2 and 4 tick one of the four engine items, and only engine 4 enables the
    // defect items. Engines 1, 3, 5, 6 and 8 tick none.
    const struct { int engine; std::set<int> ticked; bool defectsEnabled; } cases[] = {
        { 0, { 41 }, false }, { 7, { 48 }, false }, { 2, { 43 }, false }, { 4, { 45 }, true },
        { 1, {}, false },     { 3, {}, false },     { 5, {}, false },     { 6, {}, false },
        { 8, {}, false },
    };
    for (const auto& c : cases)
    {
        // Each case builds a new menu after setting the engine, so the ticks reflect that engine
        // alone.
        processor->EmulationEngine = c.engine;
        const juce::PopupMenu m = menu();
        EXPECT_EQ(tickedAmong(m, { 41, 48, 43, 45 }), c.ticked) << "engine " << c.engine;
        EXPECT_EQ(findItem(m, 54).enabled, c.defectsEnabled) << "engine " << c.engine;
        EXPECT_EQ(findItem(m, 55).enabled, c.defectsEnabled) << "engine " << c.engine;
        EXPECT_TRUE(findItem(m, 54).ticked);
        EXPECT_FALSE(findItem(m, 55).ticked);
    }
}

TEST_F(OptionMenu, SwingAndTripletTicksFollowTheCurrentPattern)
{
    build();
    // The ticks follow the pattern at currentPattern, here slot 9 of the bank.
    synth().currentPattern = 9;
    // Shuffle 0, 8, 16, 32 and 64 each tick one swing item, 21 to 25. Values in between (12) or
    // beyond (127) tick none. The triplet item 20 is ticked on its own, whatever the shuffle.
    const struct { int shuffle; bool triplet; std::set<int> ticked; } cases[] = {
        { 0, false, { 21 } },  { 8, false, { 22 } },  { 16, true, { 23, 20 } }, { 32, false, { 24 } },
        { 64, false, { 25 } }, { 12, false, {} },     { 20, true, { 20 } },     { 127, false, {} },
    };
    for (const auto& c : cases)
    {
        synth().patternBank[9].setShuffle(c.shuffle);
        synth().patternBank[9].setTriplet(c.triplet);
        EXPECT_EQ(tickedAmong(menu(), { 21, 22, 23, 24, 25, 20 }), c.ticked) << "shuffle " << c.shuffle;
    }
    // another pattern's timing does not count
    synth().patternBank[9].setShuffle(0);
    // Slot 10 gets a shuffle and triplet that would tick 22 and 20, but with slot 9 at shuffle 0
    // only 21 is ticked.
    synth().patternBank[10].setShuffle(8);
    synth().patternBank[10].setTriplet(true);
    EXPECT_EQ(tickedAmong(menu(), { 21, 22, 23, 24, 25, 20 }), std::set<int>({ 21 }));
}

TEST_F(OptionMenu, SettingsGiveLabelsAndTicks)
{
    build();
    using Field = int PluginProcessor::*;
    // A pointer to an int member of the processor lets one loop set a different setting in each
    // case. Several values can map to one label: MidiMode 1 and 2 both give "Note", SyncMode 0 and
    // 2 both give "Midi Trigger", and OutputClipping 5 gives "On".
    const struct { Field field; int value; int id; const char* label; bool ticked; } cases[] = {
        { &PluginProcessor::MidiMode, 1, 7, "MIDI Mode: Note", false },
        { &PluginProcessor::MidiMode, 2, 7, "MIDI Mode: Note", false },
        { &PluginProcessor::MidiMode, 0, 7, "MIDI Mode: Pattern", false },
        { &PluginProcessor::SyncMode, 0, 8, "Sync Mode: Midi Trigger", false },
        { &PluginProcessor::SyncMode, 2, 8, "Sync Mode: Midi Trigger", false },
        { &PluginProcessor::SyncMode, 1, 8, "Sync Mode: Host", false },
        { &PluginProcessor::midiLearnActive, 1, 10, "Activate MIDI Learn", true },
        { &PluginProcessor::midiKeyLearnActive, 3, 11, "Activate MIDI Key Learn", true },
        { &PluginProcessor::MidiOutput, 1, 15, "MIDI Output [VST]", true },
        { &PluginProcessor::TuningMode, 1, 17, "Load Tuning File", true },
        { &PluginProcessor::TuningMode, -1, 17, "Load Tuning File", false },
        { &PluginProcessor::ShowSticker, 0, 33, "Show Sticker", false },
        { &PluginProcessor::UseVibrato, 1, 58, "VCO Vibrato", true },
        { &PluginProcessor::VCAClicks, 0, 52, "VCA Clicks", false },
        { &PluginProcessor::VCAClicks, -1, 52, "VCA Clicks", true },
        { &PluginProcessor::VCANoise, 2, 53, "VCA Noise", true },
        { &PluginProcessor::VCOPhaseReset, 1, 59, "VCO Phase Reset", true },
        { &PluginProcessor::OutputClipping, 0, 38, "Output Limiter: Off", false },
        { &PluginProcessor::OutputClipping, 5, 38, "Output Limiter: On", false },
    };
    for (const auto& c : cases)
    {
        // Each case saves the field and restores it after its checks, so one case's value cannot
        // change the label or tick checked by a later case.
        const int before = (*processor).*(c.field);
        (*processor).*(c.field) = c.value;
        const MenuEntry item = findItem(menu(), c.id);
        EXPECT_EQ(item.text, c.label) << "id " << c.id << " value " << c.value;
        EXPECT_EQ(item.ticked, c.ticked) << "id " << c.id << " value " << c.value;
        // Every item in this table is enabled whatever the setting's value.
        EXPECT_TRUE(item.enabled);
        (*processor).*(c.field) = before;
    }

    // VCOMode 3 ticks none of the three model items. The last value set is left in place after the
    // loop.
    const struct { int mode; std::set<int> ticked; } models[] = { { 0, { 60 } }, { 1, { 61 } }, { 2, { 62 } }, { 3, {} } };
    for (const auto& c : models)
    {
        processor->VCOMode = c.mode;
        EXPECT_EQ(tickedAmong(menu(), { 60, 61, 62 }), c.ticked) << "VCO mode " << c.mode;
    }
}

TEST_F(OptionMenu, MtsItemOnlyWithAConnectedMaster)
{
    build();
    // this machine has no MTS-ESP master: the processor's client answers "none"
    juce::PopupMenu m = menu();
    EXPECT_FALSE(findItem(m, kMenuUseMtsEsp).found);
    EXPECT_NE(outline(m).find("15 | 16"), std::string::npos);

    juce::String name = "Werckmeister III";
    bool connected = true;
    // The probe captures name and connected by reference, so changing them later alters the next
    // menu() without installing a new probe.
    editor->mtsMasterProbe = [&](juce::String& scaleName)
    {
        scaleName = name;
        return connected;
    };
    // useMTS 0 leaves item 39 unticked; the value 2 below ticks it.
    processor->useMTS = 0;
    m = menu();
    expectItems(m, { { 39, "Use MTS-ESP (Werckmeister III)", true, false } });
    // Item 39 joins the group that ends with 15; the separator stays before 16.
    EXPECT_NE(outline(m).find("15 39 | 16"), std::string::npos);
    // Inserting the item does not displace the sub-menus that follow.
    EXPECT_TRUE(findSubMenu(m, "View") != nullptr);

    processor->useMTS = 2;
    expectItems(menu(), { { 39, "Use MTS-ESP (Werckmeister III)", true, true } });

    // a long scale name is cut to 79 characters
    name = juce::String::repeatedString("0123456789", 10);
    // A 100-character name is shown as its first 79 characters: seventy from the repeats plus
    // "012345678", then the closing bracket.
    const juce::String shown = "Use MTS-ESP (" + juce::String::repeatedString("0123456789", 7) + "012345678)";
    EXPECT_EQ(findItem(menu(), kMenuUseMtsEsp).text, shown);

    // Once the probe reports no master, item 39 disappears and the separator again follows 15
    // directly.
    connected = false;
    m = menu();
    EXPECT_FALSE(findItem(m, kMenuUseMtsEsp).found);
    EXPECT_NE(outline(m).find("15 | 16"), std::string::npos);
}

TEST_F(OptionMenu, Zel2SkinDisablesTheViews)
{
    const juce::File data = testDataFolder();
    // Both files are written before build(), so the editor starts with the small skin named in
    // Gui.ini.
    ASSERT_TRUE(data.getChildFile("tiny.skn").replaceWithText("NAME \"tiny\"\r\nBACKGROUND \"\" , 0,0,640,400\r\n"));
    ASSERT_TRUE(data.getChildFile("Gui.ini").replaceWithText("Skin = \"tiny.skn\"\r\n"));
    build();
    // With this skin all five view items are disabled and unticked. The skin items stay enabled
    // and show the skin's name.
    ASSERT_TRUE(editor->isZel2Skin());
    ASSERT_TRUE(waitForScan(editor->getSkinList()));
    const juce::PopupMenu m = menu();
    expectItems(m, {
        { 63, "Classic", false, false },
        { 64, "Grid", false, false },
        { 65, "Analyzer", false, false },
        { 66, "Randomizer", false, false },
        { 67, "Setup", false, false },
        { 30, "Select skin [Now tiny]", true, false },
        { 100, "tiny", true, false },
    });
}

TEST_F(OptionMenu, ExactlyTheVisibleViewIsTicked)
{
    build();
    for (int view = 0; view < 5; ++view)
    {
        // The view index is stored as a float knob value. timerCallback applies it before the menu
        // reads it, so view 2 ticks 65 and nothing else.
        processor->PatternKnob = static_cast<float>(view);
        editor->timerCallback();
        std::set<int> expected { 63 + view };
        EXPECT_EQ(tickedAmong(menu(), { 63, 64, 65, 66, 67 }), expected) << "view " << view;
    }
}

TEST_F(OptionMenu, FileListsGiveSkinAndPatternItems)
{
    const juce::File data = testDataFolder();
    const juce::File patterns = data.getChildFile("Patterns");
    // The .txt file is not listed. The three skin files are labelled without their extension and
    // ordered ignoring case (Alpha, beta, gamma), with the installed default after them at 103.
    for (const char* name : { "gamma.skn", "Alpha.zel3skin", "beta.zel2skin", "notaskin.txt" })
        ASSERT_TRUE(data.getChildFile(name).replaceWithText("Skin = \"x\"\r\n"));
    // Pattern ids start at 1000. "acid.line.pat" is labelled "acid.line", so only the last
    // extension is dropped.
    ASSERT_TRUE(writePatternFile(patterns.getChildFile("acid.line.pat"), makePattern(4, 1), 0.5f, 0.5f));
    ASSERT_TRUE(writePatternFile(patterns.getChildFile("b.pat"), makePattern(5, 2), 0.5f, 0.5f));
    build();
    ASSERT_TRUE(waitForScan(editor->getSkinList()));
    ASSERT_TRUE(waitForScan(editor->getPatternList()));
    const juce::PopupMenu m = menu();

    expectItems(m, {
        { 100, "Alpha", true, false },
        { 101, "beta", true, false },
        { 102, "gamma", true, false },
        { 103, "ZEL3-DevuvaZad-2", true, false },
        { 1000, "acid.line", true, false },
        { 1001, "b", true, false },
    });
    // Nothing at 104 or 1002: exactly four skins and two patterns are listed.
    EXPECT_FALSE(findItem(m, 104).found);
    EXPECT_FALSE(findItem(m, 1002).found);
    // the skins open their sub-menu, a separator before the sizes; the patterns end the main menu
    const std::string shape = outline(m);
    EXPECT_NE(shape.find("Skin{100 101 102 103 | 28 27 29 33}"), std::string::npos) << shape;
    // The last eleven characters show the two patterns after the final sub-menu's closing brace.
    EXPECT_EQ(shape.substr(shape.size() - 11), "} 1000 1001") << shape;
    data.getChildFile("notaskin.txt").deleteFile();
}

TEST_F(OptionMenu, SkinListStopsAt99AndNoIdRepeats)
{
    const juce::File data = testDataFolder();
    // 105 skin files, skin000 to skin104, more than the menu can list.
    for (int i = 0; i < 105; ++i)
        ASSERT_TRUE(data.getChildFile(juce::String::formatted("skin%03d.zel3skin", i)).replaceWithText("Skin = \"x\"\r\n"));
    const juce::File patterns = data.getChildFile("Patterns");
    for (const char* name : { "p1.pat", "p2.pat", "p3.pat" })
        ASSERT_TRUE(writePatternFile(patterns.getChildFile(name), makePattern(3, 0), 0.5f, 0.5f));
    build();
    ASSERT_TRUE(waitForScan(editor->getSkinList()));
    ASSERT_TRUE(waitForScan(editor->getPatternList()));
    // 106 files counting the default skin; the list itself is not cut.
    ASSERT_EQ(editor->getSkinList().getNumFiles(), 106);   // and the default skin, listed last
    const juce::PopupMenu m = menu();

    // Only the first 99 get items, ids 100 to 198. The checks on 199 to 209 confirm no skin spills
    // into the ids after that range.
    for (int j = 0; j < 99; ++j)
        EXPECT_EQ(findItem(m, 100 + j).text, juce::String::formatted("skin%03d", j)) << j;
    for (int id = 199; id < 210; ++id)
        EXPECT_FALSE(findItem(m, id).found) << id;
    EXPECT_EQ(findItem(m, 1000).text, "p1");
    EXPECT_EQ(findItem(m, 1002).text, "p3");

    // Counts every id in the whole menu. 48 is the number of non-file ids in the default outline,
    // so the total is 48 + 99 skins + 3 patterns = 150, each appearing once.
    std::map<int, int> seen;
    for (int id : allItemIds(m))
        ++seen[id];
    for (const auto& [id, count] : seen)
        EXPECT_EQ(count, 1) << "id " << id;
    EXPECT_EQ(seen.size(), 48u + 99u + 3u);
}

TEST_F(OptionMenu, LongSkinNameIsCutBetweenCharacters)
{
    build();
    // The global skin name is restored right after the menu is built, before any check can fail.
    const juce::String saved = gSkinName;
    // 200 repeats of a two-byte UTF-8 letter, 400 bytes in all.
    gSkinName = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 200);   // 400 bytes
    const juce::String label = findItem(menu(), kMenuSelectSkinFile).text;
    gSkinName = saved;
    // 17 bytes of "Select skin [Now ", 117 two-byte letters, "...]"
    const juce::String expected = "Select skin [Now " + juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 117) + "...]";
    EXPECT_EQ(label, expected);
    // 17 bytes of prefix, 117 letters × 2 = 234, and 4 bytes of "...]" make 255. The cut falls
    // between letters, never inside one.
    EXPECT_EQ(label.getNumBytesAsUTF8(), 255u);
}

} // namespace
