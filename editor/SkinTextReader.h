#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Reads the panel's small text files ("Gui.ini", skin key files, skin token files) character by
// character with the rules of formatted reads, from a copy of the file held in memory. Skin
// files come from outside: every word and value is read into a bounded buffer (longer input is
// cut, the rest of it consumed), and a file larger than kMaxFileSize is read only that far.
class SkinTextReader
{
public:
    static constexpr size_t kMaxFileSize = 1 << 20;

    SkinTextReader() = default;
    explicit SkinTextReader(const juce::File& file);
    SkinTextReader(const void* data, size_t size);

    bool isOpen() const { return open; }
    bool atEnd() const { return position >= data.getSize(); }

    int peek() const;    // the next character, -1 at the end
    int get();           // the next character, consumed; -1 at the end
    static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void skipBlanks();

    // Blanks are skipped, then characters up to the next blank are read; at most size - 1 of them
    // are kept. False (and an empty word) at the end of the file.
    bool readWord(char* out, size_t size);

    // A decimal integer as "%d" reads it (blanks, an optional sign, digits); false when no digit
    // follows, with nothing but the blanks and the sign consumed. Values beyond int are held at
    // the int limits.
    bool readInt(int& value);
    // A decimal number as "%f" reads it; false when none follows.
    bool readDouble(double& value);

    // Consumes c when it is next; true when it was.
    bool accept(int c);

    // Reads one character; unless it is a double quote returns 0 and leaves out unchanged.
    // Otherwise copies the characters up to the next double quote (not included) or the end of the
    // file into out (at most size - 1 kept, the rest consumed), ends it and returns the number of
    // characters kept.
    int readQuotedString(char* out, size_t size);

private:
    juce::MemoryBlock data;
    size_t position = 0;
    bool open = false;
};

// Turns the path separators of a skin path into the platform's own, in place.
void toBackslashPath(char* text);
