/*
 * Parses tuning and MIDI map texts and writes map texts. parseTuningText walks the bytes itself,
 * cutting lines at LF, CR or NUL and splitting each line into at most three tokens. The map reader
 * instead drives a TextScanner through readConfigEntry. After a valid MidiMapSize entry, it reads
 * the numbers that follow directly from the same scanner, so the scanner's position after that
 * entry decides where the map values start. writeMidiMapText produces a text that parseMidiMapText
 * reads back with a size of 128.
 */
#include "TuningMapFormat.h"

#include "PatternTextFormat.h"

#include <cmath>

namespace tuningmap
{
namespace
{
constexpr size_t kMaxLineChars = 79;

// Runs of spaces and '=' both separate tokens, so "note 60=261.6" and "note = 60 = 261.6" split
// the same way. Tabs do not separate tokens, and tokens after the third are ignored.
void splitTuningLine(const std::string& line, std::string tokens[3], int& count)
{
    count = 0;
    size_t p = 0;
    while (p < line.size() && count < 3)
    {
        while (p < line.size() && (line[p] == ' ' || line[p] == '='))
            ++p;
        if (p >= line.size())
            break;
        std::string& t = tokens[count++];
        t.clear();
        while (p < line.size() && line[p] != ' ' && line[p] != '=')
            t.push_back(line[p++]);
    }
}

// ok is false only when no digit leads the text, so "60abc" is accepted as 60.
bool fullDecimalInt(const std::string& text, int& value)
{
    bool ok = false;
    value = textnum::parseDecimalInt(text, &ok);
    return ok;
}
} // namespace

int parseTuningText(const char* data, size_t size, double table[128])
{
    int set = 0;
    size_t p = 0;
    while (p < size)
    {
        // One line: up to a line feed, a carriage return or a NUL.
        std::string line;
        bool overlong = false;
        while (p < size && data[p] != '\n' && data[p] != '\r' && data[p] != '\0')
        {
            if (line.size() < kMaxLineChars)
                line.push_back(data[p]);
            else
                overlong = true;
            ++p;
        }
        // CR and LF each end a line on their own, so a CR LF pair yields an empty line that the
        // next check drops.
        if (p < size)
            ++p;   // the terminator
        if (overlong || line.empty() || line[0] == ';' || line == "[Exact Tuning]")
            continue;   // lines longer than 79 characters are skipped whole

        std::string tokens[3];
        int count = 0;
        splitTuningLine(line, tokens, count);
        if (count < 3 || tokens[0] != "note")
            continue;
        int note = 0;
        if (! fullDecimalInt(tokens[1], note) || note < 0 || note > 127)
            continue;
        bool ok = false;
        const double frequency = textnum::parseDecimalDouble(tokens[2], &ok);
        // The !(frequency > 0.0) test also refuses zero and negative values. isfinite is needed
        // because a large exponent can make strtod return infinity.
        if (! ok || ! std::isfinite(frequency) || ! (frequency > 0.0))
            continue;
        // A later line for the same note overwrites the earlier value, and both lines count in
        // set.
        table[note] = frequency;
        ++set;
    }
    return set;
}

bool readConfigEntry(TextScanner& in, ConfigEntry& entry)
{
    entry.key.clear();
    entry.value = 0;
    in.skipBlanks();
    if (in.atEnd())
        return false;
    // A comment line is consumed and reported as an entry with an empty key, so the caller's loop
    // continues.
    if (in.peek() == ';')
    {
        in.skipLine();
        return true;
    }
    std::string key;
    in.readToken(key, 79);
    in.skipBlanks();
    // A key token runs to the next blank, so an "=" written against the key belongs to the
    // token and the entry is unrecognised; so is a key followed by anything but "=". What
    // follows is then read as the next entry.
    if (in.atEnd() || in.peek() != '=')
        return true;
    in.get();
    std::string value;
    // A key and "=" with no value token after them end the reading, just as the end of the text
    // does.
    if (! in.readToken(value, 79))
        return false;
    entry.key = key;
    entry.value = textnum::parseCInt(value);
    return true;
}

int parseMidiMapText(const char* data, size_t size, int ccMap[128], int keyMap[128])
{
    for (int i = 0; i < 128; ++i)
    {
        ccMap[i] = -1;
        keyMap[i] = -1;
    }
    TextScanner in(data, size);
    ConfigEntry entry;
    int found = 0;
    while (readConfigEntry(in, entry))
    {
        if (entry.key != "MidiMapSize" || entry.value < 1 || entry.value > 128)
            continue;
        ++found;
        const int n = entry.value;
        bool reading = true;
        // The numbers follow the entry with no keys: n controller values, then n key values. For
        // example, "MidiMapSize = 2 7 10 60 61" sets ccMap to 7, 10 and keyMap to 60, 61. A failed
        // readInt leaves its slot unchanged and stops both loops, and readConfigEntry resumes from
        // that point.
        for (int i = 0; i < n && reading; ++i)
            reading = in.readInt(ccMap[i]);
        for (int i = 0; i < n && reading; ++i)
            reading = in.readInt(keyMap[i]);
    }
    return found;
}

std::string writeMidiMapText(const int ccMap[128], const int keyMap[128])
{
    std::string out;
    // The size is always written as 128, so the reader takes all 128 values of each map.
    patterntext::appendFormat(out, "MidiMapSize = %d\r\n", 128);
    for (int i = 0; i < 128; ++i)
        patterntext::appendFormat(out, "%d\r\n", ccMap[i]);
    for (int i = 0; i < 128; ++i)
        patterntext::appendFormat(out, "%d\r\n", keyMap[i]);
    return out;
}
}
