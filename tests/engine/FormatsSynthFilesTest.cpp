// The file operations of Synth303 and Pattern: real files in a scratch folder.
#include "FormatsTestUtil.h"
#include "PatternHeaderValues.h"
#include "PatternImports.h"
#include "Synth303.h"

#include <cstring>
#include <memory>

using patternimports::ImportKind;

TEST(ImportChoice, ExtensionPicksTheReader)
{
    struct Case { const char* path; ImportKind kind; };
    // The kind comes from the final extension alone, matched in any case; a last component with no
    // extension, or an unknown one such as tbx, gives None.
    const Case cases[] = {
        { "/songs/acid.rbs", ImportKind::Rbs }, { "/songs/ACID.RBS", ImportKind::Rbs },
        { "/x/bank.ph", ImportKind::Ph }, { "/x/patterns.TB", ImportKind::Tb },
        { "/x/one.prm", ImportKind::Prm }, { "/x/one.PRM", ImportKind::Prm },
        { "/x/one.pat", ImportKind::Pat }, { "/x/one.Seq", ImportKind::Seq },
        // A reader's name elsewhere in the path does not count.
        { "/my.pattern.phrases/one.seq", ImportKind::Seq }, { "/tb.ph/x.tbx", ImportKind::None },
        { "C:\\a.rbs\\b.prm", ImportKind::Prm }, { "/x/noextension", ImportKind::None },
        { "/x.ph/noextension", ImportKind::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(patternimports::importKindForPath(c.path), c.kind) << c.path;
}

TEST(Synth303Files, ImportsWriteTheCurrentPatternOrTheBank)
{
    auto synth = std::make_unique<Synth303>();
    // Single-pattern imports write the slot named by currentPattern; slot 4 keeps its default
    // length 16.
    synth->currentPattern = 5;
    synth->importSeqFile(fixturePath("imports/pattern.seq").c_str());
    EXPECT_EQ(synth->patternBank[5].header, 8u | Pattern::kTripletBit);
    EXPECT_EQ(synth->patternBank[5].steps[3].pitch, 24);
    EXPECT_EQ(synth->patternBank[4].header, 16u);

    synth->currentPattern = 6;
    synth->importPrmFile(fixturePath("imports/bassline.prm").c_str());
    EXPECT_EQ(synth->patternBank[6].header, 16u | Pattern::kTripletBit);

    // Bank imports write slots other than the current one, here 1 and 12.
    synth->importPhFile(fixturePath("imports/bank.ph").c_str());
    EXPECT_EQ(synth->patternBank[1].header & Pattern::kLengthMask, 64u);
    synth->importTbFile(fixturePath("imports/patterns.tb").c_str());
    EXPECT_EQ(synth->patternBank[12].header, 64u | Pattern::kTripletBit);

    // Missing files change nothing.
    std::vector<Pattern> before(synth->patternBank, synth->patternBank + 128);
    synth->importSeqFile("/no/such/file.seq");
    synth->importPrmFile("/no/such/file.prm");
    synth->importPhFile("/no/such/file.ph");
    synth->importTbFile("/no/such/file.tb");
    EXPECT_EQ(std::memcmp(before.data(), synth->patternBank, 128 * sizeof(Pattern)), 0);
}

TEST(Synth303Files, MidiExportAndPatternFiles)
{
    ScratchFolder folder;
    auto synth = std::make_unique<Synth303>();
    Pattern& p = synth->getCurrentPattern();
    p.header = 1;
    p.steps[0].pitch = 0;
    p.steps[0].flags = kStepGate;
    // One gated step exports to a 34-byte file; a folder that does not exist makes the export
    // fail.
    ASSERT_TRUE(synth->exportPatternMidiFile(folder.file("p.mid").c_str()));
    std::vector<char> bytes;
    ASSERT_TRUE(filebytes::readFile(folder.file("p.mid"), bytes));
    EXPECT_EQ(bytes.size(), 22u + 12u);
    EXPECT_FALSE(synth->exportPatternMidiFile(folder.file("missing/p.mid").c_str()));

    PatternHeaderValues values;
    values.set("Shuffle:", 3.0f);
    ASSERT_TRUE(p.writeTextFile(folder.file("p.pat").c_str(), &values));
    Pattern back;
    PatternHeaderValues read;
    // A round trip through a real file keeps the length, the gate and the shuffle value.
    ASSERT_TRUE(back.readTextFile(folder.file("p.pat").c_str(), &read));
    EXPECT_EQ(back.header, 1u);
    EXPECT_EQ(back.steps[0].flags, kStepGate);
    EXPECT_FLOAT_EQ(read.value[kHeaderShuffle], 3.0f);

    Pattern untouched;
    // A missing file and an empty path both fail and leave the default length 16 in place.
    EXPECT_FALSE(untouched.readTextFile(folder.file("none.pat").c_str(), nullptr));
    EXPECT_FALSE(untouched.readTextFile("", nullptr));
    EXPECT_EQ(untouched.header, 16u);

    // a file of another kind, whatever its name, leaves the pattern as it was
    const char wav[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0";
    ASSERT_TRUE(filebytes::writeFile(folder.file("bassline.pat"), std::string(wav, sizeof(wav) - 1)));
    ASSERT_TRUE(filebytes::writeFile(folder.file("notes.pat"), std::string("buy milk\r\ncall home\r\n")));
    const Pattern before = back;
    PatternHeaderValues kept;
    kept.set("Shuffle:", 9.0f);
    EXPECT_FALSE(back.readTextFile(folder.file("bassline.pat").c_str(), &kept));
    EXPECT_FALSE(back.readTextFile(folder.file("notes.pat").c_str(), nullptr));
    // Bytes are compared, so any write to the pattern before the refusal would show.
    EXPECT_EQ(std::memcmp(&back, &before, sizeof(Pattern)), 0);
    EXPECT_FALSE(p.writeTextFile("", nullptr));
    EXPECT_FALSE(p.writeTextFile(folder.file("missing/p.pat").c_str(), nullptr));

    // The repatch file starts with the 23-character XML declaration line.
    ASSERT_TRUE(p.exportRepatch(folder.file("p.repatch").c_str(), nullptr));
    ASSERT_TRUE(filebytes::readFile(folder.file("p.repatch"), bytes));
    EXPECT_EQ(std::string(bytes.data(), 23), "<?xml version=\"1.0\"?>\r\n");
}
