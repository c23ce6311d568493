// Files dropped on the classic panel: pattern files fill consecutive slots from the current
// pattern up to 127, audio files go to the analyser, the extension is the part after the
// last dot in any case, and a file that cannot be read changes nothing and is reported on
// the status line for 50 ticks.
#include "ClassicPanelHarness.h"

#include "InfoTextMode.h"
#include "OwnTempFolder.h"

#include <cstring>

using namespace classicpanel;

namespace
{
struct DropFolder
{
    // The folder is created when a DropFolder is constructed, and the destructor deletes it with
    // every file a test wrote into it, so no test sees another test's files.
    juce::File folder = makeOwnTempFolder("zel3x-classic-drop");
    ~DropFolder() { folder.deleteRecursively(); }

    juce::String path(const char* name) const { return folder.getChildFile(name).getFullPathName(); }

    // Writes the pattern with its own text writer and returns the full path to drop. A failed
    // write fails the test but does not stop it, so the drop that follows shows what the panel
    // does with whatever was left on disk.
    juce::String writePattern(const char* name, const Pattern& pattern) const
    {
        const auto p = path(name);
        EXPECT_TRUE(pattern.writeTextFile(p.toRawUTF8()));
        return p;
    }

    juce::String writeBytes(const char* name, const void* data, size_t size) const
    {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(data, size));
        return file.getFullPathName();
    }

    juce::String writeText(const char* name, const char* text) const
    {
        // strlen leaves the terminating zero out of the file, so the file holds exactly the
        // characters given.
        return writeBytes(name, text, std::strlen(text));
    }

    // A mono 16-bit WAV file of 4410 samples.
    juce::String writeWav(const char* name) const
    {
        const auto file = folder.getChildFile(name);
        // The writer takes ownership of the stream once it is created, and the unique_ptr destroys
        // it when this function returns. That finishes the WAV header and closes the file before
        // any caller drops the path.
        auto* stream = new juce::FileOutputStream(file);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(stream, 44100.0, 1, 16, {}, 0));
        EXPECT_NE(writer, nullptr);
        juce::AudioBuffer<float> buffer(1, 4410);
        for (int i = 0; i < 4410; ++i)
            buffer.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
        writer->writeFromAudioSampleBuffer(buffer, 0, 4410);
        return file.getFullPathName();
    }
};

// Patterns A (8 steps), B (12 steps) and C (5 steps) with steps that tell them apart.
Pattern makePattern(int length, int firstPitch, uint8_t flags)
{
    // Steps past the length keep what initEmpty gave them. Only steps 0..length-1 carry the
    // distinguishing pitch and flags, and those are all expectLoaded compares.
    Pattern p;
    p.initEmpty();
    p.setLength(length);
    for (int i = 0; i < length; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>(firstPitch + i);
        p.steps[i].flags = flags;
    }
    return p;
}

// A is pitches 1..8 with gate, B is 13..24 with gate and accent, and C is -3..1 with up. Length,
// pitch and flags all differ, so a file loaded into the wrong slot fails expectLoaded.
const Pattern kA = makePattern(8, 1, kStepGate);
const Pattern kB = makePattern(12, 13, kStepGate | kStepAccent);
const Pattern kC = makePattern(5, -3, kStepUp);

// Every slot starts as 16 steps of pitch 9 with a slide, so a load is easy to see.
void fillBank(Harness& h)
{
    // Every slot is set, and every element of each step array, not just the first 16. That lets
    // untouched check the whole array and catch a load that also wrote past the length.
    for (int slot = 0; slot < Synth303::kPatternBankSize; ++slot)
    {
        Pattern& p = h.synth.patternBank[slot];
        p.initEmpty();
        p.setLength(16);
        for (auto& step : p.steps)
        {
            step.pitch = 9;
            step.flags = kStepSlide;
        }
    }
}

// True only if the length is still 16 and every step in the array is still pitch 9 with the slide
// flag alone.
bool untouched(const Pattern& p)
{
    if (p.getLength() != 16)
        return false;
    for (const auto& step : p.steps)
        if (step.pitch != 9 || step.flags != kStepSlide)
            return false;
    return true;
}

// The loaded steps match the file's; the steps beyond its length keep the slot's old ones.
void expectLoaded(const Pattern& slot, const Pattern& file)
{
    // The steps are compared only up to the file's length. For B (length 12), steps 0..11 must
    // match and step 12 must still hold the bank's pitch 9, which shows the load did not write
    // past the file's steps.
    const int length = file.getLength();
    EXPECT_EQ(slot.getLength(), length);
    for (int i = 0; i < length; ++i)
    {
        EXPECT_EQ(slot.steps[i].pitch, file.steps[i].pitch) << "step " << i;
        EXPECT_EQ(slot.steps[i].flags, file.steps[i].flags) << "step " << i;
    }
    EXPECT_EQ(slot.steps[length].pitch, 9);
}

// Collects the paths into the StringArray that isInterestedInFileDrag and filesDropped take.
juce::StringArray list(std::initializer_list<juce::String> paths)
{
    juce::StringArray a;
    for (const auto& p : paths)
        a.add(p);
    return a;
}
} // namespace

