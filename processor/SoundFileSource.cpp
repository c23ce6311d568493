#include "SoundFileSource.h"

#include "FileBytes.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

SoundFileSource::~SoundFileSource()
{
    if (sound != nullptr)
        sf_close(sound);
    if (file != nullptr)
        std::fclose(file);
}

namespace
{
// Bytes per sample of the integer and floating-point kinds of samples the analyser takes in WAV,
// RF64 and AIFF; 0 for any other kind.
int plainSampleBytes(int codec)
{
    switch (codec)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

bool isPlainContainer(int container)
{
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64
           || container == SF_FORMAT_AIFF;
}

// Only the kinds of file the analyser has always taken, judged by the samples as well as the
// container: ADPCM, GSM, u-law and A-law in a WAV or AIFF file, or Opus in an Ogg file, are not.
bool takenKind(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    const int codec = format & SF_FORMAT_SUBMASK;
    if (isPlainContainer(container))
        return plainSampleBytes(codec) > 0;
    switch (container)
    {
        case SF_FORMAT_FLAC:
            return codec == SF_FORMAT_PCM_S8 || codec == SF_FORMAT_PCM_16 || codec == SF_FORMAT_PCM_24;
        case SF_FORMAT_OGG:
            return codec == SF_FORMAT_VORBIS;
        case SF_FORMAT_MPEG:
            return codec == SF_FORMAT_MPEG_LAYER_III;
        default:
            return false;
    }
}
} // namespace

SoundFileSource::OpenResult SoundFileSource::open(const std::string& path)
{
    if (sound != nullptr || file != nullptr)
        return OpenResult::unreadable;
    // the check is made on the opened file itself, and opening never blocks
    file = filebytes::openRegularFile(path);
    if (file == nullptr)
        return OpenResult::unreadable;
    struct stat status;
    if (::fstat(fileno(file), &status) != 0)
    {
        std::fclose(file);
        file = nullptr;
        return OpenResult::unreadable;
    }
    input.descriptor = fileno(file);
    input.size = static_cast<int64_t>(status.st_size);
    input.at = 0;

    // The decoder reads the file through these, never closing it. A seek from the end is
    // refused: that is how the MP3 decoder learns the file's size, and from the size and the
    // first frame it estimates the length of a file without a Xing or Info header (2 s at
    // 320 kbps followed by 58 s at 32 kbps would be 7.85 s), where libsndfile then stops
    // reading. Without the size the length is unknown, and the file is read to its last frame.
    static SF_VIRTUAL_IO io = {
        [](void* user) -> sf_count_t { return static_cast<Input*>(user)->size; },
        [](sf_count_t offset, int whence, void* user) -> sf_count_t
        {
            auto* in = static_cast<Input*>(user);
            sf_count_t to = 0;
            if (whence == SEEK_SET)
                to = offset;
            else if (whence != SEEK_CUR || __builtin_add_overflow(in->at, offset, &to))
                return -1;
            if (to < 0)
                return -1;
            in->at = to;
            return to;
        },
        [](void* dest, sf_count_t count, void* user) -> sf_count_t
        {
            auto* in = static_cast<Input*>(user);
            sf_count_t done = 0;
            while (done < count)
            {
                const size_t want = static_cast<size_t>(std::min<sf_count_t>(count - done, 1 << 30));
                const ssize_t got = ::pread(in->descriptor, static_cast<char*>(dest) + done, want, static_cast<off_t>(in->at));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                done += got;
                in->at += got;
            }
            return done;
        },
        nullptr,
        [](void* user) -> sf_count_t { return static_cast<Input*>(user)->at; },
    };

    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    sound = sf_open_virtual(&io, SFM_READ, &info, &input);
    if (sound == nullptr)
    {
        // The decoder refuses a header with more channels than it handles (1024) before we
        // see it, and says so only in the message of the failed open: plainly for WAV, as
        // "Bad channel count." for AIFF (also said of 0 channels), so an AIFF header is asked.
        const char* why = sf_strerror(nullptr);
        bool tooMany = why != nullptr && std::strstr(why, "Too many channels") != nullptr;
        if (!tooMany && why != nullptr && std::strstr(why, "channel count") != nullptr)
        {
            unsigned char head[4096];
            const ssize_t got = ::pread(fileno(file), head, sizeof head, 0);
            tooMany = got > 0
                      && AnalyserFileDecoder::aiffChannelCount(head, static_cast<size_t>(got)) > AnalyserFileDecoder::kMaxChannels;
        }
        std::fclose(file);
        file = nullptr;
        return tooMany ? OpenResult::tooManyChannels : OpenResult::unreadable;
    }
    if (!takenKind(info.format))
    {
        sf_close(sound);
        sound = nullptr;
        std::fclose(file);
        file = nullptr;
        return OpenResult::unreadable;
    }
    // integer samples arrive scaled to [-1, 1); float samples as the file holds them
    sf_command(sound, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    channelCount = info.channels;
    frameCount = static_cast<int64_t>(info.frames);
    sampleRate = static_cast<double>(info.samplerate);
    // Integer and float samples in WAV, RF64 and AIFF: the length comes from the size of the
    // data, at most what the file's bytes hold. FLAC, Vorbis and MP3 give a count from their
    // header (none at all when an encoder wrote to a pipe or after a damaged end), which the
    // bytes cannot vouch for: those are read until the decoder gives no more.
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const int64_t frameBytes = static_cast<int64_t>(plainSampleBytes(info.format & SF_FORMAT_SUBMASK)) * channelCount;
    frameCountKnown = isPlainContainer(container) && frameBytes > 0 && frameCount <= input.size / frameBytes;
    return OpenResult::opened;
}

int64_t SoundFileSource::read(float* dest, int64_t count)
{
    if (sound == nullptr || dest == nullptr || count <= 0)
        return 0;
    const sf_count_t got = sf_readf_float(sound, dest, static_cast<sf_count_t>(count));
    if (got <= 0)
        return 0;
    return got < count ? static_cast<int64_t>(got) : count;
}
