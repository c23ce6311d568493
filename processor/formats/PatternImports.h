#pragma once

#include "Pattern.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Readers of other machines' pattern files, working on the file's bytes in memory. Each
// reader builds its result apart and writes the target patterns only when the file gave
// something sound, so a rejected file changes nothing.
namespace patternimports
{
// The reader an import uses, chosen by the file name's extension (case ignored).
enum class ImportKind { None, Rbs, Ph, Tb, Prm, Pat, Seq };
ImportKind importKindForPath(const std::string& path);

// TB-03 pattern text (".prm") into one pattern.
void importPrm(const char* data, size_t size, Pattern& pattern);

// TD-3 pattern bytes (".seq") into one pattern. Files shorter than kSeqFileSize are refused.
constexpr size_t kSeqFileSize = 146;
bool importSeq(const char* data, size_t size, Pattern& pattern);

// Pattern bank text (".ph") into patterns 0..127 (bank must hold 128). Returns the number of
// complete patterns read; patterns after a truncated one keep their contents.
int importPh(const char* data, size_t size, Pattern* bank);

// technoBox2 bytes (".tb") into patterns 0..23 (bank must hold 24). False without the magic.
constexpr int kTbPatterns = 24;
bool importTb(const char* data, size_t size, Pattern* bank);

// ReBirth song (".rbs"): the first two "303 " unit records.
constexpr size_t kRbsRecordSize = 1097;
constexpr int kRbsMaxDepth = 16;
struct RbsRecords
{
    uint8_t record[2][kRbsRecordSize] = {};
    int count = 0;
};
// Walks the chunks of data[position .. end) and stores "303 " records; returns the count.
int readRbsChunks(const uint8_t* data, size_t size, size_t position, size_t end, RbsRecords& records, int depth = 0);
// Opens a song file and walks its chunks from offset 0 to the file's size; returns the number
// of "303 " records stored (0 when the file cannot be read).
int readRbsFile(const char* path, RbsRecords& records);
// Reads a whole song file image; returns the number of "303 " records stored.
int readRbsData(const char* data, size_t size, RbsRecords& records);
// The knob values of record 0: Tuning, Cutoff, Resonance, Envmod, Decay, Accent (0..1), then
// the waveform byte held within 0..1.
void rbsKnobValues(const RbsRecords& records, float knobs[7]);
// Writes patterns 0..63 (bank must hold 64) from the records; patterns without a record keep
// their contents.
void applyRbsPatterns(const RbsRecords& records, Pattern* bank);
}
