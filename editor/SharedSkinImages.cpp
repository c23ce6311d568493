#include "SharedSkinImages.h"

#include "SkinImageReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// How long a file must have kept its modification time, when it was read, before that time
// alone (with the size) tells that it is unchanged. Coarser than any file system's clock tick.
constexpr std::int64_t kSettledNanoseconds = 3'000'000'000;

std::int64_t nanosecondsOf(fs::file_time_type t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::uint64_t rotateLeft(std::uint64_t v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

std::uint64_t finalMix(std::uint64_t k)
{
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return k;
}
}

SharedSkinImages::Hash SharedSkinImages::hashBytes(const void* data, size_t size)
{
    // Two 64-bit lanes over 16-byte blocks, each word mixed by a multiply and a rotation, then
    // crossed and finished like MurmurHash3's 128-bit form. Not a defence against made-up
    // collisions: a collision can only show one picture of a skin in place of another.
    constexpr std::uint64_t c1 = 0x87C37B91114253D5ull;
    constexpr std::uint64_t c2 = 0x4CF5AD432745937Full;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h1 = 0x9E3779B97F4A7C15ull ^ size;
    std::uint64_t h2 = 0xC2B2AE3D27D4EB4Full;
    size_t i = 0;
    for (; i + 16 <= size; i += 16)
    {
        std::uint64_t k1, k2;
        std::memcpy(&k1, p + i, 8);
        std::memcpy(&k2, p + i + 8, 8);
        h1 ^= rotateLeft(k1 * c1, 31) * c2;
        h1 = (rotateLeft(h1, 27) + h2) * 5 + 0x52DCE729;
        h2 ^= rotateLeft(k2 * c2, 33) * c1;
        h2 = (rotateLeft(h2, 31) + h1) * 5 + 0x38495AB5;
    }
    unsigned char tail[16] = {};
    if (size > i)
        std::memcpy(tail, p + i, size - i);
    std::uint64_t k1, k2;
    std::memcpy(&k1, tail, 8);
    std::memcpy(&k2, tail + 8, 8);
    h1 ^= rotateLeft(k1 * c1, 31) * c2;
    h2 ^= rotateLeft(k2 * c2, 33) * c1;
    h1 ^= size;
    h2 ^= size;
    h1 += h2;
    h2 += h1;
    h1 = finalMix(h1);
    h2 = finalMix(h2);
    h1 += h2;
    h2 += h1;
    return { h1, h2 };
}

juce::Image SharedSkinImages::get(const juce::File& file)
{
    if (file == juce::File())
        return {};
    std::error_code error;
    const fs::path given(file.getFullPathName().toStdString());
    fs::path real = fs::canonical(given, error);
    if (error)
        return {};
    if (!fs::is_regular_file(real, error) || error)
        return {};
    const auto size = fs::file_size(real, error);
    if (error || size > static_cast<std::uintmax_t>(SkinImageReader::kMaxFileBytes))
        return {};
    const auto modified = fs::last_write_time(real, error);
    if (error)
        return {};
    const std::int64_t modifiedNs = nanosecondsOf(modified);
    const std::string key = real.string();

    auto known = files.find(key);
    if (known != files.end() && known->second.modified == modifiedNs
        && known->second.size == static_cast<std::int64_t>(size)
        && known->second.readAt - modifiedNs >= kSettledNanoseconds)
    {
        known->second.picture->window = window;
        return known->second.picture->image;
    }

    const std::int64_t readAt = nanosecondsOf(fs::file_time_type::clock::now());
    juce::MemoryBlock bytes;
    if (!juce::File(juce::String(key)).loadFileAsData(bytes))
        return {};
    ++fileReads;
    const Hash hash = hashBytes(bytes.getData(), bytes.getSize());

    std::shared_ptr<Picture> picture;
    for (const auto& p : pictures)
        if (p->size == bytes.getSize() && p->hash == hash)
            picture = p;
    if (picture == nullptr)
    {
        juce::Image image = SkinImageReader::read(bytes.getData(), bytes.getSize());
        ++decodes;
        if (!image.isValid())
        {
            files.erase(key);
            return {};
        }
        picture = std::make_shared<Picture>();
        picture->hash = hash;
        picture->size = bytes.getSize();
        picture->image = image;
        pictures.push_back(picture);
    }
    picture->window = window;

    FileRecord& record = files[key];
    record.modified = modifiedNs;
    record.size = static_cast<std::int64_t>(size);
    record.readAt = readAt;
    record.picture = picture;
    return picture->image;
}

void SharedSkinImages::beginWindow()
{
    ++window;
}

void SharedSkinImages::releaseUnused()
{
    release(true);
}

void SharedSkinImages::releaseAllUnused()
{
    release(false);
}

void SharedSkinImages::release(bool keepLatestWindow)
{
    // a picture that only this cache holds is used by no window
    auto unused = [this, keepLatestWindow](const std::shared_ptr<Picture>& p)
    {
        return p->image.getReferenceCount() <= 1 && !(keepLatestWindow && p->window == window);
    };
    for (auto it = files.begin(); it != files.end();)
    {
        if (unused(it->second.picture))
            it = files.erase(it);
        else
            ++it;
    }
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(), unused), pictures.end());
}

SharedSkinImages::Statistics SharedSkinImages::getStatistics() const
{
    Statistics s;
    s.fileReads = fileReads;
    s.decodes = decodes;
    s.pictures = static_cast<int>(pictures.size());
    for (const auto& p : pictures)
    {
        const juce::Image::BitmapData bits(p->image, juce::Image::BitmapData::readOnly);
        s.pixelBytes += static_cast<juce::int64>(bits.lineStride) * bits.height;
    }
    return s;
}
