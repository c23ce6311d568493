#include "AnalyserFileDecoder.h"

#include "SoundFileSource.h"

#include <cstring>
#include <new>
#include <vector>

AnalyserFileDecoder::Result AnalyserFileDecoder::decodeFile(const std::string& path, std::unique_ptr<AnalyserAudio>& audio)
{
    SoundFileSource source;
    switch (source.open(path))
    {
        case SoundFileSource::OpenResult::opened:
            break;
        case SoundFileSource::OpenResult::tooManyChannels:
            return Result::tooManyChannels;
        case SoundFileSource::OpenResult::unreadable:
            return Result::unreadable;
    }
    return decode(source, audio);
}

AnalyserFileDecoder::Result AnalyserFileDecoder::decode(AudioFrameSource& source, std::unique_ptr<AnalyserAudio>& audio)
{
    const int channels = source.channels();
    const int64_t promised = source.frames();
    const double rate = source.rate();

    // the header, before anything is allocated
    if (channels < 1)
        return Result::unreadable;
    if (channels > kMaxChannels)
        return Result::tooManyChannels;
    if (!std::isfinite(rate) || rate < kMinRate || rate > kMaxRate)
        return Result::unreadable;
    if (promised <= 0)
        return Result::unreadable;
    // the whole file, up to ten minutes at its own rate
    if (static_cast<double>(promised) > std::floor(kMaxSeconds * rate))
        return Result::tooLong;
    if (promised > kMaxSamples / channels)
        return Result::tooLarge;

    const int length = static_cast<int>(promised);
    auto decoded = AnalyserAudio::create(channels, length, rate);
    if (decoded == nullptr)
        return Result::tooLarge;

    std::vector<float> block;
    try
    {
        block.resize(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels));
    }
    catch (const std::bad_alloc&)
    {
        return Result::tooLarge;
    }

    // Block after block until the promised length; a read that yields nothing ends it (a file
    // cut short, or damaged data), so every pass moves on.
    int done = 0;
    while (done < length)
    {
        const int want = std::min(kBlockFrames, length - done);
        const int64_t got = source.read(block.data(), want);
        if (got <= 0)
            break;
        const int n = static_cast<int>(std::min<int64_t>(got, want));
        for (int c = 0; c < channels; ++c)
        {
            float* out = decoded->samples.getWritePointer(c, done);
            const float* in = block.data() + c;
            for (int i = 0; i < n; ++i)
                out[i] = safeSample(in[static_cast<size_t>(i) * static_cast<size_t>(channels)]);
        }
        done += n;
    }

    if (done == 0)
        return Result::unreadable;
    if (done < length)
    {
        // the samples the file holds, and no more
        auto shorter = AnalyserAudio::create(channels, done, rate);
        if (shorter == nullptr)
            return Result::tooLarge;
        for (int c = 0; c < channels; ++c)
            std::memcpy(shorter->samples.getWritePointer(c), decoded->samples.getReadPointer(c),
                        static_cast<size_t>(done) * sizeof(float));
        decoded = std::move(shorter);
    }
    audio = std::move(decoded);
    return Result::decoded;
}

int AnalyserFileDecoder::aiffChannelCount(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "FORM", 4) != 0
        || (std::memcmp(bytes + 8, "AIFF", 4) != 0 && std::memcmp(bytes + 8, "AIFC", 4) != 0))
        return -1;
    auto bigEndian32 = [bytes](size_t at)
    {
        return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16)
               | (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
    };
    // chunk after chunk (an id, a big-endian size, the data padded to an even length)
    uint64_t at = 12;
    while (at + 8 <= size)
    {
        const size_t chunk = static_cast<size_t>(at);
        if (std::memcmp(bytes + chunk, "COMM", 4) == 0)
        {
            if (chunk + 10 > size)
                return -1;
            // a signed 16-bit count
            return static_cast<int16_t>(static_cast<uint16_t>((bytes[chunk + 8] << 8) | bytes[chunk + 9]));
        }
        const uint64_t length = bigEndian32(chunk + 4);
        at += 8 + length + (length & 1);
    }
    return -1;
}
