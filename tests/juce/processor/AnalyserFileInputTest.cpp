// Audio files from anywhere on their way into the analyser, one class of input each: every one
// gives a clear outcome at once, a refusal says why, and a load that fails or is refused leaves
// the file loaded before exactly as it was. Loaded samples are finite and within full scale,
// so Play Wave never sends more than that.
#include "AnalyserFileDecoder.h"
#include "AnalyserLoadCheck.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

// libsndfile writes the FLAC, Ogg and MP3 files of these tests (the plug-in links it).
#include <sndfile.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
using L = PluginProcessor::AnalyserLoad;

void le16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
void le32(Bytes& b, uint32_t v)
{
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}
void be16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    b.push_back(static_cast<unsigned char>(v & 0xff));
}
void be32(Bytes& b, uint32_t v)
{
    be16(b, v >> 16);
    be16(b, v & 0xffff);
}
void text(Bytes& b, const char* id) { b.insert(b.end(), id, id + std::strlen(id)); }
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A WAV file: the format chunk (format 1 = integer PCM, 3 = float), any chunks given, then a
// data chunk whose size field promises promisedBytes and which holds the payload.
Bytes wav(int format, int channels, int bits, uint32_t rate, uint32_t promisedBytes, const Bytes& payload,
          const Bytes& chunksBefore = {})
{
    Bytes body;
    text(body, "WAVE");
    text(body, "fmt ");
    le32(body, 16);
    le16(body, static_cast<uint32_t>(format));
    le16(body, static_cast<uint32_t>(channels));
    le32(body, rate);
    const uint32_t frameBytes = static_cast<uint32_t>(channels * bits / 8);
    le32(body, rate * frameBytes);
    le16(body, frameBytes & 0xffff);
    le16(body, static_cast<uint32_t>(bits));
    append(body, chunksBefore);
    text(body, "data");
    le32(body, promisedBytes);
    append(body, payload);
    Bytes file;
    text(file, "RIFF");
    le32(file, static_cast<uint32_t>(body.size()));
    append(file, body);
    return file;
}

Bytes floats(const std::vector<float>& values)
{
    Bytes b;
    for (const float v : values)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        le32(b, bits);
    }
    return b;
}

Bytes shorts(const std::vector<int>& values)
{
    Bytes b;
    for (const int v : values)
        le16(b, static_cast<uint32_t>(v) & 0xffff);
    return b;
}

// An AIFF file of 32-bit samples at 44100 Hz: channels and frames as its COMM chunk says,
// then a sound data chunk holding the payload.
Bytes aiff(int channels, uint32_t frames, const Bytes& payload)
{
    Bytes body;
    text(body, "AIFF");
    text(body, "COMM");
    be32(body, 18);
    be16(body, static_cast<uint32_t>(channels) & 0xffff);
    be32(body, frames);
    be16(body, 32);
    // 44100 as an 80-bit extended number: exponent 16383 + 15, mantissa 44100 << 48
    be16(body, 0x400e);
    be32(body, 0xac440000);
    be32(body, 0);
    text(body, "SSND");
    be32(body, static_cast<uint32_t>(8 + payload.size()));
    be32(body, 0);
    be32(body, 0);
    append(body, payload);
    Bytes file;
    text(file, "FORM");
    be32(file, static_cast<uint32_t>(body.size()));
    append(file, body);
    return file;
}

// The file written by libsndfile: format, 1 channel, the given rate and samples (float, or
// 16-bit integers written as they are).
template <typename Sample>
void writeWithLibrary(const juce::File& file, int format, int rate, const std::vector<Sample>& samples)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* out = sf_open(file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    sf_count_t written = 0;
    if constexpr (std::is_same_v<Sample, short>)
        written = sf_writef_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    else
        written = sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    EXPECT_EQ(written, static_cast<sf_count_t>(samples.size()));
    sf_close(out);
}

struct TempFolder
{
    juce::File folder = juce::File::createTempFile("zel3x-analyser-input");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File operator[](const char* name) const { return folder.getChildFile(name); }
    juce::File write(const char* name, const Bytes& bytes) const
    {
        const juce::File f = folder.getChildFile(name);
        EXPECT_TRUE(f.replaceWithData(bytes.data(), bytes.size()));
        return f;
    }
};

