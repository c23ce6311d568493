// Imports of other machines' pattern files, from hand-made fixtures.
#include "FormatsTestUtil.h"
#include "PatternImports.h"

#include <cstring>
#include <random>

using namespace patternimports;

namespace
{
void expectStep(const Pattern& p, int index, int pitch, int flags)
{
    EXPECT_EQ(p.steps[index].pitch, pitch) << "step " << index;
    EXPECT_EQ(p.steps[index].flags, flags) << "step " << index;
}

Pattern markedPattern(uint32_t header = 16u | (7u << 8))
{
    Pattern p;
    p.header = header;
    for (int i = 0; i < 64; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>(30 - (i % 5));
        p.steps[i].flags = kStepDown | kStepAccent;
    }
    return p;
}
} // namespace

TEST(Tb03Import, SixteenStepTripletPattern)
{
    const auto bytes = fixtureBytes("imports/bassline.prm");
    Pattern p = markedPattern(20u | (7u << 8));
    importPrm(bytes.data(), bytes.size(), p);

    EXPECT_EQ(p.header, 16u | (7u << 8) | Pattern::kTripletBit);
    const int notes[16] = { 36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59, 60, 62 };
    for (int i = 0; i < 16; ++i)
    {
        int flags = i == 5 ? 0 : kStepGate;
        if (i == 2 || i == 9) flags |= kStepAccent;
        if (i == 3) flags |= kStepSlide;
        expectStep(p, i, notes[i] - 36, flags);   // the STEP 1 before END_STEP is skipped
    }
    expectStep(p, 16, 0, kStepGate);       // within the old length 20: reset
    expectStep(p, 19, 0, kStepGate);
    expectStep(p, 20, 30, kStepDown | kStepAccent);
}

TEST(Tb03Import, OddInputs)
{
    {
        // END_STEP above 63 writes 64 steps; a keyword joined to its value counts; an unnamed
        // step keeps the reset's pitch 0 with the gate.
        const std::string text = "END_STEP=99 TRIPLET = 2\nSTEP 64 = NOTE=48 STATE=1 SLIDE=1 ACCENT=0\n";
        Pattern p = markedPattern();
        importPrm(text.data(), text.size(), p);
        EXPECT_EQ(p.header, 64u | (7u << 8));
        expectStep(p, 63, 12, kStepGate | kStepSlide);
        expectStep(p, 10, 0, kStepGate);
        expectStep(p, 20, 30, kStepDown | kStepAccent);
    }
    {
        // Tokens longer than 79 characters and no END_STEP: length 1.
        const std::string text = std::string(500, 'A') + " STEP 1 = NOTE=40\n";
        Pattern p = markedPattern();
        importPrm(text.data(), text.size(), p);
        EXPECT_EQ(p.header, 1u | (7u << 8));
        expectStep(p, 0, 0, kStepGate);
    }
}

TEST(Td3Import, NotesTiesAndRests)
{
    const auto bytes = fixtureBytes("imports/pattern.seq");
    Pattern p = markedPattern();
    ASSERT_TRUE(importSeq(bytes.data(), bytes.size(), p));

    EXPECT_EQ(p.header, 8u | (7u << 8) | Pattern::kTripletBit);
    expectStep(p, 0, 12, kStepGate);
    expectStep(p, 1, 0, kStepGate | kStepAccent);
    expectStep(p, 2, 7, kStepGate | kStepSlide);
    expectStep(p, 3, 24, kStepGate | kStepAccent | kStepSlide);   // slides into the tie
    expectStep(p, 4, 24, kStepGate | kStepAccent);                // repeats note 3
    expectStep(p, 5, 5, kStepGate);                               // note 4
    expectStep(p, 6, -12, 0);                                     // rest
    expectStep(p, 7, -24, kStepGate);                             // note 5 (all zero bytes)
    for (int i = 8; i < 16; ++i)
        expectStep(p, i, 0, kStepGate);                           // reset within old length
    expectStep(p, 16, 30 - 1, kStepDown | kStepAccent);
}

