/*
 * Turns a text buffer into config entries and numbers by moving one shared read position forward.
 * nextEntry skips blanks, passes over ';' lines, and reads a key token, an '=' and a value token.
 * readDecimalInt reads a signed decimal at the current position. The static parseInteger reads
 * C-notation integers from a token. Both clamp their results to the int range. loadFile fills the
 * text a scanner is built from, through the regular-file byte reader.
 */
#include "ConfigScanner.h"

#include "FileBytes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

bool ConfigScanner::loadFile(const char* path, std::string& contents)
{
    // Cleared first, so every failing return leaves contents empty.
    contents.clear();
    if (path == nullptr)
        return false;
    // only a regular file is read: a FIFO or a device in its place would block or never end
    std::vector<char> bytes;
    if (! filebytes::readFile(path, bytes))
        return false;
    contents.assign(bytes.begin(), bytes.end());
    return true;
}

void ConfigScanner::skipBlanks()
{
    while (position < text.size() && isBlank(text[position]))
        ++position;
}

void ConfigScanner::skipLine()
{
    while (position < text.size() && text[position] != '\n')
        ++position;
}

void ConfigScanner::readToken(Token& token)
{
    int length = 0;
    while (position < text.size() && ! isBlank(text[position]))
    {
        // Characters past kTokenLength are still consumed but dropped. This keeps length at most
        // kTokenLength, so the terminator below always fits in the kTokenLength + 1 slots of
        // Token.
        if (length < kTokenLength)
            token[length++] = text[position];
        ++position;
    }
    token[length] = 0;
}

ConfigScanner::Entry ConfigScanner::nextEntry(Token& key, Token& value)
{
    key[0] = 0;
    value[0] = 0;

    skipBlanks();
    if (atEnd())
        return Entry::End;
    // A ';' is a comment only where an entry would start; inside a token it is an ordinary
    // character.
    if (text[position] == ';')
    {
        skipLine();
        return Entry::Comment;
    }

    // A key ends at the first blank. So "a=1" is read as one key token "a=1", and the entry is
    // then Unrecognised or End depending on what follows.
    readToken(key);
    skipBlanks();
    // End is also returned here and below when the text stops after a key or after '='. In that
    // case key may already hold a token.
    if (atEnd())
        return Entry::End;
    if (text[position] != '=')
        return Entry::Unrecognised;
    ++position;
    skipBlanks();
    if (atEnd())
        return Entry::End;
    readToken(value);
    return Entry::KeyValue;
}

bool ConfigScanner::readDecimalInt(int& value)
{
    skipBlanks();
    size_t p = position;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return false;

    long long magnitude = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9')
    {
        // Accumulation stops once the magnitude passes INT_MAX + 1, so a long digit run cannot
        // overflow long long; the remaining digits are still consumed. "99999999999" stops near
        // 1e10 and is clamped to INT_MAX.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (text[p] - '0');
        ++p;
    }
    // "-2147483648" gives magnitude 2147483648 and lands exactly on INT_MIN without clamping.
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) signedValue = INT_MAX;
    if (signedValue < INT_MIN) signedValue = INT_MIN;
    value = static_cast<int>(signedValue);
    position = p;
    return true;
}

int ConfigScanner::parseInteger(const char* token)
{
    if (token == nullptr)
        return 0;
    errno = 0;
    char* end = nullptr;
    // Base 0 picks the base from the prefix: "0x1F" gives 31, "017" gives 15, "-5" gives -5. An
    // out-of-range value saturates in strtoll and is then clamped below.
    const long long parsed = std::strtoll(token, &end, 0);
    // end == token means no digits were read, as for "" or "abc".
    if (end == token)
        return 0;
    if (parsed > INT_MAX) return INT_MAX;
    if (parsed < INT_MIN) return INT_MIN;
    return static_cast<int>(parsed);
}
