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

// An AIFF file of 32-bit (or bits-bit) samples at 44100 Hz: channels and frames as its COMM
// chunk says, then a sound data chunk holding the payload.
Bytes aiff(int channels, uint32_t frames, const Bytes& payload, int bits = 32)
{
    Bytes body;
    text(body, "AIFF");
    text(body, "COMM");
    be32(body, 18);
    be16(body, static_cast<uint32_t>(channels) & 0xffff);
    be32(body, frames);
    be16(body, static_cast<uint32_t>(bits));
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

// The library's file as bytes, for the cases written by hand beside it.
Bytes bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE(file.loadFileAsData(block));
    const auto* data = static_cast<const unsigned char*>(block.getData());
    return Bytes(data, data + block.getSize());
}

// The frames of an MPEG-1 layer III stream at 44100 Hz: where each begins in bytes, from its
// header (bitrate index in the high half of the third byte, padding bit 1 of it).
std::vector<size_t> mp3Frames(const Bytes& b)
{
    static const int kbps[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 4 <= b.size() && b[at] == 0xff && (b[at + 1] & 0xfe) == 0xfa && kbps[b[at + 2] >> 4] != 0
           && ((b[at + 2] >> 2) & 3) == 0)
    {
        starts.push_back(at);
        at += static_cast<size_t>(144000 * kbps[b[at + 2] >> 4] / 44100 + ((b[at + 2] >> 1) & 1));
    }
    EXPECT_EQ(at, b.size()) << "not a plain layer III stream at 44100 Hz";
    return starts;
}

// Whether the frame at frames[k] is an encoder's Xing or Info frame (it names the count of
// frames and the encoder's padding).
bool isInfoFrame(const Bytes& b, const std::vector<size_t>& frames, size_t k)
{
    const size_t end = k + 1 < frames.size() ? frames[k + 1] : b.size();
    const std::string frame(b.begin() + static_cast<std::ptrdiff_t>(frames[k]), b.begin() + static_cast<std::ptrdiff_t>(end));
    return frame.find("Info") != std::string::npos || frame.find("Xing") != std::string::npos;
}