TEST(Td3Import, StepCountZeroShortFilesAndLeadingTie)
{
    auto bytes = fixtureBytes("imports/pattern.seq");
    bytes[135] = 0;
    bytes[139] = 0x0E;   // step 0 is a tie with nothing before it: read as a rest
    Pattern p = markedPattern();
    ASSERT_TRUE(importSeq(bytes.data(), bytes.size(), p));
    EXPECT_EQ(p.header & Pattern::kLengthMask, 16u);
    expectStep(p, 0, -12, 0);
    expectStep(p, 1, 12, kStepGate);   // the first note now lands on step 1

    Pattern q = markedPattern();
    const Pattern before = q;
    EXPECT_FALSE(importSeq(bytes.data(), 145, q));
    EXPECT_FALSE(importSeq(bytes.data(), 0, q));
    EXPECT_EQ(std::memcmp(&q, &before, sizeof(Pattern)), 0);
}

TEST(PatternBankImport, LengthsUpDownAndTruncation)
{
    const auto bytes = fixtureBytes("imports/bank.ph");
    std::vector<Pattern> bank(128, markedPattern(16u | Pattern::kTripletBit));
    EXPECT_EQ(importPh(bytes.data(), bytes.size(), bank.data()), 128);

    EXPECT_EQ(bank[0].header, 1u | Pattern::kTripletBit);    // length 0 read as 1
    EXPECT_EQ(bank[1].header, 64u | Pattern::kTripletBit);   // 70 read as 64
    EXPECT_EQ(bank[5].header, 8u | Pattern::kTripletBit);
    expectStep(bank[2], 3, 17, kStepUp | kStepGate | kStepAccent);   // up and down: +12, up only
    expectStep(bank[127], 15, -5, kStepDown | kStepGate | kStepSlide);
    expectStep(bank[64], 0, 0, kStepGate);
    expectStep(bank[64], 16, 30 - 1, kStepDown | kStepAccent);   // steps 16..63 keep theirs

    // A file that ends inside pattern 1: pattern 0 is read, pattern 1 and later are untouched.
    const size_t cut = std::string(bytes.data(), bytes.size()).find("\r\n", 0);
    size_t position = cut;
    for (int line = 0; line < 20; ++line)
        position = std::string(bytes.data(), bytes.size()).find("\r\n", position + 2);
    std::vector<Pattern> partial(128, markedPattern());
    EXPECT_EQ(importPh(bytes.data(), position, partial.data()), 1);
    EXPECT_EQ(partial[0].header, 1u | (7u << 8));
    EXPECT_EQ(partial[1].header, 16u | (7u << 8));
    expectStep(partial[1], 0, 30, kStepDown | kStepAccent);
}

TEST(TechnoBoxImport, BothChunksReplacePatterns0To23)
{
    const auto bytes = fixtureBytes("imports/patterns.tb");
    std::vector<Pattern> bank(30, markedPattern());
    ASSERT_TRUE(importTb(bytes.data(), bytes.size(), bank.data()));

    EXPECT_EQ(bank[0].header, 1u);
    expectStep(bank[0], 0, 0, kStepGate);
    EXPECT_EQ(bank[5].header, 6u | (5u << 8));
    expectStep(bank[5], 0, 5, kStepGate | kStepAccent);
    expectStep(bank[5], 1, 0, 0);
    expectStep(bank[5], 63, -12, kStepSlide);
    EXPECT_EQ(bank[12].header, 64u | Pattern::kTripletBit);
    EXPECT_EQ(bank[13].header, 64u);             // length field 100 held at 64
    EXPECT_EQ(bank[14].header, 1u);              // no record in the file: empty pattern
    expectStep(bank[14], 0, 0, 0);
    EXPECT_EQ(bank[24].header, 16u | (7u << 8)); // beyond 23: untouched
}