// What the analyser holds: the loaded file, its length, rate and playback position.
struct Held
{
    const AnalyserAudio* file;
    int length;
    double rate;
    double position;
    float first;

    static Held of(const PluginProcessor& p)
    {
        const auto* f = p.analyserFiles.newest();
        return { f, p.analyserFileLength, p.analyserFileRate, p.analyserPlayPosition.get(),
                 f != nullptr ? f->samples.getSample(0, 0) : 0.0f };
    }
};

::testing::AssertionResult unchanged(const PluginProcessor& p, const Held& before)
{
    const Held now = Held::of(p);
    if (now.file != before.file || now.length != before.length || now.rate != before.rate
        || now.position != before.position || now.first != before.first || p.analyserFiles.filesHeld() != 1u)
        return ::testing::AssertionFailure() << "the loaded file changed: length " << now.length << " rate " << now.rate
                                             << " position " << now.position;
    return ::testing::AssertionSuccess();
}

// A processor holding a file loaded before: 100 samples of 0.5 at 22050 Hz, played up to
// position 17.
struct Loaded
{
    TempFolder temp;
    PluginProcessor p;
    Held before {};

    Loaded()
    {
        const juce::File kept = temp.write("kept.wav", wav(3, 1, 32, 22050, 400, floats(std::vector<float>(100, 0.5f))));
        EXPECT_EQ(p.loadAnalyserAudioFile(kept.getFullPathName()), L::loaded);
        EXPECT_EQ(p.analyserFileLength, 100);
        p.analyserPlayPosition.seek(17.0);
        before = Held::of(p);
        EXPECT_EQ(before.first, 0.5f);
    }
};

// Each file of cases (name, bytes) is refused with result and the status text prefix + its
// name, and the analyser keeps what it had loaded.
template <typename Cases>
void expectRefusedWith(const Cases& cases, L result, const char* prefix)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Loaded l;
        const juce::File f = l.temp.write(c.name, c.bytes);
        const L got = l.p.loadAnalyserAudioFile(f.getFullPathName());
        EXPECT_EQ(got, result);
        EXPECT_EQ(PluginProcessor::describeAnalyserLoad(got, f.getFileName()), juce::String(prefix) + c.name);
        EXPECT_TRUE(unchanged(l.p, l.before));
    }
}
} // namespace

// More channels than a real recording holds is refused with its own text, before anything is
// allocated: the decoder's own limit (1024) for a 2000-channel WAV or AIFF whose 44- or
// 54-byte header promises no data, and the analyser's limit of 32 just above it.
TEST(AnalyserFileInput, ManyChannelsAreRefusedWithTheirOwnText)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        { "wide.wav", wav(3, 2000, 32, 44100, 0, {}) },
        { "wide.aif", aiff(2000, 0, {}) },
        { "wide33.wav", wav(3, 33, 32, 44100, 33 * 4 * 2, floats(std::vector<float>(66, 0.25f))) },
        { "wide33.aif", aiff(33, 2, Bytes(33 * 4 * 2, 0)) },
    };
    expectRefusedWith(cases, L::tooManyChannels, "Too many channels: ");

    // 32 channels load: channel c of the two frames holds c / 32 and -c / 32
    Loaded l;
    std::vector<float> frames;
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 32; ++c)
            frames.push_back((i == 0 ? 1.0f : -1.0f) * static_cast<float>(c) / 32.0f);
    const juce::File f = l.temp.write("wide32.wav", wav(3, 32, 32, 44100, 32 * 4 * 2, floats(frames)));
    ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
    const auto& buffer = l.p.analyserFileBuffer();
    ASSERT_EQ(buffer.getNumChannels(), 32);
    ASSERT_EQ(buffer.getNumSamples(), 2);
    EXPECT_EQ(buffer.getSample(31, 0), 31.0f / 32.0f);
    EXPECT_EQ(buffer.getSample(31, 1), -31.0f / 32.0f);
    EXPECT_EQ(buffer.getSample(5, 1), -5.0f / 32.0f);
}

