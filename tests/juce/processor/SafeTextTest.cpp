// The one conversion of outside bytes into text: well-formed UTF-8 unchanged, anything else
// read as Latin-1 as a whole, the text ending at its first NUL; the strict well-formedness
// check behind it; and the whole-file read that the data-folder search uses.
#include <gtest/gtest.h>

#include "SafeText.h"

#include <initializer_list>
#include <string>

namespace
{
// A string of the given code points, built without any UTF-8 decoding.
juce::String codePoints(std::initializer_list<juce::juce_wchar> points)
{
    juce::String text;
    for (auto c : points)
        text += juce::String::charToString(c);
    return text;
}

struct Case
{
    const char* what;
    std::string bytes;
    bool wellFormed;                               // the strict check's answer for all the bytes
    std::initializer_list<juce::juce_wchar> text;  // what the conversion gives
};

// The code points of every case were worked out by hand from the byte tables of UTF-8 and
// Latin-1 (a Latin-1 byte b is the code point b).
const Case kCases[] = {
    // well-formed: unchanged
    { "empty", "", true, {} },
    { "ascii", "Skin", true, { 'S', 'k', 'i', 'n' } },
    { "two bytes", "Voil\xC3\xA0", true, { 'V', 'o', 'i', 'l', 0xE0 } },
    { "three bytes", "\xE2\x82\xAC", true, { 0x20AC } },
    { "four bytes", "\xF0\x9F\x8E\xB9!", true, { 0x1F3B9, '!' } },
    { "lowest two-byte", "\xC2\x80", true, { 0x80 } },
    { "highest two-byte", "\xDF\xBF", true, { 0x7FF } },
    { "lowest three-byte", "\xE0\xA0\x80", true, { 0x800 } },
    { "last before the surrogates", "\xED\x9F\xBF", true, { 0xD7FF } },
    { "first after the surrogates", "\xEE\x80\x80", true, { 0xE000 } },
    { "highest three-byte", "\xEF\xBF\xBF", true, { 0xFFFF } },
    { "lowest four-byte", "\xF0\x90\x80\x80", true, { 0x10000 } },
    { "highest code point", "\xF4\x8F\xBF\xBF", true, { 0x10FFFF } },

    // lone bytes and missing continuations: Latin-1
    { "lone continuation", "a\x80" "b", false, { 'a', 0x80, 'b' } },
    { "lone C0", "x\xC0y", false, { 'x', 0xC0, 'y' } },
    { "E0 without continuation", "\xE0.", false, { 0xE0, '.' } },
    { "lone F0", "\xF0", false, { 0xF0 } },
    { "Latin-1 name", "Voil\xE0 Skin by Fran\xE7ois.zel3skin", false,
      { 'V', 'o', 'i', 'l', 0xE0, ' ', 'S', 'k', 'i', 'n', ' ', 'b', 'y', ' ', 'F', 'r', 'a', 'n', 0xE7, 'o', 'i', 's',
        '.', 'z', 'e', 'l', '3', 's', 'k', 'i', 'n' } },
    { "two-byte cut short", "abc\xC3", false, { 'a', 'b', 'c', 0xC3 } },
    { "three-byte cut short", "\xE2\x82", false, { 0xE2, 0x82 } },
    { "four-byte cut short", "\xF0\x9F\x8E", false, { 0xF0, 0x9F, 0x8E } },
    { "continuation missing inside", "\xE2" "A\x82", false, { 0xE2, 'A', 0x82 } },

    // overlong forms
    { "overlong NUL, two bytes", "\xC0\x80", false, { 0xC0, 0x80 } },
    { "overlong DEL", "\xC1\xBF", false, { 0xC1, 0xBF } },
    { "overlong NUL, three bytes", "\xE0\x80\x80", false, { 0xE0, 0x80, 0x80 } },
    { "overlong U+07FF", "\xE0\x9F\xBF", false, { 0xE0, 0x9F, 0xBF } },
    { "overlong NUL, four bytes", "\xF0\x80\x80\x80", false, { 0xF0, 0x80, 0x80, 0x80 } },
    { "overlong U+FFFF", "\xF0\x8F\xBF\xBF", false, { 0xF0, 0x8F, 0xBF, 0xBF } },

    // surrogates and code points beyond U+10FFFF
    { "high surrogate", "\xED\xA0\x80", false, { 0xED, 0xA0, 0x80 } },
    { "low surrogate", "\xED\xBF\xBF", false, { 0xED, 0xBF, 0xBF } },
    { "U+110000", "\xF4\x90\x80\x80", false, { 0xF4, 0x90, 0x80, 0x80 } },
    { "F5 lead", "\xF5\x80\x80\x80", false, { 0xF5, 0x80, 0x80, 0x80 } },
    { "FF", "\xFF", false, { 0xFF } },

    // one bad byte makes the whole text Latin-1, also its well-formed sequences
    { "mixed", "\xC3\xA9\xE9", false, { 0xC3, 0xA9, 0xE9 } },
};
} // namespace

