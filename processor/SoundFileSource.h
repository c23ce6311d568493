#pragma once

// The platform's audio-file decoder (libsndfile: WAV, AIFF, FLAC, Ogg and MP3, among others),
// reduced to what the analyser reads: integer and floating-point samples in WAV, RF64 and AIFF,
// FLAC, Ogg Vorbis and MP3 (layer III); any other kind of file, or of samples in it, is refused.
// Only regular files are opened, never anything that could block (a FIFO, a device) or never end.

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
    bool lengthKnown() const override { return frameCountKnown; }
    double rate() const override { return sampleRate; }
    int64_t read(float* dest, int64_t count) override;

private:
    // The file as the decoder reads it: its size, and where the decoder is in it.
    struct Input
    {
        int descriptor = -1;
        int64_t size = 0;
        int64_t at = 0;
    };

    std::FILE* file = nullptr;
    Input input;
    struct sf_private_tag* sound = nullptr;   // SNDFILE
    int channelCount = 0;
    int64_t frameCount = 0;
    bool frameCountKnown = false;
    double sampleRate = 0.0;

    SoundFileSource(const SoundFileSource&) = delete;
    SoundFileSource& operator=(const SoundFileSource&) = delete;
};
