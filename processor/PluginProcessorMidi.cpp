// MIDI input: pattern selection, note play with last-note priority, the hold with step
// recording, controllers, pitch bend, controller learn and key learn, and the randomiser
// controls. Everything here runs on the audio thread inside processBlock; nothing here
// allocates, locks or touches a file.

#include "PluginProcessor.h"
#include "RandomizerControl.h"
#include "RuntimeRandom.h"
#include "Synth303.h"

#include <algorithm>

namespace
{
constexpr int kActivityNote = 100;
constexpr int kActivityOther = 20;

constexpr int kControllerHold = 64;
constexpr int kControllerAllSoundOff = 120;
constexpr int kControllerAllNotesOff = 123;

constexpr int kPresetLengths[7] = { 3, 5, 6, 7, 8, 12, 16 };

// Bytes a channel message needs, counting its status byte; 0 for messages of any length.
int neededBytes(int status)
{
    switch (status & 0xF0)
    {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 3;
        case 0xC0: case 0xD0: return 2;
        default: return 0;
    }
}
} // namespace

void PluginProcessor::handleMidiEvent(const juce::MidiMessage& message)
{
    handleMidiData(message.getRawData(), message.getRawDataSize());
}

void PluginProcessor::handleMidiData(const uint8_t* data, int size)
{
    if (data == nullptr || size < 1)
        return;

    const int status = data[0];
    const int st = status & 0xF0;

    if (status == 0xF0)
    {
        // System exclusive: its first data byte (the manufacturer id) is shown like any
        // other, then the message goes to the tuning client (MIDI Tuning Standard messages).
        if (size >= 2 && data[1] <= 0x7F)
            lastMidiData1 = data[1];
        if (mtsClient != nullptr)
            mtsClient->parseMidiData(data, size);
        return;
    }

    // A message of one byte (real-time and some system common messages, or a truncated
    // channel message) has no data byte: the last data byte shown stays as it was.
    if (size < 2)
        return;
    const int d1 = data[1];
    if (d1 > 0x7F)
        return;   // not a data byte: a damaged message
    lastMidiData1 = d1;

    const int needed = neededBytes(status);
    if (size < needed)
        return;   // a channel message cut short: nothing to act on
    const int d2 = needed >= 3 ? data[2] : 0;
    if (d2 > 0x7F)
        return;

    Synth303& voice = *getSynth();

    if (st == 0x90 && d2 != 0)
    {
        midiActivity = kActivityNote;
        if (MidiMode == kMidiModePattern)
        {
            if (midiKeyLearnActive != 0 && voice.lastPanelCommand >= 0)
            {
                const int command = voice.lastPanelCommand;
                for (int key = 0; key < 128; ++key)
                {
                    if (MidiKeyMap[key] == command)
                    {
                        MidiKeyMap[key] = -1;
                        break;
                    }
                }
                MidiKeyMap[d1] = command;
                voice.handlePanelCommand(command);
                patternChanged = 1;
                return;
            }
            if (midiKeyLearnActive == 0 && MidiKeyMap[d1] >= 0)
            {
                voice.handlePanelCommand(MidiKeyMap[d1]);
                patternChanged = 1;
                return;
            }
        }

        if (MidiMode == kMidiModePattern && voice.stepRecord == 0)
        {
            heldVelocities[d1] = d2;
            heldOrder[d1] = heldOrderCounter++;
            if (PatternLock == 0)
                voice.currentPattern = d1;
            if (voice.hostPlaying == 0)
                voice.start();   // also while running: every such note restarts the pattern
        }
        else if ((MidiMode == kMidiModePattern && voice.stepRecord == 1) || MidiMode == kMidiModeNote)
        {
            playNoteOn(d1, d2);
        }
        return;
    }

    if (st == 0x80 || st == 0x90)
    {
        if (MidiMode == kMidiModeNote)
        {
            playNoteOff(d1);
            return;
        }
        if (MidiMode != kMidiModePattern)
            return;
        if (midiKeyLearnActive != 0 && voice.lastPanelCommand >= 0)
            return;
        if (midiKeyLearnActive == 0 && MidiKeyMap[d1] >= 0)
            return;

        if (voice.stepRecord == 0)
        {
            heldVelocities[d1] = 0;
            const int newest = mostRecentHeldKey();
            if (newest >= 0)
            {
                if (PatternLock == 0)
                    voice.currentPattern = std::clamp(newest, 0, 127);
            }
            else if (voice.hostPlaying == 0)
            {
                stopSequencer();
            }
        }
        else if (voice.stepRecord == 1)
        {
            playNoteOff(d1);
        }
        return;
    }

    if (st == 0xB0 && (d1 == kControllerAllNotesOff || d1 == kControllerAllSoundOff))
    {
        // Back to step 0 (setRunning performs the play-position reset when it stops a
        // running clock), then the stop.
        if (voice.running != 0)
            voice.setRunning(0);
        stopSequencer();
        midiActivity = kActivityOther;
        return;
    }

    if (st == 0xE0)
    {
        voice.pitchBend = d2 * 128 + d1;
        midiActivity = kActivityOther;
        return;
    }

    if (st == 0xA0)
        return;

    if (st == 0xB0 && d1 == kControllerHold)
    {
        if (d2 >= 64)
        {
            voice.stepRecord = 1;
            voice.editCursor = 0;
            midiActivity = kActivityOther;
        }
        else
        {
            voice.stepRecord = 0;
        }
        return;
    }

    if (st == 0xB0)
    {
        midiActivity = kActivityOther;
        const int target = midiLearnTarget;
        if (midiLearnActive != 0 && target >= 0)
        {
            for (int controller = 0; controller < 128; ++controller)
            {
                if (MidiCCMap[controller] == target)
                {
                    MidiCCMap[controller] = -1;
                    break;
                }
            }
            MidiCCMap[d1] = target;
            applyControllerTarget(target, d2);
        }
        else
        {
            applyControllerTarget(MidiCCMap[d1], d2);
        }
    }
    // Program change, channel pressure, system common and real-time messages: ignored.
}

