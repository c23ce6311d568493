// libFuzzer entry for one file reader, chosen at compile time by ZEL3X_FUZZ_READER.
// Built by scripts/fuzz.sh with clang's -fsanitize=fuzzer,address.
#include "AnalysisBuffer.h"
#include "PatternImports.h"
#include "PatternTextFormat.h"
#include "TuningMapFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Every pattern a reader leaves behind must still have a length of 1..64.
void checkPattern(const Pattern& p)
{
    // The length sits in the header bits under kLengthMask, and a length of 0 or above 64 traps,
    // which libFuzzer records as a crash.
    const uint32_t length = p.header & Pattern::kLengthMask;
    if (length < 1 || length > 64)
        __builtin_trap();
}

// Each of the count patterns is checked, whether or not the reader wrote to it.
void checkBank(const Pattern* bank, int count)
{
    for (int i = 0; i < count; ++i)
        checkPattern(bank[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // A copy of exactly size bytes, so any read past the end is caught.
    std::vector<char> copy(bytes, bytes + size);
    const char* data = copy.data();

#if ZEL3X_FUZZ_READER == 1
    Pattern p;
    PatternHeaderValues values;
    (void) patterntext::isPatternText(data, size);
    patterntext::readPatternText(data, size, p, &values);
    checkPattern(p);
    // The header values read from the input go back into the writer, so the round trip covers them
    // too.
    const std::string text = patterntext::writePatternText(p, &values);
    Pattern again;
    // The second read takes no header values; only its steps are compared below.
    patterntext::readPatternText(text.data(), text.size(), again, nullptr);
    // Whatever was read is written and read back to the same steps.
    const int length = static_cast<int>(p.header & Pattern::kLengthMask);
    // Only the pitch and the low five flag bits (mask 0x1F) of each step are compared; higher flag
    // bits may differ.
    for (int i = 0; i < length; ++i)
        if (again.steps[i].pitch != p.steps[i].pitch || (again.steps[i].flags & 0x1F) != (p.steps[i].flags & 0x1F))
            __builtin_trap();
    // The text is dropped; only the memory errors found while writing it count.
    patterntext::writeRepatchText(p, &values);
#elif ZEL3X_FUZZ_READER == 2
    patterntext::ParamEntry entries[patterntext::kParamFileEntries];
    // The count must lie within 0..kParamFileEntries, the size of entries.
    const int n = patterntext::parseParamText(data, size, entries);
    if (n < 0 || n > patterntext::kParamFileEntries)
        __builtin_trap();
#elif ZEL3X_FUZZ_READER == 3
    double table[128];
    // Each entry starts at 440, so an entry the parser leaves alone passes; the test !(v > 0.0)
    // also catches NaN.
    for (double& v : table)
        v = 440.0;
    tuningmap::parseTuningText(data, size, table);
    for (double v : table)
        if (! (v > 0.0) || ! std::isfinite(v))
            __builtin_trap();
#elif ZEL3X_FUZZ_READER == 4
    int cc[128], keys[128];
    tuningmap::parseMidiMapText(data, size, cc, keys);
    // An empty callback: only the walk over the entries is exercised.
    tuningmap::forEachConfigEntry(data, size, [](const tuningmap::ConfigEntry&) {});
#elif ZEL3X_FUZZ_READER == 5
    Pattern p;
    patternimports::importPrm(data, size, p);
    checkPattern(p);
#elif ZEL3X_FUZZ_READER == 6
    Pattern p;
    patternimports::importSeq(data, size, p);
    checkPattern(p);
#elif ZEL3X_FUZZ_READER == 7
    std::vector<Pattern> bank(128);
    patternimports::importPh(data, size, bank.data());
    checkBank(bank.data(), 128);
#elif ZEL3X_FUZZ_READER == 8
    std::vector<Pattern> bank(patternimports::kTbPatterns);
    patternimports::importTb(data, size, bank.data());
    checkBank(bank.data(), patternimports::kTbPatterns);
#elif ZEL3X_FUZZ_READER == 9
    patternimports::RbsRecords records;
    // The reader may report 0 to 2 records.
    const int count = patternimports::readRbsData(data, size, records);
    if (count < 0 || count > 2)
        __builtin_trap();
    std::vector<Pattern> bank(64);
    patternimports::applyRbsPatterns(records, bank.data());
    checkBank(bank.data(), 64);
#elif ZEL3X_FUZZ_READER == 10
    // Samples for the analyser: the first byte picks the step count.
    if (size < 1)
        return 0;
    // The first byte gives 1..64 steps: 200 % 64 = 8, so 9 steps; of 10 bytes, the 9 after it give
    // 2 floats and the spare byte is dropped.
    const int steps = 1 + (bytes[0] % 64);
    const int samples = static_cast<int>((size - 1) / sizeof(float));
    AnalysisBuffer buffer(samples, 44100);
    // The float bits are copied raw, so NaN and infinities reach the analyser.
    if (samples > 0)
        std::memcpy(buffer.data, bytes + 1, static_cast<size_t>(samples) * sizeof(float));
    // 64 entries each, the largest step count.
    int notes[64], gates[64], accents[64], slides[64];
    buffer.analyse(notes, gates, accents, slides, steps);
#else
#error "ZEL3X_FUZZ_READER must name a reader"
#endif
    return 0;
}