TEST(TechnoBoxImport, OnlyTheHalvesTheFileHolds)
{
    // Only a "1303" chunk: patterns 12..23 change, patterns 0..11 stay.
    auto bytes = fixtureBytes("imports/patterns.tb");
    std::string text(bytes.data(), bytes.size());
    const size_t first = text.find("0303");
    ASSERT_NE(first, std::string::npos);
    text.replace(first, 4, "XXXX");
    std::vector<Pattern> bank(24, markedPattern());
    ASSERT_TRUE(importTb(text.data(), text.size(), bank.data()));
    EXPECT_EQ(bank[0].header, 16u | (7u << 8));
    expectStep(bank[11], 0, 30 - 0, kStepDown | kStepAccent);
    EXPECT_EQ(bank[12].header, 64u | Pattern::kTripletBit);

    // Without the magic: nothing changes.
    std::vector<Pattern> untouched(24, markedPattern());
    text[0] = '8';
    EXPECT_FALSE(importTb(text.data(), text.size(), untouched.data()));
    EXPECT_EQ(untouched[12].header, 16u | (7u << 8));

    // A byte count that runs past the end copies what is there.
    const std::string overlong = std::string("9COT0303") + std::string("\xFF\xFF\xFF\x7F", 4) + std::string("\x05\x00\x00\x00\x09\x01", 6);
    std::vector<Pattern> cut(24, markedPattern());
    ASSERT_TRUE(importTb(overlong.data(), overlong.size(), cut.data()));
    EXPECT_EQ(cut[0].header, 5u);
    expectStep(cut[0], 0, 9, kStepGate);
    expectStep(cut[0], 1, 0, 0);
}

