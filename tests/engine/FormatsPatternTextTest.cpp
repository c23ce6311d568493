// Pattern text files, header values and parameter files, read and written in memory.
#include "FormatsTestUtil.h"
#include "PatternTextFormat.h"

#include <cstring>

using patterntext::readPatternText;
using patterntext::writePatternText;

namespace
{
// Wraps the pointer-and-size reader so tests can pass a std::string; the size comes from the
// string, so embedded NUL bytes reach the reader instead of ending the text.
void readText(const std::string& text, Pattern& p, PatternHeaderValues* values = nullptr)
{
    readPatternText(text.data(), text.size(), p, values);
}

// Checks one step's pitch and flag byte together; the streamed index names the failing step, since
// callers check many steps in loops.
void expectStep(const Pattern& p, int index, int pitch, int flags)
{
    EXPECT_EQ(p.steps[index].pitch, pitch) << "step " << index;
    EXPECT_EQ(p.steps[index].flags, flags) << "step " << index;
}

// A pattern whose 64 steps all differ from what any test writes.
Pattern markedPattern()
{
    Pattern p;
    for (int i = 0; i < 64; ++i)
    {
        // Pitches cycle from -20 down to -26 in steps of seven, so step 3 holds -23 and step 4
        // holds -24; a step a read leaves alone keeps this value, and the tie flag shows which
        // flag bits a reader did not clear.
        p.steps[i].pitch = static_cast<int8_t>(-20 - (i % 7));
        p.steps[i].flags = kStepTie;
    }
    return p;
}
} // namespace

TEST(PatternTextFile, WritesMetaTagHeaderValuesAndStepLines)
{
    Pattern p;
    // Length sits in the low bits and shuffle from bit 8, so 2 + 5 * 256 = 1282 is the number the
    // meta tag line carries.
    p.header = 2u | (5u << 8);
    p.steps[0].pitch = 12;
    p.steps[0].flags = kStepGate | kStepAccent;
    p.steps[1].pitch = -3;
    p.steps[1].flags = kStepDown | kStepSlide | kStepGate | kStepTie;
    p.steps[2].pitch = 7;   // beyond the length: not written
    PatternHeaderValues values;
    values.set("Triplet:", 0.0f);
    values.set("Shuffle:", 5.0f);

    // Each step line is the pitch, then five 0/1 columns; comparing the two lines puts down first,
    // accent third, slide fourth and gate last, and tie has no column. Header values share one
    // comment line, each with six decimals and a trailing space.
    EXPECT_EQ(writePatternText(p, &values),
              "; ZEL3 Meta tag: 1282\r\n"
              "; Triplet: 0.000000 Shuffle: 5.000000 \r\n"
              "12 0 0 1 0 1\r\n"
              "-3 1 0 0 1 1\r\n");
    // With no header values the values line is left out, while the meta tag and step lines stay
    // the same.
    EXPECT_EQ(writePatternText(p, nullptr),
              "; ZEL3 Meta tag: 1282\r\n12 0 0 1 0 1\r\n-3 1 0 0 1 1\r\n");

    // The triplet bit is the top bit: 1282 + 2147483648 = 2147484930, and the first 29 characters
    // are exactly the meta tag line with its CRLF.
    p.header |= Pattern::kTripletBit;
    EXPECT_EQ(writePatternText(p, nullptr).substr(0, 29), "; ZEL3 Meta tag: 2147484930\r\n");
}

TEST(PatternTextFile, ReadsCurrentLayoutFixture)
{
    const auto bytes = fixtureBytes("patterns/current.pat");
    Pattern p = markedPattern();
    PatternHeaderValues values;
    readPatternText(bytes.data(), bytes.size(), p, &values);

    EXPECT_EQ(p.header, 0x80000504u);   // length 4, shuffle 5, triplet, from the meta tag
    expectStep(p, 0, 12, kStepGate | kStepAccent | kStepTie);   // bits 5..7 are kept
    expectStep(p, 1, -3, kStepDown | kStepSlide | kStepGate | kStepTie);
    expectStep(p, 2, 0, kStepUp | kStepTie);
    expectStep(p, 3, 24, kStepAccent | kStepSlide | kStepGate | kStepTie);
    expectStep(p, 4, -24, kStepTie);   // beyond the count: unchanged
    EXPECT_EQ(values.isSet[kHeaderTriplet], 1);
    EXPECT_FLOAT_EQ(values.value[kHeaderTriplet], 1.0f);
    EXPECT_EQ(values.isSet[kHeaderShuffle], 1);
    EXPECT_FLOAT_EQ(values.value[kHeaderShuffle], 5.0f);
    // Only keys found in the file are marked set; Tune is absent, and an unset key reads as -1.
    EXPECT_EQ(values.isSet[kHeaderTune], 0);
    EXPECT_FLOAT_EQ(values.value[kHeaderTune], -1.0f);
}

