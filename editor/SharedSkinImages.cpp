#include "SharedSkinImages.h"

#include "RegularFile.h"
#include "SkinImageReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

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

std::uint32_t bigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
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

bool SharedSkinImages::stat(const juce::File& file, Stamp& stamp)
{
    if (file == juce::File())
        return false;
    std::error_code error;
    const fs::path real = fs::canonical(fs::path(file.getFullPathName().toStdString()), error);
    if (error || !fs::is_regular_file(real, error) || error)
        return false;
    const auto size = fs::file_size(real, error);
    if (error || size > static_cast<std::uintmax_t>(SkinImageReader::kMaxFileBytes))
        return false;
    const auto modified = fs::last_write_time(real, error);
    if (error)
        return false;
    stamp.key = real.string();
    stamp.modified = nanosecondsOf(modified);
    stamp.size = static_cast<std::int64_t>(size);
    return true;
}

std::shared_ptr<SharedSkinImages::Picture> SharedSkinImages::known(const Stamp& stamp) const
{
    // A record is trusted when the file still has the time and size it had when it was read, and
    // either it had kept them for a while by then, or it was read for the window being built.
    const auto it = files.find(stamp.key);
    if (it == files.end())
        return nullptr;
    const FileRecord& record = it->second;
    if (record.modified != stamp.modified || record.size != stamp.size)
        return nullptr;
    if (record.readAt - record.modified >= kSettledNanoseconds || record.window == window)
        return record.picture;
    return nullptr;
}

bool SharedSkinImages::readBytes(const juce::File& file, Read& read)
{
    read.readAt = nanosecondsOf(fs::file_time_type::clock::now());
    // one block of the file's size, read at once: no growing buffer left behind in the heap;
    // only a regular file is opened (a FIFO put in a picture's place since it was looked at
    // would block)
    if (!regularfile::read(file, read.bytes, static_cast<size_t>(SkinImageReader::kMaxFileBytes)))
        return false;
    ++fileReads;
    read.size = read.bytes.getSize();
    read.hash = hashBytes(read.bytes.getData(), read.size);
    return true;
}

std::shared_ptr<SharedSkinImages::Picture> SharedSkinImages::withContent(const Hash& hash, size_t size) const
{
    for (const auto& p : pictures)
        if (p->size == size && p->hash == hash)
            return p;
    return nullptr;
}

void SharedSkinImages::remember(const Stamp& stamp, const Read& read, const std::shared_ptr<Picture>& picture)
{
    picture->window = window;
    FileRecord& record = files[stamp.key];
    record.modified = stamp.modified;
    record.size = stamp.size;
    record.readAt = read.readAt;
    record.window = window;
    record.picture = picture;
}

std::shared_ptr<SharedSkinImages::Picture> SharedSkinImages::pictureOf(const Read& read, juce::Image image)
{
    auto picture = std::make_shared<Picture>();
    picture->hash = read.hash;
    picture->size = read.size;
    picture->image = std::move(image);
    picture->window = window;
    pictures.push_back(picture);
    return picture;
}

juce::Image SharedSkinImages::get(const juce::File& file)
{
    Stamp stamp;
    if (!stat(file, stamp))
        return {};
    if (auto picture = known(stamp))
    {
        picture->window = window;
        return picture->image;
    }

    Read read;
    if (!readBytes(file, read))
        return {};
    auto picture = withContent(read.hash, read.size);
    if (picture == nullptr)
    {
        juce::Image image = SkinImageReader::read(read.bytes.getData(), read.bytes.getSize());
        ++decodes;
        if (!image.isValid())
        {
            files.erase(stamp.key);
            return {};
        }
        picture = pictureOf(read, std::move(image));
    }
    remember(stamp, read, picture);
    return picture->image;
}

void SharedSkinImages::prefetch(const juce::Array<juce::File>& wanted)
{
    // the files not known yet, read and hashed one after the other
    struct Pending
    {
        juce::File file;
        Stamp stamp;
        Read read;
        int decode = -1;   // the index of its content among those decoded below
    };
    std::vector<Pending> pending;
    pending.reserve(static_cast<size_t>(wanted.size()));   // the contents below point into it
    std::vector<Read*> contents;   // each distinct content not decoded yet, once
    for (const auto& file : wanted)
    {
        Pending p;
        p.file = file;
        if (!stat(file, p.stamp) || known(p.stamp) != nullptr)
            continue;
        if (!readBytes(file, p.read))
            continue;
        // bytes seen before are let go at once: only their hash is needed
        bool fresh = withContent(p.read.hash, p.read.size) == nullptr;
        for (size_t i = 0; fresh && i < contents.size(); ++i)
            if (contents[i]->hash == p.read.hash && contents[i]->size == p.read.size)
            {
                p.decode = static_cast<int>(i);   // decoded once, from the other file's bytes
                fresh = false;
            }
        if (!fresh)
            p.read.bytes.reset();
        pending.push_back(std::move(p));
        if (fresh)
        {
            pending.back().decode = static_cast<int>(contents.size());
            contents.push_back(&pending.back().read);
        }
    }

    // the distinct contents decoded side by side, the largest pictures first
    std::vector<size_t> order(contents.size());
    std::vector<std::uint64_t> pixels(contents.size(), 0);
    for (size_t i = 0; i < contents.size(); ++i)
    {
        order[i] = i;
        const auto* b = static_cast<const unsigned char*>(contents[i]->bytes.getData());
        if (contents[i]->bytes.getSize() >= 24)   // the header's width and height
            pixels[i] = std::uint64_t(bigEndian32(b + 16)) * bigEndian32(b + 20);
    }
    std::stable_sort(order.begin(), order.end(), [&pixels](size_t x, size_t y) { return pixels[x] > pixels[y]; });
    std::vector<juce::Image> decoded(contents.size());
    std::atomic<size_t> next { 0 };
    auto work = [&]()
    {
        for (size_t n = next++; n < order.size(); n = next++)
        {
            const size_t i = order[n];
            decoded[i] = SkinImageReader::read(contents[i]->bytes.getData(), contents[i]->bytes.getSize());
            contents[i]->bytes.reset();   // the pixels are all that is kept
        }
    };
    const size_t threads = std::min<size_t>(contents.size(), kDecodeThreads);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
    {
        try
        {
            helpers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break;   // no thread to spare: the ones running share the work
        }
    }
    work();
    for (auto& helper : helpers)
        helper.join();
    decodes += static_cast<int>(contents.size());

    std::vector<std::shared_ptr<Picture>> made(contents.size());
    for (auto& p : pending)
    {
        std::shared_ptr<Picture> picture = withContent(p.read.hash, p.read.size);
        if (picture == nullptr && p.decode >= 0 && decoded[static_cast<size_t>(p.decode)].isValid())
        {
            auto& slot = made[static_cast<size_t>(p.decode)];
            if (slot == nullptr)
                slot = pictureOf(p.read, decoded[static_cast<size_t>(p.decode)]);
            picture = slot;
        }
        if (picture != nullptr)
            remember(p.stamp, p.read, picture);
    }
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