// A sampler chunk that claims 2^31 loops (and one whose size claims 4 GB) is no reason to
// read for ever or to grow without end: the four samples after it load.
TEST(AnalyserFileInput, SamplerChunkClaimingEndlessLoopsLoadsTheSamples)
{
    Bytes loops;
    text(loops, "smpl");
    le32(loops, 36 + 24);
    for (const uint32_t v : { 0u, 0u, 22675u, 60u, 0u, 0u, 0u, 0x80000000u, 0u })
        le32(loops, v);
    for (const uint32_t v : { 0u, 0u, 0u, 3u, 0u, 0u })
        le32(loops, v);
    Bytes huge;
    text(huge, "smpl");
    le32(huge, 0xfffffff0u);
    for (const uint32_t v : { 0u, 0u, 22675u, 60u, 0u, 0u, 0u, 0xffffffffu, 0u })
        le32(huge, v);

    Loaded l;
    const juce::File f = l.temp.write("loops.wav", wav(1, 1, 16, 44100, 8, shorts({ 16384, -16384, 8192, -32768 }), loops));
    ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
    ASSERT_EQ(l.p.analyserFileLength, 4);
    const float expected[4] = { 0.5f, -0.5f, 0.25f, -1.0f };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.p.analyserFileBuffer().getSample(0, i), expected[i]) << i;

    // the chunk swallows the rest of the file: no data follows, so nothing loads
    Loaded m;
    const juce::File g = m.temp.write("swallow.wav", wav(1, 1, 16, 44100, 8, shorts({ 16384, -16384, 8192, -32768 }), huge));
    EXPECT_EQ(m.p.loadAnalyserAudioFile(g.getFullPathName()), L::unreadable);
    EXPECT_TRUE(unchanged(m.p, m.before));
}

// Float samples that are not finite become 0, and everything is held to full scale. Played
// with the voice silent at the file's own rate, the output is exactly those samples.
TEST(AnalyserFileInput, NonFiniteAndLoudSamplesAreMadeSafeToPlay)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> written { 1e10f, nan, inf, -1e10f, -inf, 0.5f, -0.25f, 1.0f, -1.0f, 1.0000001f, 3.0e38f, -0.0f };
    const float expected[12] = { 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.5f, -0.25f, 1.0f, -1.0f, 1.0f, 1.0f, 0.0f };

    TempFolder temp;
    const juce::File f = temp.write("loud.wav", wav(3, 1, 32, 44100, 48, floats(written)));
    ProcessorRig rig(12);
    PluginProcessor& p = rig.proc();
    rig.setParameter(kParameterIndexVolume, 0.0f);
    ASSERT_EQ(p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
    ASSERT_EQ(p.analyserFileLength, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(p.analyserFileBuffer().getSample(0, i), expected[i]) << i;

    p.analyserPlayback = 1;
    for (int block = 0; block < 3; ++block)
    {
        rig.run(12);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 12; ++i)
            {
                const float s = rig.buffer.getSample(c, i);
                EXPECT_TRUE(std::isfinite(s) && std::abs(s) <= 1.0f) << block << " " << c << " " << i << " " << s;
                // the silent voice leaves a trace far below any sample
                EXPECT_NEAR(s, expected[i], 1e-6f) << block << " " << c << " " << i;
            }
    }
}

