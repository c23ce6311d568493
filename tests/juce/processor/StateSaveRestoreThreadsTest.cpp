// A save and a restore of the plug-in state on two threads at once, as a host that saves from a
// worker thread (an autosave) meets them while the message thread restores: every save holds one
// of the two states whole. These tests also run in the builds with AddressSanitizer and
// ThreadSanitizer (scripts/test.sh), where a save that reads a text the restore has just
// replaced, or any unordered access, stops the program.
#include "OwnTempFolder.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// Two states that differ in their texts (skin and pattern names, each long enough to live on
// the heap), their numbers, their parameters and their patterns.
struct StateValues
{
    const char* skinName;
    const char* namePrefix;
    double tempo;
    int midiMode, currentPattern, length, shuffle;
    bool pitchesFall;
    uint8_t flags;
    float parameters;
};

const StateValues kStateA { "A-skin-with-a-name-long-enough-to-be-allocated.zel3skin",
                            "/patterns/first-bank/pattern-", 90.0, 0, 3, 16, 10, false, kStepGate, 0.25f };
const StateValues kStateB { "B.zel3skin", "/another/folder/with/a/longer/path/to/its/second-bank-", 150.0, 1, 100, 7, 90,
                            true, kStepGate | kStepAccent | kStepSlide, 0.75f };

void configure(PluginProcessor& p, const StateValues& v)
{
    p.setLastSkinName(v.skinName);
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
        p.setPatternName(i, v.namePrefix + juce::String(i) + ".pat");
    p.Tempo = v.tempo;
    p.MidiMode = v.midiMode;
    p.getSynth()->currentPattern = v.currentPattern;
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
    {
        Pattern& pattern = p.getSynth()->patternBank[i];
        pattern.setLength(v.length);
        pattern.setShuffle(v.shuffle);
        for (int s = 0; s < Pattern::kMaxSteps; ++s)
        {
            pattern.steps[s].pitch = static_cast<int8_t>(v.pitchesFall ? 12 - s % 13 : s % 13);
            pattern.steps[s].flags = v.flags;
        }
    }
    for (int i = 0; i < kParameterCount; ++i)
        p.parameterObjects[i]->setValue(v.parameters);
}

// A state as a save writes it after a restore of it: saving it again gives the same bytes.
juce::MemoryBlock settledState(PluginProcessor& p, const StateValues& values)
{
    configure(p, values);
    juce::MemoryBlock first;
    p.getStateInformation(first);
    p.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    juce::MemoryBlock settled;
    p.getStateInformation(settled);
    return settled;
}

// Another thread that restores a and b in turn, from its construction until its destruction.
class AlternatingRestorer
{
public:
    AlternatingRestorer(PluginProcessor& p, const juce::MemoryBlock& a, const juce::MemoryBlock& b)
        : thread([this, &p, &a, &b] {
              for (int i = 0; !stop.load(); ++i)
              {
                  const juce::MemoryBlock& state = (i & 1) != 0 ? b : a;
                  p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                  restores.fetch_add(1);
              }
          })
    {
    }
    ~AlternatingRestorer()
    {
        stop.store(true);
        thread.join();
    }
    int count() const { return restores.load(); }

private:
    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread thread;
};
}

TEST(StateSaveRestoreThreads, EverySaveHoldsOneOfTheRestoredStatesWhole)
{
    PluginProcessor p;
    const juce::MemoryBlock a = settledState(p, kStateA);
    const juce::MemoryBlock b = settledState(p, kStateB);
    ASSERT_NE(a, b);
    // each state read back and saved again is itself, byte for byte
    for (const juce::MemoryBlock* state : { &a, &b })
    {
        p.setStateInformation(state->getData(), static_cast<int>(state->getSize()));
        juce::MemoryBlock again;
        p.getStateInformation(again);
        ASSERT_EQ(again, *state);
    }

    // One thread restores A and B in turn; this one saves. Both go on until there have been at
    // least 200 saves and 100 restores, however the two threads are scheduled.
    int saves = 0, ofA = 0, ofB = 0, mixed = 0;
    {
        AlternatingRestorer restorer(p, a, b);
        while (saves < 200 || restorer.count() < 100)
        {
            juce::MemoryBlock saved;
            p.getStateInformation(saved);
            ++saves;
            if (saved == a)
                ++ofA;
            else if (saved == b)
                ++ofB;
            else
                ++mixed;
        }
    }

    EXPECT_EQ(mixed, 0) << "of " << saves << " saves";
    EXPECT_EQ(ofA + ofB, saves);
}

