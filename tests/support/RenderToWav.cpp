/*
 * Renders the default voice and the processor's output chain in blocks for tests, and writes mono
 * WAV files. renderPatternToWav sets the rate with prepareVoice, starts the chosen pattern and
 * renders through renderChainBlocks in 512-sample blocks; that calls renderVoiceBlocks once per
 * block, and writeWav stores the result.
 */
#include "RenderToWav.h"

#include "DriveStage.h"
#include "Synth303.h"

#ifdef ZEL3X_HAVE_SNDFILE
#include <sndfile.h>
#endif

void prepareVoice(Synth303& synth, double sampleRate)
{
    synth.sampleRate = sampleRate;
    // The ratio is taken against 44100 Hz, so 48000 Hz gives 0.91875.
    synth.rateRatio = static_cast<float>(44100.0 / sampleRate);
    // Four steps per beat: at 120 BPM and 44100 Hz a step lasts 44100 / (2 × 4) = 5512.5 samples.
    synth.samplesPerStep = sampleRate / (synth.bpm / 60.0 * 4.0);
}

void renderVoiceBlocks(Synth303& synth, DriveStage* drive, float* out, int count, int blockSize,
                       double sampleRate)
{
    if (blockSize < 1)
        blockSize = 1;
    for (int pos = 0; pos < count; pos += blockSize)
    {
        // The last block takes what remains: 1000 samples in blocks of 512 render as 512, then
        // 488.
        const int n = count - pos < blockSize ? count - pos : blockSize;
        synth.sampleRate = sampleRate;
        synth.rateRatio = static_cast<float>(44100.0 / sampleRate);
        // Each block starts from silence before the voice renders into it.
        for (int i = 0; i < n; ++i)
            out[pos + i] = 0.0f;
        synth.renderSingleRate(out + pos, n);
        if (drive != nullptr)
        {
            drive->rateRatio = 44100.0 / sampleRate;
            drive->process(out + pos, n);
        }
    }
}

void renderChainBlocks(Synth303& synth, DriveStage& drive, float* out, int count, int blockSize,
                       double sampleRate)
{
    if (blockSize < 1)
        blockSize = 1;
    for (int pos = 0; pos < count; pos += blockSize)
    {
        const int n = count - pos < blockSize ? count - pos : blockSize;
        // Passing n as the block size renders the whole slice in one voice call.
        renderVoiceBlocks(synth, &drive, out + pos, n, n, sampleRate);
        const float volume = synth.knob[Synth303::kKnobVolume];
        for (int i = 0; i < n; ++i)
            out[pos + i] = synth.renderVcaNoise() + volume * volume * out[pos + i];
    }
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate)
{
#ifdef ZEL3X_HAVE_SNDFILE
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);   // full scale, not wrapped round
    const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    // Success only when every frame was written.
    return written == static_cast<sf_count_t>(samples.size());
#else
    (void)path;
    (void)samples;
    (void)sampleRate;
    // Without libsndfile this always fails.
    return false;
#endif
}

bool renderPatternToWav(Synth303& synth, DriveStage& drive, int pattern, double seconds, double sampleRate,
                        const std::string& path)
{
    // The count is truncated, so a duration shorter than one sample gives 0 and returns false.
    const int count = static_cast<int>(seconds * sampleRate);
    if (count <= 0)
        return false;
    std::vector<float> samples(static_cast<size_t>(count));
    prepareVoice(synth, sampleRate);
    synth.currentPattern = pattern;
    synth.start();
    renderChainBlocks(synth, drive, samples.data(), count, 512, sampleRate);
    return writeWav(path, samples, static_cast<int>(sampleRate));
}
