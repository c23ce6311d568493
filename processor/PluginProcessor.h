#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "AdvancedRandom.h"
#include "AnalyserAudioExchange.h"
#include "AnalyserFileDecoder.h"
#include "AnalyserPlayPosition.h"
#include "MtsClient.h"
#include "ParameterIds.h"
#include "SharedSkinImages.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Synth303;
class DriveStage;

// MidiMode values.
enum : int
{
    kMidiModePattern = 0,   // MIDI notes select and start patterns
    kMidiModeNote = 1       // MIDI notes play the voice
};

// SyncMode values.
enum : int
{
    kSyncModeMidiTrigger = 0,   // the sequencer runs by itself
    kSyncModeHost = 1           // the sequencer follows the host's transport
};

// One smoothing state of the output stages: a value and a dither whose sign flips at every use.
struct OnePoleState
{
    double value = 0.0;
    double dither = 1e-5;
};

// The plug-in: parameters, settings, MIDI maps, tuning, analyser audio and the voice.
//
// The editor and the views read and write the public members directly from the message
// thread; the audio thread polls them at its next sample or block. Only the parameters pass
// through the framework's parameter objects.
class PluginProcessor : public juce::AudioProcessor
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    // ---- framework overrides
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int index) const override;
    bool isOutputChannelStereoPair(int index) const override;
    bool silenceInProducesSilenceOut() const override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // ---- operations of our own
    Synth303* getSynth() const { return synth.get(); }
    DriveStage* getDriveStage() const { return driveStage.get(); }
    char* getDataFolder() { return dataFolder; }
    const juce::File& getPatternFolder() const { return patternFolder; }
    int getCurrentView() const;
    void setMidiMode(int mode);
    void setEmulationEngine(int index);
    void setDefaultOptions();
    void setParameterValue(const juce::String& parameterId, float value);
    float getParameterValue(const juce::String& parameterId) const;
    juce::String getParameterDisplayText(int index) const;
    juce::AudioProcessorValueTreeState& getValueTreeState() { return parameters; }

    // The stop: sequencer halted, held note, gate and incoming slide released; the play
    // position stays where it is.
    void stopSequencer();

    // The equal-tempered TuningTable by repeated multiplication from note 0.
    void fillEqualTemperedTuningTable();

    // "Config.ini" (and files of the same syntax) in the data folder; true whether or not
    // the file exists.
    bool readConfigFile(const char* fileName);

    // The emulation engine to render the current block with. When setEmulationEngine changed
    // the engine since the last block, the voice is reset here first, on the audio thread, so
    // an engine change never lands in the middle of a block. Call once at the start of each
    // block and render the whole block with the returned index.
    int takeEmulationEngineForBlock();

    static constexpr int kBufferLength = 441000;   // the capture ring: 10 s at 44.1 kHz
    static constexpr int kWorkBufferLength = 44100;
    static constexpr int kDataFolderSize = 1024;
    // The largest side of any editor window (a ZEL2 skin's panel is held to it too).
    static constexpr int kMaxWindowSide = 4096;
    static constexpr int kPatternCount = 128;

    // ---- parameters
    juce::AudioProcessorValueTreeState parameters;
    juce::RangedAudioParameter* parameterObjects[kParameterCount] {};

    // ---- ProcessorSettings (named by their state keys)
    // A setting flipped: 1 - value, a value other than 0 or 1 included; a damaged state's
    // INT_MIN, whose flip an int cannot hold, gives INT_MAX.
    static int flipped(int value)
    {
        return static_cast<int>(std::min<int64_t>(1 - static_cast<int64_t>(value), INT32_MAX));
    }
    int MidiMode = kMidiModePattern;
    int SyncMode = kSyncModeHost;
    int MidiOutput = 0;
    int UseVibrato = 0;
    int VCAClicks = 1;
    int VCANoise = 0;
    int VCOMode = 1;
    int OutputClipping = 1;
    int PatternLock = 0;
    int DefectSlide = 0;
    int DefectAccent = 0;
    int Oversampling = 0;
    int ShowSticker = 1;
    int VCOPhaseReset = 0;
    int ImprovedEmulation = 1;
    double ResoTrim = 0.5;
    double GateTrim = 0.5;
    double TuningTrim = 0.5;
    double VCFTrim = 0.5;
    int TuningMode = 0;
    int EmulationEngine = 2;
    int ProgrammingMode = 0;
    int useMTS = 0;
    double Tempo = 120.0;
    float PatternKnob = 0.0f;
    int LockToPresetLengths = 0;
    juce::String LastSkinName;
    int uiWidth = 0;    // the editor's stored size, 0 x 0 for its default; each side at most
    int uiHeight = 0;   // kMaxWindowSide

    // ---- MIDI maps and learning
    int MidiCCMap[128] {};          // controller -> ParameterId 0..20, RandomizerControl 100..124, -1
    int MidiKeyMap[128] {};         // key -> PanelCommand, -1
    int midiLearnActive = 0;
    int midiKeyLearnActive = 0;
    int midiLearnTarget = -1;
    int lastMidiData1 = -1;
    int midiActivity = 0;

    // ---- held notes
    int heldVelocities[128] {};
    int heldOrder[128] {};
    int heldOrderCounter = 0;

    // ---- MIDI output
    int midiOutNoteState[128] {};

    // ---- advanced randomiser (the member shares its type's name; write ::AdvancedRandom
    // for the type inside the class)
    ::AdvancedRandom AdvancedRandom;
    uint32_t randomizerState = 12141221u;

    // ---- tuning
    double TuningTable[128] {};
    std::unique_ptr<MtsClient> mtsClient;

    // ---- state of older layouts, patterns and names
    double legacyValues[256] {};
    uint8_t patternChanged = 0;
    juce::String PatternNames[kPatternCount];

    // ---- folders
    char dataFolder[kDataFolderSize] {};
    juce::File patternFolder;

    // ---- block processing state
    int blockCounter = 0;
    double stepFraction = 0.0;
    double previousStepFraction = 0.0;
    double lastHostTicks = std::numeric_limits<double>::quiet_NaN();   // none yet: differs from any position
    int previousHostPlaying = 0;
    OnePoleState volumeSmoother, bassSmoother, trebleSmoother, bassLowpass, trebleLowpass;
    std::unique_ptr<float[]> workBuffer;                 // kWorkBufferLength floats
    juce::AudioBuffer<float> captureBuffer;
    int captureIndex = 0;
    int probeChannel = 0;

    // ---- analyser audio
    // The loaded file lives in analyserFiles: built by loadAnalyserAudioFile on the message
    // thread and taken over by the audio thread once per block. analyserFileLength and
    // analyserFileRate describe the newest file for the message thread (the views); the audio
    // thread plays the file it took over, with that file's own length and rate.
    // The file is decoded by AnalyserFileDecoder; no reader of the framework ever sees it.
    // The play position is owned by the audio thread: the message thread seeks through
    // analyserPlayPosition.seek and reads it with analyserPlayPosition.get; a new file starts
    // at its first sample in the block that takes it over. The Play Wave flag is written by
    // the message thread after the seek that goes with it, and read by the audio thread before
    // that seek.
    AnalyserAudioExchange analyserFiles;
    int analyserFileLength = 0;
    AnalyserPlayPosition analyserPlayPosition;
    double analyserFileRate = 44100.0;
    std::atomic<int> analyserPlayback { 0 };
    // The newest file's samples (every channel of the whole file), or an empty buffer.
    // Message thread.
    const juce::AudioBuffer<float>& analyserFileBuffer() const;

    // ---- block processing and MIDI (PluginProcessorBlock.cpp, PluginProcessorMidi.cpp) ----
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    // Bypassed by the host: the audio as the framework bypasses it (silence). Of the incoming
    // MIDI only what lets go is handled, as processBlock handles it (note-offs, the hold pedal
    // up, All Notes Off and All Sound Off), so nothing let go of while bypassed plays on after
    // the bypass; a key pressed while bypassed starts nothing. Nothing that came in goes out:
    // the notes that the MIDI output left sounding end in the first bypassed block, nothing
    // else goes out, and after the bypass the output starts from silence.
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void handleMidiEvent(const juce::MidiMessage& message);
    void applyRandomizerControl(int code, int value);
    void playNoteOn(int key, int velocity);
    void playNoteOff(int key);
    int findCcForTarget(int target) const;
    void resetMidiMaps();
    // One message as raw bytes (what processBlock hands over, so no message object is built
    // on the audio thread). A message shorter than its status needs is ignored.
    void handleMidiData(const uint8_t* data, int size);
    // The held key with the newest press stamp (lowest key on equal stamps), -1 for none.
    int mostRecentHeldKey() const;
    // A learned or mapped controller target with a controller value 0..127.
    void applyControllerTarget(int target, int value);
    // Steps of processBlock (PluginProcessorBlock.cpp).
    int syncToHost(int& runRequest);
    void handOverToVoice(int hostDriven, int runRequest, double sampleRate);
    // The parameters and settings into the voice and the drive stage (all of the hand-over
    // but the host-playing flag and the run state).
    void handOverParameters(double sampleRate);
    // The defined state everything on the audio path restarts from, whatever the instance
    // did before (reset, prepareToPlay and the start of the host's transport): the
    // parameters handed over, the voice restarted (Synth303::restartVoice: engine states,
    // its click stream at the fixed seed, no note, sequencer stopped, knob smoothers at
    // their targets), the drive stage and the output stages as constructed, the host-sync
    // step counters cleared, no key held and the analyser file's playback at its start.
    // Not while a block is being processed on another thread.
    void restartFromDefinedState(double sampleRate);
    void renderSegment(float* out, int offset, int count, int engine);
    void applyOutputStages(float* out, int count, double sampleRate);
    void writeMidiOutput(juce::MidiBuffer& midiMessages);
    void endMidiOutputNotes(juce::MidiBuffer& midiMessages);
    void captureProbe(int count);
    void mixAnalyserPlayback(const AnalyserAudio* file, double& position, float* ch0, float* ch1, int count,
                             double sampleRate);

    // ---- state and files ---- (PluginProcessorState.cpp and further files of their own)
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The restore itself: true when the block held a state and it was applied; false, with
    // nothing changed, when the block is not a state block (too short, another magic number,
    // no length, text that is cut or does not parse, another root element).
    bool restoreState(const void* data, int sizeInBytes);
    // Counts the states applied, so that an open window can follow a restore the host was not
    // told of (the parameters are set without notifying it). Any thread.
    std::atomic<uint32_t> stateRestoreCount { 0 };
    // Held by a save and by a restore for their whole length, so that a save made on another
    // thread (a host's autosave) sees a state wholly before or wholly after a restore, and by
    // every other write of the state's texts (the skin name, the pattern names), which a save
    // would otherwise read while they are replaced, and by the window's reads of the pattern
    // names, which a restore on another thread replaces. Never taken on the audio thread.
    juce::CriticalSection stateLock;
    void setPatternName(int index, const juce::String& name);
    juce::String getPatternName(int index);   // empty outside 0..127
    void setLastSkinName(const juce::String& name);
    // Pattern and parameter files (PluginProcessorFiles.cpp). Saving writes the pattern file
    // and the ".param" file beside it, from the pattern and the sound taken in one step, and
    // names the pattern's own slot after the path (the current pattern for a pattern outside
    // the bank; no name at all when a state was restored while the files were written); false
    // (and the old name kept) when either file could not be written. Loading reads both and names the slot it loaded into (the current pattern
    // for a pattern outside the bank); false and nothing changed when the pattern file cannot
    // be opened, or when onlyAtRestoreCount is given and the count of restored states is no
    // longer that.
    bool savePatternFile(struct Pattern& pattern, const juce::String& path);
    bool loadPatternFile(struct Pattern& pattern, const juce::String& path,
                         std::optional<uint32_t> onlyAtRestoreCount = std::nullopt);
    // Points where the tests make another thread's change land (a MIDI pattern select, a
    // host's restore): a save has written its pattern file and not yet the ".param"; a save has
    // written its files and not yet named the slot; a load has read its files and changed
    // nothing yet. Empty in the program.
    enum class PatternFilePoint
    {
        savePatternWritten,
        saveWritten,
        loadRead
    };
    std::function<void(PatternFilePoint)> atPatternFilePoint;
    // The pattern's slot in the bank (0..127), or -1 for a pattern elsewhere.
    int bankIndexOf(const struct Pattern& pattern) const;
    bool writeParamFile(const juce::String& path);
    bool writeParamFile(const juce::String& path, const float values[kParameterCount]);
    // A copy of pattern index (held to 0..127) and, when sound is given, the 21 parameter
    // values with it, taken in one step between two restores on another thread.
    void copyPattern(int index, struct Pattern& out, float sound[kParameterCount] = nullptr);
    bool readParamFile(const juce::String& path);
    // The parameter file's values set without a word to the host (under the state lock); the
    // parameters set are marked in changed. tellHostOfParameters then tells the host of the
    // marked ones, outside the lock, as they are by then.
    void applyParamText(const std::vector<char>& bytes, bool changed[kParameterCount]);
    void tellHostOfParameters(const bool changed[kParameterCount]);
    // Imports: the ReBirth song, and the reader chosen by the file name's extension
    // (".rbs", ".ph", ".tb", ".prm", ".pat", ".seq"); false for any other extension.
    void importRbsFile(const juce::String& path);
    bool importPatternFile(const juce::String& path);
    // Tuning ("*.tun") and MIDI map ("*.map") files; false when the file cannot be opened
    // or written, and for a tuning file that sets no note or a map file without a map
    // ("MidiMapSize" 1 to 128), which change nothing.
    bool loadTuningFile(const juce::String& path);
    bool readMidiMapFile(const juce::String& path);
    bool writeMidiMapFile(const juce::String& path);
    // The analyser's audio file (PluginProcessorAnalyser.cpp). Loading reads the whole file
    // with all its channels (a file cut short: the samples it holds). A load that fails or is
    // refused changes nothing at all: the file loaded before, its length, rate and playback
    // position stay. Refused: anything but a regular file, a file no decoder takes or that
    // yields no samples (unreadable), more than AnalyserFileDecoder::kMaxChannels channels,
    // more than kMaxAnalyserSeconds at its own rate, or more samples than memory is given for.
    enum class AnalyserLoad
    {
        loaded,
        unreadable,
        tooLong,
        tooLarge,
        tooManyChannels
    };
    AnalyserLoad loadAnalyserAudioFile(const juce::String& path);
    // Publishes samples as the analyser's file, as a load does (message thread).
    void setAnalyserAudio(std::unique_ptr<AnalyserAudio> audio);
    // Gives back the memory of files the audio thread has stopped playing (message thread;
    // the analyser view calls it from the editor's timer).
    void releaseUnusedAnalyserAudio() { analyserFiles.releaseUnused(); }
    // The status-line text of a load that did not succeed; empty for a loaded file.
    static juce::String describeAnalyserLoad(AnalyserLoad result, const juce::String& fileName);
    static constexpr double kMaxAnalyserSeconds = AnalyserFileDecoder::kMaxSeconds;
    // Samples of all channels together (10 minutes of 192 kHz stereo): a header that claims
    // more is refused before anything is allocated.
    static constexpr int64_t kMaxAnalyserSamples = AnalyserFileDecoder::kMaxSamples;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    std::unique_ptr<Synth303> synth;
    std::unique_ptr<DriveStage> driveStage;

    // Raised by setEmulationEngine when the engine changed: the voice reset it asks for
    // runs at the next block start (or in prepareToPlay), never during a block.
    std::atomic<bool> engineResetPending { false };

    // What analyserFileBuffer() shows while no file is loaded.
    const juce::AudioBuffer<float> noAnalyserAudio;
    // The decoded skin pictures of the process, held here too so that a window opened again
    // finds them while the plug-in lives.
    juce::SharedResourcePointer<SharedSkinImages> skinImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
