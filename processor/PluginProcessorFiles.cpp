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
    PatternHeaderValues values;
    values.set("Shuffle:", static_cast<float>((pattern.header >> 8) & 0xFF));
    values.set("Triplet:", (pattern.header & Pattern::kTripletBit) ? 1.0f : 0.0f);
    if (! pattern.writeTextFile(utf8(path).c_str(), &values))
        return false;   // nothing written: the pattern keeps its old name
    writeParamFile(safetext::fromStdString(patterntext::paramFilePath(utf8(path))));
    setPatternName(synth->currentPattern, path);
    return true;
}

bool PluginProcessor::loadPatternFile(Pattern& pattern, const juce::String& path)
{
    // The pattern is read into a copy; a file that cannot be opened changes nothing.
    Pattern loaded;
    loaded.copyFrom(pattern);
    PatternHeaderValues values;
    if (! loaded.readTextFile(utf8(path).c_str(), &values))
        return false;

    if (PatternLock == 0)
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
                parameterObjects[s.parameter]->setValueNotifyingHost(v);
        }
        synth->snapKnobSmoothers();
        updateHostDisplay();
    }

    const uint32_t shuffle = values.isSet[kHeaderShuffle] == 1
                                 ? static_cast<uint32_t>(textnum::truncateToInt(values.value[kHeaderShuffle]) & 0xFF)
                                 : 0u;
    const uint32_t triplet = values.isSet[kHeaderTriplet] == 1
                                 ? static_cast<uint32_t>(textnum::truncateToInt(values.value[kHeaderTriplet]) & 1)
                                 : 0u;
    loaded.header = (loaded.header & ~(0xFF00u | Pattern::kTripletBit)) | (shuffle << 8) | (triplet << 31);
    {
        // The pattern and its name change in one step, so a save on another thread stores
        // both or neither; the name goes to the slot the file went to, not to whichever
        // pattern is current by now.
        const juce::ScopedLock lock(stateLock);
        const int index = bankIndexOf(pattern);
        pattern.copyFrom(loaded);
        setPatternName(index >= 0 ? index : synth->currentPattern, path);
    }

    readParamFile(safetext::fromStdString(patterntext::paramFilePath(utf8(path))));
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
    return filebytes::writeFile(utf8(path), patterntext::writeParamText(kParameterNames, values));
}

bool PluginProcessor::readParamFile(const juce::String& path)
{
    std::vector<char> bytes;
    if (! filebytes::readFile(utf8(path), bytes))
        return false;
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
                parameterObjects[i]->setValueNotifyingHost(v);
                break;
            }
        }
    }
    return true;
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
