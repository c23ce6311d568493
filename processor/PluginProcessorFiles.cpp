// The processor's files: pattern and parameter files, the ReBirth import and the choice of
// import reader, tuning and MIDI map files. The formats themselves live in processor/formats.
#include "PluginProcessor.h"

#include "FileBytes.h"
#include "PatternHeaderValues.h"
#include "PatternImports.h"
#include "PatternTextFormat.h"
#include "SafeText.h"
#include "Synth303.h"
#include "TextScanner.h"
#include "TuningMapFormat.h"

#include <cmath>
#include <functional>

namespace
{
std::string utf8(const juce::String& path)
{
    return path.toStdString();
}

// A value read from a file, held within the normalised range; false when it is no number.
bool normalised(double value, float& out)
{
    if (! std::isfinite(value))
        return false;
    out = static_cast<float>(juce::jlimit(0.0, 1.0, value));
    return true;
}
} // namespace

bool PluginProcessor::savePatternFile(Pattern& pattern, const juce::String& path)
{
    // What is written is the pattern and the sound as they are now, taken together in one
    // step between two restores on another thread, with the count of restores at that moment:
    // the two files always hold one state.
    Pattern saved;
    float sound[kParameterCount];
    uint32_t restores = 0;
    int index = -1;
    {
        const juce::ScopedLock lock(stateLock);
        saved.copyFrom(pattern);
        for (int i = 0; i < kParameterCount; ++i)
            sound[i] = parameterObjects[i]->getValue();
        restores = stateRestoreCount.load();
        index = bankIndexOf(pattern);
    }
    PatternHeaderValues values;
    values.set("Shuffle:", static_cast<float>((saved.header >> 8) & 0xFF));
    values.set("Triplet:", (saved.header & Pattern::kTripletBit) ? 1.0f : 0.0f);
    if (! saved.writeTextFile(utf8(path).c_str(), &values))
        return false;   // nothing written: the pattern keeps its old name
    if (atPatternFilePoint)
        atPatternFilePoint(PatternFilePoint::savePatternWritten);
    // a pattern whose sound could not be written beside it is no saved pattern: the slot
    // keeps its old name and the caller reports the failure
    if (! writeParamFile(safetext::fromStdString(patterntext::paramFilePath(utf8(path))), sound))
        return false;
    if (atPatternFilePoint)
        atPatternFilePoint(PatternFilePoint::saveWritten);
    {
        // The file's name goes to the slot it was written from, whichever pattern is current
        // by now (a pattern outside the bank names the current one). A state restored since
        // the pattern was taken stands: its slot holds another pattern, with its own name.
        const juce::ScopedLock lock(stateLock);
        if (stateRestoreCount.load() == restores)
            setPatternName(index >= 0 ? index : synth->currentPattern, path);
    }
    return true;
}

