// Block processing: host sync, the hand-over into the voice and the drive stage, rendering
// split at the MIDI events, the bass/treble stage, volume with VCA noise and the limiter,
// the copy to the second channel, MIDI note output, the capture ring and the playback of
// the analyser's audio file.
//
// Audio thread only. Nothing here allocates, locks or touches a file; every buffer used is
// allocated by the constructor, and every index into one is bounded here whatever the
// host's block size.

#include "PluginProcessor.h"
#include "DriveStage.h"
#include "Synth303.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTicksPerQuarter = 15360.0;
constexpr double kTicksPerStep = 3840.0;
constexpr double kTicksPerBar = 61440.0;
constexpr double kRepositionTolerance = 0.001;   // of a step
constexpr double kMinimumTempo = 1e-6;
constexpr float kLimit = 0.99f;

// One-pole update of the output stages: value moves toward the input by the coefficient,
// with the state's dither added; the dither flips its sign at every use.
inline void onePole(OnePoleState& state, double input, double coefficient)
{
    state.value += (input + state.dither - state.value) * coefficient;
    state.dither = -state.dither;
}

// A message that lets go of something: a note-off (also a note-on with velocity 0), the hold
// pedal up (controller 64 below 64), All Sound Off (120) or All Notes Off (123).
bool letsGo(const uint8_t* data, int size)
{
    if (data == nullptr || size < 3)
        return false;
    const int type = data[0] & 0xF0;
    if (type == 0x80)
        return true;
    if (type == 0x90)
        return data[2] == 0;
    if (type == 0xB0)
        return (data[1] == 64 && data[2] < 64) || data[1] == 120 || data[1] == 123;
    return false;
}

} // namespace

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    Synth303& voice = *getSynth();
    const int n = std::max(0, buffer.getNumSamples());
    const double rate = getSampleRate();
    const double sr = rate > 0.0 ? rate : 44100.0;   // not prepared yet: the default rate

    // An engine change from the message thread lands here, never inside a block.
    const int engine = takeEmulationEngineForBlock();
    int runRequest = voice.runRequest;

    // 1. Clear: the system has no audio input; every channel starts silent.
    buffer.clear();
    const int channels = buffer.getNumChannels();
    float* ch0 = channels > 0 ? buffer.getWritePointer(0) : nullptr;
    float* ch1 = channels > 1 ? buffer.getWritePointer(1) : nullptr;

    // 2. Host sync (pattern MIDI mode only).
    const int hostDriven = MidiMode == kMidiModePattern ? syncToHost(runRequest) : 0;

    // 3. Hand-over.
    handOverToVoice(hostDriven, runRequest, sr);

    // 4. Rendering in segments (the probe channels record the block from index 0 on) split at the events' positions; each event is handled
    // between two segments. Events before the block are skipped; the first event at or
    // after its end drops itself and all that follow.
    voice.beginProbeBlock();
    {
        auto event = midiMessages.cbegin();
        const auto end = midiMessages.cend();
        int offset = 0;
        int remaining = n;
        while (remaining > 0)
        {
            const uint8_t* eventData = nullptr;
            int eventSize = 0;
            int position = 0;
            bool counts = false;
            while (event != end)
            {
                const auto metadata = *event;
                if (metadata.samplePosition < 0)
                {
                    ++event;
                    continue;
                }
                if (metadata.samplePosition < offset + remaining)
                {
                    counts = true;
                    position = metadata.samplePosition;
                    eventData = metadata.data;
                    eventSize = metadata.numBytes;
                    ++event;
                }
                else
                {
                    event = end;
                }
                break;
            }

            const int count = counts ? std::max(0, position - offset) : remaining;
            if (count > 0)
                renderSegment(ch0, offset, count, engine);
            if (counts)
                handleMidiData(eventData, eventSize);
            offset += count;
            remaining -= count;
        }
    }

    // 6.-8. Bass/treble stage, drive stage, volume, VCA noise and limiter.
    if (ch0 != nullptr)
        applyOutputStages(ch0, n, sr);

    // 9. The mono result on the second channel.
    if (ch0 != nullptr && ch1 != nullptr)
        std::copy(ch0, ch0 + n, ch1);

    // 10. Counters; incoming events are never passed on.
    ++blockCounter;
    midiActivity = std::max(0, midiActivity - 1);
    midiMessages.clear();

    // 11. MIDI note output; switched off, it ends the notes it left sounding.
    if (MidiOutput != 0)
        writeMidiOutput(midiMessages);
    else
        endMidiOutputNotes(midiMessages);

    // 12. The capture ring of the scope.
    captureProbe(n);

    // 13. The analyser's audio file, looped. The Play Wave flag first: a start posts its seek
    // before it sets the flag, so a block that sees the flag also sees that seek. Then the
    // file: one loaded since the last block is taken over here and starts at its first sample
    // in this block, and the one played before is no longer read from now on. Then a seek
    // posted for that file, after a transport start of this block (so that start does not
    // undo it).
    const bool analyserPlaying = analyserPlayback.load() != 0;
    const AnalyserAudio* const analyserAudio = analyserFiles.takeForBlock();
    double& analyserPosition = analyserPlayPosition.beginBlock(analyserAudio != nullptr ? analyserAudio->serial : 0);
    if (ch0 != nullptr && analyserPlaying)
        mixAnalyserPlayback(analyserAudio, analyserPosition, ch0, ch1, n, sr);
    analyserPlayPosition.endBlock();
}

