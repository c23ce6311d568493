// Replays every input kept under tests/fixtures/regressions/ through every reader.
#include "AnalysisBuffer.h"
#include "FormatsTestUtil.h"
#include "PatternImports.h"
#include "PatternTextFormat.h"
#include "TuningMapFormat.h"

#include <filesystem>

TEST(FormatRegressions, KeptInputsReadSafely)
{
    // Every regular file in the folder goes through every reader, whatever its name or content.
    const std::filesystem::path folder = fixturePath("regressions");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (! entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::vector<char> bytes;
        ASSERT_TRUE(filebytes::readFile(entry.path().string(), bytes));
        const char* data = bytes.data();
        const size_t size = bytes.size();

        // Single-pattern importers write slots 0 to 2 and the bank importers get bank.data(), so
        // the final loop checks all 128 slots.
        std::vector<Pattern> bank(128);
        PatternHeaderValues values;
        patterntext::readPatternText(data, size, bank[0], &values);
        patterntext::ParamEntry entries[patterntext::kParamFileEntries];
        patterntext::parseParamText(data, size, entries);
        // The readers' results are not compared; only the pattern lengths are checked afterwards.
        double table[128] = {};
        tuningmap::parseTuningText(data, size, table);
        int cc[128], keys[128];
        tuningmap::parseMidiMapText(data, size, cc, keys);
        patternimports::importPrm(data, size, bank[1]);
        patternimports::importSeq(data, size, bank[2]);
        patternimports::importPh(data, size, bank.data());
        patternimports::importTb(data, size, bank.data());
        patternimports::RbsRecords records;
        patternimports::readRbsData(data, size, records);
        patternimports::applyRbsPatterns(records, bank.data());
        for (const Pattern& p : bank)
        {
            // Whatever bytes were read, each slot must keep a length from 1 to 64.
            const uint32_t length = p.header & Pattern::kLengthMask;
            EXPECT_TRUE(length >= 1 && length <= 64);
        }
        ++replayed;
    }
    EXPECT_GE(replayed, 1);   // the folder's README at least
}