TEST(ClassicPanelDrop, PatternFilesFillConsecutiveSlots)
{
    DropFolder files;
    const auto a = files.writePattern("a.pat", kA);
    // The upper-case extension must be treated the same as ".pat".
    const auto b = files.writePattern("b.PAT", kB);   // any case
    const auto c = files.writePattern("c.pat", kC);
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        fillBank(h);
        // With the current pattern at 10, the three files go to slots 10, 11 and 12 in the order
        // they are listed.
        h.synth.currentPattern = 10;
        EXPECT_TRUE(h.view->isInterestedInFileDrag(list({ a })));
        // The drop position is not expected to affect which slots are filled.
        h.view->filesDropped(list({ a, b, c }), 5, 5);
        expectLoaded(h.synth.patternBank[10], kA);
        expectLoaded(h.synth.patternBank[11], kB);
        expectLoaded(h.synth.patternBank[12], kC);
        // Slot 9, before the current pattern, and slot 13, after the last file, show that the load
        // neither starts early nor runs on.
        EXPECT_TRUE(untouched(h.synth.patternBank[9]));
        EXPECT_TRUE(untouched(h.synth.patternBank[13]));
        // An empty status line means none of the three files was reported as a failure.
        EXPECT_EQ(h.editor.getInfoText(), "");
    }
}

TEST(ClassicPanelDrop, SlotsEndAt127)
{
    DropFolder files;
    const auto a = files.writePattern("a.pat", kA);
    const auto b = files.writePattern("b.pat", kB);
    const auto c = files.writePattern("c.pat", kC);
    Harness h(1.0f);
    fillBank(h);
    // Starting at 126 leaves room for only A (126) and B (127). C finds no slot and is dropped.
    h.synth.currentPattern = 126;
    h.view->filesDropped(list({ a, b, c }), 0, 0);
    expectLoaded(h.synth.patternBank[126], kA);
    expectLoaded(h.synth.patternBank[127], kB);
    // This loop runs only when the bank has more than 128 slots, and then checks that none of them
    // received C.
    for (int slot = 128; slot < Synth303::kPatternBankSize; ++slot)
        EXPECT_TRUE(untouched(h.synth.patternBank[slot])) << "slot " << slot;
    // Slot 0 stays untouched, so the extra file does not wrap round to the start of the bank.
    EXPECT_TRUE(untouched(h.synth.patternBank[0]));
    // A file refused only because the slots ran out is not reported.
    EXPECT_EQ(h.editor.getInfoText(), "");
}

TEST(ClassicPanelDrop, GarbageIsReportedAndChangesNothing)
{
    DropFolder files;
    const unsigned char binary[] = { 0x00, 0xFF, 0x13, 0x37, 0x7F, 0x00, 0x01, 0x02, 'c', '-', '3' };
    // The .pat extension sends the bytes down the pattern path, where they must fail to parse.
    const auto junk = files.writeBytes("junk.pat", binary, sizeof(binary));
    const auto prose = files.writeText("prose.pat", "hello there\r\nthis is no pattern\r\n");
    const auto empty = files.writeText("empty.pat", "");
    const auto a = files.writePattern("a.pat", kA);
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        fillBank(h);
        h.synth.currentPattern = 30;
        // The junk file is listed before A, so it takes slot 30 and A lands in slot 31.
        h.view->filesDropped(list({ junk, a }), 0, 0);
        EXPECT_TRUE(untouched(h.synth.patternBank[30]));
        expectLoaded(h.synth.patternBank[31], kA);   // the bad file still took its slot
        EXPECT_EQ(h.editor.getInfoText(), "Could not load junk.pat");
        // The message stays for 50 ticks.
        EXPECT_EQ(h.editor.infoTicks, 50);
        EXPECT_EQ(h.editor.InfoTextMode, kInfoMessage);

        // Starting again at slot 30, prose, empty and the file that does not exist claim slots 30,
        // 31 and 32. Slot 31 still holds A from the drop above, so only 30 and 32 are checked.
        h.view->filesDropped(list({ prose, empty, files.path("missing.pat") }), 0, 0);
        EXPECT_TRUE(untouched(h.synth.patternBank[30]));
        EXPECT_TRUE(untouched(h.synth.patternBank[32]));
        // Only the first failure is named. The other two are counted in "(+2 more)".
        EXPECT_EQ(h.editor.getInfoText(), "Could not load prose.pat (+2 more)");
    }
}

TEST(ClassicPanelDrop, OlderStepLinesWithoutMetaTag)
{
    DropFolder files;
    // D sharp, octave 4 (up), gate 1, slide 0, accent 1; then C, octave 3, a slide alone
    const auto old = files.writeText("old.pat", "; an old pattern\r\nd#4 1 0 1\r\nc-3 0 1 0\r\n");
    Harness h(1.0f);
    fillBank(h);
    // The harness left the current pattern at 0, and fillBank overwrote slot 0, so the old file
    // loads there.
    h.view->filesDropped(list({ old }), 0, 0);
    const Pattern& p = h.synth.patternBank[0];
    EXPECT_EQ(p.getLength(), 2);
    EXPECT_EQ(p.steps[0].pitch, 3);
    EXPECT_EQ(p.steps[0].flags, kStepUp | kStepGate | kStepAccent);
    EXPECT_EQ(p.steps[1].pitch, 0);
    EXPECT_EQ(p.steps[1].flags, kStepSlide);
    EXPECT_EQ(h.editor.getInfoText(), "");
}