int PluginProcessor::syncToHost(int& runRequest)
{
    Synth303& voice = *getSynth();
    previousStepFraction = stepFraction;

    bool reported = false;
    bool playing = false;
    double hostTempo = 0.0;
    double quarterNotes = 0.0;
    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            const auto bpm = position->getBpm();
            const auto ppq = position->getPpqPosition();
            if (bpm.hasValue() && ppq.hasValue() && std::isfinite(*ppq * kTicksPerQuarter))
            {
                reported = true;
                hostTempo = *bpm;
                quarterNotes = *ppq;
                playing = position->getIsPlaying();
            }
        }
    }

    int hostDriven = 0;
    if (reported)
    {
        const double tempo = hostTempo >= kMinimumTempo ? hostTempo : kMinimumTempo;
        voice.samplesPerStep = voice.sampleRate / (tempo / 60.0 * 4.0);
        voice.bpm = tempo;
        if (std::isfinite(hostTempo))
            Tempo = hostTempo;

        const double ticks = quarterNotes * kTicksPerQuarter;
        hostDriven = (SyncMode == kSyncModeHost && playing) ? 1 : 0;

        // The host's transport starts driving the sequencer: everything on the audio path
        // starts from its defined state, so the same timeline renders the same samples
        // whatever this instance played before. The sequencer is stopped there, so this
        // block starts it from step 0 like a start from the stop.
        if (hostDriven != 0 && previousHostPlaying == 0)
        {
            const double rate = getSampleRate();
            restartFromDefinedState(rate > 0.0 ? rate : voice.sampleRate);
        }

        // The host's position moved while it is stopped. The first position a host
        // reports has nothing to differ from, so it stops nothing.
        const bool havePrevious = !std::isnan(lastHostTicks);
        if (SyncMode == kSyncModeHost && !playing && havePrevious && ticks != lastHostTicks)
        {
            stopSequencer();
            runRequest = 0;
        }

        if (hostDriven != 0)
        {
            const Pattern& pattern = voice.getCurrentPattern();
            const double t = pattern.isTriplet() ? ticks * 0.75 : ticks;

            // Fraction of the current sixteenth step. Before the song start (negative
            // positions) it is counted from the start of the step, like the step below.
            double fraction = std::fmod(std::fmod(t, kTicksPerBar) / kTicksPerQuarter * 4.0, 1.0);
            if (fraction < 0.0)
            {
                fraction += 1.0;
                if (fraction >= 1.0)
                    fraction = 0.0;
            }
            stepFraction = fraction;

            if (previousStepFraction > fraction)
                blockCounter = 0;

            // Step index: floor(t / 3840) modulo the length, always within 0..length-1
            // (also before the song start and for positions beyond the int range).
            const int length = pattern.getPlayLength();
            const double step = std::floor(t / kTicksPerStep);
            const double wrapped = step - static_cast<double>(length) * std::floor(step / length);
            const int index = std::clamp(static_cast<int>(std::clamp(wrapped, 0.0, 64.0)), 0, length - 1);

            if (std::fabs(fraction - voice.stepPhase) > kRepositionTolerance || index != voice.stepIndex)
            {
                voice.stepPhase = fraction;
                voice.stepIndex = index;
                voice.stepSampleCounter = blockCounter;
            }
        }
        lastHostTicks = ticks;
    }

    // The host stopped driving the sequencer.
    if (previousHostPlaying != hostDriven && hostDriven == 0)
    {
        stopSequencer();
        runRequest = 0;
    }
    previousHostPlaying = hostDriven;
    return hostDriven;
}

