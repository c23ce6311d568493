#pragma once

// One audio file from outside taken the whole way into the analyser: written to a file, loaded
// by PluginProcessor::loadAnalyserAudioFile, its samples read back, transcribed as the analyser
// view would, and played by Play Wave for a block. The fuzz target analyser_load and the regular
// tests that replay its kept inputs both go through here.

#include "AnalysisBuffer.h"
#include "PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace analyserload
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// The transcription reads at most this many samples (a whole file may be ten minutes long).
constexpr int kMaxAnalysed = 1 << 16;

// A processor ready to play: prepared at 44.1 kHz with its voice silent (volume 0).
inline void prepare(PluginProcessor& p)
{
    p.setRateAndBufferSizeDetails(kRate, kBlock);
    p.prepareToPlay(kRate, kBlock);
    p.parameterObjects[kParameterIndexVolume]->setValue(0.0f);
}

struct Outcome
{
    PluginProcessor::AnalyserLoad result = PluginProcessor::AnalyserLoad::unreadable;
    int channels = 0;
    int length = 0;
    double rate = 0.0;
};

// Writes bytes to file, loads it into p (prepared by prepare) and checks what follows.
// problem is empty when the outcome is a clear one:
// - a load that fails or is refused says why and leaves the file loaded before, its length,
//   rate and playback position exactly as they were;
// - a loaded file has 1..32 channels, at least one sample, no more than ten minutes at a rate of
//   1000..768000 Hz, its length published, its playback at the start, and every sample finite
//   and within [-1, 1];
// - its transcription fills every step with a gate of 0 or 1, and Play Wave with the voice
//   silent never leaves full scale.
inline Outcome loadAndCheck(PluginProcessor& p, const juce::File& file, const void* bytes, size_t size,
                            juce::String& problem)
{
    Outcome outcome;
    problem = {};
    if (!file.replaceWithData(bytes, size))
    {
        problem = "the input could not be written to " + file.getFullPathName();
        return outcome;
    }
    const AnalyserAudio* const fileBefore = p.analyserFiles.newest();
    const int lengthBefore = p.analyserFileLength;
    const double rateBefore = p.analyserFileRate;
    const double positionBefore = p.analyserPlayPosition.get();

    outcome.result = p.loadAnalyserAudioFile(file.getFullPathName());
    if (outcome.result != PluginProcessor::AnalyserLoad::loaded)
    {
        if (PluginProcessor::describeAnalyserLoad(outcome.result, "f").isEmpty())
            problem = "a refusal without a reason";
        else if (p.analyserFiles.newest() != fileBefore || p.analyserFileLength != lengthBefore
                 || p.analyserFileRate != rateBefore || p.analyserPlayPosition.get() != positionBefore)
            problem = "a failed load changed the analyser";
        return outcome;
    }

    const AnalyserAudio* const loaded = p.analyserFiles.newest();
    if (loaded == nullptr)
    {
        problem = "a load without a file";
        return outcome;
    }
    const auto& samples = loaded->samples;
    outcome.channels = samples.getNumChannels();
    outcome.length = samples.getNumSamples();
    outcome.rate = loaded->rate;
    if (outcome.channels < 1 || outcome.channels > AnalyserFileDecoder::kMaxChannels)
        problem << "channels " << outcome.channels << "; ";
    if (outcome.length < 1 || outcome.length != p.analyserFileLength)
        problem << "length " << outcome.length << " published as " << p.analyserFileLength << "; ";
    if (!(outcome.rate >= AnalyserFileDecoder::kMinRate && outcome.rate <= AnalyserFileDecoder::kMaxRate)
        || p.analyserFileRate != outcome.rate)
        problem << "rate " << outcome.rate << "; ";
    else if (static_cast<double>(outcome.length) > std::floor(AnalyserFileDecoder::kMaxSeconds * outcome.rate))
        problem << "over ten minutes; ";
    if (static_cast<int64_t>(outcome.channels) * outcome.length > AnalyserFileDecoder::kMaxSamples)
        problem << "too many samples; ";
    if (p.analyserPlayPosition.get() != 0.0)
        problem << "playback not at the start; ";
    for (int c = 0; c < outcome.channels; ++c)
    {
        const float* s = samples.getReadPointer(c);
        for (int i = 0; i < outcome.length; ++i)
            if (!std::isfinite(s[i]) || std::abs(s[i]) > 1.0f)
            {
                problem << "sample " << i << " of channel " << c << " is " << s[i] << "; ";
                return outcome;
            }
    }
    if (problem.isNotEmpty())
        return outcome;

    // the transcription of the start of channel 0, in 16 steps at the file's own rate
    AnalysisBuffer view(std::min(outcome.length, kMaxAnalysed), static_cast<int>(std::lround(outcome.rate)));
    std::copy(samples.getReadPointer(0), samples.getReadPointer(0) + view.size, view.data);
    int notes[16], gates[16], accents[16], slides[16];
    if (!view.analyse(notes, gates, accents, slides, 16))
        problem << "no transcription; ";
    for (int i = 0; i < 16; ++i)
        if ((gates[i] != 0 && gates[i] != 1) || (accents[i] != 0 && accents[i] != 1) || (slides[i] != 0 && slides[i] != 1))
            problem << "step " << i << " flags; ";

    // a block of Play Wave with the voice silent
    juce::AudioBuffer<float> out(2, kBlock);
    juce::MidiBuffer midi;
    p.analyserPlayback = 1;
    p.processBlock(out, midi);
    p.analyserPlayback = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
        {
            const float s = out.getSample(c, i);
            if (!std::isfinite(s) || std::abs(s) > 1.0f + 1e-6f)
            {
                problem << "Play Wave sent " << s << "; ";
                return outcome;
            }
        }
    p.releaseUnusedAnalyserAudio();
    return outcome;
}
} // namespace analyserload