// A file cut short (its header promises more than it holds) loads the samples it holds, and its
// length is what was read; a last frame that is only partly there does not count.
TEST(AnalyserFileInput, TruncatedFileLoadsTheSamplesItHolds)
{
    struct Case
    {
        const char* name;
        int channels;
        uint32_t promisedBytes;
        Bytes payload;
        int length;
        std::vector<float> channel0;
    };
    const Case cases[] = {
        // 1000 samples promised, 5 held: k / 32768
        { "mono16.wav", 1, 2000, shorts({ 4096, -4096, 32767, -32768, 0 }), 5,
          { 0.125f, -0.125f, 32767.0f / 32768.0f, -1.0f, 0.0f } },
        // stereo, 500 frames promised, 3 whole frames and half of the fourth
        { "stereo16.wav", 2, 2000, shorts({ 8192, 1, -8192, 2, 16384, 3, -16384 }), 3, { 0.25f, -0.25f, 0.5f } },
        // the data size says 4 GB
        { "huge.wav", 1, 0xffffffffu, shorts({ 1024, 2048 }), 2, { 1.0f / 32.0f, 1.0f / 16.0f } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Loaded l;
        const juce::File f = l.temp.write(c.name, wav(1, c.channels, 16, 44100, c.promisedBytes, c.payload));
        ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
        EXPECT_EQ(l.p.analyserFileLength, c.length);
        EXPECT_EQ(l.p.analyserFileRate, 44100.0);
        EXPECT_EQ(l.p.analyserPlayPosition.get(), 0.0);
        const auto& buffer = l.p.analyserFileBuffer();
        ASSERT_EQ(buffer.getNumChannels(), c.channels);
        ASSERT_EQ(buffer.getNumSamples(), c.length);
        for (int i = 0; i < c.length; ++i)
            EXPECT_EQ(buffer.getSample(0, i), c.channel0[static_cast<size_t>(i)]) << i;
    }
}

// A file that yields no samples, or that no decoder takes, is a failed load ("Cannot read")
// that leaves the file loaded before as it was. So is a kind of file the analyser never took,
// even one the decoder reads (a Sun audio file of two 16-bit samples).
TEST(AnalyserFileInput, FilesWithoutSamplesAreFailedLoadsThatChangeNothing)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    Bytes oneByte;
    oneByte.push_back(0x7f);
    Bytes sunAudio;
    text(sunAudio, ".snd");
    for (const uint32_t v : { 24u, 4u, 3u, 44100u, 1u })   // offset, size, 16-bit, rate, channels
        be32(sunAudio, v);
    for (const uint32_t v : { 0x4000u, 0xc000u })
        be16(sunAudio, v);
    const Case cases[] = {
        { "header-only.wav", wav(1, 1, 16, 44100, 0, {}) },
        { "promises-100.wav", wav(1, 1, 16, 44100, 200, {}) },
        { "half-a-sample.wav", wav(1, 1, 16, 44100, 200, oneByte) },
        { "no-frames.aif", aiff(1, 0, {}) },
        { "empty.wav", {} },
        { "text.wav", Bytes { 'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o' } },
        { "zero-rate.wav", wav(1, 1, 16, 0, 4, shorts({ 1, 2 })) },
        { "rate-1-hz.wav", wav(1, 1, 16, 1, 4, shorts({ 1, 2 })) },
        { "rate-4-mhz.wav", wav(1, 1, 16, 4000000, 4, shorts({ 1, 2 })) },
        { "no-channels.wav", wav(1, 0, 16, 44100, 4, shorts({ 1, 2 })) },
        { "no-channels.aif", aiff(0, 2, Bytes(8, 0)) },
        { "sun.au", sunAudio },
    };
    expectRefusedWith(cases, L::unreadable, "Cannot read ");
}

// Only regular files are opened: a FIFO named like an audio file (opening it would wait for a
// writer for ever), a folder, or a path that does not exist are refused at once.
TEST(AnalyserFileInput, OnlyRegularFilesAreOpened)
{
    Loaded l;
    const juce::File fifo = l.temp["x.wav"];
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File folder = l.temp["folder.wav"];
    ASSERT_TRUE(folder.createDirectory());
    const juce::File link = l.temp["link.wav"];
    ASSERT_TRUE(fifo.createSymbolicLink(link, true));

    for (const juce::File& f : { fifo, folder, link, l.temp["missing.wav"], juce::File("/dev/zero") })
    {
        SCOPED_TRACE(f.getFullPathName());
        const L result = l.p.loadAnalyserAudioFile(f.getFullPathName());
        EXPECT_EQ(result, L::unreadable);
        EXPECT_EQ(PluginProcessor::describeAnalyserLoad(result, f.getFileName()), "Cannot read " + f.getFileName());
        EXPECT_TRUE(unchanged(l.p, l.before));
    }
}

