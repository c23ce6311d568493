/*
 * Converts patterns to and from text: the pattern text file in two layouts, a quoted name and
 * value parameter file, and an XML patch. readPatternText reads either the older character layout
 * or the newer six-number layout, switching whenever a meta-tag comment names one, and passes each
 * comment to PatternHeaderValues::parseLine. writePatternText always writes the newer layout with
 * its tag, so its files read back through the same path. isPatternText is the check run before
 * reading, and appendFormat is the printf-style helper the writers use.
 */
#include "PatternTextFormat.h"

#include "TextScanner.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace patterntext
{
const char* const kRepatchProductId = "com.quarnix.zel3x";

// Formats into a 256-byte stack buffer first. When vsnprintf reports a longer result, the copy
// made with va_copy formats it again into a heap buffer of needed + 1 bytes, since the first
// va_list is used up. A formatting error appends nothing.
void appendFormat(std::string& out, const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (needed < 0)
    {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof(small))
    {
        out.append(small, static_cast<size_t>(needed));
    }
    else
    {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        out.append(big.data(), static_cast<size_t>(needed));
    }
    va_end(copy);
}

namespace
{
// Two characters per semitone from c to b; index k pairs kNoteNames[2k] with kNoteNames[2k+1], so
// "f#" is k = 6.
constexpr char kNoteNames[] = "c-c#d-d#e-f-f#g-g#a-a#b-";
constexpr size_t kCommentChars = 255;

// The same 1..kMaxSteps clamp the importers use, so a header length of 0 still writes one step.
int lengthOf(const Pattern& pattern)
{
    int length = static_cast<int>(pattern.header & Pattern::kLengthMask);
    if (length < 1) length = 1;
    if (length > Pattern::kMaxSteps) length = Pattern::kMaxSteps;
    return length;
}

// Finds tag anywhere in the comment and reads the unsigned decimal after it, skipping blanks and
// one '+'. Digits past 32 bits wrap modulo 2^32 instead of stopping. Returns false only when the
// tag is missing, and header is left unchanged when no digit follows.
bool readMetaTag(const std::string& comment, const char* tag, uint32_t& header)
{
    const size_t at = comment.find(tag);
    if (at == std::string::npos)
        return false;
    size_t p = at + std::strlen(tag);
    while (p < comment.size() && (comment[p] == ' ' || comment[p] == '\t'))
        ++p;
    if (p < comment.size() && comment[p] == '+')
        ++p;
    if (p >= comment.size() || comment[p] < '0' || comment[p] > '9')
        return true;   // the tag sets the layout even without a readable number
    uint64_t v = 0;
    while (p < comment.size() && comment[p] >= '0' && comment[p] <= '9')
    {
        v = (v * 10 + static_cast<uint64_t>(comment[p] - '0')) & 0xFFFFFFFFull;
        ++p;
    }
    header = static_cast<uint32_t>(v);
    return true;
}
} // namespace

// Rejects NUL and any control byte other than tab, CR and LF. It then accepts text holding either
// meta tag anywhere, or text whose first non-comment content starts with a note name of the older
// layout. Text of only comments or blanks is rejected, and the newer numeric layout is accepted
// only through its tag.
bool isPatternText(const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            return false;
    }
    const std::string text(data, size);
    if (text.find("ZEL3 Meta tag: ") != std::string::npos || text.find("ZEL2 Meta tag: ") != std::string::npos)
        return true;

    size_t p = 0;
    while (p < size)
    {
        while (p < size && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
            ++p;
        if (p >= size)
            return false;
        if (text[p] == ';')
        {
            while (p < size && text[p] != '\n' && text[p] != '\r')
                ++p;
            continue;
        }
        // At least three characters must remain, so "c-" at the very end of the text gives false.
        if (p + 2 >= size)
            return false;
        for (int k = 0; k < 12; ++k)
            if (kNoteNames[2 * k] == text[p] && kNoteNames[2 * k + 1] == text[p + 1])
                return true;
        return false;
    }
    return false;
}

// Works on a copy of the pattern and copies it back at the end, with the number of steps read as
// the length. Header values are reset first. Without a meta tag, the older layout is read to the
// end of the text or to the first incomplete step. A meta tag sets the whole header, and its
// length field becomes the number of steps after which reading stops.
void readPatternText(const char* data, size_t size, Pattern& pattern, PatternHeaderValues* values)
{
    Pattern result;
    result.copyFrom(pattern);
    if (values != nullptr)
        values->reset();

    TextScanner in(data, size);
    bool currentLayout = false;
    int expected = 0;
    int count = 0;
    int lastNote = 0;

    // An expected count of 0 (no tag, or a tag whose length field is 0) means there is no limit.
    while (expected <= 0 || count < expected)
    {
        in.skipBlanks();
        if (in.atEnd())
            break;

        if (in.peek() == ';')
        {
            in.get();
            std::string comment;
            while (! in.atEnd())
            {
                const int c = in.peek();
                if (c == '\n' || c == '\r' || c == 0)
                    break;
                // Only the first kCommentChars characters are kept; the rest of a longer line is
                // read and dropped.
                if (comment.size() < kCommentChars)
                    comment.push_back(static_cast<char>(c));
                in.get();
            }
            // Both tags may stand in one comment; the ZEL3 tag is checked second, so it decides
            // the layout.
            uint32_t header = result.header;
            if (readMetaTag(comment, "ZEL2 Meta tag: ", header))
            {
                result.header = header;
                expected = static_cast<int>(header & Pattern::kLengthMask);
                currentLayout = false;
            }
            header = result.header;
            if (readMetaTag(comment, "ZEL3 Meta tag: ", header))
            {
                result.header = header;
                expected = static_cast<int>(header & Pattern::kLengthMask);
                currentLayout = true;
            }
            // Every comment, meta tag or not, is offered to the header value parser, which keeps
            // only its known keys.
            if (values != nullptr)
                values->parseLine(comment.c_str());
            continue;
        }

        if (currentLayout)
        {
            // Six integers per step: the pitch, then down, up, accent, slide and gate as zero or
            // non-zero, in the order writePatternText writes them.
            int v[6];
            int got = 0;
            while (got < 6 && in.readInt(v[got]))
                ++got;
            // Fewer than six readable numbers end the reading, and the partial step is not
            // counted.
            if (got < 6)
                break;
            // Steps past kMaxSteps are still counted toward the expected count but not stored; the
            // final length is clamped.
            if (count < Pattern::kMaxSteps)
            {
                PatternStep& step = result.steps[count];
                step.pitch = static_cast<int8_t>(static_cast<uint8_t>(v[0] & 0xFF));
                // The step's top three flag bits (mask 0xE0) are kept from the pattern, and the
                // low five are rebuilt.
                uint8_t flags = static_cast<uint8_t>(step.flags & 0xE0);
                if (v[1] != 0) flags |= kStepDown;
                if (v[2] != 0) flags |= kStepUp;
                if (v[3] != 0) flags |= kStepAccent;
                if (v[4] != 0) flags |= kStepSlide;
                if (v[5] != 0) flags |= kStepGate;
                step.flags = flags;
            }
            ++count;
        }
        else
        {
            // "%c%c%c %c %c %c": three characters, then three more, each after optional blanks.
            int c[6];
            bool complete = true;
            for (int i = 0; i < 6; ++i)
            {
                // The first three characters are taken as they come, so the note name and the
                // octave must be adjacent; blanks are allowed only before the last three.
                if (i >= 3)
                    in.skipBlanks();
                c[i] = in.get();
                if (c[i] < 0)
                {
                    complete = false;
                    break;
                }
            }
            if (! complete)
                break;
            if (count < Pattern::kMaxSteps)
            {
                // An unknown note name keeps the last matched note, which starts as c.
                for (int k = 0; k < 12; ++k)
                {
                    if (kNoteNames[2 * k] == c[0] && kNoteNames[2 * k + 1] == c[1])
                    {
                        lastNote = k;
                        break;
                    }
                }
                int pitch = lastNote;
                uint8_t flags = 0;
                // Octave 3 is the base: below it sets down, above it sets up, and octaves 5 and 6
                // add 12 and 24 to the pitch. So "a#5" gives 10 + 12 = 22 with up, and "a#4" gives
                // 10 with up.
                const int octave = c[2];
                if (octave < '3')
                    flags |= kStepDown;
                else if (octave > '3')
                    flags |= kStepUp;
                if (octave == '5')
                    pitch += 12;
                else if (octave == '6')
                    pitch += 24;
                // Only bit 0 of each character counts, so '1' sets the flag and '0' does not.
                if (c[3] & 1) flags |= kStepGate;
                if (c[4] & 1) flags |= kStepSlide;
                if (c[5] & 1) flags |= kStepAccent;
                result.steps[count].pitch = static_cast<int8_t>(pitch);
                result.steps[count].flags = flags;
            }
            else
            {
                // lastNote is still updated for steps that are not stored.
                for (int k = 0; k < 12; ++k)
                    if (kNoteNames[2 * k] == c[0] && kNoteNames[2 * k + 1] == c[1])
                        lastNote = k;
            }
            ++count;
        }
    }

    int length = count;
    if (length < 1) length = 1;
    if (length > Pattern::kMaxSteps) length = Pattern::kMaxSteps;
    result.header = (result.header & ~Pattern::kLengthMask) | static_cast<uint32_t>(length);
    pattern.copyFrom(result);
}

// Writes the full header as the meta tag, so readPatternText gets back the length and every other
// header bit. Header values go on one comment line, only those whose isSet is exactly 1, in key
// order. Every line ends in CR LF.
std::string writePatternText(const Pattern& pattern, const PatternHeaderValues* values)
{
    std::string out;
    appendFormat(out, "; ZEL3 Meta tag: %u\r\n", static_cast<unsigned>(pattern.header));
    if (values != nullptr)
    {
        out += "; ";
        for (int i = 0; i < kPatternHeaderKeyCount; ++i)
            if (values->isSet[i] == 1)
                appendFormat(out, "%s %f ", kPatternHeaderKeys[i], static_cast<double>(values->value[i]));
        out += "\r\n";
    }
    const int length = lengthOf(pattern);
    for (int i = 0; i < length; ++i)
    {
        const PatternStep& s = pattern.steps[i];
        appendFormat(out, "%d %d %d %d %d %d\r\n", static_cast<int>(s.pitch),
                     (s.flags & kStepDown) ? 1 : 0, (s.flags & kStepUp) ? 1 : 0,
                     (s.flags & kStepAccent) ? 1 : 0, (s.flags & kStepSlide) ? 1 : 0,
                     (s.flags & kStepGate) ? 1 : 0);
    }
    return out;
}

// Replaces the extension of the file name with ".param", or appends it when the name has none.
// "a/b.pat" gives "a/b.param", and "a.d/b" gives "a.d/b.param".
std::string paramFilePath(const std::string& patternPath)
{
    const size_t separator = patternPath.find_last_of("/\\");
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = patternPath.find_last_of('.');
    if (dot != std::string::npos && dot >= nameStart)
        return patternPath.substr(0, dot) + ".param";
    return patternPath + ".param";
}

// One line per entry: the name in double quotes, then the value with eight decimals. A null name
// is written as empty quotes.
std::string writeParamText(const char* const names[kParamFileEntries], const float values[kParamFileEntries])
{
    std::string out;
    for (int i = 0; i < kParamFileEntries; ++i)
        appendFormat(out, "\"%s\" = %.8f\r\n", names[i] != nullptr ? names[i] : "",
                     static_cast<double>(values[i]));
    return out;
}

// Reads entries in order until kParamFileEntries have been read or one is malformed, and returns
// how many were read; entries already stored stay when a later one fails. A name longer than
// kMaxParamNameLength is cut but still read to its closing quote.
int parseParamText(const char* data, size_t size, ParamEntry entries[kParamFileEntries])
{
    TextScanner in(data, size);
    int count = 0;
    while (count < kParamFileEntries)
    {
        in.skipBlanks();
        if (! in.consume('"'))
            break;
        std::string name;
        bool closed = false;
        while (! in.atEnd())
        {
            const int c = in.get();
            if (c == '"')
            {
                closed = true;
                break;
            }
            if (name.size() < kMaxParamNameLength)
                name.push_back(static_cast<char>(c));
        }
        if (! closed)
            break;
        in.skipBlanks();
        if (! in.consume('='))
            break;
        std::string number;
        if (! in.readToken(number, 64))
            break;
        bool ok = false;
        const double value = textnum::parseDecimalDouble(number, &ok);
        if (! ok)
            break;
        entries[count].name = name;
        entries[count].value = value;
        ++count;
    }
    return count;
}

// Each value is one Value element with the number on its own line, written with %f, so 0.5 appears
// as 0.500000.
void writeRepatchValue(const char* property, float value, std::string& out)
{
    appendFormat(out, "            <Value property=\"%s\"  type=\"number\" >\r\n", property);
    appendFormat(out, "                %f\r\n", static_cast<double>(value));
    out += "            </Value>\r\n";
}

// Writes a fixed XML envelope, then the set sound values, then the pattern length, then one
// property per step for the pitch and for each of five flags, named with the step index counted
// from 0. The flags are grouped by kind, with all steps of one flag before the next.
std::string writeRepatchText(const Pattern& pattern, const PatternHeaderValues* values)
{
    std::string out;
    out += "<?xml version=\"1.0\"?>\r\n";
    out += "<JukeboxPatch version=\"1.0\" >\r\n";
    out += "    <DeviceNameInEnglish>\r\n";
    out += "        ZEL3 303 Emulator\r\n";
    out += "    </DeviceNameInEnglish>\r\n";
    appendFormat(out, "    <Properties deviceProductID=\"%s\"  deviceVersion=\"1.0d21\" >\r\n", kRepatchProductId);
    out += "        <Object name=\"custom_properties\" >\r\n";

    if (values != nullptr)
    {
        // Only the first seven header keys go into the patch, each under its own property name.
        static const struct { int key; const char* property; } sound[] = {
            { kHeaderTune, "tuning" }, { kHeaderCutoff, "cutoff" }, { kHeaderResonance, "resonance" },
            { kHeaderEnvmod, "envmod" }, { kHeaderDecay, "decay" }, { kHeaderAccent, "accent" },
            { kHeaderWaveform, "waveform" } };
        for (const auto& entry : sound)
            if (values->isSet[entry.key] == 1)
                writeRepatchValue(entry.property, values->value[entry.key], out);
    }

    const int length = lengthOf(pattern);
    writeRepatchValue("dpatternlength", static_cast<float>(length), out);
    char name[32];
    for (int i = 0; i < length; ++i)
    {
        std::snprintf(name, sizeof(name), "dpitch%d", i);
        writeRepatchValue(name, static_cast<float>(pattern.steps[i].pitch), out);
    }
    static const struct { const char* format; uint8_t flag; } flagGroups[] = {
        { "ddown%d", kStepDown }, { "dup%d", kStepUp }, { "dslide%d", kStepSlide },
        { "daccent%d", kStepAccent }, { "dgate%d", kStepGate } };
    for (const auto& group : flagGroups)
    {
        for (int i = 0; i < length; ++i)
        {
            std::snprintf(name, sizeof(name), group.format, i);
            writeRepatchValue(name, (pattern.steps[i].flags & group.flag) ? 1.0f : 0.0f, out);
        }
    }

    out += "       </Object>\r\n";
    out += "    </Properties>\r\n";
    out += "</JukeboxPatch>\r\n";
    return out;
}
}