void PluginProcessor::applyControllerTarget(int target, int value)
{
    if (target >= 0 && target < kParameterCount)
    {
        if (auto* parameter = parameterObjects[target])
            parameter->setValueNotifyingHost(static_cast<float>(value / 127.0));
    }
    else if (target >= kRandomizerFirst && target <= kRandomizerLast)
    {
        applyRandomizerControl(target, value);
    }
}

void PluginProcessor::applyRandomizerControl(int code, int value)
{
    if (code < kRandomizerFirst || code > kRandomizerLast)
        return;
    value = std::clamp(value, 0, 127);
    const float b = static_cast<float>(value) / 127.0f;
    const double bd = static_cast<double>(b);
    ::AdvancedRandom& settings = AdvancedRandom;
    Synth303& voice = *getSynth();

    if (code == kRandomizerPatternLength)
    {
        int length;
        if (LockToPresetLengths != 0)
            length = kPresetLengths[std::clamp(static_cast<int>(b * 6.0f), 0, 6)];
        else
            length = static_cast<int>(b * 64.0f);
        voice.getCurrentPattern().setLength(std::clamp(length, 1, Pattern::kMaxSteps));
        patternChanged = 1;
        return;
    }

    switch (code)
    {
        case kRandomizerNoteDensity: settings.noteDensity = static_cast<int>(bd * 100.0); break;
        case kRandomizerGateDensity: settings.gateDensity = static_cast<int>(bd * 100.0); break;
        case kRandomizerSlideDensity: settings.slideDensity = static_cast<int>(bd * 100.0); break;
        case kRandomizerAccentDensity: settings.accentDensity = static_cast<int>(bd * 100.0); break;
        case kRandomizerRoot: settings.root = static_cast<int>(bd * 11.0); break;
        case kRandomizerFixedScale: settings.fixedScale = value > 0 ? 1 : 0; break;
        case kRandomizerLowerRange: settings.lowerRange = value > 0 ? 1 : 0; break;
        case kRandomizerUpperRange: settings.upperRange = value > 0 ? 1 : 0; break;
        case kRandomizerLowerRange2: settings.lowerRange2 = value > 0 ? 1 : 0; break;
        case kRandomizerUpperRange2: settings.upperRange2 = value > 0 ? 1 : 0; break;
        case kRandomizerApply: settings.apply = value > 0 ? 1 : 0; break;
        case kRandomizerNewSeed:
            if (value != 127)
                return;
            settings.seed = RuntimeRandom::next();
            break;
        default:   // kRandomizerScaleNote .. kRandomizerScaleNoteLast
            settings.scale[code - kRandomizerScaleNote] = value > 0 ? 1 : 0;
            break;
    }

    patternChanged = 1;
    randomizerState = static_cast<uint32_t>(settings.seed);
    voice.getCurrentPattern().randomizeAdvanced(settings, randomizerState);
}

int PluginProcessor::mostRecentHeldKey() const
{
    int newest = -1;
    for (int key = 0; key < 128; ++key)
    {
        if (heldVelocities[key] != 0 && (newest < 0 || heldOrder[key] > heldOrder[newest]))
            newest = key;
    }
    return newest;
}

void PluginProcessor::playNoteOn(int key, int velocity)
{
    const int k = std::clamp(key, 0, 127);
    heldVelocities[k] = velocity;
    heldOrder[k] = heldOrderCounter++;

    int held = 0;
    for (int v : heldVelocities)
        held += v > 0 ? 1 : 0;

    Synth303& voice = *getSynth();
    if (held == 1)
        voice.noteOn(k, velocity);   // a new note with its own attack
    else
        voice.legatoNote(k, velocity);   // glide to the newest key
}

void PluginProcessor::playNoteOff(int key)
{
    heldVelocities[std::clamp(key, 0, 127)] = 0;
    Synth303& voice = *getSynth();
    const int newest = mostRecentHeldKey();
    if (newest < 0)
        voice.allNotesOff();
    else
        voice.legatoNote(newest, heldVelocities[newest]);   // glide back to the newest held key
}

int PluginProcessor::findCcForTarget(int target) const
{
    for (int controller = 0; controller < 128; ++controller)
        if (MidiCCMap[controller] == target)
            return controller;
    return -1;
}

void PluginProcessor::resetMidiMaps()
{
    std::fill(std::begin(MidiCCMap), std::end(MidiCCMap), -1);
    std::fill(std::begin(MidiKeyMap), std::end(MidiKeyMap), -1);
}