void PluginProcessor::handOverToVoice(int hostDriven, int runRequest, double sr)
{
    Synth303& voice = *getSynth();
    handOverParameters(sr);
    voice.hostPlaying = hostDriven;
    voice.setRunning((hostDriven != 0 || runRequest != 0) ? 1 : 0);
}

void PluginProcessor::handOverParameters(double sr)
{
    Synth303& voice = *getSynth();
    auto value = [this](int index) {
        const auto* parameter = parameterObjects[index];
        return parameter != nullptr ? parameter->getValue() : kParameterDefaults[index];
    };

    voice.knob[Synth303::kKnobWaveform] = value(kParameterIndexWaveform) > 0.5f ? 1.0f : 0.0f;
    voice.knob[Synth303::kKnobTuning] = value(kParameterIndexTuning);
    voice.knob[Synth303::kKnobCutoff] = value(kParameterIndexCutoff);
    voice.knob[Synth303::kKnobResonance] = value(kParameterIndexResonance);
    voice.knob[Synth303::kKnobEnvmod] = value(kParameterIndexEnvmod);
    voice.knob[Synth303::kKnobDecay] = value(kParameterIndexDecay);
    voice.knob[Synth303::kKnobAccent] = value(kParameterIndexAccent);
    voice.knob[Synth303::kKnobVolume] = value(kParameterIndexVolume);

    voice.vcaClicks = VCAClicks;
    voice.vcaNoise = VCANoise;
    voice.vcoVibrato = UseVibrato;
    voice.vcoMode = VCOMode;
    voice.outputClipping = OutputClipping;
    voice.sampleRate = sr;
    voice.rateRatio = static_cast<float>(44100.0 / sr);
    voice.vcoPhaseReset = VCOPhaseReset;
    voice.postStage = 1;
    voice.defectSlide = DefectSlide;
    voice.defectAccent = DefectAccent;
    voice.mtsEnabled = useMTS != 0 ? 1 : 0;

    voice.resoTrim = static_cast<double>(value(kParameterIndexResoTrim));
    voice.vcfTrim = static_cast<double>(value(kParameterIndexVCFTrim));
    voice.gateTrim = static_cast<double>(value(kParameterIndexGateTrim));
    voice.knob[Synth303::kKnobHighpass] = value(kParameterIndexHighpass);
    voice.knob[Synth303::kKnobBassBoost] = value(kParameterIndexBassBoost);
    voice.knob[Synth303::kKnobTrebleBoost] = value(kParameterIndexTrebleBoost);
    voice.knob[Synth303::kKnobPregain] = value(kParameterIndexPregain);
    voice.knob[Synth303::kKnobDistort] = value(kParameterIndexDistort);
    voice.knob[Synth303::kKnobNoiseLevel] = value(kParameterIndexVCANoiseLevel);
    voice.knob[Synth303::kKnobVcoFlutter] = value(kParameterIndexVCOFlutter);
    voice.detune = static_cast<double>(value(kParameterIndexDetune));
    voice.useAltPitchTable = TuningMode;

    DriveStage& drive = *getDriveStage();
    drive.driveTarget = value(kParameterIndexDrive);
    drive.distortTarget = value(kParameterIndexDistort);
    drive.highpassTarget = value(kParameterIndexHighpass);
    drive.mode = value(kParameterIndexDistortMode) >= 0.5f ? DriveStage::kModeFoldback : DriveStage::kModeSaturate;
    drive.rateRatio = 44100.0 / sr;
}

