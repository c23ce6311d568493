// The processor's files on disk: pattern and parameter files, imports, tuning and map files.
#include "PluginProcessor.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
// A temporary folder that lives as long as the object: the constructor makes a directory at a
// fresh temp-file path and the destructor deletes it with everything inside, so each test writes
// into its own empty place.
class Scratch
{
public:
    Scratch() : folder(juce::File::createTempFile("zel3x-files")) { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }
    juce::String path(const juce::String& relative) const { return folder.getChildFile(relative).getFullPathName(); }
    // Creates any missing parent folder first, then writes the text with every line ending turned
    // into CRLF, so a "\n" in a test's text reaches the file as "\r\n".
    void write(const juce::String& relative, const juce::String& text) const
    {
        folder.getChildFile(relative).getParentDirectory().createDirectory();
        folder.getChildFile(relative).replaceWithText(text, false, false, "\r\n");
    }
    juce::String read(const juce::String& relative) const { return folder.getChildFile(relative).loadFileAsString(); }
    juce::File folder;
};

// Fixture files are looked up under the folder the ZEL3X_TEST_FIXTURES macro names.
juce::String fixture(const char* relative)
{
    return juce::String(ZEL3X_TEST_FIXTURES) + "/" + relative;
}

// A file holding exactly the text (an empty text gives an empty file, not a missing one).
bool writeExactly(const juce::File& file, const char* text)
{
    // A FileOutputStream on an existing file writes after its content, so the old file is removed
    // first; the map and tuning tests reuse one file name for every case.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // The comma runs flush before the status is read, so a write that fails only on flush still
    // returns false; unlike Scratch::write, line endings stay as given.
    return out.openedOk() && out.write(text, std::strlen(text)) && (out.flush(), out.getStatus().wasOk());
}

float value(PluginProcessor& p, int index)
{
    // The normalized 0..1 value of the parameter at that index, read straight from the object.
    return p.parameterObjects[index]->getValue();
}

// A state as a host keeps it: a fresh processor's, as setUp leaves it.
juce::MemoryBlock hostStateWith(const std::function<void(PluginProcessor&, Synth303&)>& setUp)
{
    // A second processor, so the state carries values that differ from the processor under test
    // and a restore of it shows afterwards.
    PluginProcessor other;
    setUp(other, *other.getSynth());
    juce::MemoryBlock state;
    other.getStateInformation(state);
    return state;
}
} // namespace

TEST(PatternFiles, SaveAndLoadIntoAnotherSlot)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    Synth303& synth = *p->getSynth();
    Pattern& source = synth.patternBank[10];
    // Length 16 and, shifted up eight bits, shuffle 16, plus the triplet flag; the saved header
    // line reports them as Triplet 1 and Shuffle 16.
    source.header = 16u | (16u << 8) | Pattern::kTripletBit;
    for (int i = 0; i < 16; ++i)
    {
        source.steps[i].pitch = static_cast<int8_t>(i);
        // Every step is gated; odd steps add accent and even ones slide, so step 0 is saved as "0
        // 0 0 0 1 1".
        source.steps[i].flags = static_cast<uint8_t>(kStepGate | (i % 2 ? kStepAccent : kStepSlide));
    }
    synth.currentPattern = 10;
    p->parameterObjects[kParameterIndexCutoff]->setValue(0.25f);
    const juce::String file = scratch.path("my.patterns/acid.pat");
    // The folder name holds a dot, so the ".param" must be named by replacing the file's own
    // extension, landing beside it as "acid.param".
    scratch.folder.getChildFile("my.patterns").createDirectory();
    ASSERT_TRUE(p->savePatternFile(source, file));
    // A save records the file's full path as the saved slot's name.
    EXPECT_EQ(p->PatternNames[10], file);
    EXPECT_TRUE(scratch.read("my.patterns/acid.pat").startsWith("; ZEL3 Meta tag: 2147487760\r\n; Triplet: 1.000000 Shuffle: 16.000000 \r\n0 0 0 0 1 1\r\n"));
    // The companion file lists parameters by name in index order with eight decimals, so Tuning
    // comes before Cutoff.
    EXPECT_TRUE(scratch.read("my.patterns/acid.param").startsWith("\"Tuning\" = 0.50000000\r\n\"Cutoff\" = 0.25000000\r\n"));

    Pattern& target = synth.patternBank[20];
    // Steps past 16 are marked with -9 and the length set to 40, showing that a load overwrites
    // only as many steps as the file holds and replaces the whole header.
    for (int i = 0; i < 64; ++i)
        target.steps[i].pitch = -9;
    target.header = 40;
    synth.currentPattern = 20;
    // Cutoff is moved away so the load must bring 0.25 back from the ".param".
    p->parameterObjects[kParameterIndexCutoff]->setValue(0.75f);
    ASSERT_TRUE(p->loadPatternFile(target, file));
    EXPECT_EQ(target.header, source.header);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(target.steps[i].pitch, source.steps[i].pitch);
        EXPECT_EQ(target.steps[i].flags, source.steps[i].flags);
    }
    // The 16-step file leaves steps 16 to 63 as they were.
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(target.steps[i].pitch, -9);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.25f);   // from the ".param" file
    EXPECT_EQ(p->PatternNames[20], file);
}

