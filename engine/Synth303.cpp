#include "Synth303.h"

#include "RuntimeRandom.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

Pattern gPatternClipboard;

namespace
{
// The probe channels come zeroed from the allocator: a large zeroed block is fresh
// memory that the system hands out already zero, so a new voice neither clears nor
// touches its 5.6 MB. The engines only ever write the first block's worth of each
// channel, so most of it is never touched at all.
float (*allocateZeroedProbes())[Synth303::kProbeLength]
{
    void* block = std::calloc(static_cast<size_t>(Synth303::kProbeChannels) * Synth303::kProbeLength, sizeof(float));
    if (block == nullptr)
        throw std::bad_alloc();
    return static_cast<float(*)[Synth303::kProbeLength]>(block);
}
} // namespace

Synth303::Synth303()
    : patternBank(new Pattern[kPatternBankSize]),
      probeBuffer(allocateZeroedProbes())
{
    // one-pole states, the decimator and the noise generators start from their
    // own initialisers; the probe channels start cleared (zeroed memory, no names)
    initialise();
    RuntimeRandom::seedFromTime();
}

Synth303::~Synth303()
{
    for (auto*& set : wavetableSet)
    {
        if (set != nullptr)
            set->release();
        set = nullptr;
    }
    delete[] patternBank;
    std::free(probeBuffer);
}

void Synth303::clearProbeBuffers()
{
    std::memset(probeBuffer, 0, sizeof(float) * kProbeChannels * kProbeLength);
    for (auto& name : probeName)
        name = nullptr;
}

void Synth303::snapKnobSmoothers()
{
    knobSmoother[kSmoothTuning].state = knob[kKnobTuning];
    knobSmoother[kSmoothCutoff].state = knob[kKnobCutoff];
    knobSmoother[kSmoothResonance].state = knob[kKnobResonance];
    knobSmoother[kSmoothEnvmod].state = knob[kKnobEnvmod];
}

void Synth303::startKnobSmoothersAtTargets()
{
    const float targets[kSmootherCount] = {knob[kKnobTuning], knob[kKnobCutoff], knob[kKnobResonance],
                                           knob[kKnobDecay],  knob[kKnobEnvmod], knob[kKnobAccent],
                                           knob[kKnobDistort], knob[kKnobSpare1]};
    for (int s = 0; s < kSmootherCount; ++s)
    {
        knobSmoother[s].state = targets[s];
        knobSmoothed[s] = targets[s];
    }
}

void Synth303::restartVoice()
{
    // every engine state as a new voice has it, the click stream at its fixed seed
    static_cast<VoiceState&>(*this) = VoiceState();
    decimator.reset();
    if (driftEnabled == 0)
        driftRatio[0] = 1.0;

    // no note: gate, slide, accent, trigger, oscillator phase, counters, pitch bend
    resetVoiceSequencerState();
    tieCount = 0;
    samplesSinceNote = 0;
    stepPhase = 0.0;
    noteHz = 110.0f;
    noteHeld = 0;
    lastNote = 0;
    lastVelocity = 0;
    clearMidiOutVelocities();

    // stopped: the next start (a standing run request, the host's transport) begins
    // with the play-position reset
    running = 0;

    startKnobSmoothersAtTargets();
}

