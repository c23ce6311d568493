/*
 * Implements the bounded read cursor and the textnum conversions that the format readers use on
 * in-memory text. Every loop compares the position with the length before it reads a byte, so no
 * routine reads past the buffer. Digit accumulation stops growing once the value passes ten
 * digits, and the result is clamped to the int range, so an overlong digit run gives INT_MAX or
 * INT_MIN. parseDecimalDouble copies the accepted characters into a fresh string before calling
 * strtod, so strtod never sees the text beyond the number.
 */
#include "TextScanner.h"

#include <climits>
#include <cmath>
#include <cstdlib>

void TextScanner::skipBlanks()
{
    // The cast keeps bytes above 127 from reaching isBlank as negative values.
    while (! atEnd() && isBlank(static_cast<unsigned char>(text[position])))
        ++position;
}

void TextScanner::skipLine()
{
    while (! atEnd())
    {
        // The line feed is consumed before the check, so the cursor ends on the first character of
        // the next line.
        if (text[position++] == '\n')
            break;
    }
}

bool TextScanner::readToken(std::string& out, size_t maxChars)
{
    out.clear();
    skipBlanks();
    if (atEnd())
        return false;
    // Characters past maxChars are still passed over, so the whole run is consumed. For example,
    // an 85-character run with maxChars 79 leaves 79 characters in out and the cursor after all
    // 85.
    while (! atEnd() && ! isBlank(static_cast<unsigned char>(text[position])))
    {
        if (out.size() < maxChars)
            out.push_back(text[position]);
        ++position;
    }
    return true;
}

bool TextScanner::readInt(int& value)
{
    // start is saved before the blanks are skipped, so a failed read also puts back the skipped
    // blanks.
    const size_t start = position;
    skipBlanks();
    size_t p = position;
    bool negative = false;
    if (p < length && (text[p] == '+' || text[p] == '-'))
    {
        negative = text[p] == '-';
        ++p;
    }
    // A sign with no digit after it, such as "-x", counts as no number.
    if (p >= length || text[p] < '0' || text[p] > '9')
    {
        position = start;
        return false;
    }
    long long v = 0;
    while (p < length && text[p] >= '0' && text[p] <= '9')
    {
        // Once v reaches 10^10 it is already beyond the int range, so further digits are consumed
        // without being added. This keeps the long long from overflowing: "99999999999" stops at v
        // = 99999999999, which is then clamped to INT_MAX.
        if (v < 10000000000LL)
            v = v * 10 + (text[p] - '0');
        ++p;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    value = static_cast<int>(v);
    position = p;
    return true;
}

bool TextScanner::consume(char c)
{
    if (! atEnd() && text[position] == c)
    {
        ++position;
        return true;
    }
    return false;
}

namespace textnum
{
namespace
{
size_t skipLeadingBlanks(const std::string& t)
{
    size_t p = 0;
    while (p < t.size() && TextScanner::isBlank(static_cast<unsigned char>(t[p])))
        ++p;
    return p;
}

int saturate(long long v)
{
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 exceeds every base used here (8, 10 and 16), so any non-digit ends the digit loops.
    return 99;
}
} // namespace

int parseDecimalInt(const std::string& text, bool* ok)
{
    return parseDecimalInt(text.data(), text.size(), ok);
}

int parseDecimalInt(const char* text, size_t size, bool* ok)
{
    size_t p = 0;
    while (p < size && TextScanner::isBlank(static_cast<unsigned char>(text[p])))
        ++p;
    bool negative = false;
    if (p < size && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    long long v = 0;
    bool any = false;
    while (p < size && text[p] >= '0' && text[p] <= '9')
    {
        any = true;
        if (v < 10000000000LL)
            v = v * 10 + (text[p] - '0');
        ++p;
    }
    // ok only reports whether at least one digit was seen; any text after the digits is ignored.
    if (ok != nullptr)
        *ok = any;
    return saturate(negative ? -v : v);
}

int parseCInt(const std::string& text)
{
    size_t p = skipLeadingBlanks(text);
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    int base = 10;
    // A leading 0 selects octal unless "0x" is followed by a hex digit. "0x" alone stays base 8
    // and reads as 0, leaving the x unread; "08" also gives 0, because 8 is not an octal digit.
    if (p < text.size() && text[p] == '0')
    {
        if (p + 2 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X') && digitValue(text[p + 2]) < 16)
        {
            base = 16;
            p += 2;
        }
        else
        {
            base = 8;
        }
    }
    long long v = 0;
    while (p < text.size() && digitValue(text[p]) < base)
    {
        if (v < 10000000000LL)
            v = v * base + digitValue(text[p]);
        ++p;
    }
    return saturate(negative ? -v : v);
}

double parseDecimalDouble(const std::string& text, bool* ok)
{
    size_t p = skipLeadingBlanks(text);
    std::string number;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        number.push_back(text[p++]);
    bool digits = false;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9')
    {
        number.push_back(text[p++]);
        digits = true;
    }
    if (p < text.size() && text[p] == '.')
    {
        number.push_back(text[p++]);
        while (p < text.size() && text[p] >= '0' && text[p] <= '9')
        {
            number.push_back(text[p++]);
            digits = true;
        }
    }
    // A lone sign or point, such as "-.", has no digit and yields 0 with ok set to false.
    if (! digits)
    {
        if (ok != nullptr)
            *ok = false;
        return 0.0;
    }
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
    {
        size_t q = p + 1;
        std::string exponent = "e";
        if (q < text.size() && (text[q] == '+' || text[q] == '-'))
            exponent.push_back(text[q++]);
        // The exponent is appended only when at least one digit follows the e and its optional
        // sign, so "1e" and "1e+" both read as 1.
        if (q < text.size() && text[q] >= '0' && text[q] <= '9')
        {
            while (q < text.size() && text[q] >= '0' && text[q] <= '9')
                exponent.push_back(text[q++]);
            number += exponent;
        }
    }
    if (ok != nullptr)
        *ok = true;
    // Only digits, a point, a sign and an exponent reach strtod here, so the locale's
    // decimal separator is the only thing it could read differently; we always build the
    // text with '.', which the "C" locale every program starts in expects.
    return std::strtod(number.c_str(), nullptr);
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The bounds are checked before the cast because casting a double outside the int range is
    // undefined. For example, -3e9 returns INT_MIN.
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}
float toFloat(double value)
{
    // largest is FLT_MAX as a double, and values beyond it are held to it instead of becoming
    // infinity. NaN fails both comparisons and passes through the cast.
    constexpr double largest = 3.4028234663852886e38;
    if (value > largest) return static_cast<float>(largest);
    if (value < -largest) return static_cast<float>(-largest);
    return static_cast<float>(value);
}
} // namespace textnum
