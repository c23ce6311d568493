/*
 * Answers note frequencies either from an MTS-ESP master library, bound at run time with dlopen
 * and dlsym, or from a 128-entry table of its own. It retunes that own table from MIDI Tuning
 * Standard system-exclusive messages. The constructor first fills the table with equal
 * temperament, then tries each library name in order. Its six entry points are bound all or none,
 * and the client registers only after all are bound. noteFrequency and getScaleName prefer the
 * master's answers while hasMaster reports one, else they fall back to the own table and name.
 * parseMidiData forwards each message to a bound library, strips the framing, checks the header
 * and dispatches by sub-id 2.
 */
#include "MtsClient.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace
{
// Names the master library is looked for under, in this order.
const char* const kLibraryNames[] = { "libMTS.so", "/usr/local/lib/libMTS.so", "/usr/lib/libMTS.so" };

// target is written only when the symbol exists.
template <typename Fn>
bool bindSymbol(void* library, const char* name, Fn& target)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        return false;
    target = reinterpret_cast<Fn>(symbol);
    return true;
}

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kNonRealTime = 0x7E;
constexpr uint8_t kRealTime = 0x7F;
constexpr uint8_t kTuningSubId = 0x08;

constexpr uint8_t kBulkDump = 0x01;
constexpr uint8_t kSingleNote = 0x02;
constexpr uint8_t kBulkDumpBank = 0x04;
constexpr uint8_t kSingleNoteBank = 0x07;
constexpr uint8_t kOctave1Byte = 0x08;
constexpr uint8_t kOctave2Byte = 0x09;

bool allSevenBit(const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        if ((bytes[i] & 0x80) != 0)
            return false;
    return true;
}
} // namespace

MtsClient::MtsClient()
{
    resetOwnTuning();

    for (const char* name : kLibraryNames)
    {
        library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
            break;
    }
    if (library == nullptr)
        return;

    // && stops at the first missing symbol, so a partly bound set is possible and is cleared
    // below.
    const bool bound = bindSymbol(library, "MTS_RegisterClient", libRegister)
                    && bindSymbol(library, "MTS_DeregisterClient", libDeregister)
                    && bindSymbol(library, "MTS_HasMaster", libHasMaster)
                    && bindSymbol(library, "MTS_GetTuning", libTuningTable)
                    && bindSymbol(library, "MTS_GetScaleName", libScaleName)
                    && bindSymbol(library, "MTS_ParseMIDIDataU", libParseMidi);
    if (! bound)
    {
        // The library and every pointer are cleared, so hasMaster and the destructor treat the
        // client as unbound.
        dlclose(library);
        library = nullptr;
        libRegister = libDeregister = nullptr;
        libHasMaster = nullptr;
        libTuningTable = nullptr;
        libScaleName = nullptr;
        libParseMidi = nullptr;
        return;
    }
    // Registration happens only when deregistration is also bound, matching the destructor.
    libRegister();
}

MtsClient::~MtsClient()
{
    if (library != nullptr)
    {
        libDeregister();
        dlclose(library);
    }
}

void MtsClient::resetOwnTuning()
{
    for (int n = 0; n < 128; ++n)
        ownTable[n] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
    std::strcpy(ownScaleName, "12-TET");
}

bool MtsClient::hasMaster() const
{
    // library is tested first, so libHasMaster is never called when unbound.
    return library != nullptr && libHasMaster();
}

const char* MtsClient::getScaleName() const
{
    // A null name from the master falls back to the client's own name.
    if (hasMaster())
        if (const char* name = libScaleName())
            return name;
    return ownScaleName;
}

double MtsClient::noteFrequency(int note, int midiChannel) const
{
    (void) midiChannel;
    // The mask wraps the note into 0..127: 128 becomes 0 and -1 becomes 127.
    const int n = note & 127;
    if (hasMaster())
        if (const double* table = libTuningTable())
            return table[n];
    return ownTable[n];
}

double MtsClient::frequencyFromMts(int semitone, int fraction14)
{
    // fraction14 is a 14-bit fraction of a semitone. Semitone 69 with fraction 8192 is 69.5,
    // giving about 452.9 Hz.
    return 440.0 * std::pow(2.0, (semitone + fraction14 / 16384.0 - 69.0) / 12.0);
}