void Synth303::initialise()
{
    // 1. voice and play state
    resetVoiceDefaults();
    lastPanelCommand = -1;

    // 2. tables
    double pitch = 8.175798915636872;
    double altPitch = 8.22218793583489;
    for (int n = 0; n < 128; ++n)
    {
        pitchTable[n] = pitch;
        altPitchTable[n] = altPitch;
        pitch *= 1.059463094359;
        altPitch *= 1.061463094359;
    }
    for (int a = 0; a < 16384; ++a)
        bendTable[a] = std::pow(2.0, 4.0 * (a - 8192) / 16384.0);
    for (int k = 0; k < 2048; ++k)
    {
        double value = std::exp(5.0 + 5.0 * k / 1024.0) / 22050.0 - 0.0015;
        if (value < 0.0)
            value = 0.0;
        if (value > 1.0)
            value = 1.0;
        cutoffTable[k] = static_cast<float>(value);
    }

    // 3. wavetables
    wavetableSet[kWavetableA] = WavetableSet::createSetA();
    wavetableSet[kWavetableB] = WavetableSet::createSetB();
    wavetableSet[kWavetableC] = WavetableSet::createSetC();
    wavetableSet[kWavetableD] = WavetableSet::createSetD();

    // 4. sequencer state
    resetVoiceSequencerState();
    running = 0;
    runRequest = 0;
    autoAdvance = 0;
    editCursor = 0;
    hostPlaying = 0;

    // 5.
    RuntimeRandom::seedFromTime();

    // 6. defaults
    bpm = 120.0;
    samplesPerStep = sampleRate / 8.0;
    restoreDefaultSettings();

    // 7. the addressable patterns start as 16 gated steps of pitch 0
    for (int i = 0; i < kAddressablePatterns; ++i)
        patternBank[i].clear(defaultGate);

    // 8.
    clearMidiOutVelocities();
}

void Synth303::resetVoiceDefaults()
{
    sampleRate = 44100.0;
    rateRatio = 1.0f;
    noteHz = 110.0f;
    noteHeld = 0;
    stepPhase = 0.0;
    vcoMode = 2;
    vcoPhaseReset = 0;
    postStage = 1;
    stepRecord = 0;
}

void Synth303::resetVoiceSequencerState()
{
    gateOn = 0;
    slide = 0;
    slideIn = 0;
    stepGate = 0;
    stepAccent = 0;
    accentCarried = 0;
    trigger = 0;
    vcoPhase = 0.0f;
    stepIndex = 0;
    stepSampleCounter = kCounterIdle;
    samplesSinceTrigger = kCounterIdle;
    pitchBend = kPitchBendCentre;
}

void Synth303::restoreDefaultSettings()
{
    // drift ratios, feedback, circuit constants and knob mirrors as a new voice has them
    const VoiceState defaults;
    std::memcpy(driftRatio, defaults.driftRatio, sizeof(driftRatio));
    driftEnabled = 1;
    tripletFactor = 0.75;
    accentThreshold = 100;
    defaultGate = 1;
    useAltPitchTable = 0;
    knobSmoothing = 0.002;
    vcoGain = 2.0f;
    vcfFeedback = defaults.vcfFeedback;
    std::memcpy(circuitConstants, defaults.circuitConstants, sizeof(circuitConstants));
    for (auto& value : knob)
        value = 0.0f;
    knob[kKnobCutoff] = 0.5f;
    knob[kKnobEnvmod] = 0.2f;
    knob[kKnobDecay] = 0.1f;
    knob[kKnobVolume] = 0.75f;
    knob[kKnobTuning] = 0.5f;
    knob[kKnobBassBoost] = 0.5f;
    std::memcpy(knobMirror, defaults.knobMirror, sizeof(knobMirror));
    resoTrim = 0.5;
    vcfTrim = 0.5;
    gateTrim = 0.5;
    detune = 0.0;
    mtsEnabled = 0;
}

void Synth303::resetToDefaults()
{
    // steps 1, 4 and 6 of initialise, without the tables, patterns, run state and tempo
    resetVoiceDefaults();
    resetVoiceSequencerState();
    restoreDefaultSettings();

    resetDefaultEngineVoice();
    resetFamilyEngineVoice();
    outputClipping = 1;
    clearMidiOutVelocities();
}

Pattern& Synth303::getCurrentPattern()
{
    if (currentPattern < 0 || currentPattern >= kAddressablePatterns)
        currentPattern = currentPattern < 0 ? 0 : kAddressablePatterns - 1;
    return patternBank[currentPattern];
}

const Pattern& Synth303::getCurrentPattern() const
{
    int index = currentPattern;
    if (index < 0)
        index = 0;
    if (index >= kAddressablePatterns)
        index = kAddressablePatterns - 1;
    return patternBank[index];
}

void Synth303::clearMidiOutVelocities()
{
    for (auto& velocity : midiOutVelocity)
        if (velocity != 0)
            velocity = 0;
    midiOutSounding = false;
}
