// A save and a restore of the plug-in state on two threads at once, as a host that saves from a
// worker thread (an autosave) meets them while the message thread restores: every save holds one
// of the two states whole. These tests also run in the builds with AddressSanitizer and
// ThreadSanitizer (scripts/test.sh), where a save that reads a text the restore has just
// replaced, or any unordered access, stops the program.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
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
    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread restorer([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            const juce::MemoryBlock& state = (i & 1) != 0 ? b : a;
            p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            restores.fetch_add(1);
        }
    });
    int saves = 0, ofA = 0, ofB = 0, mixed = 0;
    while (saves < 200 || restores.load() < 100)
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
    stop.store(true);
    restorer.join();

    EXPECT_EQ(mixed, 0) << "of " << saves << " saves";
    EXPECT_EQ(ofA + ofB, saves);
}