void PluginProcessor::renderSegment(float* out, int offset, int count, int engine)
{
    if (count <= 0)
        return;
    Synth303& voice = *getSynth();

    // The voice's engine table: engines 0..8 (5 is engine 4 at twice the rate, rendered
    // in pieces that fit its work buffer); any other index renders silence.
    if (out != nullptr)
    {
        voice.renderEngine(engine, out + offset, count);
        return;
    }

    // No output channel: the voice and its clock still run; the samples are dropped.
    float* scratch = workBuffer.get();
    for (int done = 0; done < count;)
    {
        const int piece = std::min(count - done, kWorkBufferLength);
        std::fill(scratch, scratch + piece, 0.0f);   // engines 0 and 8 add to their output
        voice.renderEngine(engine, scratch, piece);
        done += piece;
    }
}

void PluginProcessor::applyOutputStages(float* out, int count, double sr)
{
    Synth303& voice = *getSynth();
    const double a = 1.0 - 0.8999999985098839;

    // 6. Bass and treble stage.
    if (ImprovedEmulation != 0)
    {
        const double bass = static_cast<double>(parameterObjects[kParameterIndexBassBoost]->getValue());
        const double treble = static_cast<double>(parameterObjects[kParameterIndexTrebleBoost]->getValue());
        const double k = static_cast<double>(static_cast<float>(44100.0 / sr));
        const double c1 = 1.0 - std::pow(0.9900000002235174, k);
        const double c2 = 1.0 - std::pow(0.5, k);
        for (int i = 0; i < count; ++i)
        {
            const double x = static_cast<double>(out[i]);
            onePole(bassSmoother, bass, a);
            onePole(trebleSmoother, treble, a);
            onePole(bassLowpass, x, c1);
            const double y = static_cast<double>(
                static_cast<float>(x + (bassSmoother.value - 0.5) * 4.0 * bassLowpass.value));
            onePole(trebleLowpass, y, c2);
            out[i] = static_cast<float>(y + (y - trebleLowpass.value) * (trebleSmoother.value - 0.5) * 2.0);
        }
    }

    // 7. Drive stage.
    getDriveStage()->process(out, count);

    // 8. Volume (squared), VCA noise and the limiter.
    const double volume = static_cast<double>(parameterObjects[kParameterIndexVolume]->getValue());
    const bool limit = OutputClipping != 0;
    for (int i = 0; i < count; ++i)
    {
        onePole(volumeSmoother, volume, a);
        const float noise = voice.renderVcaNoise();
        float sample = noise
                       + static_cast<float>(volumeSmoother.value * volumeSmoother.value
                                            * static_cast<double>(out[i]));
        if (limit)
            sample = std::clamp(sample, -kLimit, kLimit);
        out[i] = sample;
    }
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The framework's bypassed block: the output channels cleared.
    juce::AudioProcessor::processBlockBypassed(buffer, midiMessages);

    // A bypassed block starts nothing, but whatever lets go still counts: a key released, the
    // hold pedal up, All Notes Off or All Sound Off. Lost here, a key would stay held and the
    // sequencer, the played note or step recording would go on after the bypass. Events are
    // skipped as processBlock skips them: before the block, and from the first one at or
    // after its end.
    const int n = std::max(0, buffer.getNumSamples());
    for (const auto metadata : midiMessages)
    {
        if (metadata.samplePosition < 0)
            continue;
        if (metadata.samplePosition >= n)
            break;
        if (letsGo(metadata.data, metadata.numBytes))
            handleMidiData(metadata.data, metadata.numBytes);
    }

    // Nothing that came in goes out; the notes the MIDI output left sounding end here, or
    // the receiver would hold them for the whole bypass.
    midiMessages.clear();
    endMidiOutputNotes(midiMessages);
}