TEST(PatternFiles, FailedSaveAndLoadChangeNothing)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    Synth303& synth = *p->getSynth();
    p->PatternNames[0] = "old name";
    // The folder does not exist, so the write fails and the slot's name is not replaced.
    EXPECT_FALSE(p->savePatternFile(synth.patternBank[0], scratch.path("no/such/folder/x.pat")));
    EXPECT_EQ(p->PatternNames[0], "old name");

    Pattern& pattern = synth.patternBank[0];
    pattern.header = 12u | (9u << 8) | Pattern::kTripletBit;
    // A ".param" sits beside a missing ".pat": the load fails and the cutoff stays, so the
    // parameter file applies only when its pattern loads.
    scratch.write("x.param", "\"Cutoff\" = 0.125\r\n");
    const float cutoff = value(*p, kParameterIndexCutoff);
    EXPECT_FALSE(p->loadPatternFile(pattern, scratch.path("x.pat")));
    EXPECT_EQ(pattern.header, 12u | (9u << 8) | Pattern::kTripletBit);
    EXPECT_EQ(value(*p, kParameterIndexCutoff), cutoff);
    EXPECT_EQ(p->PatternNames[0], "old name");
}

TEST(PatternFiles, HeaderValuesLockAndVolume)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    Pattern& pattern = p->getSynth()->getCurrentPattern();
    // Shuffle 300 arrives as 44 (300 - 256) above the length, and Triplet 3, being non-zero, sets
    // the triplet flag.
    scratch.write("a.pat", "; ZEL3 Meta tag: 2\n; Tune: 0.75 Cutoff: 0.125 Waveform: 1 Shuffle: 300 Triplet: 3\n1 0 0 0 0 1\n2 0 0 0 0 1\n");
    juce::String param = "\"Volume\" = 0.01\r\n";
    const char* names[] = { "Tuning", "Cutoff", "Resonance", "Envmod", "Decay", "Accent", "Volume", "Waveform",
                            "Highpass", "Drive", "Distort", "Dist Mode", "Reso Trim", "Gate Trim", "Detune",
                            "Bass Boost", "VCF Trim", "Treble Boost", "Pregain", "Noise Level", "VCO Flutter" };
    // Volume first, then 20 entries: one that names no parameter in place of "Tuning".
    for (int i = 0; i < 21; ++i)
        if (i != kParameterIndexVolume)
            param << "\"" << (i == kParameterIndexTuning ? "Nothing" : names[i]) << "\" = 0.4\r\n";
    param << "\"Volume\" = 0.02\r\n";
    scratch.write("a.param", param);

    // With PatternLock set the header's sound values (Tune, Cutoff, Waveform) are skipped, while
    // the ".param" is still read, which is why Cutoff becomes 0.4.
    p->PatternLock = 1;
    const float tuning = value(*p, kParameterIndexTuning);
    const float volume = value(*p, kParameterIndexVolume);
    ASSERT_TRUE(p->loadPatternFile(pattern, scratch.path("a.pat")));
    EXPECT_EQ(pattern.header, 2u | (44u << 8) | Pattern::kTripletBit);
    EXPECT_EQ(value(*p, kParameterIndexTuning), tuning);     // locked: no sound values
    EXPECT_EQ(value(*p, kParameterIndexVolume), volume);     // never from a parameter file
    // The 20 entries after "Volume" are read; the 22nd entry is beyond the 21 counted.
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexResonance), 0.4f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexVCOFlutter), 0.4f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.4f);

    // Without the ".param" and unlocked, the header values alone set Tuning, Cutoff and Waveform.
    scratch.folder.getChildFile("a.param").deleteFile();
    p->PatternLock = 0;
    ASSERT_TRUE(p->loadPatternFile(pattern, scratch.path("a.pat")));
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexTuning), 0.75f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.125f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexWaveform), 1.0f);

    // No header values: shuffle and triplet are cleared.
    scratch.write("b.pat", "; ZEL3 Meta tag: 2147484417\n5 0 0 0 0 1\n");
    ASSERT_TRUE(p->loadPatternFile(pattern, scratch.path("b.pat")));
    EXPECT_EQ(pattern.header, 1u);
}

