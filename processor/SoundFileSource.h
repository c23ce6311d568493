#pragma once

// The platform's audio-file decoder (libsndfile: WAV, AIFF, FLAC, Ogg and MP3, among others),
// reduced to what the analyser reads. Only regular files are opened, never anything that could
// block (a FIFO, a device) or never end.

#include "AnalyserFileDecoder.h"

#include <cstdio>
#include <string>

class SoundFileSource : public AudioFrameSource
{
public:
    enum class OpenResult
    {
        opened,
        unreadable,       // not a regular file, or no decoder takes it
        tooManyChannels   // the decoder refused the header's channel count
    };

    SoundFileSource() = default;
    ~SoundFileSource() override;

    OpenResult open(const std::string& path);

    int channels() const override { return channelCount; }
    int64_t frames() const override { return frameCount; }
    double rate() const override { return sampleRate; }
    int64_t read(float* dest, int64_t count) override;

private:
    std::FILE* file = nullptr;
    struct sf_private_tag* sound = nullptr;   // SNDFILE
    int channelCount = 0;
    int64_t frameCount = 0;
    double sampleRate = 0.0;

    SoundFileSource(const SoundFileSource&) = delete;
    SoundFileSource& operator=(const SoundFileSource&) = delete;
};
