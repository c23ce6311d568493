/*
 * Implements the plug-in's audio processor. It builds the 21-parameter layout with text
 * conversions for each kind of parameter, creates the voice, drive stage and MTS-ESP client, and
 * sets every option field in a fixed order. It also answers the framework's fixed queries. A
 * change of emulation engine is recorded in an atomic flag and applied with resetToDefaults,
 * either in prepareToPlay or when takeEmulationEngineForBlock is next called. prepareToPlay and
 * reset both return to a defined state through restartFromDefinedState and mark the host transport
 * as not playing.
 */
#include "PluginProcessor.h"

#include "DataFolderLocator.h"
#include "DriveStage.h"
#include "SafeText.h"
#include "Synth303.h"

#if __has_include("PluginEditor.h")
 #include "PluginEditor.h"
 // The editor is chosen at compile time by whether its header exists; without it the framework's
 // generic editor is used.
 #define ZEL3X_HAVE_EDITOR 1
#else
 #define ZEL3X_HAVE_EDITOR 0
#endif

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Stops at the terminating NUL, so it never reads past the string.
const char* skipWhiteSpace(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f')
        ++text;
    return text;
}

// The leading decimal number of a text: blanks, optional sign, digits, decimal point and
// exponent. 0 when the text starts with no number. Independent of the C locale.
double leadingNumber(const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    const char* p = skipWhiteSpace(utf8.c_str());
    bool negative = false;
    // from_chars does not accept a leading '+', so the sign is taken off here and applied to the
    // result at the end.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    const char* start = p;
    const char* q = p;
    bool digits = false;
    while (*q >= '0' && *q <= '9') { ++q; digits = true; }
    if (*q == '.')
    {
        ++q;
        while (*q >= '0' && *q <= '9') { ++q; digits = true; }
    }
    // Text with no digit, such as "-" or ".", reads as 0.
    if (! digits)
        return 0.0;
    // An exponent is taken only when a digit follows it: "1e" reads as 1, and "2.5e+3" as 2500.
    if (*q == 'e' || *q == 'E')
    {
        const char* e = q + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9')
        {
            while (*e >= '0' && *e <= '9')
                ++e;
            q = e;
        }
    }
    double value = 0.0;
    // from_chars ignores the C locale, so "0.5" parses the same under a comma-decimal locale. An
    // out-of-range value reports an error and yields 0.
    const auto result = std::from_chars(start, q, value);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// The leading decimal integer of a text (blanks, optional sign, digits); 0 when none.
int leadingInteger(const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    const char* p = skipWhiteSpace(utf8.c_str());
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Accumulation stops near 1e10, beyond the int range, so the long long cannot overflow;
        // "99999999999" ends clamped to INT_MAX.
        if (value < 10000000000LL)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        value = -value;
    return static_cast<int>(juce::jlimit<long long>(INT_MIN, INT_MAX, value));
}

juce::String formatText(const char* format, double value)
{
    char text[64];
    // Longer output is cut to 63 characters plus the terminator.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Value-to-text and text-to-value of each kind of parameter.
juce::String plainToText(float value, int)     { return formatText("%.2f", value); }
float plainFromText(const juce::String& text)  { return static_cast<float>(leadingNumber(text)); }

// Normalised 0..1 maps to -12..+12 semitones: 0.75 shows as "+6.0 semitones".
juce::String tuningToText(float value, int)    { return formatText("%+2.1f semitones", (static_cast<double>(value) - 0.5) * 24.0); }
// The inverse of tuningToText: "+6" gives 6 / 24 + 0.5 = 0.75.
float tuningFromText(const juce::String& text) { return static_cast<float>(leadingNumber(text)) / 24.0f + 0.5f; }

// Any non-zero value shows as "303 Square".
juce::String waveformToText(int value, int)    { return value == 0 ? "303 Saw" : "303 Square"; }
int waveformFromText(const juce::String& text)
{
    if (text == "303 Saw") return 0;
    if (text == "303 Square") return 1;
    // Other text falls back to its leading integer, so "1" gives 1 and "x" gives 0.
    return leadingInteger(text);
}

juce::String distortionModeToText(int value, int) { return value == 0 ? "Saturate" : "Foldback"; }
int distortionModeFromText(const juce::String& text)
{
    if (text == "Saturate") return 0;
    if (text == "Foldback") return 1;
    return leadingInteger(text);
}

// The frequency of note 0 at A4 = 440 Hz, that is 440 * 2^(-69/12). kSemitoneRatio is 2^(1/12), so
// each step up multiplies by one semitone.
constexpr double kTuningTableStart = 8.175798915636872;
constexpr double kSemitoneRatio = 1.059463094359;

// A separate start table copied into legacyValues. It differs from kParameterDefaults at Pregain
// (0 here) and Noise Level (0.5 here).
constexpr double kLegacyStartValues[kParameterCount] = {
    0.5, 0, 0, 0, 0, 0, 0.75, 0, 0, 0, 0, 0, 0.5, 1.0, 0.5, 0.5, 0.5, 0.5, 0, 0.5,
    static_cast<double>(0.1f)
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < kParameterCount; ++i)
    {
        // Every ID carries version hint 1.
        const juce::ParameterID id { kParameterIds[i], 1 };
        if (i == kParameterIndexWaveform || i == kParameterIndexDistortMode)
        {
            const bool waveform = i == kParameterIndexWaveform;
            auto attributes = juce::AudioParameterIntAttributes()
                                  .withLabel({})
                                  .withStringFromValueFunction(waveform ? waveformToText : distortionModeToText)
                                  .withValueFromStringFunction(waveform ? waveformFromText : distortionModeFromText);
            // The integer default comes from the float table by truncation, so 0.0f becomes 0.
            layout.add(std::make_unique<juce::AudioParameterInt>(id, kParameterNames[i], 0, 1,
                                                                 static_cast<int>(kParameterDefaults[i]), attributes));
        }
        else
        {
            const bool tuning = i == kParameterIndexTuning;
            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withLabel({})
                                  .withCategory(juce::AudioProcessorParameter::genericParameter)
                                  .withStringFromValueFunction(tuning ? tuningToText : plainToText)
                                  .withValueFromStringFunction(tuning ? tuningFromText : plainFromText);
            // Every other parameter is a linear float over 0..1, with the tuning one using the
            // semitone text.
            layout.add(std::make_unique<juce::AudioParameterFloat>(id, kParameterNames[i],
                                                                   juce::NormalisableRange<float>(0.0f, 1.0f),
                                                                   kParameterDefaults[i], attributes));
        }
    }
    return layout;
}

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, juce::Identifier("state"), createParameterLayout())
{
    // 1. parameters (above), kept by index for the audio thread and the index-based accessors
    for (int i = 0; i < kParameterCount; ++i)
        parameterObjects[i] = parameters.getParameter(kParameterIds[i]);

    // 2. smoothing states, generator state, names
    volumeSmoother = bassSmoother = trebleSmoother = bassLowpass = trebleLowpass = OnePoleState {};
    // A fixed seed makes every instance start its generator from the same state.
    randomizerState = 12141221u;
    LastSkinName = {};
    patternFolder = juce::File();
    uiWidth = 0;
    uiHeight = 0;

    // 3. the MTS-ESP client
    mtsClient = std::make_unique<MtsClient>();
    useMTS = 0;

    // 4. the voice, its play position cleared
    synth = std::make_unique<Synth303>();
    synth->stepIndex = 0;
    synth->stepPhase = 0.0;
    synth->stepSampleCounter = 0;
    synth->gateOn = 0;
    synth->slide = 0;
    synth->runRequest = 0;
    // The voice keeps a raw pointer to the client. The destructor releases the voice before the
    // client, so the pointer never outlives its target.
    synth->mtsClient = mtsClient.get();

    // 5. the drive stage
    driveStage = std::make_unique<DriveStage>();

    // 6.
    Tempo = 120.0;
    MidiOutput = 0;
    std::fill(std::begin(heldVelocities), std::end(heldVelocities), 0);
    std::fill(std::begin(heldOrder), std::end(heldOrder), 0);
    heldOrderCounter = 0;
    std::fill(std::begin(midiOutNoteState), std::end(midiOutNoteState), 0);

    // 7. settings
    setMidiMode(kMidiModePattern);
    SyncMode = kSyncModeHost;
    UseVibrato = 0;
    VCAClicks = 1;
    VCANoise = 0;
    DefectAccent = 0;
    Oversampling = 0;
    PatternLock = 0;
    DefectSlide = 0;
    VCOMode = 1;
    OutputClipping = 1;
    ResoTrim = GateTrim = TuningTrim = VCFTrim = 0.5;
    VCOPhaseReset = 0;
    ImprovedEmulation = 1;

    // 8. the double-rate work buffer of engine 5
    workBuffer.reset(new float[kWorkBufferLength]());

    // 9. MIDI learning and maps
    midiLearnActive = 0;
    midiKeyLearnActive = 0;
    midiLearnTarget = -1;
    lastMidiData1 = -1;
    // -1 marks a controller or key with no mapping.
    std::fill(std::begin(MidiCCMap), std::end(MidiCCMap), -1);
    std::fill(std::begin(MidiKeyMap), std::end(MidiKeyMap), -1);

    // 10.
    LockToPresetLengths = 0;
    EmulationEngine = 2;
    ProgrammingMode = 0;
    std::copy(std::begin(kLegacyStartValues), std::end(kLegacyStartValues), legacyValues);
    PatternKnob = 0.0f;
    ShowSticker = 1;

    // 11. randomiser settings
    AdvancedRandom = ::AdvancedRandom {};

    // 12. analyser audio (no file yet)
    captureIndex = 0;
    analyserPlayback = 0;
    analyserPlayPosition.restart();
    analyserFileLength = 0;

    // 13. buffers (the analyser's file buffer is built when a file is loaded)
    analyserFileRate = 44100.0;
    // zeroed by the allocator (fresh memory, untouched until the scope's ring reaches it)
    captureBuffer.setSize(1, kBufferLength, false, true);
    probeChannel = 0;

    // 14. the data folder and the pattern folder in it
    DataFolderLocator::locate(dataFolder, kDataFolderSize);
    {
        auto folder = safetext::fromCString(dataFolder, sizeof dataFolder);
        // Trailing slashes are dropped but a lone "/" is kept, so ".../Quarnix/ZEL3x/" becomes
        // ".../Quarnix/ZEL3x" and gets the "Patterns" child. An empty buffer is not absolute, so
        // patternFolder stays empty.
        while (folder.length() > 1 && folder.endsWithChar('/'))
            folder = folder.dropLastCharacters(1);
        if (juce::File::isAbsolutePath(folder))
            patternFolder = juce::File(folder).getChildFile("Patterns");
    }

    // 15.
    setDefaultOptions();

    // 16.
    readConfigFile("Config.ini");

    // 17.
    TuningMode = 0;
    // Each entry is the previous one times the ratio, so entry 69 comes out at about 440 Hz.
    fillEqualTemperedTuningTable();

    // 18.
    patternChanged = 0;
    midiActivity = 0;
    for (auto& name : PatternNames)
        name = juce::String();
}

