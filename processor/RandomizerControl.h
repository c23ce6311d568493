#pragma once

// Codes that address the advanced randomiser's settings and actions: the values 100..124
// of a learned controller target (MidiCCMap, midiLearnTarget) and the control ids of the
// randomiser view. PluginProcessor::applyRandomizerControl carries them out.
enum RandomizerControl : int
{
    kRandomizerPatternLength = 100,   // the current pattern's length; the randomiser does not run
    kRandomizerNoteDensity = 101,
    kRandomizerGateDensity = 102,
    kRandomizerSlideDensity = 103,
    kRandomizerAccentDensity = 104,
    kRandomizerRoot = 105,
    kRandomizerScaleNote = 106,       // 106..117: the allowed-note flag of semitone code - 106
    kRandomizerScaleNoteLast = 117,
    kRandomizerFixedScale = 118,
    kRandomizerLowerRange = 119,
    kRandomizerUpperRange = 120,
    kRandomizerLowerRange2 = 121,
    kRandomizerUpperRange2 = 122,
    kRandomizerApply = 123,
    kRandomizerNewSeed = 124,         // only the value 127 draws a new seed

    kRandomizerFirst = kRandomizerPatternLength,
    kRandomizerLast = kRandomizerNewSeed
};