bool MtsClient::parseMidiData(const uint8_t* data, int size)
{
    if (data == nullptr || size <= 0)
        return false;

    // The library sees every message, including ones rejected below.
    if (library != nullptr)
        libParseMidi(data, size);

    // Strip the framing: body = universal id, device, sub-id 1, sub-id 2, ...
    const uint8_t* body = data;
    int length = size;
    // With "F0 7E 7F 08 01 ... F7", body starts at 7E and the trailing F7 is left out of length.
    if (body[0] == kSysExStart)
    {
        ++body;
        --length;
    }
    if (length > 0 && body[length - 1] == kSysExEnd)
        --length;
    // The four header bytes are universal id, device, sub-id 1 and sub-id 2.
    if (length < 4)
        return false;
    if ((body[0] != kNonRealTime && body[0] != kRealTime) || body[2] != kTuningSubId)
        return false;
    // Any byte with its top bit set rejects the whole message. This also keeps later key and data
    // bytes within 0..127.
    if (! allSevenBit(body, length))
        return false;

    switch (body[3])
    {
        // dataStart is 4 header bytes + program + 16 name bytes = 21; the bank forms add one byte,
        // giving 22.
        case kBulkDump:       return applyBulkDump(body, length, 5 + kNameLength);
        case kBulkDumpBank:   return applyBulkDump(body, length, 6 + kNameLength);
        case kSingleNote:     return applySingleNoteChange(body, length, 5);
        case kSingleNoteBank: return applySingleNoteChange(body, length, 6);
        case kOctave1Byte:    return applyOctaveTuning(body, length, false);
        case kOctave2Byte:    return applyOctaveTuning(body, length, true);
        default:              return false;
    }
}

// Bulk dump: 7E dev 08 01 program name[16] (xx yy zz)[128] checksum
// (with bank: 7E dev 08 04 bank program name[16] ...). The checksum is not enforced:
// senders disagree on which bytes it covers.
bool MtsClient::applyBulkDump(const uint8_t* body, int size, int dataStart)
{
    // For the plain bulk dump this is 21 + 384 = 405 bytes.
    const int needed = dataStart + 128 * 3;   // the checksum byte may be missing
    if (size < needed)
        return false;

    for (int n = 0; n < 128; ++n)
    {
        const uint8_t* entry = body + dataStart + 3 * n;
        if (entry[0] == 0x7F && entry[1] == 0x7F && entry[2] == 0x7F)
            continue;   // "no change"
        // The byte xx is the semitone; yy and zz combine into the 14-bit fraction as yy * 128 +
        // zz.
        ownTable[n] = frequencyFromMts(entry[0], (entry[1] << 7) | entry[2]);
    }

    const uint8_t* name = body + dataStart - kNameLength;
    int end = kNameLength;
    // Trailing spaces and NULs are trimmed, so an all-blank name becomes an empty string.
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == 0))
        --end;
    for (int i = 0; i < end; ++i)
        ownScaleName[i] = (name[i] >= 0x20 && name[i] < 0x7F) ? static_cast<char>(name[i]) : '?';
    ownScaleName[end] = 0;
    return true;
}

// Single-note tuning change: 7F dev 08 02 program count (kk xx yy zz)[count]
// (with bank: 7E/7F dev 08 07 bank program count ...).
bool MtsClient::applySingleNoteChange(const uint8_t* body, int size, int countIndex)
{
    if (size <= countIndex)
        return false;
    const int count = body[countIndex];
    // A count of 0, or fewer bytes than count four-byte entries, rejects the message.
    if (count == 0 || size < countIndex + 1 + 4 * count)
        return false;

    for (int i = 0; i < count; ++i)
    {
        const uint8_t* entry = body + countIndex + 1 + 4 * i;
        if (entry[1] == 0x7F && entry[2] == 0x7F && entry[3] == 0x7F)
            continue;
        // entry[0] is the key, at most 127 after the seven-bit check, so the index stays inside
        // ownTable.
        ownTable[entry[0]] = frequencyFromMts(entry[1], (entry[2] << 7) | entry[3]);
    }
    return true;
}

// Scale/octave tuning: 7E/7F dev 08 08 ff gg hh ss[12] (1-byte form: cents = ss - 64)
// or 08 09 ff gg hh (ss tt)[12] (2-byte form: cents = ((ss << 7 | tt) - 8192) / 81.92).
// The client keeps one table for every channel, so the channel mask is not consulted.
bool MtsClient::applyOctaveTuning(const uint8_t* body, int size, bool twoByte)
{
    const int perNote = twoByte ? 2 : 1;
    // Offset 7 is the 4 header bytes plus the three channel-mask bytes. Minimum sizes are 19 for
    // the 1-byte form and 31 for the 2-byte form.
    if (size < 7 + 12 * perNote)
        return false;

    double cents[12];
    for (int k = 0; k < 12; ++k)
    {
        const uint8_t* entry = body + 7 + perNote * k;
        // In the 2-byte form, 8192 is 0 cents, 0 is -100 and 16383 is about +99.99. In the 1-byte
        // form, 64 is 0, 0 is -64 and 127 is +63.
        cents[k] = twoByte ? (((entry[0] << 7) | entry[1]) - 8192) * (100.0 / 8192.0)
                           : static_cast<double>(entry[0]) - 64.0;
    }
    for (int n = 0; n < 128; ++n)
        ownTable[n] = 440.0 * std::pow(2.0, (n - 69) / 12.0 + cents[n % 12] / 1200.0);
    return true;
}