TEST(PatternTextFile, ReadsOlderLayouts)
{
    {
        const auto bytes = fixtureBytes("patterns/older.pat");
        Pattern p = markedPattern();
        readPatternText(bytes.data(), bytes.size(), p, nullptr);
        // Three older step lines give length 3 and no meta tag bits; the older layout replaces
        // each flag byte, so steps 0 to 2 lose the marked tie while step 3 keeps it.
        EXPECT_EQ(p.header, 3u);
        expectStep(p, 0, 1, kStepUp | kStepGate | kStepAccent);     // c#4, gate 1 slide 0 accent 1
        expectStep(p, 1, 0, kStepDown | kStepGate | kStepSlide);    // c-2
        expectStep(p, 2, 34, kStepUp);                              // a#6: 10 + 24
        expectStep(p, 3, -20 - 3, kStepTie);
    }
    {
        // No meta tag: older layout to the end; an unknown name repeats the last known note.
        const auto bytes = fixtureBytes("patterns/untagged.pat");
        Pattern p = markedPattern();
        // Length 16 and shuffle 9 are set first so the test can see which header parts an untagged
        // read keeps.
        p.header = 16u | (9u << 8);
        readPatternText(bytes.data(), bytes.size(), p, nullptr);
        // Only the length changes, to the three stored steps; the 9 from bit 8 up survives because
        // no meta tag supplied new bits.
        EXPECT_EQ(p.header, 3u | (9u << 8));
        expectStep(p, 0, 4, kStepGate);
        expectStep(p, 1, 16, kStepUp | kStepGate | kStepSlide | kStepAccent);
        expectStep(p, 2, 11, 0);
    }
}

TEST(PatternTextFile, StepCountsAndLengths)
{
    // storedSteps is how many leading steps the read should overwrite; the rest must keep their
    // marked values.
    struct Case { const char* name; std::string text; uint32_t header; int storedSteps; };
    // Twenty LF-ended lines under a tag of 16: only the first 16 are stored and the length stays
    // 16.
    std::string twenty = "; ZEL3 Meta tag: 16\n";
    for (int i = 0; i < 20; ++i)
        twenty += std::to_string(i) + " 0 0 0 0 1\n";
    // Seventy CRLF lines under a tag of 0, pitches cycling 0 to 29; the header comes out as 64 and
    // only 64 steps are stored.
    std::string seventy = "; ZEL3 Meta tag: 0\r\n";
    for (int i = 0; i < 70; ++i)
        seventy += std::to_string(i % 30) + " 0 0 0 0 1\r\n";
    // In every case the header length equals the number of steps stored, and is 1 when none are;
    // the line holding x stops the read, leaving one step although its tag said 8.
    const Case cases[] = {
        { "meta tag 16, 20 lines", twenty, 16u, 16 },
        { "meta tag 0, 70 lines", seventy, 64u, 64 },
        { "only comments", "; nothing\r\n; more\r\n", 1u, 0 },
        { "empty", "", 1u, 0 },
        { "short line ends reading", "; ZEL3 Meta tag: 8\n0 0 0 0 0 1\n2 0 x 0 0 1\n3 0 0 0 0 1\n", 1u, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pattern p = markedPattern();
        readText(c.text, p);
        EXPECT_EQ(p.header, c.header);
        for (int i = 0; i < 64; ++i)
        {
            // Each stored line is pitch i % 30 with only the gate column set, so a stored step has
            // gate plus the tie kept from the marked pattern.
            if (i < c.storedSteps)
                expectStep(p, i, i % 30, kStepGate | kStepTie);
            else
                expectStep(p, i, -20 - (i % 7), kStepTie);
        }
    }
}

TEST(PatternTextFile, LineEndsAndEmbeddedNulAreSafe)
{
    const std::string lf = "; ZEL3 Meta tag: 2\n5 0 0 0 0 1\n6 0 1 0 0 1\n";
    std::string crlf = "; ZEL3 Meta tag: 2\r\n5 0 0 0 0 1\r\n6 0 1 0 0 1\r\n";
    // Both texts go into default patterns that are then compared byte for byte, so LF and CRLF
    // line ends must yield the same value in every field.
    Pattern a, b;
    readText(lf, a);
    readText(crlf, b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Pattern)), 0);

    // A NUL ends a comment; the reading then stops at the NUL, with what it had.
    const std::string withNul("; ZEL3 Meta tag: 3\0\n1 0 0 0 0 1\n", 30);
    Pattern c = markedPattern();
    readText(withNul, c);
    // The tag's length 3 is not used: no step line is read past the NUL, so the length is 1 and
    // step 0 keeps its marked -20.
    EXPECT_EQ(c.header, 1u);
    expectStep(c, 0, -20, kStepTie);
}