TEST(PatternFiles, ImportsChosenByExtension)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    Synth303& synth = *p->getSynth();

    // A ".seq" file in a folder whose name holds ".ph" and ".tb" is read as a TD-3 pattern.
    const juce::File seq(fixture("imports/pattern.seq"));
    const juce::File odd = scratch.folder.getChildFile("songs.ph.tb/x.seq");
    odd.getParentDirectory().createDirectory();
    ASSERT_TRUE(seq.copyFileTo(odd));
    synth.currentPattern = 3;
    // A copy of slot 1, to show the import writes only the current slot, 3.
    const Pattern bank1 = synth.patternBank[1];
    EXPECT_TRUE(p->importPatternFile(odd.getFullPathName()));
    EXPECT_EQ(synth.patternBank[3].header, 8u | Pattern::kTripletBit);
    EXPECT_EQ(std::memcmp(&synth.patternBank[1], &bank1, sizeof(Pattern)), 0);

    // A ".txt" name is not a kind of import the processor takes.
    EXPECT_FALSE(p->importPatternFile(scratch.path("x.txt")));
    EXPECT_TRUE(p->importPatternFile(fixture("imports/import.pat")));
    EXPECT_EQ(synth.patternBank[3].header, 0x80000504u);

    // ReBirth: knobs unless locked, patterns always.
    p->PatternLock = 1;
    const float cutoff = value(*p, kParameterIndexCutoff);
    EXPECT_TRUE(p->importPatternFile(fixture("imports/song.rbs")));
    EXPECT_EQ(value(*p, kParameterIndexCutoff), cutoff);
    // The song fills several slots, 0 with length 4 and 32 with length 3, whatever the lock.
    EXPECT_EQ(synth.patternBank[0].header & Pattern::kLengthMask, 4u);
    EXPECT_EQ(synth.patternBank[32].header & Pattern::kLengthMask, 3u);
    p->PatternLock = 0;
    // Called directly rather than through importPatternFile; unlocked, the song's knobs set the
    // parameters, a knob position on a 0 to 127 scale becoming position / 127, as 64 gives 64 /
    // 127 for Resonance.
    p->importRbsFile(fixture("imports/song.rbs"));
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexTuning), 1.0f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.0f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexResonance), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(value(*p, kParameterIndexWaveform), 1.0f);
}

TEST(TuningAndMapFiles, LoadSaveAndFailures)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    // Note 70 is absent from the partial file, so its frequency must survive the load.
    const double note70 = p->TuningTable[70];
    // A missing tuning file returns false.
    EXPECT_FALSE(p->loadTuningFile(scratch.path("missing.tun")));
    ASSERT_TRUE(p->loadTuningFile(fixture("tuning/partial.tun")));
    EXPECT_DOUBLE_EQ(p->TuningTable[69], 440.5);
    EXPECT_DOUBLE_EQ(p->TuningTable[60], 261.5);
    EXPECT_DOUBLE_EQ(p->TuningTable[70], note70);

    for (int i = 0; i < 128; ++i)
    {
        // Multiples of 7 hold i % 21 in the CC map and multiples of 5 hold i % 54 in the key map,
        // every other entry -1, so a round trip must keep both values and gaps.
        p->MidiCCMap[i] = i % 7 == 0 ? i % 21 : -1;
        p->MidiKeyMap[i] = i % 5 == 0 ? i % 54 : -1;
    }
    ASSERT_TRUE(p->writeMidiMapFile(scratch.path("all.map")));
    // A fresh processor reads the file, so equal maps can only come from the file.
    auto q = std::make_unique<PluginProcessor>();
    ASSERT_TRUE(q->readMidiMapFile(scratch.path("all.map")));
    EXPECT_EQ(std::memcmp(p->MidiCCMap, q->MidiCCMap, sizeof(p->MidiCCMap)), 0);
    EXPECT_EQ(std::memcmp(p->MidiKeyMap, q->MidiKeyMap, sizeof(p->MidiKeyMap)), 0);

    // A failed read keeps q's maps: CC entry 7 still holds 7 % 21 = 7 from the round trip.
    EXPECT_FALSE(q->readMidiMapFile(scratch.path("missing.map")));
    EXPECT_EQ(q->MidiCCMap[7], 7);
    // A map that loads replaces the whole table: entries the file does not set become -1, as CC 7
    // does.
    ASSERT_TRUE(q->readMidiMapFile(fixture("tuning/small.map")));
    EXPECT_EQ(q->MidiCCMap[0], 5);
    EXPECT_EQ(q->MidiCCMap[7], -1);
    EXPECT_EQ(q->MidiKeyMap[1], 3);
    EXPECT_FALSE(q->writeMidiMapFile(scratch.path("no/folder/x.map")));
}

