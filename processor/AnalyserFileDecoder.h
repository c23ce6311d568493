#pragma once

// Decoding an audio file from outside into the analyser's samples. The file may be anything a
// user drops on the panel, so nothing in it is trusted: the header's channel count and rate are
// checked against limits before anything is allocated, and so is its length where the file
// vouches for it; otherwise the file is read to its end and the limits are judged on the
// samples that arrive. Reading always moves on and stops at the first read that yields nothing,
// and every sample is made safe to play.

#include "AnalyserAudioExchange.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The decoded frames of one audio file, each frame holding one sample of every channel side
// by side. The platform's decoder provides it (SoundFileSource); tests may give their own.
class AudioFrameSource
{
public:
    virtual ~AudioFrameSource() = default;
    virtual int channels() const = 0;
    // Frames the header promises; the file may hold fewer.
    virtual int64_t frames() const = 0;
    // Whether frames() is the file's length, the most its bytes can hold. When it is not (the
    // header gives none, or an estimate, or a count the bytes cannot be checked against), the
    // frames are read until the decoder gives no more.
    virtual bool lengthKnown() const { return true; }
    virtual double rate() const = 0;
    // Reads up to count frames into dest (room for count x channels() floats) and returns the
    // frames read: 0 at the end of the data or on any error.
    virtual int64_t read(float* dest, int64_t count) = 0;
};

class AnalyserFileDecoder
{
public:
    enum class Result
    {
        decoded,
        unreadable,        // not a regular file, no decoder takes it, or no samples in it
        tooManyChannels,   // more channels than any real recording holds
        tooLong,           // more than kMaxSeconds at its own rate
        tooLarge           // more samples than memory is given for it
    };

    static constexpr int kMaxChannels = 32;
    static constexpr double kMaxSeconds = 600.0;
    // Samples of all channels together (10 minutes of 192 kHz stereo).
    static constexpr int64_t kMaxSamples = 230400000;
    // Rates outside these are not an audio recording.
    static constexpr double kMinRate = 1000.0;
    static constexpr double kMaxRate = 768000.0;
    // Frames read per pass.
    static constexpr int kBlockFrames = 4096;
    // Frames of memory added at a time while a file of unknown length is read.
    static constexpr int kChunkFrames = 1 << 16;

    // Decodes the file at path. On success audio holds every channel of the samples read (its
    // length is what was read: fewer than the header promised when the file is cut short, all
    // the decoder gives when the header's length is unknown); otherwise audio is left as it was.
    static Result decodeFile(const std::string& path, std::unique_ptr<AnalyserAudio>& audio);
    // The same from frames already opened.
    static Result decode(AudioFrameSource& source, std::unique_ptr<AnalyserAudio>& audio);

    // The channel count of an AIFF (or AIFF-C) header in the first size bytes of a file, or -1
    // when they hold none.
    static int aiffChannelCount(const unsigned char* bytes, size_t size);

    // What a decoded sample is kept as: not finite -> 0, everything else held to [-1, 1].
    static float safeSample(float s) noexcept
    {
        return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
};