PluginProcessor::~PluginProcessor()
{
    // The voice goes first because it points at the MTS client released last.
    synth.reset();
    driveStage.reset();
    workBuffer.reset();
    mtsClient.reset();
}

void PluginProcessor::fillEqualTemperedTuningTable()
{
    TuningTable[0] = kTuningTableStart;
    for (int n = 1; n < 128; ++n)
        TuningTable[n] = TuningTable[n - 1] * kSemitoneRatio;
}

// ---------------------------------------------------------------- framework overrides

const juce::String PluginProcessor::getName() const { return "ZEL3x"; }

void PluginProcessor::prepareToPlay(double sampleRate, int)
{
    // No audio runs here, so an engine change still waiting for a block can land now.
    if (engineResetPending.exchange(false))
        synth->resetToDefaults();
    // A rate of zero, negative, NaN or infinity leaves the voice's previous rate in place.
    const bool valid = sampleRate > 0.0 && std::isfinite(sampleRate);
    if (valid)
    {
        synth->sampleRate = sampleRate;
        // At 48000 Hz the ratio is 44100 / 48000, about 0.919.
        synth->rateRatio = static_cast<float>(44100.0 / sampleRate);
    }
    // What is played from here on does not depend on what was played before; the next
    // block that finds the host playing is a transport start.
    restartFromDefinedState(valid ? sampleRate : synth->sampleRate);
    previousHostPlaying = 0;
    // NaN compares unequal to every position, including itself.
    lastHostTicks = std::numeric_limits<double>::quiet_NaN();
}