TEST(PatternTextFile, OnlyPatternTextIsRecognised)
{
    struct Case { std::string text; bool pattern; const char* what; };
    // Text counts as a pattern when it has a meta tag line of either tag version, or a step line
    // in the older note-name layout; numeric step lines alone, upper-case note names, too-short
    // lines, binary headers, control bytes and NUL bytes are refused.
    const Case cases[] = {
        { "; ZEL3 Meta tag: 16\r\n0 0 0 0 0 1\r\n", true, "current layout" },
        { "; ZEL2 Meta tag: 2\r\nc-3 1 0 0\r\n", true, "older tag" },
        { "; an old pattern\r\n\r\n  d#4 1 0 1\r\n", true, "comment, then an older step line" },
        { "b-2 1 0 0", true, "older step line alone" },
        { "; caf\xC3\xA9\r\nc-3 1 0 0\r\n", true, "UTF-8 in a comment" },
        { "", false, "empty" },
        { "; only a comment\r\n", false, "comments only" },
        { "0 0 0 0 0 1\r\n1 0 0 0 0 1\r\n", false, "step lines without a meta tag" },
        { "hello there\r\nthis is no pattern\r\n", false, "prose" },
        { "C-3 1 0 0\r\n", false, "note names are lower case" },
        { "c-", false, "too short for a step line" },
        { std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20), false, "a WAV header" },
        { std::string("; ZEL3 Meta tag: 1\r\n\x01\r\n"), false, "a control byte" },
        { std::string("; ZEL3 Meta tag: 1\0\r\n", 21), false, "a NUL byte" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(patterntext::isPatternText(c.text.data(), c.text.size()), c.pattern) << c.what;
    // A null pointer with zero size is refused rather than read.
    EXPECT_FALSE(patterntext::isPatternText(nullptr, 0));
}

TEST(PatternTextFile, HeaderValueLines)
{
    struct Case { const char* line; int key; float value; };
    // Keys end with a colon and the value is the next token after spaces or tabs; a value that is
    // not a number, or no value at all, stores 0, and 1e999 is held at the largest float.
    const Case cases[] = {
        { "Tune: 0.25 Cutoff: 0.5", kHeaderTune, 0.25f },
        { "Tune: 0.25 Cutoff: 0.5", kHeaderCutoff, 0.5f },
        { "Shuffle: 300", kHeaderShuffle, 300.0f },
        { "Triplet: 3", kHeaderTriplet, 3.0f },
        { "Decay:  \t0.75 Accent: 1", kHeaderDecay, 0.75f },
        { "Waveform: abc", kHeaderWaveform, 0.0f },
        { "Cutoff: 0.5 Tune:", kHeaderTune, 0.0f },        // a lone key stores 0
        { "Cutoff: 1e999", kHeaderCutoff, 3.4028234663852886e38f },   // held within float
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        PatternHeaderValues v;
        v.parseLine(c.line);
        EXPECT_EQ(v.isSet[c.key], 1);
        EXPECT_FLOAT_EQ(v.value[c.key], c.value);
    }

    PatternHeaderValues v;
    // Nothing here matches: lower-case tune, Tune without its colon, and the meta tag words, which
    // are no keys, so every key stays unset.
    v.parseLine("tune: 0.5 Tune 0.5 ZEL3 Meta tag: 16");
    for (int i = 0; i < kPatternHeaderKeyCount; ++i)
        EXPECT_EQ(v.isSet[i], 0) << kPatternHeaderKeys[i];

    // A key inside an overlong token never matches.
    PatternHeaderValues w;
    w.parseLine((std::string(60, 'x') + " 1 Tune: 0.5").c_str());
    EXPECT_EQ(w.isSet[kHeaderTune], 1);
    PatternHeaderValues x;
    // Here the key and the run of x form one 65-character token, so Tune stays unset.
    x.parseLine(("Tune:" + std::string(60, 'x') + " 1").c_str());
    EXPECT_EQ(x.isSet[kHeaderTune], 0);

    // set accepts a key only in its colon form and returns false otherwise.
    EXPECT_TRUE(w.set("LowCut:", 2.0f));
    EXPECT_FALSE(w.set("LowCut", 2.0f));
    EXPECT_EQ(PatternHeaderValues::keyIndex("Version:"), 13);
}

TEST(PatternTextFile, SavedPatternReadsBackIntoAnotherSlot)
{
    Pattern source;
    // Length 16, shuffle 16 and the triplet bit must all come back exactly through the meta tag.
    source.header = 16u | (16u << 8) | Pattern::kTripletBit;
    for (int i = 0; i < 16; ++i)
    {
        source.steps[i].pitch = static_cast<int8_t>(i * 2 - 12);
        // i & 0x1F keeps to the five flag bits that have text columns, so each can round-trip.
        source.steps[i].flags = static_cast<uint8_t>(i & 0x1F);
    }
    PatternHeaderValues saved;
    saved.set("Shuffle:", 16.0f);
    saved.set("Triplet:", 1.0f);
    const std::string text = writePatternText(source, &saved);

    // The target is marked so the checks can show steps 16 to 63 untouched and the tie bit of the
    // first 16 kept from the target, since the text carries none.
    Pattern target = markedPattern();
    PatternHeaderValues read;
    readText(text, target, &read);
    EXPECT_EQ(target.header, source.header);
    for (int i = 0; i < 16; ++i)
        expectStep(target, i, source.steps[i].pitch, source.steps[i].flags | kStepTie);
    for (int i = 16; i < 64; ++i)
        expectStep(target, i, -20 - (i % 7), kStepTie);
    EXPECT_FLOAT_EQ(read.value[kHeaderShuffle], 16.0f);
    EXPECT_FLOAT_EQ(read.value[kHeaderTriplet], 1.0f);
}

TEST(ParameterFile, PathReplacesOnlyTheFileNameExtension)
{
    struct Case { const char* in; const char* out; };
    // Only the last path component loses its extension: dots in folder names are ignored with
    // either separator, a name without an extension gets .param appended, acid.line.pat keeps
    // .line, and /x/.pat has its .pat replaced.
    const Case cases[] = {
        { "/home/u/Patterns/acid.pat", "/home/u/Patterns/acid.param" },
        { "/home/u/my.patterns/acid", "/home/u/my.patterns/acid.param" },
        { "C:\\Data.v2\\Patterns\\acid", "C:\\Data.v2\\Patterns\\acid.param" },
        { "C:\\Data\\acid.line.pat", "C:\\Data\\acid.line.param" },
        { "acid", "acid.param" },
        { "/x/.pat", "/x/.param" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(patterntext::paramFilePath(c.in), c.out);
}

TEST(ParameterFile, WritesAndParsesEntries)
{
    const char* names[21];
    float values[21];
    std::vector<std::string> owned;
    // Every string is built before any c_str is taken, since a later push_back could reallocate
    // the vector and leave earlier pointers dangling.
    for (int i = 0; i < 21; ++i)
        owned.push_back("P" + std::to_string(i));
    for (int i = 0; i < 21; ++i)
    {
        names[i] = owned[static_cast<size_t>(i)].c_str();
        // Values run from 0/20 to 20/20, so P20 is written as 1.00000000.
        values[i] = static_cast<float>(i) / 20.0f;
    }
    names[0] = "Tuning";
    values[0] = 0.5f;
    const std::string text = patterntext::writeParamText(names, values);
    // Each entry is the quoted name, " = ", the value with eight decimals and CRLF; the 24
    // characters end on the quote that opens the second entry.
    EXPECT_EQ(text.substr(0, 24), "\"Tuning\" = 0.50000000\r\n\"");
    EXPECT_NE(text.find("\"P20\" = 1.00000000\r\n"), std::string::npos);

    patterntext::ParamEntry entries[21];
    ASSERT_EQ(patterntext::parseParamText(text.data(), text.size(), entries), 21);
    EXPECT_EQ(entries[0].name, "Tuning");
    EXPECT_DOUBLE_EQ(entries[0].value, 0.5);
    EXPECT_EQ(entries[20].name, "P20");
    EXPECT_DOUBLE_EQ(entries[20].value, 1.0);

    // Stops at the first entry that is not quoted name, "=", number; names are bounded.
    const std::string broken = "\"Cutoff\" = 0.25\n\"Decay\" 0.5\n\"Accent\" = 1\n";
    // Decay has no '=', so parsing stops after Cutoff and Accent is never reached.
    EXPECT_EQ(patterntext::parseParamText(broken.data(), broken.size(), entries), 1);
    const std::string longName = "\"" + std::string(1000, 'n') + "\" = 0.5";
    // A 1000-character name still gives one entry, its name cut to kMaxParamNameLength.
    ASSERT_EQ(patterntext::parseParamText(longName.data(), longName.size(), entries), 1);
    EXPECT_EQ(entries[0].name.size(), patterntext::kMaxParamNameLength);
    const std::string unclosed = "\"Cutoff = 0.5";
    // Without a closing quote no entry is read.
    EXPECT_EQ(patterntext::parseParamText(unclosed.data(), unclosed.size(), entries), 0);
}

TEST(ReasonPatch, TwoStepDocument)
{
    Pattern p;
    p.header = 2;
    p.steps[0].pitch = 5;
    p.steps[0].flags = kStepGate | kStepAccent | kStepUp;
    p.steps[1].pitch = -2;
    p.steps[1].flags = kStepSlide | kStepDown;
    PatternHeaderValues values;
    values.set("Cutoff:", 0.25f);
    values.set("Volume:", 0.75f);   // not a patch property
    values.set("Waveform:", 1.0f);

    // Builds one Value element; the two spaces before type and the CRLF line ends must match the
    // writer byte for byte.
    auto value = [](const char* property, const char* number) {
        return std::string("            <Value property=\"") + property + "\"  type=\"number\" >\r\n"
               + "                " + number + "\r\n" + "            </Value>\r\n";
    };
    // Header values come first, with Volume left out since it has no patch property, then the
    // length, then each property for every step in turn: pitch, down, up, slide, accent, gate, all
    // with six decimals.
    const std::string expected = std::string("<?xml version=\"1.0\"?>\r\n")
        + "<JukeboxPatch version=\"1.0\" >\r\n"
        + "    <DeviceNameInEnglish>\r\n"
        + "        ZEL3 303 Emulator\r\n"
        + "    </DeviceNameInEnglish>\r\n"
        + "    <Properties deviceProductID=\"" + patterntext::kRepatchProductId
        + "\"  deviceVersion=\"1.0d21\" >\r\n"
        + "        <Object name=\"custom_properties\" >\r\n"
        + value("cutoff", "0.250000") + value("waveform", "1.000000")
        + value("dpatternlength", "2.000000")
        + value("dpitch0", "5.000000") + value("dpitch1", "-2.000000")
        + value("ddown0", "0.000000") + value("ddown1", "1.000000")
        + value("dup0", "1.000000") + value("dup1", "0.000000")
        + value("dslide0", "0.000000") + value("dslide1", "1.000000")
        + value("daccent0", "1.000000") + value("daccent1", "0.000000")
        + value("dgate0", "1.000000") + value("dgate1", "0.000000")
        + "       </Object>\r\n"
        + "    </Properties>\r\n"
        + "</JukeboxPatch>\r\n";
    EXPECT_EQ(patterntext::writeRepatchText(p, &values), expected);

    // Without header values cutoff disappears, but the length and step properties stay.
    const std::string plain = patterntext::writeRepatchText(p, nullptr);
    EXPECT_EQ(plain.find("cutoff"), std::string::npos);
    EXPECT_NE(plain.find("dpatternlength"), std::string::npos);
}

TEST(PatternTextFile, OlderStepLineTable)
{
    // Name pair k is note k; octave "3" is the note itself, below sets down, above sets up,
    // "5" adds 12 and "6" adds 24; gate, slide and accent come from each character's lowest bit.
    struct Case { const char* line; int pitch; int flags; };
    // c#2 and b-1 lie below octave 3 and set down without changing the pitch; c#7 lies above and
    // sets up with nothing added; the tab-separated line shows tabs split the fields.
    const Case cases[] = {
        { "c#4 1 0 1", 1, kStepUp | kStepGate | kStepAccent },
        { "c#6 1 0 1", 25, kStepUp | kStepGate | kStepAccent },
        { "c#5 0 1 0", 13, kStepUp | kStepSlide },
        { "c#3 1 1 1", 1, kStepGate | kStepSlide | kStepAccent },
        { "c#2 0 0 0", 1, kStepDown },
        { "c#7 1 0 0", 1, kStepUp | kStepGate },
        { "b-1 0 0 1", 11, kStepDown | kStepAccent },
        { "c-3 a b c", 0, kStepGate | kStepAccent },   // 'a' 0x61 and 'c' 0x63 odd, 'b' 0x62 even
        { "f#3\t1\t1\t0", 6, kStepGate | kStepSlide },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Pattern p = markedPattern();
        // Each table line is read as a lone older-layout step line, so the length is 1 and step 1
        // keeps its marked -21.
        readText(std::string(c.line) + "\r\n", p);
        EXPECT_EQ(p.header, 1u);
        expectStep(p, 0, c.pitch, c.flags);   // the flags byte is replaced: bits 5..7 cleared
        expectStep(p, 1, -21, kStepTie);
    }
}
