/*
 * Turns the bytes of several foreign pattern file formats into Pattern values. importKindForPath
 * picks a reader from the file extension, and each reader parses either text through TextScanner
 * or fixed byte offsets. The single-pattern readers (importPrm, importSeq) copy the target into a
 * local Pattern, reset it with resetForImport, fill it, and copy it back as their last step. The
 * bank readers (importPh, importTb) build each pattern apart and copy it into the bank only once
 * it is complete. Song files take two calls: readRbsData or readRbsFile collects up to two
 * records, then rbsKnobValues and applyRbsPatterns read from those records.
 */
#include "PatternImports.h"

#include "FileBytes.h"
#include "TextScanner.h"

#include <cstring>
#include <string>
#include <vector>

namespace patternimports
{
namespace
{
// Little-endian: p[0] is the lowest byte, so the bytes 01 02 00 00 give 0x0201 = 513. The caller
// must leave four readable bytes at p.
uint32_t readLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
           | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Big-endian counterpart, used for the song file's chunk sizes: 00 00 01 02 gives 258.
uint32_t readBe32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
           | (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Holds a length in 1..kMaxSteps; 0 and negative lengths become 1.
int clampLength(int length)
{
    return length < 1 ? 1 : (length > Pattern::kMaxSteps ? Pattern::kMaxSteps : length);
}

// Replaces only the length field of the header and keeps every other header bit, such as the
// triplet bit.
void setLengthBits(Pattern& p, int length)
{
    p.header = (p.header & ~Pattern::kLengthMask) | static_cast<uint32_t>(clampLength(length));
}

// Clears the triplet bit and gives every step within the old length pitch 0 and the gate.
void resetForImport(Pattern& p)
{
    p.header &= ~Pattern::kTripletBit;
    // The old length is clamped, so a header length of 0 still resets step 0 and no index passes
    // kMaxSteps.
    const int oldLength = clampLength(static_cast<int>(p.header & Pattern::kLengthMask));
    for (int i = 0; i < oldLength; ++i)
    {
        p.steps[i].pitch = 0;
        p.steps[i].flags = kStepGate;
    }
}

} // namespace

// The extension is the text after the last dot of the file name alone. A dot only in a directory
// ("dir.x/file") gives None, as does a name without a dot or one ending in a dot. Case is folded
// only for ASCII A-Z, so "FILE.PRM" gives Prm.
ImportKind importKindForPath(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return ImportKind::None;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == "rbs") return ImportKind::Rbs;
    if (extension == "ph") return ImportKind::Ph;
    if (extension == "tb") return ImportKind::Tb;
    if (extension == "prm") return ImportKind::Prm;
    if (extension == "pat") return ImportKind::Pat;
    if (extension == "seq") return ImportKind::Seq;
    return ImportKind::None;
}

// Collects keyword entries first and builds the pattern afterwards. A STEP entry is accepted only
// when its number is in 1..knownLength, which the latest END_STEP sets, so STEP entries read
// before any END_STEP are dropped. table holds the raw STATE, NOTE, ACCENT and SLIDE numbers of
// each step, and named marks the steps that got at least one of them.
void importPrm(const char* data, size_t size, Pattern& pattern)
{
    enum { kState, kNote, kAccent, kSlide };
    int table[4][Pattern::kMaxSteps] = {};
    bool named[Pattern::kMaxSteps] = {};
    int endStep = -1;
    bool haveEndStep = false;
    int knownLength = 0;
    int triplet = 0;

    TextScanner in(data, size);
    std::string token;
    // Reads the value as the next token of at most 79 characters, then also skips blanks and one
    // '=' if present.
    auto readNumberToken = [&](int& value) {
        std::string number;
        if (! in.readToken(number, 79))
            return false;
        in.skipBlanks();
        in.consume('=');
        bool ok = false;
        value = textnum::parseDecimalInt(number, &ok);
        return ok;
    };

    // Each pass reads one keyword token. An unknown keyword is skipped with its '=', and its value
    // token is then read as the keyword of the next pass, where it matches nothing.
    while (in.readToken(token, 79))
    {
        // A keyword written against its "=" and value ("END_STEP=15") counts as well.
        std::string rest;
        const size_t eq = token.find('=');
        if (eq != std::string::npos)
        {
            rest = token.substr(eq + 1);
            token.resize(eq);
        }
        else
        {
            // With the keyword standing alone, a separate '=' after blanks is skipped, so the
            // value is the next token.
            in.skipBlanks();
            in.consume('=');
        }
        int value = 0;
        // Prefers the text after '=' inside the keyword token; otherwise it reads the next token.
        auto valueAfterKeyword = [&](int& v) {
            if (! rest.empty())
            {
                bool ok = false;
                v = textnum::parseDecimalInt(rest, &ok);
                return ok;
            }
            return readNumberToken(v);
        };

        if (token == "END_STEP")
        {
            if (valueAfterKeyword(value))
            {
                endStep = value;
                haveEndStep = true;
                // END_STEP counts from 0, so END_STEP=15 gives knownLength 16. The sum is taken in
                // long long, so a value of INT_MAX cannot overflow, and the result is held in
                // 0..kMaxSteps.
                const long long length = static_cast<long long>(value) + 1;
                knownLength = static_cast<int>(length < 0 ? 0 : (length > Pattern::kMaxSteps ? Pattern::kMaxSteps : length));
            }
        }
        else if (token == "TRIPLET")
        {
            // Only bit 0 counts: 3 sets the triplet, 2 does not.
            if (valueAfterKeyword(value))
                triplet = value & 1;
        }
        else if (token == "STEP")
        {
            // A STEP without a readable number is ignored, and its pairs are then read as keywords
            // on the following passes.
            if (! valueAfterKeyword(value))
                continue;
            const int number = value;
            // Up to four KEY=value tokens follow a step number. A token without '=' still uses up
            // one of the four, and a key other than the four names is skipped.
            for (int k = 0; k < 4; ++k)
            {
                std::string pair;
                if (! in.readToken(pair, 79))
                    break;
                const size_t at = pair.find('=');
                if (at == std::string::npos)
                    continue;
                const std::string key = pair.substr(0, at);
                const std::string v = pair.substr(at + 1);
                int column = -1;
                if (key == "STATE") column = kState;
                else if (key == "NOTE") column = kNote;
                else if (key == "ACCENT") column = kAccent;
                else if (key == "SLIDE") column = kSlide;
                // Entries for step numbers outside 1..knownLength are dropped. A repeated key for
                // the same step overwrites the earlier value.
                if (column < 0 || number < 1 || number > knownLength)
                    continue;
                table[column][number - 1] = textnum::parseDecimalInt(v);
                named[number - 1] = true;
            }
        }
    }

    // The target is written only at the end, through copyFrom, so every step above works on local
    // data.
    Pattern result;
    result.copyFrom(pattern);
    resetForImport(result);
    // Without END_STEP the length is 0, which clampLength turns into 1; END_STEP=15 gives 16. The
    // bound to -1..1000 keeps the long long value within int before the cast.
    const long long newLength = haveEndStep ? static_cast<long long>(endStep) + 1 : 0;
    const int length = clampLength(static_cast<int>(newLength < -1 ? -1 : (newLength > 1000 ? 1000 : newLength)));
    setLengthBits(result, length);
    if (triplet)
        result.header |= Pattern::kTripletBit;
    for (int s = 0; s < length; ++s)
    {
        if (! named[s])
            continue;   // a step no entry names keeps pitch 0 with the gate
        // NOTE - 36, low 8 bits: worked out on the unsigned value, which wraps where a
        // saturated NOTE would overflow
        result.steps[s].pitch = static_cast<int8_t>(static_cast<uint8_t>(static_cast<unsigned>(table[kNote][s]) - 36u));
        // The low 8 bits of STATE become the flags as they stand, and SLIDE and ACCENT then add
        // their bits on top. The gate is therefore set only when STATE itself holds its bit.
        uint8_t flags = static_cast<uint8_t>(table[kState][s] & 0xFF);
        if (table[kSlide][s] != 0) flags |= kStepSlide;
        if (table[kAccent][s] != 0) flags |= kStepAccent;
        result.steps[s].flags = flags;
    }
    pattern.copyFrom(result);
}

// Reads fixed offsets of a file image of at least kSeqFileSize bytes; any bytes past them are
// ignored. The note tables are used in order: each step that starts a new note takes the next
// entry, so the k-th sounding step uses the k-th pitch, accent and slide.
bool importSeq(const char* data, size_t size, Pattern& pattern)
{
    if (data == nullptr || size < kSeqFileSize)
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(data);

    int pitch[16], accent[16], slide[16];
    for (int k = 0; k < 16; ++k)
    {
        // Each pitch is split over two bytes: the low 2 bits of the first give a multiple of 16,
        // the low 4 bits of the second are added, and 24 is taken off. Bytes 2 and 4 give 2*16 + 4
        // - 24 = 12.
        pitch[k] = (b[36 + 2 * k] & 3) * 16 + (b[37 + 2 * k] & 15) - 24;
        accent[k] = b[69 + 2 * k] & 1;
        slide[k] = b[101 + 2 * k] & 1;
    }
    const int triplet = b[133] & 1;
    // A step count of 0, or one above 16, means 16 steps.
    int count = b[135];
    if (count == 0 || count > 16)
        count = 16;   // the format holds 16 steps

    // The tie and rest bits are packed four steps per byte. Steps 0..3 use bytes 139 and 143, and
    // steps 4..7 use bytes 138 and 142. Within a byte, step s uses bit s % 4, so step 5 is bit 1
    // of byte 138.
    static const int tieByte[4] = { 139, 138, 141, 140 };
    static const int restByte[4] = { 143, 142, 145, 144 };
    int stepPitch[16], stepGate[16], stepAccent[16], stepSlide[16];
    // k counts the notes used so far and is the index of the next one.
    int k = 0;
    for (int s = 0; s < 16; ++s)
    {
        const int bit = 1 << (s % 4);
        const bool tieSet = (b[tieByte[s / 4]] & bit) != 0;
        const bool restSet = (b[restByte[s / 4]] & bit) != 0;
        // A clear tie-byte bit, once a note has been used, repeats note k-1 and marks the step
        // before as sliding. The rest bit is not checked in this case. Step 0 never takes this
        // branch, since k is then 0.
        if (! tieSet && k > 0)
        {
            // A tie: the previous step slides into this one, which repeats the last note.
            stepSlide[s - 1] = 1;
            stepPitch[s] = pitch[k - 1];
            stepAccent[s] = accent[k - 1];
            stepSlide[s] = slide[k - 1];
            stepGate[s] = 1;
        }
        else if (tieSet && ! restSet)
        {
            stepPitch[s] = pitch[k];
            stepAccent[s] = accent[k];
            stepSlide[s] = slide[k];
            stepGate[s] = 1;
            ++k;
        }
        else
        {
            // A rest, and also a tie with no note before it to hold.
            stepPitch[s] = -12;
            stepAccent[s] = 0;
            stepSlide[s] = 0;
            stepGate[s] = 0;
        }
    }

    Pattern result;
    result.copyFrom(pattern);
    resetForImport(result);
    setLengthBits(result, count);
    if (triplet)
        result.header |= Pattern::kTripletBit;
    // Only the first count steps go into the pattern; the other worked-out steps are dropped.
    for (int s = 0; s < count; ++s)
    {
        result.steps[s].pitch = static_cast<int8_t>(stepPitch[s]);
        uint8_t flags = 0;
        if (stepGate[s]) flags |= kStepGate;
        if (stepSlide[s]) flags |= kStepSlide;
        if (stepAccent[s]) flags |= kStepAccent;
        result.steps[s].flags = flags;
    }
    pattern.copyFrom(result);
    return true;
}

// Reads integers one after another with readInt. Each pattern has three header numbers, of which
// only the first (the length) is used, then 16 steps of nine numbers each. Each pattern starts
// from a copy of its bank entry, so header bits the text does not set keep their values. Reading
// stops at the first pattern with a missing or unreadable number.
int importPh(const char* data, size_t size, Pattern* bank)
{
    TextScanner in(data, size);
    int complete = 0;
    for (int i = 0; i < 128; ++i)
    {
        Pattern p;
        p.copyFrom(bank[i]);
        int head[3];
        bool ok = true;
        for (int n = 0; n < 3 && ok; ++n)
            ok = in.readInt(head[n]);
        if (! ok)
            break;
        // The length is clamped, but all 16 steps are still read and stored, whatever the length.
        setLengthBits(p, head[0]);
        for (int s = 0; s < 16 && ok; ++s)
        {
            int v[9];
            for (int n = 0; n < 9 && ok; ++n)
                ok = in.readInt(v[n]);
            if (! ok)
                break;
            // only the low 8 bits of the pitch count: unsigned, so that 12 added to a
            // saturated number wraps instead of overflowing
            unsigned pitch = static_cast<unsigned>(v[0]);
            int down = v[1];
            const int up = v[2];
            // With both up and down set, 12 is added to the pitch and only the up flag is kept, so
            // pitch 5 with both flags becomes 17 with up.
            if (up != 0 && down != 0)
            {
                pitch += 12u;
                down = 0;
            }
            uint8_t flags = 0;
            // Column 3 is the gate, 4 the accent and 5 the slide; v[6]..v[8] are read and ignored.
            if (v[3] != 0) flags |= kStepGate;
            if (up != 0) flags |= kStepUp;
            if (down != 0) flags |= kStepDown;
            if (v[5] != 0) flags |= kStepSlide;
            if (v[4] != 0) flags |= kStepAccent;
            p.steps[s].pitch = static_cast<int8_t>(static_cast<uint8_t>(pitch & 0xFFu));
            p.steps[s].flags = flags;
        }
        if (! ok)
            break;   // a pattern the file ends inside is left as it was
        bank[i].copyFrom(p);
        ++complete;
    }
    return complete;
}

// The file is a 4-byte magic followed by chunks, each a 4-byte tag and a little-endian 32-bit
// size. Each of the two known tags fills 12 of the 24 records of 136 bytes in a zeroed buffer, and
// a later chunk with the same tag overwrites the earlier one. Unknown chunks are skipped by their
// size.
bool importTb(const char* data, size_t size, Pattern* bank)
{
    constexpr size_t kRecordBytes = 136;
    constexpr size_t kRecordsPerChunk = 12;
    if (data == nullptr || size < 4 || std::memcmp(data, "9COT", 4) != 0)
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(data);

    std::vector<uint8_t> records(kTbPatterns * kRecordBytes, 0);
    bool haveFirst = false;
    bool haveSecond = false;
    uint64_t offset = 4;
    // offset is 64-bit, so adding a size near 4 GiB cannot wrap. The loop ends when fewer than 8
    // bytes remain for a chunk head.
    while (offset + 8 <= size)
    {
        const uint8_t* chunk = b + offset;
        const uint64_t count = readLe32(chunk + 4);
        const uint64_t available = size - (offset + 8);
        // A size larger than the bytes left is cut to what is there. The copy is then cut to one
        // half's 12 records, so a short chunk leaves the rest of its records zero.
        const uint64_t taken = count < available ? count : available;
        int target = -1;
        if (std::memcmp(chunk, "0303", 4) == 0)
            target = 0;
        else if (std::memcmp(chunk, "1303", 4) == 0)
            target = 12;
        if (target >= 0)
        {
            const uint64_t room = kRecordsPerChunk * kRecordBytes;
            const size_t copied = static_cast<size_t>(taken < room ? taken : room);
            std::memcpy(records.data() + static_cast<size_t>(target) * kRecordBytes, chunk + 8, copied);
            (target == 0 ? haveFirst : haveSecond) = true;
        }
        // The next chunk is found from the declared size, not from the bytes copied.
        offset += 8 + count;
    }

    // Only the halves the file holds replace patterns.
    for (int i = 0; i < kTbPatterns; ++i)
    {
        if ((i < 12 && ! haveFirst) || (i >= 12 && ! haveSecond))
            continue;
        const uint8_t* r = records.data() + static_cast<size_t>(i) * kRecordBytes;
        Pattern p;
        // A record is taken as stored: the 32-bit header, then one pitch byte and one flag byte
        // per step. Only the length field is clamped afterwards.
        p.header = readLe32(r);
        for (int s = 0; s < Pattern::kMaxSteps; ++s)
        {
            p.steps[s].pitch = static_cast<int8_t>(r[4 + 2 * s]);
            p.steps[s].flags = r[5 + 2 * s];
        }
        setLengthBits(p, static_cast<int>(p.header & Pattern::kLengthMask));
        bank[i].copyFrom(p);
    }
    // True when either half was found, even though the other half's patterns were left untouched.
    return haveFirst || haveSecond;
}

// Walks big-endian sized chunks in data[position, end). "CAT " chunks are containers whose
// contents start 12 bytes in; they are walked recursively, at most kRbsMaxDepth levels deep. "303
// " chunks are copied until two records are held.
int readRbsChunks(const uint8_t* data, size_t size, size_t position, size_t end, RbsRecords& records, int depth)
{
    // end is held within the buffer, so no read passes size even when a caller passes a larger
    // end.
    if (end > size)
        end = size;
    if (depth > kRbsMaxDepth)
        return records.count;
    uint64_t p = position;
    while (p + 8 <= end)
    {
        const uint8_t* chunk = data + p;
        const uint64_t count = readBe32(chunk + 4);
        const uint64_t chunkEnd = p + 8 + count;
        if (std::memcmp(chunk, "CAT ", 4) == 0)
        {
            // A container's inner range stops at its own declared end or the outer end, whichever
            // comes first, so a nested walk never leaves its parent.
            const uint64_t inner = chunkEnd < end ? chunkEnd : end;
            // The inner walk fills the same records, so its result shows through records.count and
            // the return value is not needed.
            if (p + 12 <= inner)
                readRbsChunks(data, size, static_cast<size_t>(p + 12), static_cast<size_t>(inner), records, depth + 1);
        }
        else if (std::memcmp(chunk, "303 ", 4) == 0 && records.count < 2)
        {
            // The copy is cut to the bytes left before end and to kRbsRecordSize. The record is
            // zeroed first, so a short chunk leaves zeros after its data.
            const uint64_t available = end - (p + 8);
            uint64_t taken = count < available ? count : available;
            if (taken > kRbsRecordSize)
                taken = kRbsRecordSize;
            std::memset(records.record[records.count], 0, kRbsRecordSize);
            std::memcpy(records.record[records.count], chunk + 8, static_cast<size_t>(taken));
            ++records.count;
        }
        // Chunks are padded to an even size: a chunk of size 5 is followed by one pad byte, so the
        // next chunk starts 14 bytes on.
        p = chunkEnd + (count & 1);
    }
    return records.count;
}

// Resets the count first, so a null buffer reports 0 and no stale count remains.
int readRbsData(const char* data, size_t size, RbsRecords& records)
{
    records.count = 0;
    if (data == nullptr)
        return 0;
    return readRbsChunks(reinterpret_cast<const uint8_t*>(data), size, 0, size, records, 0);
}

int readRbsFile(const char* path, RbsRecords& records)
{
    records.count = 0;
    std::vector<char> bytes;
    if (path == nullptr || ! filebytes::readFile(path, bytes))
        return 0;
    return readRbsData(bytes.data(), bytes.size(), records);
}

void rbsKnobValues(const RbsRecords& records, float knobs[7])
{
    const uint8_t* r = records.record[0];
    for (int i = 0; i < 6; ++i)
        knobs[i] = static_cast<float>(r[2 + i]) / 127.0f;
    knobs[6] = r[8] != 0 ? 1.0f : 0.0f;
}

// Record 0 feeds patterns 0..31 and record 1 feeds patterns 32..63. Each pattern's slot is 34
// bytes, starting 10 bytes into the record: a step count byte, then one pitch byte and one bit
// byte per step.
void applyRbsPatterns(const RbsRecords& records, Pattern* bank)
{
    for (int i = 0; i < 64; ++i)
    {
        const int source = i / 32;
        if (source >= records.count)
            continue;
        const uint8_t* slot = records.record[source] + 10 + 34 * (i % 32);
        int steps = slot[0];
        if (steps > 16)
            steps = 16;   // a slot holds 16 steps
        Pattern& p = bank[i];
        // A count of 0 still gives length 1, but then no step is written, so step 0 keeps its old
        // contents.
        setLengthBits(p, steps == 0 ? 1 : steps);
        for (int s = 0; s < steps; ++s)
        {
            const uint8_t pitch = slot[1 + 2 * s];
            const uint8_t bits = slot[2 + 2 * s];
            uint8_t flags = 0;
            if (bits & 0x01) flags |= kStepSlide;
            if (bits & 0x02) flags |= kStepAccent;
            if (bits & 0x04) flags |= kStepUp;
            if (bits & 0x08) flags |= kStepDown;
            // Bit 0x10 marks a rest: the gate is set only when that bit is clear.
            if (! (bits & 0x10)) flags |= kStepGate;
            p.steps[s].pitch = static_cast<int8_t>(pitch);
            p.steps[s].flags = flags;
        }
    }
}
}