void PluginProcessor::releaseResources() {}

void PluginProcessor::reset()
{
    // getSampleRate can be 0 before the first prepareToPlay; the voice's rate is used then.
    const double rate = getSampleRate();
    restartFromDefinedState(rate > 0.0 && std::isfinite(rate) ? rate : synth->sampleRate);
    previousHostPlaying = 0;
    lastHostTicks = std::numeric_limits<double>::quiet_NaN();
}

void PluginProcessor::restartFromDefinedState(double sampleRate)
{
    handOverParameters(sampleRate);
    synth->restartVoice();
    driveStage->reset();
    // Smoothers are cleared, so the next block does not ramp from values left by earlier playback.
    volumeSmoother = bassSmoother = trebleSmoother = bassLowpass = trebleLowpass = OnePoleState {};
    blockCounter = 0;
    stepFraction = 0.0;
    previousStepFraction = 0.0;
    std::fill(std::begin(heldVelocities), std::end(heldVelocities), 0);
    std::fill(std::begin(heldOrder), std::end(heldOrder), 0);
    heldOrderCounter = 0;
    analyserPlayPosition.restart();
}
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return true; }
bool PluginProcessor::producesMidi() const { return true; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
#if ZEL3X_HAVE_EDITOR
    return new PluginEditor(*this);
#else
    return new juce::GenericAudioProcessorEditor(*this);
#endif
}