void PluginProcessor::writeMidiOutput(juce::MidiBuffer& midiMessages)
{
    const Synth303& voice = *getSynth();
    for (int note = 0; note < 128; ++note)
    {
        const int velocity = voice.midiOutVelocity[note];
        if (velocity == midiOutNoteState[note])
            continue;
        // a sounding note that takes another velocity (a slide into the same note with or
        // without accent) ends first, so a receiver never gets a second note-on for it
        if (velocity > 0 && midiOutNoteState[note] > 0)
        {
            const uint8_t off[3] = { 0x80, static_cast<uint8_t>(note), 0 };
            midiMessages.addEvent(off, 3, 0);
        }
        const uint8_t bytes[3] = {
            static_cast<uint8_t>(velocity > 0 ? 0x90 : 0x80),
            static_cast<uint8_t>(note),
            static_cast<uint8_t>(std::min(velocity & 0xFF, 127)),
        };
        midiMessages.addEvent(bytes, 3, 0);
        midiOutNoteState[note] = velocity;
    }
}

void PluginProcessor::endMidiOutputNotes(juce::MidiBuffer& midiMessages)
{
    // Whatever still sounds at the receiver gets its note-off once, in the first block after
    // the output went off (by the menu or a restored state); then nothing is sounding there,
    // and an output switched on again starts from silence.
    for (int note = 0; note < 128; ++note)
    {
        if (midiOutNoteState[note] <= 0)
            continue;
        const uint8_t off[3] = { 0x80, static_cast<uint8_t>(note), 0 };
        midiMessages.addEvent(off, 3, 0);
        midiOutNoteState[note] = 0;
    }
}

void PluginProcessor::captureProbe(int count)
{
    const Synth303& voice = *getSynth();
    if (voice.running == 0 || count <= 0)
        return;
    // A channel outside the sixteen probes records nothing.
    if (probeChannel < 0 || probeChannel >= Synth303::kProbeChannels || voice.probeBuffer == nullptr)
        return;
    if (captureBuffer.getNumChannels() < 1)
        return;

    const int capacity = captureBuffer.getNumSamples();
    // 16 steps, limited to the ring before the conversion (a very slow tempo would overflow).
    const double steps16 = voice.samplesPerStep * 16.0;
    const int window = steps16 >= static_cast<double>(capacity) ? capacity
                       : steps16 > 0.0                          ? static_cast<int>(steps16)
                                                                : 0;
    const float* probe = voice.probeBuffer[probeChannel];
    float* ring = captureBuffer.getWritePointer(0);
    for (int i = 0; i < count; ++i)
    {
        if (captureIndex >= capacity || captureIndex >= window || captureIndex < 0)
            captureIndex = 0;
        ring[captureIndex] = probe[i % Synth303::kProbeLength];
        ++captureIndex;
    }
}

void PluginProcessor::mixAnalyserPlayback(const AnalyserAudio* file, double& position, float* ch0, float* ch1,
                                          int count, double sr)
{
    if (file == nullptr || file->samples.getNumChannels() < 1 || file->getLength() < 1)
        return;
    // the file's own length and rate: the message thread's numbers may already describe the
    // next file
    const int length = file->getLength();
    const float* samples = file->samples.getReadPointer(0);
    const double increment = file->rate / sr;
    for (int i = 0; i < count; ++i)
    {
        if (!(position >= 0.0) || position >= static_cast<double>(length))
            position = 0.0;
        const float s = samples[static_cast<int>(position)];
        ch0[i] += s;
        if (ch1 != nullptr)
            ch1[i] += s;
        position += increment;
    }
}