// Only a file that holds a map replaces the maps: one without a "MidiMapSize" entry from 1 to
// 128 is refused and every assignment stays.
TEST(TuningAndMapFiles, MapFileWithoutAMapIsRefused)
{
    Scratch scratch;
    // As the cases show, a map is "MidiMapSize = N" with spaces around "=" and N from 1 to 128,
    // then N CC entries followed by N key entries, split by spaces or line breaks; "size 2" thus
    // gives CC 5, 7 and keys -1, 3, and a valid size line still counts after a bad one.
    const struct
    {
        const char* name;
        const char* text;
        bool loads;
        int cc0, cc1, key0, key1;   // after a load; every other entry is then -1
    } cases[] = {
        { "size 0", "MidiMapSize = 0\n5 7 1 3\n", false, 0, 0, 0, 0 },
        { "size 129", "MidiMapSize = 129\n5 7 1 3\n", false, 0, 0, 0, 0 },
        { "empty file", "", false, 0, 0, 0, 0 },
        { "no map key", "Skin = 3\nEmulationEngine = 2\n", false, 0, 0, 0, 0 },
        { "commented out", "; MidiMapSize = 2\n5 7 1 3\n", false, 0, 0, 0, 0 },
        { "equals against the key", "MidiMapSize= 2\n5 7 1 3\n", false, 0, 0, 0, 0 },
        { "a tuning file", "note 69 = 440.5\n", false, 0, 0, 0, 0 },
        { "size 2", "MidiMapSize = 2\n5\n7\n-1\n3\n", true, 5, 7, -1, 3 },
        { "size 1", "MidiMapSize = 1\n9 8\n", true, 9, -1, 8, -1 },
        { "a bad size, then a good one", "MidiMapSize = 0\nMidiMapSize = 1\n4 6\n", true, 4, -1, 6, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<PluginProcessor>();
        // Every entry gets a recognisable value, so a refused file is seen to leave both maps
        // untouched and a loaded one to reset every unset entry to -1.
        for (int i = 0; i < 128; ++i)
        {
            p->MidiCCMap[i] = i % 21;
            p->MidiKeyMap[i] = 127 - i;
        }
        int cc[128], keys[128];
        std::memcpy(cc, p->MidiCCMap, sizeof(cc));
        std::memcpy(keys, p->MidiKeyMap, sizeof(keys));
        ASSERT_TRUE(writeExactly(scratch.folder.getChildFile("case.map"), c.text));
        EXPECT_EQ(p->readMidiMapFile(scratch.path("case.map")), c.loads);
        if (!c.loads)
        {
            EXPECT_EQ(std::memcmp(cc, p->MidiCCMap, sizeof(cc)), 0);
            EXPECT_EQ(std::memcmp(keys, p->MidiKeyMap, sizeof(keys)), 0);
            continue;
        }
        for (int i = 0; i < 128; ++i)
        {
            EXPECT_EQ(p->MidiCCMap[i], i == 0 ? c.cc0 : i == 1 ? c.cc1 : -1) << i;
            EXPECT_EQ(p->MidiKeyMap[i], i == 0 ? c.key0 : i == 1 ? c.key1 : -1) << i;
        }
    }
}

// A tuning file that sets no note is refused: the table and the voice keep what they had.
TEST(TuningAndMapFiles, TuningFileThatSetsNoNoteIsRefused)
{
    Scratch scratch;
    // Refused lines: capitalized "Note" or "notes", notes outside 0 to 127, a negative, NaN or
    // absent frequency, and anything that is not a note line; a file with one valid note among
    // refused ones still loads that note alone.
    const struct
    {
        const char* name;
        const char* text;
        int note;            // the note a load sets, -1 when refused
        double frequency;
    } cases[] = {
        { "empty file", "", -1, 0.0 },
        { "comments and the tuning's own lines", "; just a comment\n[Exact Tuning]\nbasefreq = 8.0\n", -1, 0.0 },
        { "notes out of range", "note 128 = 100\nnote -1 = 100\n", -1, 0.0 },
        { "not the word note", "Note 61 = 300\nnotes 62 = 300\n", -1, 0.0 },
        { "no frequency", "note 64 = -5\nnote 65 = nan\nnote 70\n", -1, 0.0 },
        { "a map file", "MidiMapSize = 1\n9 8\n", -1, 0.0 },
        { "one valid note", "note 69 = 440.5\n", 69, 440.5 },
        { "one valid among refused", "note 128 = 100\nnote 5 = 12.5\nnote -1 = 3\n", 5, 12.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<PluginProcessor>();
        for (int i = 0; i < 128; ++i)
            p->TuningTable[i] = 100.0 + i;
        // The voice gets the same table first, so altPitchTable matches TuningTable and any change
        // by the load, or its absence, shows in both.
        p->getSynth()->setTuningTable(p->TuningTable);
        ASSERT_TRUE(writeExactly(scratch.folder.getChildFile("case.tun"), c.text));
        EXPECT_EQ(p->loadTuningFile(scratch.path("case.tun")), c.note >= 0);
        for (int i = 0; i < 128; ++i)
        {
            const double expected = i == c.note ? c.frequency : 100.0 + i;
            EXPECT_DOUBLE_EQ(p->TuningTable[i], expected) << i;
            EXPECT_DOUBLE_EQ(p->getSynth()->altPitchTable[i], expected) << i;
        }
    }
}

TEST(MidiFileExport, FrameworkReaderAcceptsTheFile)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    Pattern& pattern = p->getSynth()->getCurrentPattern();
    pattern.header = 4;
    // Step 0 gated with accent and slide, step 1 a plain gate, step 2 a rest, step 3 gated one
    // octave up.
    const uint8_t flags[4] = { kStepGate | kStepAccent | kStepSlide, kStepGate, 0, kStepGate | kStepUp };
    for (int i = 0; i < 4; ++i)
    {
        pattern.steps[i].pitch = static_cast<int8_t>(i * 3);
        pattern.steps[i].flags = flags[i];
    }
    ASSERT_TRUE(p->getSynth()->exportPatternMidiFile(scratch.path("p.mid").toRawUTF8()));

    juce::FileInputStream in(scratch.folder.getChildFile("p.mid"));
    juce::MidiFile file;
    ASSERT_TRUE(file.readFrom(in));
    // 96 ticks per quarter note, so each step lasts 24 ticks, a sixteenth.
    EXPECT_EQ(file.getTimeFormat(), 96);
    ASSERT_EQ(file.getNumTracks(), 1);
    const juce::MidiMessageSequence& track = *file.getTrack(0);
    // on 36 (127) @0, on 39 (127) @24, off 36 @36, off 39 @36, on 57 (99) @72, off 57 @84, end.
    ASSERT_EQ(track.getNumEvents(), 7);
    // Note numbers are 36 plus the pitch, plus 12 for kStepUp, so step 3 gives 36 + 9 + 12 = 57;
    // accent gives velocity 127 and no accent 99; a gated step ends half a step in, step 1 at 24 +
    // 12 = 36, and step 0's slide holds it until then.
    const struct { double tick; bool on; int note; int velocity; } expected[] = {
        { 0, true, 36, 127 }, { 24, true, 39, 127 }, { 36, false, 36, 127 }, { 36, false, 39, 127 },
        { 72, true, 57, 99 }, { 84, false, 57, 99 } };
    for (int i = 0; i < 6; ++i)
    {
        const juce::MidiMessage& m = track.getEventPointer(i)->message;
        EXPECT_DOUBLE_EQ(m.getTimeStamp(), expected[i].tick) << i;
        EXPECT_EQ(m.isNoteOn(), expected[i].on) << i;
        EXPECT_EQ(m.getNoteNumber(), expected[i].note) << i;
        EXPECT_EQ(m.getVelocity(), expected[i].velocity) << i;
        EXPECT_EQ(m.getChannel(), 1) << i;
    }
    // The seventh event closes the track.
    EXPECT_TRUE(track.getEventPointer(6)->message.isEndOfTrackMetaEvent());
}

TEST(TuningAndMapFiles, PartialTuningFileHandsTheWholeTableToTheVoice)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    for (int i = 0; i < 128; ++i)
        p->TuningTable[i] = 100.0 + i;
    // "note=60=261.5" shows "=" without spaces also separates note and frequency; unlike the
    // previous test the voice is not given the table first, so all 128 entries it holds afterwards
    // come from the load.
    scratch.write("two.tun", "note 69 = 440.5\r\nnote=60=261.5\r\n");
    ASSERT_TRUE(p->loadTuningFile(scratch.path("two.tun")));
    for (int i = 0; i < 128; ++i)
    {
        const double expected = i == 69 ? 440.5 : (i == 60 ? 261.5 : 100.0 + i);
        EXPECT_DOUBLE_EQ(p->TuningTable[i], expected) << i;
        EXPECT_DOUBLE_EQ(p->getSynth()->altPitchTable[i], expected) << i;
    }
}

