// The MTS-ESP client's own tuning: equal temperament, and MIDI Tuning Standard messages
// (single-note changes, bulk dumps, octave tunings) applied from hand-made SysEx messages.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "MtsClient.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr double kTolerance = 1e-9;

class MtsClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (client.isLibraryBound())
            GTEST_SKIP() << "an MTS-ESP master library is installed; the client's own table is not in use";
    }

    // Passes the whole vector to the parser and returns its verdict, so each test can check both
    // the result and the table it leaves behind.
    bool send(const std::vector<uint8_t>& message) { return client.parseMidiData(message.data(), static_cast<int>(message.size())); }

    // Checks A4 at 440 Hz and middle C at 440·2^(-9/12) ≈ 261.626 Hz, the two values any rejected
    // message must leave untouched.
    void expectUnchangedEqualTemperament()
    {
        EXPECT_NEAR(client.noteFrequency(69, 0), 440.0, kTolerance);
        EXPECT_NEAR(client.noteFrequency(60, 0), 261.6255653005986, kTolerance);
    }

    MtsClient client;
};

// Builds a bulk tuning dump in which note n sounds at semitone n+shift with no fraction, for
// example shift 1 makes note 68 sound at 69 (440 Hz); with withBank a bank byte follows the format
// byte.
std::vector<uint8_t> bulkDump(int shift, const char* name, bool withBank = false)
{
    std::vector<uint8_t> m { 0xF0, 0x7E, 0x00, 0x08 };
    // The message is 408 bytes, or 409 with the bank byte (4 header, 1 format, optional bank, 1
    // program, 16 name, 384 entry, checksum and end), so 420 is enough for either form.
    m.reserve(420);
    m.push_back(withBank ? 0x04 : 0x01);
    if (withBank)
        m.push_back(0x00);   // bank
    m.push_back(0x00);   // program
    // The name is copied without its terminator into a 16-byte field padded with spaces, so a
    // shorter name such as "Shifted" ends in trailing spaces that the scale name is expected not
    // to show.
    char padded[16];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name, std::strlen(name));
    m.insert(m.end(), padded, padded + 16);
    for (int n = 0; n < 128; ++n)
    {
        // Clamped so the top notes stay valid 7-bit data bytes: with shift 2, notes 126 and 127
        // both map to semitone 127.
        const int semitone = std::min(127, n + shift);
        m.push_back(static_cast<uint8_t>(semitone));
        m.push_back(0x00);
        m.push_back(0x00);
    }
    // The checksum byte is written as zero.
    m.push_back(0x00);   // checksum
    m.push_back(0xF7);
    return m;
}
} // namespace

TEST_F(MtsClientTest, EqualTemperamentWithoutMaster)
{
    EXPECT_FALSE(client.hasMaster());
    EXPECT_STREQ(client.getScaleName(), "12-TET");
    EXPECT_NEAR(client.noteFrequency(69, 0), 440.0, kTolerance);
    // 220 Hz is one octave below note 69; the second argument varies here and in the next check
    // without changing the equal-temperament result.
    EXPECT_NEAR(client.noteFrequency(57, 3), 220.0, kTolerance);
    EXPECT_NEAR(client.noteFrequency(81, 15), 880.0, kTolerance);
    EXPECT_NEAR(client.noteFrequency(60, 0), 261.6255653005986, kTolerance);
    EXPECT_NEAR(client.noteFrequency(0, 0), 8.175798915643707, 1e-9);
    // Out-of-range notes wrap instead of reading outside the table.
    EXPECT_NEAR(client.noteFrequency(128 + 69, 0), 440.0, kTolerance);
    EXPECT_NEAR(client.noteFrequency(-59, 0), 440.0, kTolerance);   // -59 & 127 = 69
}

TEST_F(MtsClientTest, SingleNoteTuningChange)
{
    // note 69 -> semitone 69 plus 8192/16384 of a semitone (a quarter tone up)
    EXPECT_TRUE(send({ 0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 0x45, 0x45, 0x40, 0x00, 0xF7 }));
    // 8192/16384 is half a semitone, so 440·2^(0.5/12) ≈ 452.893 Hz.
    EXPECT_NEAR(client.noteFrequency(69, 0), 452.8929841231365, kTolerance);
    EXPECT_NEAR(client.noteFrequency(70, 0), 466.1637615180899, kTolerance);   // untouched
}

TEST_F(MtsClientTest, SingleNoteChangeOfSeveralNotesAndNoChangeEntries)
{
    // Three entries in one message; the all-0x7F entry must leave note 61 at its equal-temperament
    // 277.18 Hz while its neighbours move.
    EXPECT_TRUE(send({ 0xF0, 0x7F, 0x10, 0x08, 0x02, 0x05, 0x03,
                       0x3C, 0x3E, 0x00, 0x00,      // 60 sounds as 62
                       0x3D, 0x7F, 0x7F, 0x7F,      // 61: no change
                       0x45, 0x46, 0x00, 0x00,      // 69 sounds as 70
                       0xF7 }));
    EXPECT_NEAR(client.noteFrequency(60, 0), 293.6647679174076, kTolerance);
    EXPECT_NEAR(client.noteFrequency(61, 0), 277.1826309768721, kTolerance);
    EXPECT_NEAR(client.noteFrequency(69, 0), 466.1637615180899, kTolerance);
}