TEST(ClassicPanelDrop, AudioFilesGoToTheAnalyser)
{
    DropFolder files;
    // The upper-case extension must still be taken as audio.
    const auto loop = files.writeWav("Loop.WAV");
    const auto a = files.writePattern("a.pat", kA);
    const auto b = files.writePattern("b.pat", kB);
    // A .wav name over plain text, which the analyser must fail to read.
    const auto bad = files.writeText("bad.wav", "RIFF? no, just text");
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        fillBank(h);
        h.synth.currentPattern = 40;
        // the analyser transcribes into the current pattern (40), the audio file's slot
        h.view->filesDropped(list({ loop, a, b }), 0, 0);
        EXPECT_EQ(h.processor.analyserFileLength, 4410);
        expectLoaded(h.synth.patternBank[41], kA);
        expectLoaded(h.synth.patternBank[42], kB);
        // Slot 43 stays untouched, which shows the audio file took one slot and not one of its own
        // after the patterns.
        EXPECT_TRUE(untouched(h.synth.patternBank[43]));
        EXPECT_EQ(h.editor.getInfoText(), "");

        // an unreadable audio file keeps the loaded one
        h.view->filesDropped(list({ bad }), 0, 0);
        // The failed read keeps the 4410-sample file loaded before. Its message wording differs
        // from the pattern failure's "Could not load".
        EXPECT_EQ(h.processor.analyserFileLength, 4410);
        EXPECT_EQ(h.editor.getInfoText(), "Cannot read bad.wav");
        EXPECT_EQ(h.editor.infoTicks, 50);
    }
}

// An audio file over ten minutes (at its own rate: 600,001 samples at 1000 Hz) is refused:
// the loaded file and the current pattern stay, and the status line says why.
TEST(ClassicPanelDrop, AudioFileOverTenMinutesIsRefused)
{
    DropFolder files;
    const auto loop = files.writeWav("Loop.wav");
    const auto longFile = files.folder.getChildFile("long.wav");
    {
        auto* stream = new juce::FileOutputStream(longFile);
        // 8-bit mono at 1000 Hz keeps the file near 600 KB. Ten minutes at this rate is 600,000
        // samples, so 600,001 is one sample over.
        std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(stream, 1000.0, 1, 8, {}, 0));
        ASSERT_NE(writer, nullptr);
        juce::AudioBuffer<float> buffer(1, 600001);
        buffer.clear();
        writer->writeFromAudioSampleBuffer(buffer, 0, 600001);
    }
    Harness h(1.0f);
    fillBank(h);
    h.synth.currentPattern = 7;
    // A valid file is loaded first, so the test can show that the refusal keeps it.
    h.view->filesDropped(list({ loop }), 0, 0);
    ASSERT_EQ(h.processor.analyserFileLength, 4410);
    Pattern before;
    // A byte copy of slot 7 taken before the long file is dropped. It is compared afterwards to
    // show the analyser wrote nothing into the current pattern.
    before.copyFrom(h.synth.patternBank[7]);

    h.view->filesDropped(list({ longFile.getFullPathName() }), 0, 0);
    EXPECT_EQ(h.processor.analyserFileLength, 4410);
    // The rate is still the loop's 44100 Hz, so nothing from the long file's 1000 Hz was taken.
    EXPECT_DOUBLE_EQ(h.processor.analyserFileRate, 44100.0);
    EXPECT_EQ(std::memcmp(&before, &h.synth.patternBank[7], sizeof(Pattern)), 0);
    EXPECT_EQ(h.editor.getInfoText(), "Over 10 minutes: long.wav");
    EXPECT_EQ(h.editor.infoTicks, 50);
}

TEST(ClassicPanelDrop, NamesThatOnlyEndInAnExtensionAreNotMatches)
{
    DropFolder files;
    // The part after the last dot is "mywav", which is not "wav" even though the name ends in
    // those letters.
    const auto notes = files.writeWav("notes.mywav");
    // With no dot there is no extension at all.
    const auto bare = files.writeWav("mywav");
    const auto pat = files.writePattern("song.xpat", kA);
    Harness h(1.0f);
    fillBank(h);
    h.synth.currentPattern = 50;
    h.view->filesDropped(list({ notes, bare, pat }), 0, 0);
    // Length 0 means the analyser never received a file in this harness.
    EXPECT_EQ(h.processor.analyserFileLength, 0);
    // Slots 50 to 53 cover the current pattern and the next three, so none of the three rejected
    // files used a slot.
    for (int slot = 50; slot <= 53; ++slot)
        EXPECT_TRUE(untouched(h.synth.patternBank[slot])) << "slot " << slot;
    EXPECT_EQ(h.editor.getInfoText(), "Not a pattern or audio file: notes.mywav (+2 more)");
}