// Pattern files loaded, previewed and saved on this thread while another thread restores A and B
// in turn. A load or a save and a restore never interleave: looked at whole, pattern 5 and its
// name are always A's, B's, the loaded file's or the saved file's together. A preview given the
// count of restores before it is there unless a restore has come since. Under ThreadSanitizer
// every field the two threads share must be handed over.
TEST(StateSaveRestoreThreads, PatternFilesMeetRestoresWhole)
{
    const juce::File folder = makeOwnTempFolder("zel3x-restore-files");
    ASSERT_TRUE(folder.isDirectory());
    const juce::File file = folder.getChildFile("file.pat");
    const juce::File saved = folder.getChildFile("saved.pat");
    ASSERT_TRUE(file.replaceWithText("; ZEL3 Meta tag: 5\r\n; Cutoff: 0.5 Shuffle: 33\r\n1 0 0 0 0 1\r\n2 0 0 0 0 1\r\n"
                                     "3 0 0 0 0 1\r\n4 0 0 0 0 1\r\n5 0 0 0 0 1\r\n"));
    ASSERT_TRUE(folder.getChildFile("file.param").replaceWithText("\"Decay\" = 0.5\r\n"));

    PluginProcessor p;
    const juce::MemoryBlock a = settledState(p, kStateA);
    const juce::MemoryBlock b = settledState(p, kStateB);

    // Whose pattern 5 and its name are, looked at whole: 0 A's, 1 B's, 2 the loaded file's, 3 the
    // last saved file's (the pattern that file holds), -1 a mix; with the count of restores.
    auto whose = [&](uint32_t& restoresSeen) -> int
    {
        const juce::ScopedLock lock(p.stateLock);
        restoresSeen = p.stateRestoreCount.load();
        const Pattern& pattern = p.getSynth()->patternBank[5];
        const juce::String name = p.PatternNames[5];
        if (pattern.getLength() == kStateA.length && name == kStateA.namePrefix + juce::String(5) + ".pat")
            return 0;
        if (pattern.getLength() == kStateB.length && name == kStateB.namePrefix + juce::String(5) + ".pat")
            return 1;
        if (pattern.getLength() == 5 && pattern.getShuffle() == 33 && name == file.getFullPathName())
            return 2;
        Pattern written;
        if (name == saved.getFullPathName() && written.readTextFile(saved.getFullPathName().toRawUTF8())
            && written.getLength() == pattern.getLength() && written.getShuffle() == pattern.getShuffle()
            && std::memcmp(written.steps, pattern.steps, sizeof(PatternStep) * static_cast<size_t>(written.getLength())) == 0)
            return 3;
        return -1;
    };

        int rounds = 0, mixed = 0;
    uint32_t seen = 0;
    {
        AlternatingRestorer restorer(p, a, b);
        while (rounds < 40 || restorer.count() < 20)
        {
            ++rounds;
            Pattern& slot = p.getSynth()->patternBank[5];
            p.loadPatternFile(slot, file.getFullPathName());
            mixed += whose(seen) < 0 ? 1 : 0;

            const uint32_t opened = p.stateRestoreCount.load();
            const bool previewed = p.loadPatternFile(slot, file.getFullPathName(), opened);
            const int after = whose(seen);
            mixed += after < 0 ? 1 : 0;
            // with no restore since, the preview is there; with one, it wrote nothing
            if (seen == opened)
                mixed += previewed && after == 2 ? 0 : 1;

            p.savePatternFile(slot, saved.getFullPathName());
            mixed += whose(seen) < 0 ? 1 : 0;
        }
    }
    folder.deleteRecursively();

    EXPECT_EQ(mixed, 0) << "of " << rounds << " rounds";
}
