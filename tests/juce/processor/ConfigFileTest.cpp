// "Config.ini" in the data folder, read by the constructor: comments, number bases, unknown
// keys, malformed entries and a missing file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "ConfigScanner.h"
#include "PluginProcessor.h"
#include "TestDataFolder.h"

namespace
{
// One table row: the Config.ini text to write and the three values the constructor should leave
// behind.
struct ConfigCase
{
    const char* name;
    const char* contents;   // nullptr: no file
    int lockToPresetLengths;
    int emulationEngine;
    int programmingMode;
};

// Rows whose keys are skipped expect 0, 2 and 0, the same values as "missing file". Numbers follow
// C prefixes: "0x7" reads as 7 and "010" as octal 8. A "=" written against the key loses the
// entry, but "=5" after a blank still gives 5. Too large a value saturates to 2147483647.
const ConfigCase kCases[] = {
    { "missing file", nullptr, 0, 2, 0 },
    { "empty file", "", 0, 2, 0 },
    { "hexadecimal", "EmulationEngine = 0x7\r\n", 0, 7, 0 },
    { "octal", "EmulationEngine = 010\r\n", 0, 8, 0 },
    { "no number", "EmulationEngine = abc\r\n", 0, 0, 0 },
    { "negative kept as read", "EmulationEngine = -1\n", 0, -1, 0 },
    { "all three, LF", "LockToPresetLengths = 1\nEmulationEngine = 4\nProgrammingMode = 3\n", 1, 4, 3 },
    { "all three, CR LF", "LockToPresetLengths = 1\r\nEmulationEngine = 4\r\nProgrammingMode = 3\r\n", 1, 4, 3 },
    { "no line end at the end", "ProgrammingMode = 5", 0, 2, 5 },
    { "comment line", "; EmulationEngine = 5\r\n", 0, 2, 0 },
    { "comment after blanks", "   \t;EmulationEngine = 5\r\nProgrammingMode = 1\r\n", 0, 2, 1 },
    { "unknown keys skipped", "Skin = Default.zel3skin\r\nFoo = 9\r\nEmulationEngine = 6\r\n", 0, 6, 0 },
    { "keys are case-sensitive", "emulationengine = 5\r\nEMULATIONENGINE = 5\r\n", 0, 2, 0 },
    { "equals against the key", "EmulationEngine= 5\r\n", 0, 2, 0 },
    { "equals against both", "EmulationEngine=5\r\nProgrammingMode = 1\r\n", 0, 2, 1 },
    { "equals against the value", "EmulationEngine =5\r\n", 0, 5, 0 },
    { "blanks around", "\t EmulationEngine \t=\t 3 \r\n", 0, 3, 0 },
    { "later entry wins", "EmulationEngine = 4\r\nEmulationEngine = 6\r\n", 0, 6, 0 },
    { "two entries on one line", "EmulationEngine = 1 ProgrammingMode = 2", 0, 1, 2 },
    { "key without value at the end", "EmulationEngine =", 0, 2, 0 },
    { "overlong key token", "EmulationEngineEmulationEngineEmulationEngineEmulationEngineEmulationEngineEmulationEngine = 5\r\n"
                            "EmulationEngine = 3\r\n", 0, 3, 0 },
    { "value beyond int", "ProgrammingMode = 99999999999\r\n", 0, 2, 2147483647 },
    { "binary junk", "\x01\x02\xff = \xfe\r\nEmulationEngine = 1\r\n", 0, 1, 0 },
};

void PrintTo(const ConfigCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigFileTest : public testing::TestWithParam<ConfigCase>
{
protected:
    // Removes the file so that no later test using the shared data folder finds it.
    void TearDown() override { configFile().deleteFile(); }
    static juce::File configFile() { return testDataFolder().getChildFile("Config.ini"); }
};
} // namespace

TEST_P(ConfigFileTest, ConstructorReadsStartUpSettings)
{
    const auto& c = GetParam();
    // Clears any file left by an earlier run, because the "missing file" row depends on its
    // absence.
    configFile().deleteFile();
    if (c.contents != nullptr)
    {
        // An empty contents string has length 0 and still creates the file, which separates "empty
        // file" from "missing file".
        ASSERT_TRUE(configFile().replaceWithData(c.contents, std::strlen(c.contents)));
    }

    // Only the constructor reads Config.ini here; no explicit read call is made.
    PluginProcessor processor;
    EXPECT_EQ(processor.LockToPresetLengths, c.lockToPresetLengths);
    EXPECT_EQ(processor.EmulationEngine, c.emulationEngine);
    EXPECT_EQ(processor.ProgrammingMode, c.programmingMode);
}

// Test names allow only letters, digits and underscores, so every other character becomes '_'; for
// example, "all three, CR LF" becomes "all_three__CR_LF".
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConfigCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ConfigFile, ReadReportsTrueEvenWithoutAFile)
{
    PluginProcessor processor;
    // A missing file still reports success and leaves EmulationEngine at its default of 2; a null
    // name also reports true.
    EXPECT_TRUE(processor.readConfigFile("NoSuchFile.ini"));
    EXPECT_EQ(processor.EmulationEngine, 2);
    EXPECT_TRUE(processor.readConfigFile(nullptr));
}

TEST(ConfigScanner, IntegerNotation)
{
    // "08" gives 0 because 8 is not an octal digit and parsing stops after the leading 0. The
    // minimum int is written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    const std::pair<const char*, int> cases[] = {
        { "0", 0 }, { "12", 12 }, { "-12", -12 }, { "+3", 3 }, { "0x1F", 31 }, { "0X10", 16 },
        { "017", 15 }, { "08", 0 }, { "7abc", 7 }, { "abc", 0 }, { "", 0 }, { "-0x10", -16 },
        { "-99999999999", -2147483647 - 1 },
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(ConfigScanner::parseInteger(text), value) << text;
}

TEST(ConfigScanner, EntriesAndNumbersInSequence)
{
    // Holds a comment line, one key-value entry, and then bare numbers separated by CR LF, blanks
    // and LF.
    ConfigScanner scanner("; note\r\nMidiMapSize = 2\r\n5\r\n 7 -1\n3 x");
    ConfigScanner::Token key, value;
    EXPECT_EQ(scanner.nextEntry(key, value), ConfigScanner::Entry::Comment);
    ASSERT_EQ(scanner.nextEntry(key, value), ConfigScanner::Entry::KeyValue);
    EXPECT_STREQ(key, "MidiMapSize");
    EXPECT_STREQ(value, "2");
    int numbers[4] = {};
    for (int& n : numbers)
        ASSERT_TRUE(scanner.readDecimalInt(n));
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(numbers[1], 7);
    EXPECT_EQ(numbers[2], -1);
    EXPECT_EQ(numbers[3], 3);
    int n = 99;
    EXPECT_FALSE(scanner.readDecimalInt(n));   // "x" is no number and stays unread
    EXPECT_EQ(n, 99);
    // At End, nextEntry still hands over the unread "x" as the key.
    EXPECT_EQ(scanner.nextEntry(key, value), ConfigScanner::Entry::End);
    EXPECT_STREQ(key, "x");
}