TEST(PatternFiles, NameGoesToTheSavedSlotAndLockKeepsOnlyTheSoundValues)
{
    Scratch scratch;
    auto p = std::make_unique<PluginProcessor>();
    Synth303& synth = *p->getSynth();
    synth.currentPattern = 4;
    ASSERT_TRUE(p->savePatternFile(synth.patternBank[9], scratch.path("nine.pat")));
    // The current slot is 4, but the name goes to slot 9, the slot of the pattern saved.
    EXPECT_EQ(p->PatternNames[9], scratch.path("nine.pat"));   // the saved pattern's own slot
    EXPECT_EQ(p->PatternNames[4], juce::String());
    // a pattern outside the bank names the current one
    Pattern outside;
    outside.copyFrom(synth.patternBank[9]);
    ASSERT_TRUE(p->savePatternFile(outside, scratch.path("outside.pat")));
    EXPECT_EQ(p->PatternNames[4], scratch.path("outside.pat"));
    EXPECT_EQ(p->PatternNames[9], scratch.path("nine.pat"));

    // Locked: steps, length, shuffle and triplet come from the file, the sound values do not.
    scratch.write("locked.pat", "; ZEL3 Meta tag: 3\r\n; Cutoff: 0.125 Shuffle: 7 Triplet: 1\r\n"
                                "5 0 1 0 0 1\r\n-7 1 0 1 1 1\r\n12 0 0 0 0 0\r\n");
    p->PatternLock = 1;
    const float cutoff = value(*p, kParameterIndexCutoff);
    Pattern& target = synth.patternBank[4];
    ASSERT_TRUE(p->loadPatternFile(target, scratch.path("locked.pat")));
    // Shuffle 7 and Triplet 1 from the header apply despite the lock, and the length is 3.
    EXPECT_EQ(target.header, 3u | (7u << 8) | Pattern::kTripletBit);
    EXPECT_EQ(target.steps[0].pitch, 5);
    // Step columns are pitch, down, up, accent, slide and gate: "5 0 1 0 0 1" is pitch 5 with up
    // and gate, and "-7 1 0 1 1 1" is pitch -7 with down, accent, slide and gate.
    EXPECT_EQ(target.steps[0].flags, kStepUp | kStepGate);
    EXPECT_EQ(target.steps[1].pitch, -7);
    EXPECT_EQ(target.steps[1].flags, kStepDown | kStepAccent | kStepSlide | kStepGate);
    EXPECT_EQ(target.steps[2].pitch, 12);
    EXPECT_EQ(target.steps[2].flags, 0);
    EXPECT_EQ(value(*p, kParameterIndexCutoff), cutoff);
}

