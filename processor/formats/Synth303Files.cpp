// Synth303's pattern imports and the MIDI file export of the current pattern.
#include "Synth303.h"

#include "FileBytes.h"
#include "MidiTrack.h"
#include "PatternImports.h"

#include <memory>

// Reads the whole file into memory and hands the bytes to the importer, which writes into the
// current pattern. A null path or a failed read returns without touching the pattern.
void Synth303::importPrmFile(const char* path)
{
    std::vector<char> bytes;
    if (path == nullptr || ! filebytes::readFile(path, bytes))
        return;
    patternimports::importPrm(bytes.data(), bytes.size(), getCurrentPattern());
}

// Follows the same read-then-import steps, and this importer also writes into the current pattern.
void Synth303::importSeqFile(const char* path)
{
    std::vector<char> bytes;
    if (path == nullptr || ! filebytes::readFile(path, bytes))
        return;
    patternimports::importSeq(bytes.data(), bytes.size(), getCurrentPattern());
}

// Unlike the two methods above, this importer receives the whole patternBank rather than only the
// current pattern.
void Synth303::importPhFile(const char* path)
{
    std::vector<char> bytes;
    if (path == nullptr || ! filebytes::readFile(path, bytes))
        return;
    patternimports::importPh(bytes.data(), bytes.size(), patternBank);
}

void Synth303::importTbFile(const char* path)
{
    std::vector<char> bytes;
    if (path == nullptr || ! filebytes::readFile(path, bytes))
        return;
    patternimports::importTb(bytes.data(), bytes.size(), patternBank);
}

// Exports the current pattern through the overload below.
bool Synth303::exportPatternMidiFile(const char* path)
{
    return exportPatternMidiFile(path, getCurrentPattern());
}

bool Synth303::exportPatternMidiFile(const char* path, const Pattern& pattern)
{
    if (path == nullptr)
        return false;
    // The track converts the pattern's steps using accentThreshold and then writes itself to path.
    // The caller gets the result of that write.
    auto track = std::make_unique<MidiTrack>();
    track->fromPattern(pattern, accentThreshold);
    return track->write(path);
}
