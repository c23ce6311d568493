#include "SkinImageReader.h"

namespace
{
juce::uint32 bigEndian32(const juce::uint8* p)
{
    return (static_cast<juce::uint32>(p[0]) << 24) | (static_cast<juce::uint32>(p[1]) << 16)
           | (static_cast<juce::uint32>(p[2]) << 8) | static_cast<juce::uint32>(p[3]);
}
}

bool SkinImageReader::announcedSize(const juce::uint8* data, size_t size, int& width, int& height)
{
    static const juce::uint8 pngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (size >= 24 && std::memcmp(data, pngSignature, 8) == 0)
    {
        const juce::uint32 w = bigEndian32(data + 16);
        const juce::uint32 h = bigEndian32(data + 20);
        width = static_cast<int>(std::min<juce::uint32>(w, 0x7FFFFFFF));
        height = static_cast<int>(std::min<juce::uint32>(h, 0x7FFFFFFF));
        return true;
    }
    if (size >= 10 && std::memcmp(data, "GIF", 3) == 0)
    {
        width = data[6] | (data[7] << 8);
        height = data[8] | (data[9] << 8);
        return true;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8)
    {
        size_t i = 2;
        while (i + 9 < size)
        {
            if (data[i] != 0xFF)
            {
                ++i;
                continue;
            }
            const juce::uint8 marker = data[i + 1];
            if (marker == 0xFF)
            {
                ++i;
                continue;
            }
            const size_t length = (static_cast<size_t>(data[i + 2]) << 8) | data[i + 3];
            const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame)
            {
                height = (data[i + 5] << 8) | data[i + 6];
                width = (data[i + 7] << 8) | data[i + 8];
                return true;
            }
            if (length < 2)
                return false;
            i += 2 + length;
        }
    }
    return false;
}

juce::Image SkinImageReader::read(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || static_cast<juce::int64>(size) > kMaxFileBytes)
        return {};
    int width = 0;
    int height = 0;
    if (!announcedSize(static_cast<const juce::uint8*>(data), size, width, height))
        return {};   // no format whose size can be checked before decoding
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || static_cast<juce::int64>(width) * height > kMaxPixels)
        return {};
    return juce::ImageFileFormat::loadFrom(data, size);
}

juce::Image SkinImageReader::read(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return {};
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};
    return read(bytes.getData(), bytes.getSize());
}