TEST(SafeText, ConversionTable)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(safetext::isStrictUtf8(c.bytes.data(), c.bytes.size()), c.wellFormed);
        const juce::String text = safetext::fromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(text, codePoints(c.text));
        EXPECT_EQ(text.length(), static_cast<int>(c.text.size()));
        if (c.wellFormed)
        {
            EXPECT_EQ(std::string(text.toRawUTF8()), c.bytes);   // byte for byte as it came
        }
        // the same text through the other entry points
        EXPECT_EQ(safetext::fromStdString(c.bytes), text);
        EXPECT_EQ(safetext::fromCString(c.bytes.c_str(), 1000), text);
        // and the result is a well-formed string of the framework's
        const juce::String copy = text + "|" + text;
        EXPECT_EQ(copy.length(), 2 * text.length() + 1);
        EXPECT_TRUE(safetext::isStrictUtf8(copy.toRawUTF8(), copy.getNumBytesAsUTF8()));
    }
}

TEST(SafeText, TextEndsAtTheFirstNul)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::initializer_list<juce::juce_wchar> text;
    } cases[] = {
        { "NUL inside", std::string("ab\0cd", 5), { 'a', 'b' } },
        { "NUL first", std::string("\0abc", 4), {} },
        { "bad byte after the NUL", std::string("ok\0\xFF", 4), { 'o', 'k' } },
        // the part before the NUL decides: here it is not well-formed
        { "bad byte before the NUL", std::string("\xE9\0\xC3\xA9", 4), { 0xE9 } },
        { "overlong NUL is no end", std::string("a\xC0\x80" "b", 4), { 'a', 0xC0, 0x80, 'b' } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(safetext::fromBytes(c.bytes.data(), c.bytes.size()), codePoints(c.text));
        EXPECT_EQ(safetext::fromStdString(c.bytes), codePoints(c.text));
    }
    // the strict check itself takes a NUL as an ordinary character
    EXPECT_TRUE(safetext::isStrictUtf8("a\0b", 3));
}

TEST(SafeText, CStringReadsNoFurtherThanItsLimit)
{
    const char unterminated[4] = { 'a', 'b', '\xE9', 'd' };
    EXPECT_EQ(safetext::fromCString(unterminated, 4), codePoints({ 'a', 'b', 0xE9, 'd' }));
    EXPECT_EQ(safetext::fromCString(unterminated, 2), "ab");
    // a cut inside a sequence leaves a text that is read as Latin-1
    const char utf8[] = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(safetext::fromCString(utf8, 4), codePoints({ 0xC3, 0xA9, 't', 0xC3 }));
    EXPECT_EQ(safetext::fromCString(nullptr, 10), juce::String());
    EXPECT_EQ(safetext::fromBytes(nullptr, 10), juce::String());
}

TEST(SafeText, LoadFile)
{
    juce::TemporaryFile temporary("zel3x-safetext");
    const juce::File file = temporary.getFile();
    juce::String text;

    // a UTF-8 byte-order mark is dropped; the rest is converted
    ASSERT_TRUE(file.replaceWithData("\xEF\xBB\xBFname=\xC3\xA9", 11));
    EXPECT_TRUE(safetext::loadFile(file, text, 100));
    EXPECT_EQ(text, codePoints({ 'n', 'a', 'm', 'e', '=', 0xE9 }));

    // Latin-1, overlong NULs and lone lead bytes arrive as Latin-1, nothing lost
    ASSERT_TRUE(file.replaceWithData("x=\xE9\xC0\x80\xF0", 6));
    EXPECT_TRUE(safetext::loadFile(file, text, 100));
    EXPECT_EQ(text, codePoints({ 'x', '=', 0xE9, 0xC0, 0x80, 0xF0 }));

    // larger than the limit, or missing: not read
    EXPECT_FALSE(safetext::loadFile(file, text, 5));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(safetext::loadFile(file.getSiblingFile("no-such-file"), text, 100));
    EXPECT_TRUE(text.isEmpty());
}