// What lands between a save's writing of its files and the naming of its slot: a MIDI pattern
// select changes nothing of the name, which goes to the slot the file was written from; a
// state restored there stands with its own names. The file holds the pattern as it was when
// the save began.
TEST(PatternFiles, SaveNamesItsOwnSlotWhateverLandsBeforeTheName)
{
    enum class Meanwhile { midiSelect, hostRestore };
    const struct { const char* name; Meanwhile meanwhile; } cases[] = {
        { "a MIDI pattern select", Meanwhile::midiSelect },
        { "a host restore", Meanwhile::hostRestore },
    };
    const juce::MemoryBlock hostState = hostStateWith([](PluginProcessor& p, Synth303& synth)
    {
        synth.patternBank[3].setLength(33);
        p.PatternNames[3] = "/host/restored.pat";
        p.PatternNames[9] = "/host/nine.pat";
    });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        auto p = std::make_unique<PluginProcessor>();
        Synth303& synth = *p->getSynth();
        synth.patternBank[3].setLength(5);
        synth.patternBank[9].setLength(12);
        p->PatternNames[3] = "three";
        p->PatternNames[9] = "nine";
        synth.currentPattern = 3;
        int calls = 0;
        // The hook fires at named points of a save or load; only saveWritten, after the files are
        // written and before the slot is named, is acted on here, with a MIDI select or a full
        // state restore.
        p->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint point)
        {
            if (point != PluginProcessor::PatternFilePoint::saveWritten)
                return;
            ++calls;
            if (c.meanwhile == Meanwhile::midiSelect)
                synth.currentPattern = 9;
            else
                p->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
        };
        const juce::String file = scratch.path("three.pat");
        ASSERT_TRUE(p->savePatternFile(synth.patternBank[3], file));
        // The point is passed exactly once in a successful save.
        EXPECT_EQ(calls, 1);
        // The file holds the 5-step pattern from before any restore, as its first line shows.
        EXPECT_TRUE(scratch.read("three.pat").startsWith("; ZEL3 Meta tag: 5\r\n"));
        if (c.meanwhile == Meanwhile::midiSelect)
        {
            EXPECT_EQ(p->PatternNames[3], file);
            EXPECT_EQ(p->PatternNames[9], "nine");
        }
        else
        {
            // The restored state stands in full: the save does not write its name over the
            // restored ones.
            EXPECT_EQ(synth.patternBank[3].getLength(), 33);
            EXPECT_EQ(p->PatternNames[3], "/host/restored.pat");
            EXPECT_EQ(p->PatternNames[9], "/host/nine.pat");
        }
    }
}