bool PluginProcessor::loadPatternFile(Pattern& pattern, const juce::String& path, std::optional<uint32_t> onlyAtRestoreCount)
{
    // Both files are read into memory first. A pattern file that cannot be opened, or that
    // holds no pattern text, changes nothing.
    std::vector<char> patternBytes;
    if (! filebytes::readFile(utf8(path), patternBytes) || ! patterntext::isPatternText(patternBytes.data(), patternBytes.size()))
        return false;
    std::vector<char> paramBytes;
    const bool haveParams = filebytes::readFile(patterntext::paramFilePath(utf8(path)), paramBytes);
    if (atPatternFilePoint)
        atPatternFilePoint(PatternFilePoint::loadRead);

    bool changed[kParameterCount] {};
    bool soundValues = false;
    {
        // Everything is read and written in one step: a save on another thread stores all of
        // the file or none of it, and a restore on another thread comes wholly before or after.
        // The name goes to the slot the file went to, not to whichever pattern is current by now.
        const juce::ScopedLock lock(stateLock);
        if (onlyAtRestoreCount.has_value() && stateRestoreCount.load() != *onlyAtRestoreCount)
            return false;   // a state restored since stands

        // steps beyond the file's keep what the slot holds
        Pattern loaded;
        loaded.copyFrom(pattern);
        PatternHeaderValues values;
        patterntext::readPatternText(patternBytes.data(), patternBytes.size(), loaded, &values);
        const uint32_t shuffle = values.isSet[kHeaderShuffle] == 1
                                     ? static_cast<uint32_t>(textnum::truncateToInt(values.value[kHeaderShuffle]) & 0xFF)
                                     : 0u;
        const uint32_t triplet = values.isSet[kHeaderTriplet] == 1
                                     ? static_cast<uint32_t>(textnum::truncateToInt(values.value[kHeaderTriplet]) & 1)
                                     : 0u;
        loaded.header = (loaded.header & ~(0xFF00u | Pattern::kTripletBit)) | (shuffle << 8) | (triplet << 31);

        soundValues = PatternLock == 0;
        if (soundValues)
        {
            static const struct { int key; int parameter; } sound[] = {
                { kHeaderTune, kParameterIndexTuning }, { kHeaderCutoff, kParameterIndexCutoff },
                { kHeaderResonance, kParameterIndexResonance }, { kHeaderEnvmod, kParameterIndexEnvmod },
                { kHeaderDecay, kParameterIndexDecay }, { kHeaderAccent, kParameterIndexAccent },
                { kHeaderWaveform, kParameterIndexWaveform } };
            for (const auto& s : sound)
            {
                float v = 0.0f;
                if (values.isSet[s.key] == 1 && normalised(values.value[s.key], v))
                {
                    parameterObjects[s.parameter]->setValue(v);
                    changed[s.parameter] = true;
                }
            }
            synth->snapKnobSmoothers();
        }
        const int index = bankIndexOf(pattern);
        pattern.copyFrom(loaded);
        setPatternName(index >= 0 ? index : synth->currentPattern, path);
        if (haveParams)
            applyParamText(paramBytes, changed);
    }

    // The host hears of the values outside the lock, as they are now.
    tellHostOfParameters(changed);
    if (soundValues)
        updateHostDisplay();
    return true;
}

int PluginProcessor::bankIndexOf(const Pattern& pattern) const
{
    const Pattern* const bank = synth->patternBank;
    if (bank == nullptr || std::less<const Pattern*>()(&pattern, bank)
        || !std::less<const Pattern*>()(&pattern, bank + kPatternCount))
        return -1;
    return static_cast<int>(&pattern - bank);
}

bool PluginProcessor::writeParamFile(const juce::String& path)
{
    float values[kParameterCount];
    for (int i = 0; i < kParameterCount; ++i)
        values[i] = parameterObjects[i]->getValue();
    return writeParamFile(path, values);
}

bool PluginProcessor::writeParamFile(const juce::String& path, const float values[kParameterCount])
{
    return filebytes::writeFile(utf8(path), patterntext::writeParamText(kParameterNames, values));
}

void PluginProcessor::copyPattern(int index, Pattern& out, float sound[kParameterCount])
{
    const juce::ScopedLock lock(stateLock);
    out.copyFrom(synth->patternBank[juce::jlimit(0, kPatternCount - 1, index)]);
    if (sound != nullptr)
        for (int i = 0; i < kParameterCount; ++i)
            sound[i] = parameterObjects[i]->getValue();
}

bool PluginProcessor::readParamFile(const juce::String& path)
{
    std::vector<char> bytes;
    if (! filebytes::readFile(utf8(path), bytes))
        return false;
    bool changed[kParameterCount] {};
    {
        const juce::ScopedLock lock(stateLock);
        applyParamText(bytes, changed);
    }
    tellHostOfParameters(changed);
    return true;
}

