// The processor's readers of outside files meet a FIFO, a folder or a device under their file
// name: each refuses it at once, without opening it, with its own failure outcome, and nothing
// it holds changes.
#include <gtest/gtest.h>

#include "ConfigScanner.h"
#include "DataFolderLocator.h"
#include "FileBytes.h"
#include "NotRegularFiles.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "RegularFile.h"
#include "SafeText.h"
#include "Synth303.h"
#include "TestDataFolder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using notregular::Kind;

// Everything a reader could change: the whole bank, the names, the sound, the maps, the tuning
// and the settings that "Config.ini" sets.
struct Snapshot
{
    // Copies by value every place a reader could write, so a later snapshot compared with this one
    // shows any change at all.
    explicit Snapshot(PluginProcessor& p)
    {
        Synth303& synth = *p.getSynth();
        bank.assign(synth.patternBank, synth.patternBank + PluginProcessor::kPatternCount);
        for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
            names.add(p.PatternNames[i]);
        for (int i = 0; i < kParameterCount; ++i)
            sound.push_back(p.parameterObjects[i]->getValue());
        std::copy(std::begin(p.MidiCCMap), std::end(p.MidiCCMap), cc);
        std::copy(std::begin(p.MidiKeyMap), std::end(p.MidiKeyMap), keys);
        std::copy(std::begin(p.TuningTable), std::end(p.TuningTable), tuning);
        settings[0] = p.LockToPresetLengths;
        settings[1] = p.EmulationEngine;
        settings[2] = p.ProgrammingMode;
    }

    bool operator==(const Snapshot& o) const
    {
        // Patterns are compared byte for byte, so any change in step data, header or padding
        // counts as a change.
        return std::memcmp(bank.data(), o.bank.data(), bank.size() * sizeof(Pattern)) == 0 && names == o.names
               && sound == o.sound && std::equal(std::begin(cc), std::end(cc), o.cc)
               && std::equal(std::begin(keys), std::end(keys), o.keys)
               && std::equal(std::begin(tuning), std::end(tuning), o.tuning)
               && std::equal(std::begin(settings), std::end(settings), o.settings);
    }

    std::vector<Pattern> bank;
    juce::StringArray names;
    std::vector<float> sound;
    int cc[128] {};
    int keys[128] {};
    double tuning[128] {};
    int settings[3] {};
};

// A processor whose state differs from the defaults wherever a reader would write.
std::unique_ptr<PluginProcessor> processorWithState()
{
    // Gives non-default values to the pattern slots, a name, two parameters, both maps, the tuning
    // table and two settings, so a reader that reset them to defaults would also show up as a
    // change.
    auto p = std::make_unique<PluginProcessor>();
    Synth303& synth = *p->getSynth();
    synth.currentPattern = 5;
    for (int slot : { 0, 5, 23, 127 })
        for (int i = 0; i < 16; ++i)
        {
            synth.patternBank[slot].steps[i].pitch = static_cast<int8_t>((slot + i) % 13);
            // Every step is gated, and every third step also carries an accent.
            synth.patternBank[slot].steps[i].flags = static_cast<uint8_t>(kStepGate | (i % 3 == 0 ? kStepAccent : 0));
        }
    p->PatternNames[5] = "/before/five.pat";
    p->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(0.25f);
    p->parameterObjects[kParameterIndexTuning]->setValueNotifyingHost(0.75f);
    p->MidiCCMap[74] = kParameterIndexCutoff;
    p->MidiKeyMap[36] = 3;
    p->TuningTable[60] = 300.0;
    p->LockToPresetLengths = 1;
    p->ProgrammingMode = 2;
    return p;
}

// One reader: the file name it is handed, and the call; the call returns false when the reader
// reported a failure. A reader whose only outcome is that nothing changes returns false.
struct ReaderCase
{
    const char* what;
    const char* fileName;
    bool inDataFolder;   // the reader looks for its file by name in the data folder
    std::function<bool(PluginProcessor&, const juce::File&)> read;
};

