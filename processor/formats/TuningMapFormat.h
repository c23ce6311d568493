#pragma once

#include <cstddef>
#include <string>

// The tuning file ("*.tun"), the MIDI map file ("*.map") and the "key = value" entry syntax
// they share with "Config.ini", as in-memory texts.
namespace tuningmap
{
// Applies the "note <n> <frequency>" lines of a tuning file to table; entries no line names
// keep their values. Frequencies that are not finite positive numbers are refused.
// Returns the number of entries set.
int parseTuningText(const char* data, size_t size, double table[128]);

// Reads a map file's maps. Both maps are cleared to -1 first; returns the number of valid
// "MidiMapSize" entries found.
int parseMidiMapText(const char* data, size_t size, int ccMap[128], int keyMap[128]);

// The map file text: "MidiMapSize = 128", then the 128 controller entries and the 128 key
// entries, one per line.
std::string writeMidiMapText(const int ccMap[128], const int keyMap[128]);

// One "key = value" entry of the "Config.ini" syntax: blanks skipped, ";" begins a comment
// line, a key token, at least one blank, "=", optional blanks and a value token read as an
// integer in C notation (decimal, 0x hexadecimal, 0 octal; 0 when it is no number).
struct ConfigEntry
{
    std::string key;
    int value = 0;
};
// Calls visit for every recognised entry of a "Config.ini"-style text.
template <typename Visitor> void forEachConfigEntry(const char* data, size_t size, Visitor&& visit);
}

#include "TextScanner.h"

namespace tuningmap
{
// Reads the next "key = value" entry. Returns false at the end of the text. When the entry is
// a comment or is not in the "key = value" form, entry.key comes back empty.
bool readConfigEntry(TextScanner& in, ConfigEntry& entry);

template <typename Visitor> void forEachConfigEntry(const char* data, size_t size, Visitor&& visit)
{
    TextScanner in(data, size);
    ConfigEntry entry;
    while (readConfigEntry(in, entry))
        if (! entry.key.empty())
            visit(entry);
}
}
