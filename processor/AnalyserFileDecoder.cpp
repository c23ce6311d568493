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

namespace
{
using Result = AnalyserFileDecoder::Result;

// n interleaved frames of block into the channels' own rows, made safe to play: channel c of
// frame i goes to rows[c][i].
void spread(const float* block, int n, int channels, float* const* rows)
{
    for (int c = 0; c < channels; ++c)
    {
        float* out = rows[c];
        const float* in = block + c;
        for (int i = 0; i < n; ++i)
            out[i] = AnalyserFileDecoder::safeSample(in[static_cast<size_t>(i) * static_cast<size_t>(channels)]);
    }
}

// A file whose header vouches for its length: memory for that length at once, read block after
// block up to it.
Result readPromised(AudioFrameSource& source, int channels, double rate, int length, std::unique_ptr<AnalyserAudio>& audio)
{
    auto decoded = AnalyserAudio::create(channels, length, rate);
    if (decoded == nullptr)
        return Result::tooLarge;

    std::vector<float> block;
    std::vector<float*> rows(static_cast<size_t>(channels));
    try
    {
        block.resize(static_cast<size_t>(AnalyserFileDecoder::kBlockFrames) * static_cast<size_t>(channels));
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
        const int want = std::min(AnalyserFileDecoder::kBlockFrames, length - done);
        const int64_t got = source.read(block.data(), want);
        if (got <= 0)
            break;
        const int n = static_cast<int>(std::min<int64_t>(got, want));
        for (int c = 0; c < channels; ++c)
            rows[static_cast<size_t>(c)] = decoded->samples.getWritePointer(c, done);
        spread(block.data(), n, channels, rows.data());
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

// A file whose length is not known before it is read: block after block until the decoder gives
// no more. Memory grows with the samples that arrive, a chunk at a time (each chunk holds
// kChunkFrames frames, channel after channel), and reading stops as soon as the samples pass
// maxFrames (ten minutes at the file's rate) or maxFramesInMemory.
Result readToEnd(AudioFrameSource& source, int channels, double rate, int64_t maxFrames, int64_t maxFramesInMemory,
                 std::unique_ptr<AnalyserAudio>& audio)
{
    constexpr int chunkFrames = AnalyserFileDecoder::kChunkFrames;
    const size_t chunkSamples = static_cast<size_t>(chunkFrames) * static_cast<size_t>(channels);
    const int64_t limit = std::min(maxFrames, maxFramesInMemory);
    std::vector<std::unique_ptr<float[]>> chunks;
    std::vector<float> block;
    std::vector<float*> rows(static_cast<size_t>(channels));
    int64_t done = 0;
    try
    {
        block.resize(static_cast<size_t>(AnalyserFileDecoder::kBlockFrames) * static_cast<size_t>(channels));
        for (;;)
        {
            const int64_t got = source.read(block.data(), AnalyserFileDecoder::kBlockFrames);
            if (got <= 0)
                break;
            const int n = static_cast<int>(std::min<int64_t>(got, AnalyserFileDecoder::kBlockFrames));
            if (done + n > limit)
                return done + n > maxFrames ? Result::tooLong : Result::tooLarge;
            // the block may begin near the end of the last chunk
            int from = 0;
            while (from < n)
            {
                const int at = static_cast<int>(done % chunkFrames);
                if (at == 0)
                {
                    chunks.push_back(std::unique_ptr<float[]>(new (std::nothrow) float[chunkSamples]));
                    if (chunks.back() == nullptr)
                        return Result::tooLarge;
                }
                const int take = std::min(n - from, chunkFrames - at);
                float* chunk = chunks.back().get();
                for (int c = 0; c < channels; ++c)
                    rows[static_cast<size_t>(c)] = chunk + static_cast<size_t>(c) * chunkFrames + at;
                spread(block.data() + static_cast<size_t>(from) * static_cast<size_t>(channels), take, channels,
                       rows.data());
                from += take;
                done += take;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        return Result::tooLarge;
    }

    if (done == 0)
        return Result::unreadable;
    auto decoded = AnalyserAudio::create(channels, static_cast<int>(done), rate);
    if (decoded == nullptr)
        return Result::tooLarge;
    // the chunks into one buffer, each given back once copied
    for (size_t k = 0; k < chunks.size(); ++k)
    {
        const int64_t first = static_cast<int64_t>(k) * chunkFrames;
        const size_t count = static_cast<size_t>(std::min<int64_t>(chunkFrames, done - first));
        for (int c = 0; c < channels; ++c)
            std::memcpy(decoded->samples.getWritePointer(c, static_cast<int>(first)),
                        chunks[k].get() + static_cast<size_t>(c) * chunkFrames, count * sizeof(float));
        chunks[k].reset();
    }
    audio = std::move(decoded);
    return Result::decoded;
}
} // namespace

AnalyserFileDecoder::Result AnalyserFileDecoder::decode(AudioFrameSource& source, std::unique_ptr<AnalyserAudio>& audio)
{
    const int channels = source.channels();
    const double rate = source.rate();

    // the header, before anything is allocated
    if (channels < 1)
        return Result::unreadable;
    if (channels > kMaxChannels)
        return Result::tooManyChannels;
    if (!std::isfinite(rate) || rate < kMinRate || rate > kMaxRate)
        return Result::unreadable;
    // the whole file, up to ten minutes at its own rate
    const int64_t maxFrames = static_cast<int64_t>(std::floor(kMaxSeconds * rate));
    const int64_t maxFramesInMemory = kMaxSamples / channels;

    if (!source.lengthKnown())
        return readToEnd(source, channels, rate, maxFrames, maxFramesInMemory, audio);

    const int64_t promised = source.frames();
    if (promised <= 0)
        return Result::unreadable;
    if (promised > maxFrames)
        return Result::tooLong;
    if (promised > maxFramesInMemory)
        return Result::tooLarge;
    return readPromised(source, channels, rate, static_cast<int>(promised), audio);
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