// The pattern importers report nothing, so their lambdas always return false and the test then
// rests only on the FIFO not being opened and the snapshot staying the same.
const ReaderCase kReaders[] = {
    { "pattern", "bass.pat", false,
      [](PluginProcessor& p, const juce::File& f) { return p.loadPatternFile(p.getSynth()->getCurrentPattern(), f.getFullPathName()); } },
    { "parameters", "bass.param", false, [](PluginProcessor& p, const juce::File& f) { return p.readParamFile(f.getFullPathName()); } },
    { "MIDI map", "controls.map", false, [](PluginProcessor& p, const juce::File& f) { return p.readMidiMapFile(f.getFullPathName()); } },
    { "tuning", "just.tun", false, [](PluginProcessor& p, const juce::File& f) { return p.loadTuningFile(f.getFullPathName()); } },
    { "ReBirth import", "song.rbs", false,
      [](PluginProcessor& p, const juce::File& f) { p.importPatternFile(f.getFullPathName()); return false; } },
    { "bank import", "bank.ph", false,
      [](PluginProcessor& p, const juce::File& f) { p.importPatternFile(f.getFullPathName()); return false; } },
    { "technoBox2 import", "box.tb", false,
      [](PluginProcessor& p, const juce::File& f) { p.importPatternFile(f.getFullPathName()); return false; } },
    { "TB-03 import", "tb03.prm", false,
      [](PluginProcessor& p, const juce::File& f) { p.importPatternFile(f.getFullPathName()); return false; } },
    { "TD-3 import", "td3.seq", false,
      [](PluginProcessor& p, const juce::File& f) { p.importPatternFile(f.getFullPathName()); return false; } },
    { "ZEL1 import", "old.pat", false,
      [](PluginProcessor& p, const juce::File& f) { p.importPatternFile(f.getFullPathName()); return false; } },
    { "Config.ini", "Config.ini", true,
      [](PluginProcessor& p, const juce::File& f)
      {
          // Starts non-empty, so the case counts as a report unless the scanner both returns false
          // and clears the text.
          std::string contents = "left alone";
          const bool loaded = ConfigScanner::loadFile(f.getFullPathName().toRawUTF8(), contents);
          // Reads by name alone, which is why this case places its file in the test data folder.
          p.readConfigFile("Config.ini");
          return loaded || ! contents.empty();
      } },
    { "settings file", "Settings.ini", false,
      [](PluginProcessor&, const juce::File& f)
      {
          // Filled with 'x' so that the buffer holds no earlier result; only the return values and
          // the loaded text decide the outcome.
          char path[64];
          std::memset(path, 'x', sizeof path);
          const bool found = DataFolderLocator::readInstallPath(f, path, sizeof path);
          juce::String text = "left alone";
          const bool loaded = safetext::loadFile(f, text, 4096);
          // Returns true, and so fails the test, if either reader reports success or the text is
          // not cleared on refusal.
          return found || loaded || text.isNotEmpty();
      } },
};

class NotRegularFiles : public testing::TestWithParam<Kind>
{
protected:
    // The temporary file's path is used as a directory to hold each case's special file.
    void SetUp() override { scratch.createDirectory(); }
    void TearDown() override
    {
        scratch.deleteRecursively();
        // Also removes the Config.ini created in the shared data folder, so it cannot be left
        // behind for later tests or processors.
        testDataFolder().getChildFile("Config.ini").deleteRecursively();
    }

    juce::File scratch = juce::File::createTempFile("zel3x-not-regular");
};

std::string kindName(const testing::TestParamInfo<Kind>& info)
{
    // Names each instantiated test after the kind of special file.
    return notregular::nameOf(info.param);
}
} // namespace