TEST_F(MtsClientTest, SingleNoteChangeWithBankAndWithoutFraming)
{
    // The message has neither the opening 0xF0 nor the closing 0xF7 and is still accepted, and it
    // uses the form that carries a bank byte.
    EXPECT_TRUE(send({ 0x7E, 0x00, 0x08, 0x07, 0x01, 0x02, 0x01, 0x45, 0x45, 0x40, 0x00 }));
    EXPECT_NEAR(client.noteFrequency(69, 0), 452.8929841231365, kTolerance);
}

TEST_F(MtsClientTest, BulkDumpRetunesEveryNoteAndNamesTheScale)
{
    // With a shift of one semitone, note 68 takes over A4's 440 Hz and note 69 rises to 466.16 Hz.
    EXPECT_TRUE(send(bulkDump(1, "Shifted")));
    EXPECT_NEAR(client.noteFrequency(68, 0), 440.0, kTolerance);
    EXPECT_NEAR(client.noteFrequency(69, 0), 466.1637615180899, kTolerance);
    EXPECT_STREQ(client.getScaleName(), "Shifted");

    EXPECT_TRUE(send(bulkDump(0, "Bank form", true)));
    EXPECT_NEAR(client.noteFrequency(69, 0), 440.0, kTolerance);
    EXPECT_STREQ(client.getScaleName(), "Bank form");

    // Resetting the client's own table also restores the default scale name.
    client.resetOwnTuning();
    EXPECT_STREQ(client.getScaleName(), "12-TET");
}

TEST_F(MtsClientTest, OctaveTuningOneAndTwoByteForms)
{
    std::vector<uint8_t> oneByte { 0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F };
    for (int k = 0; k < 12; ++k)
        oneByte.push_back(k == 9 ? 64 + 50 : 64);   // A: +50 cents
    oneByte.push_back(0xF7);
    EXPECT_TRUE(send(oneByte));
    EXPECT_NEAR(client.noteFrequency(69, 0), 452.8929841231365, kTolerance);
    EXPECT_NEAR(client.noteFrequency(57, 0), 226.44649206156825, kTolerance);
    EXPECT_NEAR(client.noteFrequency(60, 0), 261.6255653005986, kTolerance);

    std::vector<uint8_t> twoByte { 0xF0, 0x7F, 0x7F, 0x08, 0x09, 0x03, 0x7F, 0x7F };
    for (int k = 0; k < 12; ++k)
    {
        // The two-byte form centres on 8192; 2048 is a quarter of that half range of 100 cents, so
        // +25 cents gives 440·2^(25/1200) ≈ 446.400 Hz.
        const int value = k == 9 ? 8192 + 2048 : 8192;   // A: +25 cents
        // Split into a high 7-bit byte and a low 7-bit byte: 10240 is sent as 80 then 0.
        twoByte.push_back(static_cast<uint8_t>(value >> 7));
        twoByte.push_back(static_cast<uint8_t>(value & 0x7F));
    }
    twoByte.push_back(0xF7);
    EXPECT_TRUE(send(twoByte));
    EXPECT_NEAR(client.noteFrequency(69, 0), 446.39994737251044, kTolerance);
    EXPECT_NEAR(client.noteFrequency(60, 0), 261.6255653005986, kTolerance);
}

TEST_F(MtsClientTest, MalformedAndForeignMessagesChangeNothing)
{
    const std::vector<std::vector<uint8_t>> rejected = {
        {},                                                                    // empty
        { 0xF0, 0xF7 },                                                        // no body
        { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7 },              // a manufacturer's message
        { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 },                                // another sub-id
        { 0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02, 0x45, 0x46, 0x00, 0x00, 0xF7 },   // count 2, one entry
        { 0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x00, 0xF7 },                    // count 0
        { 0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 0x45, 0xC6, 0x00, 0x00, 0xF7 },   // data byte above 0x7F
        { 0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x40, 0xF7 },         // octave tuning cut short
        { 0x90, 0x45, 0x7F },                                                  // a note-on
    };
    // Each message must be refused and must leave the table in equal temperament, so a parser that
    // writes some entries before it fails is caught.
    for (const auto& m : rejected)
    {
        EXPECT_FALSE(send(m)) << m.size();
        expectUnchangedEqualTemperament();
    }
    auto shortDump = bulkDump(1, "x");
    // Cut to 200 bytes, the dump ends partway through its note entries.
    shortDump.resize(200);
    EXPECT_FALSE(send(shortDump));
    expectUnchangedEqualTemperament();
    // A null buffer with a non-zero length must be refused without being read.
    EXPECT_FALSE(client.parseMidiData(nullptr, 10));
    EXPECT_STREQ(client.getScaleName(), "12-TET");
}

TEST_F(MtsClientTest, AudioThreadCallsDoNotAllocate)
{
    // Both messages are built before the scope opens, so only the client's own allocations are
    // counted.
    const auto dump = bulkDump(2, "NoAlloc");
    const std::vector<uint8_t> single { 0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 0x45, 0x45, 0x40, 0x00, 0xF7 };
    AllocationScope scope;
    double sum = 0.0;
    for (int n = 0; n < 128; ++n)
        sum += client.noteFrequency(n, n & 15);
    EXPECT_TRUE(client.parseMidiData(dump.data(), static_cast<int>(dump.size())));
    EXPECT_TRUE(client.parseMidiData(single.data(), static_cast<int>(single.size())));
    EXPECT_EQ(scope.allocations(), 0u);
    // Uses the summed frequencies, so the calls made inside the scope are not discarded as unused.
    EXPECT_GT(sum, 0.0);
}
