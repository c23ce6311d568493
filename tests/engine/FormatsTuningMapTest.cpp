// Tuning files, MIDI map files and the "key = value" entry syntax.
#include "FormatsTestUtil.h"
#include "TuningMapFormat.h"

using namespace tuningmap;

TEST(TuningFile, NoteLinesSetOnlyTheirEntries)
{
    const auto bytes = fixtureBytes("tuning/partial.tun");
    double table[128];
    for (int i = 0; i < 128; ++i)
        table[i] = 1000.0 + i;
    // Two note lines are applied; every other entry keeps 1000 + i, so unmatched or refused lines
    // leave the table alone.
    EXPECT_EQ(parseTuningText(bytes.data(), bytes.size(), table), 2);
    EXPECT_DOUBLE_EQ(table[69], 440.5);
    EXPECT_DOUBLE_EQ(table[60], 261.5);   // tokens joined only by "="
    for (int i = 0; i < 128; ++i)
    {
        if (i != 60 && i != 69)
        {
            EXPECT_DOUBLE_EQ(table[i], 1000.0 + i) << i;   // "Note", "notes", 128, -1, -5, nan
        }
    }
}

TEST(TuningFile, LineRules)
{
    struct Case { const char* name; std::string text; int note; double expected; };
    // Each case starts from a table of 1.0, so an expected 1.0 means the line was refused. CR and
    // NUL end a line like LF, and reading goes on after a NUL, so 99 wins; the 79-character line,
    // 12 + 67 spaces, is read while the 92-character one is skipped whole.
    const Case cases[] = {
        { "LF ends", "note 10 = 20.5\nnote 11 = 21\n", 11, 21.0 },
        { "CR ends", "note 10 = 20.5\rnote 11 = 22\r", 11, 22.0 },
        { "NUL ends", std::string("note 11 = 23\0note 11 = 99", 25), 11, 99.0 },
        { "tab is no separator", "note\t11 = 24\n", 11, 1.0 },
        { "zero refused", "note 11 = 0\n", 11, 1.0 },
        { "infinite refused", "note 11 = 1e999\n", 11, 1.0 },
        { "overlong line skipped", "note 11 = 25" + std::string(80, ' ') + "\n", 11, 1.0 },
        { "79 characters read", "note 11 = 26" + std::string(67, ' ') + "\n", 11, 26.0 },
        { "extra tokens ignored", "note 11 = 27 cents 5\n", 11, 27.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double table[128];
        for (double& v : table)
            v = 1.0;
        parseTuningText(c.text.data(), c.text.size(), table);
        EXPECT_DOUBLE_EQ(table[c.note], c.expected);
    }
}

TEST(MidiMapFile, ReadsSizedMaps)
{
    const auto bytes = fixtureBytes("tuning/small.map");
    int cc[128], keys[128];
    for (int i = 0; i < 128; ++i)
        cc[i] = keys[i] = 42;
    // Returns 1 for the one map read; indexes the file does not give become -1 in both tables.
    EXPECT_EQ(parseMidiMapText(bytes.data(), bytes.size(), cc, keys), 1);
    EXPECT_EQ(cc[0], 5);
    EXPECT_EQ(cc[1], 7);
    EXPECT_EQ(keys[0], -1);
    EXPECT_EQ(keys[1], 3);
    for (int i = 2; i < 128; ++i)
    {
        EXPECT_EQ(cc[i], -1);
        EXPECT_EQ(keys[i], -1);
    }
}

TEST(MidiMapFile, InvalidSizesCommentsAndBadValues)
{
    struct Case { const char* name; std::string text; int cc0; int cc1; int key0; };
    // The tables are not initialised here, so every -1 shows the parser writes -1 before reading.
    // A size of 0 or 129, a size key with no space before '=' and a commented line leave all
    // entries -1. Each index reads cc then key; 0x1 is taken as hexadecimal, a non-number stops
    // reading, and a second size line starts again.
    const Case cases[] = {
        { "size 0", "MidiMapSize = 0\n5 7 1 3\n", -1, -1, -1 },
        { "size 129", "MidiMapSize = 129\n5 7 1 3\n", -1, -1, -1 },
        { "equals against the key", "MidiMapSize= 2\n5 7 1 3\n", -1, -1, -1 },
        { "commented out", "; MidiMapSize = 2\n5 7 1 3\n", -1, -1, -1 },
        { "hexadecimal size", "MidiMapSize = 0x1\n9 8\n", 9, -1, 8 },
        { "value that is no number", "MidiMapSize = 2\n5 x 1 3\n", 5, -1, -1 },
        { "a later entry reads again", "MidiMapSize = 1\n1 2\nMidiMapSize = 1\n3 4\n", 3, -1, 4 },
        { "file ends early", "MidiMapSize = 2\n5", 5, -1, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int cc[128], keys[128];
        parseMidiMapText(c.text.data(), c.text.size(), cc, keys);
        EXPECT_EQ(cc[0], c.cc0);
        EXPECT_EQ(cc[1], c.cc1);
        EXPECT_EQ(keys[0], c.key0);
    }
}

TEST(MidiMapFile, WrittenMapReadsBack)
{
    int cc[128], keys[128];
    for (int i = 0; i < 128; ++i)
    {
        // cc runs from -1 to 21 and every fifth key is -1, so both unmapped and mapped values must
        // round-trip.
        cc[i] = (i * 7) % 23 - 1;
        keys[i] = i % 5 == 0 ? -1 : 1000 - i;
    }
    const std::string text = writeMidiMapText(cc, keys);
    // For these full tables the writer states size 128; cc[0] = (0 * 7) % 23 - 1 = -1 is the first
    // value, on a line of its own.
    EXPECT_EQ(text.substr(0, 19), "MidiMapSize = 128\r\n");
    EXPECT_EQ(text.substr(19, 4), "-1\r\n");
    int cc2[128], keys2[128];
    EXPECT_EQ(parseMidiMapText(text.data(), text.size(), cc2, keys2), 1);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(cc2[i], cc[i]);
        EXPECT_EQ(keys2[i], keys[i]);
    }
}

TEST(ConfigEntries, KeysValuesAndComments)
{
    // Only keys with spaces around '=' count: the commented line and Broken= 3 are dropped. 0x7
    // reads as hexadecimal 7, 010 as octal 8, abc as 0 while still reported, and the last line
    // counts without a line end.
    const std::string text = "  ; EmulationEngine = 5\n"
                             "EmulationEngine = 0x7\n"
                             "ProgrammingMode = 010\n"
                             "Skin = abc\n"
                             "Broken= 3\n"
                             "Last =   -12";
    std::vector<ConfigEntry> seen;
    forEachConfigEntry(text.data(), text.size(), [&](const ConfigEntry& e) { seen.push_back(e); });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].key, "EmulationEngine");
    EXPECT_EQ(seen[0].value, 7);
    EXPECT_EQ(seen[1].value, 8);
    EXPECT_EQ(seen[2].key, "Skin");
    EXPECT_EQ(seen[2].value, 0);
    EXPECT_EQ(seen[3].key, "Last");
    EXPECT_EQ(seen[3].value, -12);
}