bool PluginProcessor::hasEditor() const { return true; }
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram(int) {}
const juce::String PluginProcessor::getProgramName(int) { return "Default"; }
void PluginProcessor::changeProgramName(int, const juce::String&) {}
const juce::String PluginProcessor::getInputChannelName(int channelIndex) const { return juce::String(channelIndex + 1); }
const juce::String PluginProcessor::getOutputChannelName(int channelIndex) const { return juce::String(channelIndex + 1); }
bool PluginProcessor::isInputChannelStereoPair(int) const { return true; }
bool PluginProcessor::isOutputChannelStereoPair(int) const { return true; }
// False because the voice makes sound without any input signal.
bool PluginProcessor::silenceInProducesSilenceOut() const { return false; }

// No input; one output of one or two channels.
bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // An input bus is accepted only when it is absent or disabled.
    if (layouts.inputBuses.size() > 0 && ! layouts.getMainInputChannelSet().isDisabled())
        return false;
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

// ---------------------------------------------------------------- operations of our own

int PluginProcessor::getCurrentView() const
{
    const float view = PatternKnob;
    // The range test comes before the cast, because converting a NaN or out-of-range float to int
    // is undefined. In range the cast truncates toward zero: 3.7 gives 3 and -0.5 gives 0.
    if (! std::isfinite(view) || view <= -2147483648.0f || view >= 2147483648.0f)
        return 0;
    return static_cast<int>(view);
}

void PluginProcessor::stopSequencer()
{
    synth->running = 0;
    // The pending run request is cleared as well, so playback does not start again by itself.
    synth->runRequest = 0;
    synth->noteHeld = 0;
    synth->gateOn = 0;
    synth->slideIn = 0;
}

