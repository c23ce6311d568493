#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A read cursor over an in-memory text. It mirrors what the C runtime's formatted reads do
// on a buffered stream (whitespace skipping, bounded %s tokens, %d numbers, literal matches)
// but never reads past the end of the buffer and never lets a number overflow.
class TextScanner
{
public:
    TextScanner(const char* data, size_t size) : text(data), length(size) {}

    bool atEnd() const { return position >= length; }
    size_t tell() const { return position; }
    void seek(size_t offset) { position = offset < length ? offset : length; }
    // The next character, or -1 at the end.
    int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(text[position]); }
    int get() { return atEnd() ? -1 : static_cast<unsigned char>(text[position++]); }

    // Space, tab, carriage return, line feed, vertical tab and form feed.
    static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

    void skipBlanks();
    // Skips past the next line feed (or to the end).
    void skipLine();
    // Reads a run of non-blank characters. At most maxChars of them are kept in out; the rest
    // of the run is consumed all the same. Returns false (and leaves out empty) at the end.
    bool readToken(std::string& out, size_t maxChars = 79);
    // Like fscanf's %d: skips blanks, an optional sign and at least one decimal digit.
    // The value saturates at the int range. Nothing is consumed when no number follows.
    bool readInt(int& value);
    // If the next character (after nothing is skipped) equals c, consumes it.
    bool consume(char c);

private:
    const char* text;
    size_t length;
    size_t position = 0;
};

// Number conversions on a bounded text, all of them total (never undefined behaviour).
namespace textnum
{
// Leading decimal integer (blanks skipped, optional sign); 0 when there is none. Saturates.
int parseDecimalInt(const std::string& text, bool* ok = nullptr);
int parseDecimalInt(const char* text, size_t size, bool* ok = nullptr);
// Integer in C notation with an automatic base (0x.. hexadecimal, 0.. octal), like strtol
// with base 0; 0 when the text is no number. Saturates at the int range.
int parseCInt(const std::string& text);
// Leading decimal floating-point number (blanks skipped, optional sign, digits, point,
// exponent); 0 when there is none. No hexadecimal, no "inf" or "nan" words.
double parseDecimalDouble(const std::string& text, bool* ok = nullptr);
// A float truncated toward zero to an int; values outside the int range and NaN saturate
// (NaN gives 0).
int truncateToInt(double value);
// A double narrowed to float, held within the float range (NaN stays NaN).
float toFloat(double value);
}