// What lands between the writing of the pattern file and of its ".param": a host restore (pattern
// 3 of 33 steps, cutoff 0.77) or the host's automation of the cutoff to 0.77. The two files hold
// one state, the one the save began with: 5 steps beside cutoff 0.25.
TEST(PatternFiles, SaveWritesThePatternAndItsSoundFromOneState)
{
    enum class Meanwhile { hostRestore, hostAutomation };
    const struct { const char* name; Meanwhile meanwhile; } cases[] = {
        { "a host restore", Meanwhile::hostRestore },
        { "host automation", Meanwhile::hostAutomation },
    };
    const juce::MemoryBlock hostState = hostStateWith([](PluginProcessor& p, Synth303& synth)
    {
        synth.patternBank[3].setLength(33);
        p.parameterObjects[kParameterIndexCutoff]->setValue(0.77f);
    });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        auto p = std::make_unique<PluginProcessor>();
        Synth303& synth = *p->getSynth();
        synth.patternBank[3].setLength(5);
        synth.currentPattern = 3;
        p->parameterObjects[kParameterIndexCutoff]->setValue(0.25f);
        int calls = 0;
        // savePatternWritten fires after the ".pat" is on disk and before the ".param" exists.
        p->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint point)
        {
            if (point != PluginProcessor::PatternFilePoint::savePatternWritten)
                return;
            ++calls;
            EXPECT_TRUE(scratch.read("three.pat").startsWith("; ZEL3 Meta tag: 5\r\n"));
            EXPECT_FALSE(scratch.folder.getChildFile("three.param").exists());
            if (c.meanwhile == Meanwhile::hostRestore)
                p->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
            else
                p->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.77f);
        };
        ASSERT_TRUE(p->savePatternFile(synth.patternBank[3], scratch.path("three.pat")));
        EXPECT_EQ(calls, 1);
        // The change made mid-save stays live; only the ".param" leaves it out.
        EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.77f);
        EXPECT_TRUE(scratch.read("three.pat").startsWith("; ZEL3 Meta tag: 5\r\n"));
        const juce::String param = scratch.read("three.param");
        EXPECT_TRUE(param.contains("\"Cutoff\" = 0.25000000\r\n")) << param;
        EXPECT_FALSE(param.contains("0.77")) << param;
    }
}