TEST_P(NotRegularFiles, EveryProcessorReaderRefusesItAndChangesNothing)
{
    const Kind kind = GetParam();
    for (const auto& reader : kReaders)
    {
        SCOPED_TRACE(reader.what);
        // built first: the constructor reads "Config.ini" itself
        auto p = processorWithState();
        const Snapshot before(*p);
        const juce::File file = (reader.inDataFolder ? testDataFolder() : scratch).getChildFile(reader.fileName);
        ASSERT_TRUE(notregular::make(file, kind));
        // Starts as true, so the test also fails if the reader call is never made.
        bool reported = true;
        // Runs the reader while the special file exists; the returned flag tells whether anything
        // opened it during the call.
        const bool opened = notregular::readWith(file, kind, [&] { reported = reader.read(*p, file); });
        EXPECT_FALSE(opened) << "the FIFO was opened";
        EXPECT_FALSE(reported) << "read as if it were a file";
        EXPECT_TRUE(Snapshot(*p) == before) << "something changed";
        // Removed after each reader, so the next reader's make starts on a fresh name.
        file.deleteRecursively();
    }
}

TEST_P(NotRegularFiles, TheSharedChecksRefuseIt)
{
    const Kind kind = GetParam();
    const juce::File file = scratch.getChildFile("any.bin");
    ASSERT_TRUE(notregular::make(file, kind));
    const std::string path = file.getFullPathName().toStdString();
    EXPECT_FALSE(filebytes::isRegularFile(path));
    EXPECT_FALSE(regularfile::isRegular(file));
    // Each output starts non-empty, so the checks below prove that a refusal leaves it empty.
    std::vector<char> bytes { 'x' };
    juce::MemoryBlock block("x", 1);
    juce::MemoryBlock start("x", 1);
    std::FILE* opened = nullptr;
    EXPECT_FALSE(notregular::readWith(file, kind, [&]
    {
        opened = filebytes::openRegularFile(path);
        EXPECT_FALSE(filebytes::readFile(path, bytes));
        EXPECT_FALSE(regularfile::read(file, block, 1024));
        EXPECT_FALSE(regularfile::readStart(file, start, 1024));
    }));
    EXPECT_EQ(opened, nullptr);
    // Closed only if a check failed and a handle was returned, so the descriptor is not leaked.
    if (opened != nullptr)
        std::fclose(opened);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(block.getSize(), 0u);
    EXPECT_EQ(start.getSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularFiles, testing::ValuesIn(notregular::kAllKinds), kindName);

TEST(RegularFileReads, WholeFilesAndTheirStart)
{
    // a link to a regular file is followed; a file over the limit is refused whole or cut
    const juce::File scratch = juce::File::createTempFile("zel3x-regular");
    scratch.createDirectory();
    const juce::File file = scratch.getChildFile("ten.txt");
    // Ten bytes, so a limit of 10 reads it whole and a limit of 9 is one byte over.
    ASSERT_TRUE(file.replaceWithText("0123456789"));
    const juce::File link = scratch.getChildFile("link.txt");
    // A POSIX call, because the case through a link needs a symbolic link to a regular file.
    ASSERT_EQ(::symlink(file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const juce::File empty = scratch.getChildFile("empty.txt");
    ASSERT_TRUE(empty.create().wasOk());

    struct Case
    {
        const char* what;
        juce::File file;
        size_t limit;
        bool cut;
        bool ok;
        const char* bytes;
    };
    // A failed read leaves the block empty rather than keeping the earlier "junk", and readStart
    // stops at the limit without failing.
    const Case cases[] = {
        { "whole file", file, 10, false, true, "0123456789" },
        { "through a link", link, 100, false, true, "0123456789" },
        { "one byte over the limit", file, 9, false, false, "" },
        { "start of it", file, 4, true, true, "0123" },
        { "start longer than the file", file, 100, true, true, "0123456789" },
        { "empty file", empty, 10, false, true, "" },
        { "missing file", scratch.getChildFile("none.txt"), 10, false, false, "" },
        { "no file at all", juce::File(), 10, false, false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts with four bytes of junk, so each case checks that the output is replaced or
        // cleared, never appended to.
        juce::MemoryBlock out("junk", 4);
        const bool ok = c.cut ? regularfile::readStart(c.file, out, c.limit) : regularfile::read(c.file, out, c.limit);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(out.toString(), juce::String(c.bytes));
    }
    scratch.deleteRecursively();
}