// FLAC (negative samples included), Ogg Vorbis and MP3 files load. FLAC is lossless: 16-bit
// samples k arrive as k / 32768. The lossy ones keep their length and rate and sound like what
// was written: a square wave of amplitude 0.5 with a period of 100 samples, whose mean square
// is 0.25 (within a tenth).
TEST(AnalyserFileInput, FlacOggAndMp3Load)
{
    TempFolder temp;
    const std::vector<short> flacValues { -32768, -16384, -1, 0, 1, 16384, 32767, -12345 };
    const float flacSamples[8] = { -1.0f, -0.5f, -1.0f / 32768.0f, 0.0f, 1.0f / 32768.0f, 0.5f, 32767.0f / 32768.0f,
                                   -12345.0f / 32768.0f };
    writeWithLibrary(temp["negative.flac"], SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, flacValues);

    PluginProcessor p;
    ASSERT_EQ(p.loadAnalyserAudioFile(temp["negative.flac"].getFullPathName()), L::loaded);
    ASSERT_EQ(p.analyserFileLength, 8);
    EXPECT_EQ(p.analyserFileRate, 48000.0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.analyserFileBuffer().getSample(0, i), flacSamples[i]) << i;

    std::vector<float> square(8820);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    struct Case
    {
        const char* name;
        int format;
    };
    const Case cases[] = {
        { "square.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { "square.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeWithLibrary(temp[c.name], c.format, 44100, square);
        ASSERT_EQ(p.loadAnalyserAudioFile(temp[c.name].getFullPathName()), L::loaded);
        ASSERT_EQ(p.analyserFileLength, 8820);
        EXPECT_EQ(p.analyserFileRate, 44100.0);
        const auto& buffer = p.analyserFileBuffer();
        double sum = 0.0;
        for (int i = 1000; i < 8000; ++i)
            sum += static_cast<double>(buffer.getSample(0, i)) * buffer.getSample(0, i);
        EXPECT_NEAR(sum / 7000.0, 0.25, 0.025);
        EXPECT_LE(buffer.getMagnitude(0, 0, 8820), 1.0f);
    }
}

// The decoder always moves on: a source whose reads yield nothing ends the read at once, one
// that hands back more than it was asked for is taken at its word only for what was asked,
// and one whose header promises more than it ever gives loads what it gave.
TEST(AnalyserFileInput, ReadingAlwaysMovesOn)
{
    struct Source : AudioFrameSource
    {
        int channelsSaid = 1;
        int64_t framesSaid = 0;
        double rateSaid = 44100.0;
        int64_t givesPerRead = 0;   // frames each read reports (it writes no more than asked)
        int64_t givesInAll = 0;     // frames written before it yields nothing
        int64_t given = 0;
        int reads = 0;
        int channels() const override { return channelsSaid; }
        int64_t frames() const override { return framesSaid; }
        double rate() const override { return rateSaid; }
        int64_t read(float* dest, int64_t count) override
        {
            ++reads;
            const int64_t n = std::min(givesPerRead, givesInAll - given);
            if (n <= 0)
                return 0;
            const int64_t written = std::min(n, count);
            for (int64_t i = 0; i < written * channelsSaid; ++i)
                dest[i] = 0.25f;
            given += written;
            return n;
        }
    };
    using R = AnalyserFileDecoder::Result;
    struct Case
    {
        const char* name;
        int64_t frames, perRead, inAll;
        R result;
        int length;
        int reads;
    };
    const Case cases[] = {
        { "nothing at all", 1000, 0, 0, R::unreadable, 0, 1 },
        { "cut short", 10000, 4096, 5000, R::decoded, 5000, 3 },          // 4096, 904, then nothing
        { "too generous", 5000, 100000, 100000, R::decoded, 5000, 2 },    // 4096 of 4096, 904 of 904
        { "whole", 8192, 4096, 8192, R::decoded, 8192, 2 },               // stops at the length
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Source s;
        s.framesSaid = c.frames;
        s.givesPerRead = c.perRead;
        s.givesInAll = c.inAll;
        std::unique_ptr<AnalyserAudio> audio;
        EXPECT_EQ(AnalyserFileDecoder::decode(s, audio), c.result);
        EXPECT_EQ(s.reads, c.reads);
        if (c.result == R::decoded)
        {
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->getLength(), c.length);
            EXPECT_EQ(audio->samples.getSample(0, c.length - 1), 0.25f);
        }
        else
        {
            EXPECT_EQ(audio, nullptr);
        }
    }

    // the header alone decides before anything is read or allocated
    struct Refusal
    {
        const char* name;
        int channels;
        int64_t frames;
        double rate;
        R result;
    };
    const Refusal refusals[] = {
        { "no channels", 0, 100, 44100.0, R::unreadable },
        { "33 channels", 33, 100, 44100.0, R::tooManyChannels },
        { "no frames", 1, 0, 44100.0, R::unreadable },
        { "negative frames", 1, -5, 44100.0, R::unreadable },
        { "NaN rate", 1, 100, std::numeric_limits<double>::quiet_NaN(), R::unreadable },
        { "999 Hz", 1, 100, 999.0, R::unreadable },
        { "768001 Hz", 1, 100, 768001.0, R::unreadable },
        // ten minutes at 1000 Hz are 600000 frames
        { "one frame over ten minutes", 1, 600001, 1000.0, R::tooLong },
        { "the largest count", 1, std::numeric_limits<int64_t>::max(), 768000.0, R::tooLong },
        // 10 minutes at 768 kHz in 2 channels: 921,600,000 samples, over 230,400,000
        { "too many samples", 2, 460800000, 768000.0, R::tooLarge },
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        Source s;
        s.channelsSaid = r.channels;
        s.framesSaid = r.frames;
        s.rateSaid = r.rate;
        s.givesPerRead = 4096;
        s.givesInAll = 1 << 30;
        std::unique_ptr<AnalyserAudio> audio;
        EXPECT_EQ(AnalyserFileDecoder::decode(s, audio), r.result);
        EXPECT_EQ(s.reads, 0);
        EXPECT_EQ(audio, nullptr);
    }
}