void PluginProcessor::setMidiMode(int mode)
{
    MidiMode = mode;
    synth->noteModeFlag = mode;
    // Switching to note mode also stops pattern playback.
    if (mode == kMidiModeNote)
        stopSequencer();
}

void PluginProcessor::setEmulationEngine(int index)
{
    // The flag is raised only on a real change, but the index is stored in either case.
    if (index != EmulationEngine)
        engineResetPending.store(true);
    EmulationEngine = index;
}

int PluginProcessor::takeEmulationEngineForBlock()
{
    // A pending reset is applied before the engine index is returned.
    if (engineResetPending.exchange(false))
        synth->resetToDefaults();
    return EmulationEngine;
}

void PluginProcessor::setDefaultOptions()
{
    MidiMode = kMidiModePattern;
    synth->noteModeFlag = 0;
    SyncMode = kSyncModeHost;
    ResoTrim = VCFTrim = GateTrim = TuningTrim = 0.5;
    UseVibrato = 0;
    VCAClicks = 1;
    VCANoise = 0;
    DefectAccent = 0;
    Oversampling = 0;
    PatternLock = 0;
    DefectSlide = 0;
    VCOMode = 1;
    OutputClipping = 1;
    EmulationEngine = 2;
    ProgrammingMode = 0;
    // setValue takes a normalised value, so Pregain goes to 0 rather than its layout default of
    // 0.5.
    parameterObjects[kParameterIndexPregain]->setValue(0.0f);
}

void PluginProcessor::setParameterValue(const juce::String& parameterId, float value)
{
    // An unknown ID is ignored; the value is normalised to 0..1.
    if (auto* parameter = parameters.getParameter(parameterId))
        parameter->setValue(value);
}

float PluginProcessor::getParameterValue(const juce::String& parameterId) const
{
    if (auto* parameter = parameters.getParameter(parameterId))
        return parameter->getValue();
    return 0.0f;
}

juce::String PluginProcessor::getParameterDisplayText(int index) const
{
    // An index out of range yields an empty name and value 0, so the default branch prints ": 0%".
    const bool known = index >= 0 && index < kParameterCount;
    const float v = known ? parameterObjects[index]->getValue() : 0.0f;
    const char* name = known ? kParameterNames[index] : "";
    // The percentage truncates: 0.999 shows as 99%.
    const int percent = static_cast<int>(v * 100.0f);
    char text[128];

    switch (index)
    {
        case kParameterIndexTuning:
            std::snprintf(text, sizeof text, "Tuning: %d%%, %+2.1f semitones", percent, (static_cast<double>(v) - 0.5) * 24.0);
            break;
        case kParameterIndexCutoff:
        case kParameterIndexResonance:
        case kParameterIndexEnvmod:
        case kParameterIndexDecay:
        case kParameterIndexAccent:
            std::snprintf(text, sizeof text, "%s: %d%%", name, percent);
            break;
        case kParameterIndexWaveform:
            // Any normalised value above 0 shows as Square; the integer parameter at 1 reads as
            // 1.0.
            std::snprintf(text, sizeof text, "%s", v > 0.0f ? "Waveform: Square" : "Waveform: Saw");
            break;
        case kParameterIndexDistortMode:
            std::snprintf(text, sizeof text, "%s", v < 0.5f ? "Saturate" : "Foldback");
            break;
        case kParameterIndexBassBoost:
        case kParameterIndexTrebleBoost:
            // 0..1 maps to -6..+6 dB: 0.5 shows as 0.0dB, 0.75 as 3.0dB.
            std::snprintf(text, sizeof text, "%s: %2.1fdB", name, static_cast<double>(v) * 12.0 - 6.0);
            break;
        default:
            std::snprintf(text, sizeof text, "%s: %d%%", name, percent);
            break;
    }
    return text;
}

// ---------------------------------------------------------------- plug-in factory

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Each call returns a new instance, which the caller owns.
    return new PluginProcessor();
}