TEST(ReBirthImport, TwoUnitsFillPatterns0To63)
{
    const auto bytes = fixtureBytes("imports/song.rbs");
    RbsRecords records;
    ASSERT_EQ(readRbsData(bytes.data(), bytes.size(), records), 2);

    float knobs[7];
    rbsKnobValues(records, knobs);
    EXPECT_FLOAT_EQ(knobs[0], 1.0f);
    EXPECT_FLOAT_EQ(knobs[1], 0.0f);
    EXPECT_FLOAT_EQ(knobs[2], 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(knobs[3], 32.0f / 127.0f);
    EXPECT_FLOAT_EQ(knobs[4], 16.0f / 127.0f);
    EXPECT_FLOAT_EQ(knobs[5], 8.0f / 127.0f);
    EXPECT_FLOAT_EQ(knobs[6], 1.0f);

    std::vector<Pattern> bank(64, markedPattern(16u | Pattern::kTripletBit));
    applyRbsPatterns(records, bank.data());
    EXPECT_EQ(bank[0].header, 4u | Pattern::kTripletBit);
    expectStep(bank[0], 0, 12, kStepGate);
    expectStep(bank[0], 1, 3, kStepSlide | kStepGate);
    expectStep(bank[0], 2, 5, kStepAccent | kStepUp | kStepGate);
    expectStep(bank[0], 3, 0, kStepDown);
    expectStep(bank[0], 4, 30 - 4, kStepDown | kStepAccent);
    EXPECT_EQ(bank[1].header, 1u | Pattern::kTripletBit);        // count 0
    expectStep(bank[1], 0, 30, kStepDown | kStepAccent);          // no step written
    EXPECT_EQ(bank[2].header, 16u | Pattern::kTripletBit);       // count 20: the slot's 16
    expectStep(bank[2], 15, 15, kStepGate);
    EXPECT_EQ(bank[32].header, 3u | Pattern::kTripletBit);       // the nested second unit
    expectStep(bank[32], 2, 9, kStepGate);
}

TEST(ReBirthImport, OneUnitNoUnitAndDeepNesting)
{
    auto bytes = fixtureBytes("imports/song.rbs");
    std::string text(bytes.data(), bytes.size());
    // Rename every "303 " after the first so only one unit is found.
    size_t at = text.find("303 ");
    ASSERT_NE(at, std::string::npos);
    while ((at = text.find("303 ", at + 4)) != std::string::npos)
        text.replace(at, 4, "xxxx");
    RbsRecords one;
    ASSERT_EQ(readRbsData(text.data(), text.size(), one), 1);
    std::vector<Pattern> bank(64, markedPattern());
    applyRbsPatterns(one, bank.data());
    EXPECT_EQ(bank[0].header, 4u | (7u << 8));
    EXPECT_EQ(bank[32].header, 16u | (7u << 8));   // no source for 32..63

    RbsRecords none;
    EXPECT_EQ(readRbsData("FORM\0\0\0\0", 8, none), 0);

    // Containers nested far deeper than the walk follows.
    std::string nested;
    for (int i = 0; i < 5000; ++i)
        nested += std::string("CAT ") + std::string("\x7F\xFF\xFF\xFF", 4) + "TYPE";
    RbsRecords deep;
    EXPECT_EQ(readRbsData(nested.data(), nested.size(), deep), 0);
}

// Numbers that saturate at the int range and then have the format's offset applied: only the
// low 8 bits count, worked out on the wrapped value.
TEST(Imports, SaturatedNumbersKeepTheirLowByte)
{
    {
        // NOTE=-2147483648 minus 36: 0x80000000 - 0x24 = 0x7FFFFFDC, low byte 0xDC = -36.
        // END_STEP 5 gives 6 steps; STEP 5 is step 4; no STATE means a rest.
        const std::string text = "END_STEP 5\rSTEP 5 NOTE=-2147483648";
        Pattern p = markedPattern();
        importPrm(text.data(), text.size(), p);
        EXPECT_EQ(p.header, 6u | (7u << 8));
        expectStep(p, 4, -36, 0);
        expectStep(p, 3, 0, kStepGate);
        expectStep(p, 5, 0, kStepGate);
    }
    {
        // A pattern bank that ends inside its first pattern, after a pitch of 3333333333
        // (INT_MAX) with up and down: nothing is written.
        const std::string text = "1 3\n0\n3333333333\n3\n3\n0 0 0 1 0 0";
        std::vector<Pattern> bank(128, markedPattern());
        EXPECT_EQ(importPh(text.data(), text.size(), bank.data()), 0);
        expectStep(bank[0], 0, 30, kStepDown | kStepAccent);
        EXPECT_EQ(bank[0].header, 16u | (7u << 8));
    }
    {
        // The same step in a whole pattern: INT_MAX + 12 = 0x8000000B, low byte 11, up only.
        // -3333333333 saturates at INT_MIN: 0x80000000 + 12, low byte 12, up only.
        // 4294967295 (INT_MAX again) without the octave pair: low byte 0xFF = -1.
        std::string text = "1 3 0\n3333333333 3 3 0 0 0 1 0 0\n-3333333333 1 1 1 0 0 0 0 0\n"
                           "4294967295 0 0 1 0 1 0 0 0\n";
        for (int s = 3; s < 16; ++s)
            text += "0 0 0 1 0 0 0 0 0\n";
        std::vector<Pattern> bank(128, markedPattern());
        EXPECT_EQ(importPh(text.data(), text.size(), bank.data()), 1);
        EXPECT_EQ(bank[0].header, 1u | (7u << 8));
        expectStep(bank[0], 0, 11, kStepUp);
        expectStep(bank[0], 1, 12, kStepUp | kStepGate);
        expectStep(bank[0], 2, -1, kStepGate | kStepSlide);
    }
}

TEST(Imports, RandomAndTruncatedBytesStayInBounds)
{
    const char* fixtures[] = { "imports/bassline.prm", "imports/pattern.seq", "imports/bank.ph",
                               "imports/patterns.tb", "imports/song.rbs" };
    std::mt19937 random(1234);
    for (const char* name : fixtures)
    {
        const auto original = fixtureBytes(name);
        for (int round = 0; round < 60; ++round)
        {
            std::vector<char> bytes(original);
            bytes.resize(random() % (bytes.size() + 1));
            for (int flips = 0; flips < 8 && ! bytes.empty(); ++flips)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            std::vector<Pattern> bank(128);
            importPrm(bytes.data(), bytes.size(), bank[0]);
            importSeq(bytes.data(), bytes.size(), bank[0]);
            importPh(bytes.data(), bytes.size(), bank.data());
            importTb(bytes.data(), bytes.size(), bank.data());
            RbsRecords records;
            readRbsData(bytes.data(), bytes.size(), records);
            applyRbsPatterns(records, bank.data());
            for (const Pattern& p : bank)
            {
                const uint32_t length = p.header & Pattern::kLengthMask;
                EXPECT_TRUE(length >= 1 && length <= 64);
            }
        }
    }
}
