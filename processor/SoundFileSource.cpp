#include "SoundFileSource.h"

#include "FileBytes.h"

#include <sndfile.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

SoundFileSource::~SoundFileSource()
{
    if (sound != nullptr)
        sf_close(sound);
    if (file != nullptr)
        std::fclose(file);
}

SoundFileSource::OpenResult SoundFileSource::open(const std::string& path)
{
    if (sound != nullptr || file != nullptr)
        return OpenResult::unreadable;
    // the check is made on the opened file itself, and opening never blocks
    file = filebytes::openRegularFile(path);
    if (file == nullptr)
        return OpenResult::unreadable;

    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    // The decoder gets a descriptor of its own: it closes the one it is given when an open
    // fails, whatever it is told, and ours must not be closed twice.
    const int own = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    if (own < 0)
    {
        std::fclose(file);
        file = nullptr;
        return OpenResult::unreadable;
    }
    sound = sf_open_fd(own, SFM_READ, &info, SF_TRUE);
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
    // only the kinds of file the analyser has always taken
    const int kind = info.format & SF_FORMAT_TYPEMASK;
    if (kind != SF_FORMAT_WAV && kind != SF_FORMAT_WAVEX && kind != SF_FORMAT_RF64 && kind != SF_FORMAT_AIFF
        && kind != SF_FORMAT_FLAC && kind != SF_FORMAT_OGG && kind != SF_FORMAT_MPEG)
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