// A ".param" that cannot be written (a folder of its name, there before the save or made once the
// pattern file is written, as a disk that fills then) fails the save: false, and the slot keeps
// its name.
TEST(PatternFiles, SaveFailsWhenItsParamFileCannotBeWritten)
{
    const bool takenLater[] = { false, true };
    for (const bool later : takenLater)
    {
        SCOPED_TRACE(later ? "taken after the pattern file" : "taken before the save");
        Scratch scratch;
        auto p = std::make_unique<PluginProcessor>();
        Synth303& synth = *p->getSynth();
        synth.patternBank[2].setLength(7);
        p->PatternNames[2] = "two";
        // A folder with the ".param" name makes that file unwritable.
        const juce::File param = scratch.folder.getChildFile("x.param");
        if (!later)
        {
            ASSERT_TRUE(param.createDirectory());
        }
        p->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint point)
        {
            if (later && point == PluginProcessor::PatternFilePoint::savePatternWritten)
                param.createDirectory();
            // A failed save never reaches saveWritten, so its slot is never named.
            EXPECT_NE(point, PluginProcessor::PatternFilePoint::saveWritten);
        };
        EXPECT_FALSE(p->savePatternFile(synth.patternBank[2], scratch.path("x.pat")));
        EXPECT_EQ(p->PatternNames[2], "two");
        // The folder is left in place; the save does not remove it.
        EXPECT_TRUE(param.isDirectory());
    }
}

// A load given the count of restored states at which it may write (a preview's): while the
// count holds it loads as any load does; once a state has been restored, before the load or
// while its files are read, it writes nothing: pattern, name and parameters stay the restored
// ones, and the host hears nothing of the file.
TEST(PatternFiles, LoadAtARestoreCountWritesNothingOnceAStateWasRestored)
{
    enum class Restore { none, before, whileReading };
    const struct { const char* name; Restore restore; } cases[] = {
        { "no restore", Restore::none },
        { "a restore before the load", Restore::before },
        { "a restore while the files are read", Restore::whileReading },
    };
    Scratch scratch;
    scratch.write("acid.pat", "; ZEL3 Meta tag: 3\r\n; Cutoff: 0.125 Shuffle: 7\r\n5 0 1 0 0 1\r\n-7 1 0 1 1 1\r\n12 0 0 0 0 0\r\n");
    scratch.write("acid.param", "\"Decay\" = 0.75\r\n");
    const juce::MemoryBlock hostState = hostStateWith([](PluginProcessor& p, Synth303& synth)
    {
        synth.patternBank[6].setLength(33);
        p.PatternNames[6] = "/host/restored.pat";
        p.parameterObjects[kParameterIndexCutoff]->setValue(0.5f);
        p.parameterObjects[kParameterIndexDecay]->setValue(0.25f);
    });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<PluginProcessor>();
        Synth303& synth = *p->getSynth();
        synth.patternBank[6].setLength(20);
        // The restore count before any restore; the load writes only while stateRestoreCount still
        // equals it.
        const uint32_t opened = p->stateRestoreCount.load();
        auto restore = [&] { p->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize())); };
        if (c.restore == Restore::before)
            restore();
        p->atPatternFilePoint = [&](PluginProcessor::PatternFilePoint point)
        {
            // A load passes only loadRead, after its files are read and before it writes.
            EXPECT_EQ(point, PluginProcessor::PatternFilePoint::loadRead);
            if (c.restore == Restore::whileReading)
                restore();
        };
        // A listener in the host's place, counting parameter change notices.
        struct Host : juce::AudioProcessorListener
        {
            void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
            void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
            int changes = 0;
        } host;
        p->addListener(&host);
        const bool loaded = p->loadPatternFile(synth.patternBank[6], scratch.path("acid.pat"), opened);
        p->removeListener(&host);
        if (c.restore == Restore::none)
        {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(synth.patternBank[6].header, 3u | (7u << 8));
            EXPECT_EQ(p->PatternNames[6], scratch.path("acid.pat"));
            EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.125f);
            EXPECT_FLOAT_EQ(value(*p, kParameterIndexDecay), 0.75f);
            // Two notices: the header's Cutoff and the ".param"'s Decay.
            EXPECT_EQ(host.changes, 2);
        }
        else
        {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(synth.patternBank[6].getLength(), 33);
            // Shuffle 0 is the restored pattern's; the file's 7 did not reach it.
            EXPECT_EQ(synth.patternBank[6].getShuffle(), 0);
            EXPECT_EQ(p->PatternNames[6], "/host/restored.pat");
            EXPECT_FLOAT_EQ(value(*p, kParameterIndexCutoff), 0.5f);
            EXPECT_FLOAT_EQ(value(*p, kParameterIndexDecay), 0.25f);
            // Nothing is written, so the host gets no notice at all.
            EXPECT_EQ(host.changes, 0);
        }
    }
}