// The fuzz target's seeds (tests/tools/make_analyser_seeds.py: 300 frames at 44100 Hz of a
// square wave of period 60, -0.5 on the low half and 0.5 on the high one, the second channel of
// the stereo files at half that) load through the fuzz target's own path, and every input it
// kept under tests/fixtures/regressions/ gives a clear outcome there.
TEST(AnalyserFileInput, FuzzSeedsLoadAndKeptInputsGiveAClearOutcome)
{
    const juce::File fixtures(ZEL3X_TEST_FIXTURES);
    struct Seed
    {
        const char* name;
        int channels;
        bool exact;
    };
    const Seed seeds[] = {
        { "mono-16bit.wav", 1, true }, { "stereo-24bit.wav", 2, true }, { "mono-32bit.wav", 1, true },
        { "mono-float.wav", 1, true }, { "stereo-16bit.aif", 2, true }, { "mono-16bit.flac", 1, true },
        { "mono.ogg", 1, false },      { "mono.mp3", 1, false },
    };
    TempFolder temp;
    PluginProcessor p;
    analyserload::prepare(p);
    for (const Seed& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(fixtures.getChildFile("analyser").getChildFile(seed.name).loadFileAsData(bytes));
        juce::String problem;
        const auto outcome = analyserload::loadAndCheck(p, temp["input"], bytes.getData(), bytes.getSize(), problem);
        EXPECT_EQ(problem, juce::String());
        ASSERT_EQ(outcome.result, L::loaded);
        EXPECT_EQ(outcome.channels, seed.channels);
        EXPECT_EQ(outcome.length, 300);
        EXPECT_EQ(outcome.rate, 44100.0);
        if (seed.exact)
        {
            const auto& buffer = p.analyserFileBuffer();
            EXPECT_EQ(buffer.getSample(0, 0), -0.5f);
            EXPECT_EQ(buffer.getSample(0, 30), 0.5f);
            EXPECT_EQ(buffer.getSample(0, 299), 0.5f);
            if (seed.channels == 2)
            {
                EXPECT_EQ(buffer.getSample(1, 0), -0.25f);
                EXPECT_EQ(buffer.getSample(1, 59), 0.25f);
            }
        }
    }

    auto kept = fixtures.getChildFile("regressions").findChildFiles(juce::File::findFiles, false, "analyser_load-*");
    kept.sort();
    for (const auto& input : kept)
    {
        SCOPED_TRACE(input.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE(input.loadFileAsData(bytes));
        juce::String problem;
        analyserload::loadAndCheck(p, temp["input"], bytes.getData(), bytes.getSize(), problem);
        EXPECT_EQ(problem, juce::String());
    }
    RecordProperty("kept", kept.size());
}