void PluginProcessor::applyParamText(const std::vector<char>& bytes, bool changed[kParameterCount])
{
    patterntext::ParamEntry entries[patterntext::kParamFileEntries];
    const int count = patterntext::parseParamText(bytes.data(), bytes.size(), entries);
    for (int e = 0; e < count; ++e)
    {
        if (entries[e].name == "Volume")
            continue;   // loading never changes the volume
        float v = 0.0f;
        if (! normalised(entries[e].value, v))
            continue;
        for (int i = 0; i < kParameterCount; ++i)
        {
            if (entries[e].name == kParameterNames[i])
            {
                parameterObjects[i]->setValue(v);
                changed[i] = true;
                break;
            }
        }
    }
}

void PluginProcessor::tellHostOfParameters(const bool changed[kParameterCount])
{
    for (int i = 0; i < kParameterCount; ++i)
        if (changed[i])
            parameterObjects[i]->sendValueChangedMessageToListeners(parameterObjects[i]->getValue());
}

void PluginProcessor::importRbsFile(const juce::String& path)
{
    auto records = std::make_unique<patternimports::RbsRecords>();
    if (patternimports::readRbsFile(utf8(path).c_str(), *records) == 0)
        return;   // no "303 " unit: nothing changes
    if (PatternLock == 0)
    {
        float knobs[7];
        patternimports::rbsKnobValues(*records, knobs);
        static const int targets[7] = { kParameterIndexTuning, kParameterIndexCutoff, kParameterIndexResonance,
                                        kParameterIndexEnvmod, kParameterIndexDecay, kParameterIndexAccent,
                                        kParameterIndexWaveform };
        for (int i = 0; i < 7; ++i)
            parameterObjects[targets[i]]->setValueNotifyingHost(knobs[i]);
        updateHostDisplay();
    }
    patternimports::applyRbsPatterns(*records, synth->patternBank);
}

bool PluginProcessor::importPatternFile(const juce::String& path)
{
    const std::string file = utf8(path);
    switch (patternimports::importKindForPath(file))
    {
        case patternimports::ImportKind::Rbs: importRbsFile(path); return true;
        case patternimports::ImportKind::Ph: synth->importPhFile(file.c_str()); return true;
        case patternimports::ImportKind::Tb: synth->importTbFile(file.c_str()); return true;
        case patternimports::ImportKind::Prm: synth->importPrmFile(file.c_str()); return true;
        case patternimports::ImportKind::Pat: synth->getCurrentPattern().readTextFile(file.c_str(), nullptr); return true;
        case patternimports::ImportKind::Seq: synth->importSeqFile(file.c_str()); return true;
        case patternimports::ImportKind::None: break;
    }
    return false;
}

bool PluginProcessor::loadTuningFile(const juce::String& path)
{
    std::vector<char> bytes;
    if (! filebytes::readFile(utf8(path), bytes))
        return false;
    double table[128];
    std::copy(std::begin(TuningTable), std::end(TuningTable), table);
    // a file that sets no note is no tuning (any text file would otherwise "load"): the table
    // and the voice keep what they had
    if (tuningmap::parseTuningText(bytes.data(), bytes.size(), table) == 0)
        return false;
    std::copy(std::begin(table), std::end(table), TuningTable);
    synth->setTuningTable(TuningTable);
    return true;
}

bool PluginProcessor::readMidiMapFile(const juce::String& path)
{
    std::vector<char> bytes;
    if (! filebytes::readFile(utf8(path), bytes))
        return false;
    int cc[128], keys[128];
    // only a file that holds a map replaces the maps; any other keeps every assignment
    if (tuningmap::parseMidiMapText(bytes.data(), bytes.size(), cc, keys) == 0)
        return false;
    resetMidiMaps();
    std::copy(std::begin(cc), std::end(cc), MidiCCMap);
    std::copy(std::begin(keys), std::end(keys), MidiKeyMap);
    return true;
}

bool PluginProcessor::writeMidiMapFile(const juce::String& path)
{
    return filebytes::writeFile(utf8(path), tuningmap::writeMidiMapText(MidiCCMap, MidiKeyMap));
}
