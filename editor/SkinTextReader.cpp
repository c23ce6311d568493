/*
 * Parses skin text held in a MemoryBlock through one cursor, position, that every reader advances.
 * peek is the only place a byte is fetched, so the end test and the byte-to-int conversion live
 * there alone. Each read call except readQuotedString skips blanks first. Each one keeps its
 * output inside the caller's buffer and still consumes the whole token.
 */
#include "SkinTextReader.h"

#include "RegularFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

SkinTextReader::SkinTextReader(const juce::File& file)
{
    // a FIFO, a device or a folder under the file's name is never opened: it counts as missing
    open = regularfile::readStart(file, data, kMaxFileSize);
}

// Copies at most kMaxFileSize bytes; an empty buffer still counts as open and reads as an
// immediate end.
SkinTextReader::SkinTextReader(const void* bytes, size_t size)
    : data(bytes, std::min(size, kMaxFileSize)), open(true)
{
}

int SkinTextReader::peek() const
{
    if (position >= data.getSize())
        return -1;
    // Cast through unsigned char so that bytes 128 to 255 come back positive and -1 stays reserved
    // for the end.
    return static_cast<unsigned char>(static_cast<const char*>(data.getData())[position]);
}

int SkinTextReader::get()
{
    const int c = peek();
    if (c >= 0)
        ++position;
    return c;
}

void SkinTextReader::skipBlanks()
{
    while (isBlank(peek()))
        ++position;
}

bool SkinTextReader::readWord(char* out, size_t size)
{
    // out is written before any check, so size must be at least 1.
    out[0] = 0;
    skipBlanks();
    if (atEnd())
        return false;
    size_t kept = 0;
    for (int c = peek(); c >= 0 && !isBlank(c); c = peek())
    {
        ++position;
        if (kept + 1 < size)
            out[kept++] = static_cast<char>(c);
    }
    out[kept] = 0;
    return true;
}

bool SkinTextReader::readInt(int& value)
{
    skipBlanks();
    bool negative = false;
    if (peek() == '+' || peek() == '-')
        negative = get() == '-';
    if (peek() < '0' || peek() > '9')
        return false;
    long long v = 0;
    while (peek() >= '0' && peek() <= '9')
    {
        // Once v passes INT_MAX + 1, later digits are consumed without growing it, so the long
        // long cannot overflow. For example "99999999999" stops at 9999999999 and is held at
        // INT_MAX, while "-2147483648" keeps 2147483648 and becomes exactly INT_MIN.
        if (v <= static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (get() - '0');
        else
            get();
    }
    if (negative)
        v = -v;
    value = static_cast<int>(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
    return true;
}

bool SkinTextReader::readDouble(double& value)
{
    skipBlanks();
    char text[64];
    size_t kept = 0;
    auto keep = [&](int c)
    {
        if (kept + 1 < sizeof text)
            text[kept++] = static_cast<char>(c);
    };
    if (peek() == '+' || peek() == '-')
        keep(get());
    bool digits = false;
    while (peek() >= '0' && peek() <= '9')
    {
        keep(get());
        digits = true;
    }
    if (peek() == '.')
    {
        keep(get());
        while (peek() >= '0' && peek() <= '9')
        {
            keep(get());
            digits = true;
        }
    }
    // A sign or a dot read before this point stays consumed when no digit followed it.
    if (!digits)
        return false;
    // An exponent mark is kept even with no digits after it; strtod stops before it, so "1.5e"
    // reads as 1.5.
    if (peek() == 'e' || peek() == 'E')
    {
        keep(get());
        if (peek() == '+' || peek() == '-')
            keep(get());
        while (peek() >= '0' && peek() <= '9')
            keep(get());
    }
    text[kept] = 0;
    value = std::strtod(text, nullptr);
    return true;
}

bool SkinTextReader::accept(int c)
{
    if (peek() != c)
        return false;
    ++position;
    return true;
}

int SkinTextReader::readQuotedString(char* out, size_t size)
{
    if (get() != '"')
        return 0;
    size_t kept = 0;
    for (int c = get(); c >= 0 && c != '"'; c = get())
        if (kept + 1 < size)
            out[kept++] = static_cast<char>(c);
    out[kept] = 0;
    return static_cast<int>(kept);
}

void toBackslashPath(char* text)
{
    const char native = static_cast<char>(juce::File::getSeparatorChar());
    for (char* p = text; *p != 0; ++p)
        if (*p == '/' || *p == '\\')
            *p = native;
}
