#pragma once

#include <string>

// Token reader for the "Config.ini" syntax (also used by the MIDI map files):
// blanks (space, tab, CR, LF) separate tokens; a ";" where an entry would start comments
// out the rest of the line; an entry is "key = value" with at least one blank between the
// key and the equals sign. Tokens are runs of non-blank characters; only their first
// kTokenLength characters are kept.
class ConfigScanner
{
public:
    static constexpr int kTokenLength = 79;
    using Token = char[kTokenLength + 1];

    enum class Entry
    {
        End,            // nothing more to read
        Comment,        // a ";" line was skipped
        KeyValue,       // key and value were read
        Unrecognised    // a token not followed by " = value" (only the key token was consumed)
    };

    explicit ConfigScanner(std::string text) : text(std::move(text)) {}

    // Reads a whole file; false (and empty text) when it cannot be opened.
    static bool loadFile(const char* path, std::string& contents);

    Entry nextEntry(Token& key, Token& value);

    // Skips blanks and reads one decimal integer (optional sign, digits). False at the end or
    // when the next token does not start with a number (nothing is consumed then).
    bool readDecimalInt(int& value);

    // An integer in C notation with automatic base ("0x1F", "017", "-5"); 0 when the text
    // starts with no number; values beyond the int range are limited to it.
    static int parseInteger(const char* token);

    bool atEnd() const { return position >= text.size(); }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void skipBlanks();
    void skipLine();
    void readToken(Token& token);

    std::string text;
    size_t position = 0;
};
