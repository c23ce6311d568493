#include "SafeText.h"

#include "RegularFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace safetext
{
namespace
{
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The number of bytes of the well-formed sequence that starts at text[0] (size bytes left),
// or 0 when no well-formed sequence starts there.
size_t sequenceLength(const unsigned char* text, size_t size)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    // the range of the second byte; the later ones are plain continuation bytes
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;    // below: an overlong form of U+0000..U+07FF
        else if (lead == 0xED)
            high = 0x9F;   // above: the surrogates U+D800..U+DFFF
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;    // below: an overlong form of U+0000..U+FFFF
        else if (lead == 0xF4)
            high = 0x8F;   // above: beyond U+10FFFF
    }
    else
        return 0;          // a lone continuation byte, C0, C1 (overlong) or F5..FF

    if (size < length)
        return 0;          // cut short by the end of the text
    if (text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!isContinuation(text[i]))
            return 0;
    return length;
}

juce::String fromValidUtf8(const char* begin, const char* end)
{
    // well-formed and without a NUL: the framework copies these bytes as they are
    return juce::String(juce::CharPointer_UTF8(begin), juce::CharPointer_UTF8(end));
}

juce::String fromLatin1(const unsigned char* text, size_t size)
{
    std::string utf8;
    utf8.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char c = text[i];
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else
        {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return fromValidUtf8(utf8.data(), utf8.data() + utf8.size());
}
} // namespace

bool isStrictUtf8(const char* data, size_t size)
{
    if (data == nullptr)
        return size == 0;
    const auto* text = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size)
    {
        const size_t length = sequenceLength(text + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

juce::String fromBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const char* text = static_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, size);
    if (nul != nullptr)
        size = static_cast<size_t>(static_cast<const char*>(nul) - text);
    if (size == 0)
        return {};
    if (isStrictUtf8(text, size))
        return fromValidUtf8(text, text + size);
    return fromLatin1(reinterpret_cast<const unsigned char*>(text), size);
}

juce::String fromCString(const char* text, size_t limit)
{
    if (text == nullptr)
        return {};
    return fromBytes(text, strnlen(text, limit));
}

juce::String fromStdString(const std::string& bytes)
{
    return fromBytes(bytes.data(), bytes.size());
}

bool loadFile(const juce::File& file, juce::String& text, size_t maxBytes)
{
    text = {};
    juce::MemoryBlock bytes;
    if (! regularfile::read(file, bytes, std::min<size_t>(maxBytes, static_cast<size_t>(std::numeric_limits<int>::max()))))
        return false;
    const auto* start = static_cast<const unsigned char*>(bytes.getData());
    size_t size = bytes.getSize();
    if (size >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF)
    {
        start += 3;
        size -= 3;
    }
    text = fromBytes(start, size);
    return true;
}
} // namespace safetext
