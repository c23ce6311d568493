// A save and a restore of the plug-in state on two threads at once, as a host that saves from a
// worker thread (an autosave) meets them while the message thread restores: every save holds one
// of the two states whole. These tests also run in the builds with AddressSanitizer and
// ThreadSanitizer (scripts/test.sh), where a save that reads a text the restore has just
// replaced, or any unordered access, stops the program.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// A state as a save writes it after a restore of it: saving it again gives the same bytes.
juce::MemoryBlock settledState(PluginProcessor& p, const std::function<void(PluginProcessor&)>& configure)
{
    configure(p);
    juce::MemoryBlock first;
    p.getStateInformation(first);
    p.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    juce::MemoryBlock settled;
    p.getStateInformation(settled);
    return settled;
}

// Two states that differ in their texts (skin and pattern names, each long enough to live on
// the heap), their numbers, their parameters and their patterns.
void configureA(PluginProcessor& p)
{
    p.setLastSkinName("A-skin-with-a-name-long-enough-to-be-allocated.zel3skin");
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
        p.setPatternName(i, "/patterns/first-bank/pattern-" + juce::String(i) + ".pat");
    p.Tempo = 90.0;
    p.MidiMode = 0;
    p.getSynth()->currentPattern = 3;
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
    {
        Pattern& pattern = p.getSynth()->patternBank[i];
        pattern.setLength(16);
        pattern.setShuffle(10);
        for (int s = 0; s < Pattern::kMaxSteps; ++s)
        {
            pattern.steps[s].pitch = static_cast<int8_t>(s % 13);
            pattern.steps[s].flags = kStepGate;
        }
    }
    for (int i = 0; i < kParameterCount; ++i)
        p.parameterObjects[i]->setValue(0.25f);
}

void configureB(PluginProcessor& p)
{
    p.setLastSkinName("B.zel3skin");
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
        p.setPatternName(i, "/another/folder/with/a/longer/path/to/its/second-bank-" + juce::String(i) + ".pat");
    p.Tempo = 150.0;
    p.MidiMode = 1;
    p.getSynth()->currentPattern = 100;
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
    {
        Pattern& pattern = p.getSynth()->patternBank[i];
        pattern.setLength(7);
        pattern.setShuffle(90);
        for (int s = 0; s < Pattern::kMaxSteps; ++s)
        {
            pattern.steps[s].pitch = static_cast<int8_t>(12 - s % 13);
            pattern.steps[s].flags = kStepGate | kStepAccent | kStepSlide;
        }
    }
    for (int i = 0; i < kParameterCount; ++i)
        p.parameterObjects[i]->setValue(0.75f);
}
}

TEST(StateSaveRestoreThreads, EverySaveHoldsOneOfTheRestoredStatesWhole)
{
    PluginProcessor p;
    const juce::MemoryBlock a = settledState(p, configureA);
    const juce::MemoryBlock b = settledState(p, configureB);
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
    // least 300 saves and 150 restores, however the two threads are scheduled.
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
    while (saves < 300 || restores.load() < 150)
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