// The stream without such a frame at its start, as a stream cut or joined without care is.
Bytes withoutInfoFrame(const Bytes& b)
{
    const std::vector<size_t> frames = mp3Frames(b);
    if (frames.size() < 2 || !isInfoFrame(b, frames, 0))
        return b;
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(frames[1]), b.end());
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
// kept under tests/fixtures/regressions/ gives a clear outcome there. The MP3 seed without its
// Info frame loads every sample of its frames, 1152 each, the encoder's delay and padding too.
TEST(AnalyserFileInput, FuzzSeedsLoadAndKeptInputsGiveAClearOutcome)
{
    const juce::File fixtures(ZEL3X_TEST_FIXTURES);
    struct Seed
    {
        const char* name;
        int channels;
        bool exact;
        int length = 300;
    };
    const Seed seeds[] = {
        { "mono-16bit.wav", 1, true },  { "stereo-24bit.wav", 2, true }, { "mono-32bit.wav", 1, true },
        { "mono-float.wav", 1, true },  { "stereo-16bit.aif", 2, true }, { "mono-16bit.flac", 1, true },
        { "mono.ogg", 1, false },       { "mono.mp3", 1, false },        { "mono-16bit-no-length.flac", 1, true },
        { "mono-trailing-byte.ogg", 1, false },
        { "mono-no-info.mp3", 1, false, 0 },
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
        if (seed.length != 0)
            EXPECT_EQ(outcome.length, seed.length);
        else
            EXPECT_EQ(static_cast<size_t>(outcome.length), 1152 * mp3Frames(bytesOf(juce::File(ZEL3X_TEST_FIXTURES).getChildFile("analyser").getChildFile(seed.name))).size());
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

namespace
{
// An MP3 file of seconds of a square wave (amplitude 0.5, period 100 samples) at 44100 Hz, at the
// encoder's constant bitrate for level: 0 is the highest (320 kbps), 1 the lowest (32 kbps).
void writeMp3(const juce::File& file, double seconds, double level)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* out = sf_open(file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    // (the library answers these with 0 whether or not it took them: the frames are checked)
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(out, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    sf_command(out, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    std::vector<float> square(static_cast<size_t>(seconds * 44100.0));
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    EXPECT_EQ(sf_writef_float(out, square.data(), static_cast<sf_count_t>(square.size())),
              static_cast<sf_count_t>(square.size()));
    sf_close(out);
}

// A FLAC file as an encoder writing to a pipe leaves it: the 36-bit count of samples in its
// stream info (the low half of byte 21 and bytes 22 to 25 of the file) is 0.
Bytes withoutFlacLength(Bytes flac)
{
    EXPECT_TRUE(flac.size() > 42 && std::memcmp(flac.data(), "fLaC", 4) == 0 && (flac[4] & 0x7f) == 0);
    flac[21] &= 0xf0;
    for (size_t i = 22; i < 26; ++i)
        flac[i] = 0;
    return flac;
}

// 16-bit samples, each a multiple of 256 so that 8-bit files hold them too, and what a file of
// them loads as (k / 32768).
const std::vector<short> kSteps { -32768, -16384, -256, 0, 256, 16384, 32512, -12544 };
float stepSample(size_t i) { return static_cast<float>(kSteps[i]) / 32768.0f; }
} // namespace

// Files whose header gives no true length load all they hold: a FLAC file whose count of
// samples is 0, an Ogg Vorbis file with one byte more at its end (no length can be found from
// its last page), and an MP3 file without a Xing or Info frame that starts at a far higher
// bitrate than it goes on at: 2 s at 320 kbps then 58 s at 32 kbps, which its size and first
// frame would make 7.85 s. Each MP3 frame gives 1152 samples.
TEST(AnalyserFileInput, FilesWhoseHeaderGivesNoTrueLengthLoadAllTheyHold)
{
    TempFolder temp;
    std::vector<short> ramp(5000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<short>(static_cast<int>(i) * 7 - 17500);
    writeWithLibrary(temp["ramp.flac"], SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, ramp);
    {
        Loaded l;
        const juce::File f = l.temp.write("no-length.flac", withoutFlacLength(bytesOf(temp["ramp.flac"])));
        ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
        EXPECT_EQ(l.p.analyserFileLength, 5000);
        EXPECT_EQ(l.p.analyserFileRate, 44100.0);
        EXPECT_EQ(l.p.analyserPlayPosition.get(), 0.0);
        const auto& buffer = l.p.analyserFileBuffer();
        ASSERT_EQ(buffer.getNumSamples(), 5000);
        for (int i : { 0, 1, 2499, 4095, 4096, 4999 })
            EXPECT_EQ(buffer.getSample(0, i), static_cast<float>(i * 7 - 17500) / 32768.0f) << i;
    }

    std::vector<float> square(8820);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    writeWithLibrary(temp["square.ogg"], SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, square);
    {
        Bytes ogg = bytesOf(temp["square.ogg"]);
        ogg.push_back(0);
        Loaded l;
        const juce::File f = l.temp.write("one-byte-more.ogg", ogg);
        ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
        ASSERT_EQ(l.p.analyserFileLength, 8820);
        double sum = 0.0;
        for (int i = 1000; i < 8000; ++i)
            sum += static_cast<double>(l.p.analyserFileBuffer().getSample(0, i)) * l.p.analyserFileBuffer().getSample(0, i);
        EXPECT_NEAR(sum / 7000.0, 0.25, 0.025);
    }

    writeMp3(temp["high.mp3"], 2.0, 0.0);
    writeMp3(temp["low.mp3"], 58.0, 1.0);
    Bytes joined = withoutInfoFrame(bytesOf(temp["high.mp3"]));
    const size_t highFrames = mp3Frames(joined).size();
    append(joined, withoutInfoFrame(bytesOf(temp["low.mp3"])));
    const std::vector<size_t> frames = mp3Frames(joined);
    // 2 s are about 77 frames, 58 s about 2220
    ASSERT_GT(highFrames, 70u);
    ASSERT_GT(frames.size(), highFrames + 2200);
    for (size_t k = 0; k < frames.size(); ++k)
    {
        ASSERT_FALSE(isInfoFrame(joined, frames, k)) << k;
        ASSERT_EQ(joined[frames[k] + 2] >> 4, k < highFrames ? 14 : 1) << k;   // 320 kbps, then 32
    }
    {
        Loaded l;
        const juce::File f = l.temp.write("joined.mp3", joined);
        ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
        const int length = l.p.analyserFileLength;
        EXPECT_EQ(l.p.analyserFileBuffer().getNumSamples(), length);
        EXPECT_EQ(l.p.analyserFileRate, 44100.0);
        // all 60 s written come out, and within a frame as many samples as the frames hold
        EXPECT_GE(length, 60 * 44100);
        EXPECT_NEAR(length, static_cast<double>(frames.size()) * 1152.0, 1152.0);
        // the low part sounds like the square wave written
        double sum = 0.0;
        for (int i = 30 * 44100; i < 31 * 44100; ++i)
            sum += static_cast<double>(l.p.analyserFileBuffer().getSample(0, i)) * l.p.analyserFileBuffer().getSample(0, i);
        EXPECT_NEAR(sum / 44100.0, 0.25, 0.05);
    }
}

// A file whose header gives no length is judged on the samples it holds: ten minutes load, a
// sample more is "Over 10 minutes" and changes nothing (FLAC at 1000 Hz, whose count is 0).
TEST(AnalyserFileInput, LengthlessFileOverTenMinutesIsRefused)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        int frames;
    };
    const Case written[] = { { "ten-minutes.flac", 600000 }, { "over.flac", 600001 } };
    for (const Case& c : written)
    {
        std::vector<short> wave(static_cast<size_t>(c.frames));
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = (i % 10) < 5 ? 8192 : -8192;
        writeWithLibrary(temp[c.name], SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1000, wave);
    }

    Loaded l;
    const juce::File ten = l.temp.write("ten-minutes.flac", withoutFlacLength(bytesOf(temp["ten-minutes.flac"])));
    ASSERT_EQ(l.p.loadAnalyserAudioFile(ten.getFullPathName()), L::loaded);
    EXPECT_EQ(l.p.analyserFileLength, 600000);
    EXPECT_EQ(l.p.analyserFileRate, 1000.0);
    EXPECT_EQ(l.p.analyserFileBuffer().getSample(0, 599999), -0.25f);

    struct Refused
    {
        const char* name;
        Bytes bytes;
    };
    const Refused refused[] = { { "over.flac", withoutFlacLength(bytesOf(temp["over.flac"])) } };
    expectRefusedWith(refused, L::tooLong, "Over 10 minutes: ");
}

// A source whose length is unknown is read until it gives no more, its frames gathered in the
// order they came (channel 0 of frame i holds (i mod 1000) / 1000, channel 1 the negative), and
// reading stops at the read that passes ten minutes at the source's rate.
TEST(AnalyserFileInput, UnknownLengthIsReadToTheEndAndStopsAtTheLimit)
{
    struct Source : AudioFrameSource
    {
        int channelsSaid = 1;
        int64_t framesSaid = 0;
        double rateSaid = 44100.0;
        int64_t perRead = 4096;   // frames each read gives at most
        int64_t inAll = 0;        // frames given before it yields nothing
        int64_t given = 0;
        int reads = 0;
        int channels() const override { return channelsSaid; }
        int64_t frames() const override { return framesSaid; }
        bool lengthKnown() const override { return false; }
        double rate() const override { return rateSaid; }
        int64_t read(float* dest, int64_t count) override
        {
            ++reads;
            const int64_t n = std::min({ perRead, count, inAll - given });
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channelsSaid; ++c)
                {
                    const float v = static_cast<float>((given + i) % 1000) / 1000.0f;
                    dest[i * channelsSaid + c] = c == 0 ? v : -v;
                }
            given += std::max<int64_t>(n, 0);
            return std::max<int64_t>(n, 0);
        }
    };
    using R = AnalyserFileDecoder::Result;
    struct Case
    {
        const char* name;
        int channels;
        int64_t frames;
        double rate;
        int64_t perRead, inAll;
        R result;
        int reads;
    };
    const Case cases[] = {
        { "no length", 1, 0, 44100.0, 4096, 5000, R::decoded, 3 },                  // 4096, 904, nothing
        { "the largest count", 1, INT64_MAX, 44100.0, 4096, 10000, R::decoded, 4 }, // 4096, 4096, 1808, nothing
        { "a count below the frames held", 1, 3000, 44100.0, 4096, 9000, R::decoded, 4 },
        { "a count above the frames held", 1, 1 << 20, 44100.0, 4096, 100, R::decoded, 2 },
        { "nothing at all", 1, INT64_MAX, 44100.0, 4096, 0, R::unreadable, 1 },
        // stereo in reads of 1000 frames, past three chunks of 65536 frames
        { "odd reads past chunks", 2, 0, 44100.0, 1000, 200000, R::decoded, 201 },
        // ten minutes at 1000 Hz are 600000 frames: 146 reads of 4096 are 598016 frames, the
        // 147th brings 602112
        { "endless", 1, 0, 1000.0, 4096, int64_t { 1 } << 40, R::tooLong, 147 },
        { "endless, largest count", 1, INT64_MAX, 1000.0, 4096, int64_t { 1 } << 40, R::tooLong, 147 },
        { "ten minutes exactly", 1, 0, 1000.0, 4096, 600000, R::decoded, 148 },
        { "ten minutes and a frame", 1, 600000, 1000.0, 4096, 600001, R::tooLong, 147 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Source s;
        s.channelsSaid = c.channels;
        s.framesSaid = c.frames;
        s.rateSaid = c.rate;
        s.perRead = c.perRead;
        s.inAll = c.inAll;
        std::unique_ptr<AnalyserAudio> audio;
        EXPECT_EQ(AnalyserFileDecoder::decode(s, audio), c.result);
        EXPECT_EQ(s.reads, c.reads);
        if (c.result != R::decoded)
        {
            EXPECT_EQ(audio, nullptr);
            continue;
        }
        ASSERT_NE(audio, nullptr);
        const int length = static_cast<int>(c.inAll);
        ASSERT_EQ(audio->getLength(), length);
        ASSERT_EQ(audio->samples.getNumChannels(), c.channels);
        EXPECT_EQ(audio->rate, c.rate);
        for (int i : { 0, 999, 1000, 4095, 4096, 65535, 65536, 65537, 131071, 131072, 199999 })
        {
            if (i >= length)
                continue;
            const float v = static_cast<float>(i % 1000) / 1000.0f;
            EXPECT_EQ(audio->samples.getSample(0, i), v) << i;
            if (c.channels == 2)
            {
                EXPECT_EQ(audio->samples.getSample(1, i), -v) << i;
            }
        }
    }
}

// Only the kinds of samples the analyser always took: integer (8-bit unsigned and signed
// included) and floating-point samples in WAV, WAVEX, RF64 and AIFF/AIFF-C, and FLAC, load.
// ADPCM, GSM 6.10, u-law and A-law in a WAV or AIFF file and Opus in an Ogg file are "Cannot
// read" and change nothing, even a WAV of IMA ADPCM cut to its first 100 bytes, which the
// decoder would fill out to a whole block of samples the file does not hold.
TEST(AnalyserFileInput, OnlyTheKindsOfSamplesAlwaysTakenLoad)
{
    TempFolder temp;
    Bytes doubles;
    for (const double v : { 0.5, -0.25, 1.0, -1.0 })
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        le32(doubles, static_cast<uint32_t>(bits & 0xffffffffu));
        le32(doubles, static_cast<uint32_t>(bits >> 32));
    }
    struct Load
    {
        const char* name;
        int format;   // written by the library from kSteps (as k / 32768 to float files), or 0: bytes below
        Bytes bytes;
        std::vector<float> samples;
    };
    std::vector<float> steps;
    for (size_t i = 0; i < kSteps.size(); ++i)
        steps.push_back(stepSample(i));
    const Load loads[] = {
        // unsigned 8-bit: k - 128 over 128
        { "unsigned-8bit.wav", 0, wav(1, 1, 8, 44100, 4, Bytes { 0xc0, 0x40, 0x80, 0xff }), { 0.5f, -0.5f, 0.0f, 127.0f / 128.0f } },
        { "signed-8bit.aif", 0, aiff(1, 4, Bytes { 0x40, 0xc0, 0x00, 0x7f }, 8), { 0.5f, -0.5f, 0.0f, 127.0f / 128.0f } },
        { "double.wav", 0, wav(3, 1, 64, 44100, 32, doubles), { 0.5f, -0.25f, 1.0f, -1.0f } },
        { "16bit.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, {}, steps },
        { "24bit-wavex.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, {}, steps },
        { "float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, {}, steps },
        { "24bit.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, {}, steps },
    };
    for (const Load& c : loads)
    {
        SCOPED_TRACE(c.name);
        Loaded l;
        juce::File f = l.temp[c.name];
        if ((c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
            writeWithLibrary(f, c.format, 44100, steps);
        else if (c.format != 0)
            writeWithLibrary(f, c.format, 44100, kSteps);
        else
            f = l.temp.write(c.name, c.bytes);
        ASSERT_EQ(l.p.loadAnalyserAudioFile(f.getFullPathName()), L::loaded);
        ASSERT_EQ(l.p.analyserFileLength, static_cast<int>(c.samples.size()));
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_EQ(l.p.analyserFileBuffer().getSample(0, static_cast<int>(i)), c.samples[i]) << i;
    }

    std::vector<short> tone(4000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(std::lround(12000.0 * std::sin(0.05 * static_cast<double>(i))));
    struct Written
    {
        const char* name;
        int format;
        int rate;
    };
    const Written written[] = {
        { "ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100 },
        { "ms-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 44100 },
        { "gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000 },
        { "ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000 },
        { "alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000 },
        { "ulaw.aif", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 8000 },
        { "opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000 },
    };
    struct Refused
    {
        std::string nameText;
        const char* name;
        Bytes bytes;
    };
    std::vector<Refused> refused;
    for (const Written& w : written)
    {
        writeWithLibrary(temp[w.name], w.format, w.rate, tone);
        refused.push_back({ w.name, w.name, bytesOf(temp[w.name]) });
    }
    Bytes cut = bytesOf(temp["ima-adpcm.wav"]);
    cut.resize(100);
    refused.push_back({ "cut-ima-adpcm.wav", "cut-ima-adpcm.wav", cut });
    expectRefusedWith(refused, L::unreadable, "Cannot read ");
}
