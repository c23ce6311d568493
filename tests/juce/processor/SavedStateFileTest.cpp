// The standalone program's "Load a saved state...": the file goes through the regular-file
// reader. A FIFO, a device, a folder, a file larger than a host's state or one that cannot be
// read is refused with a message, without being opened, and the current state stays; so is a
// file that holds no state; a state file that "Save current state..." wrote (the state block as
// it is) is restored.
#include <gtest/gtest.h>

#include "NotRegularFiles.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "SavedStateFile.h"
#include "Synth303.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::MemoryBlock stateOf(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// A file of that size that holds no data blocks (a hole), so that a size beyond the limit costs
// no disk space.
bool makeSparse(const juce::File& file, off_t size)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

class SavedStateFile : public testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        // the state the user saved earlier: another cutoff and a pattern of its own
        PluginProcessor saved;
        saved.parameterObjects[kParameterIndexCutoff]->setValue(0.875f);
        saved.getSynth()->patternBank[3].setLength(5);
        savedState = stateOf(saved);
        stateFile = folder.getChildFile("bass.state");
        ASSERT_TRUE(stateFile.replaceWithData(savedState.getData(), savedState.getSize()));

        processor.parameterObjects[kParameterIndexCutoff]->setValue(0.25f);
        before = stateOf(processor);
        ASSERT_NE(before, savedState);
    }
    void TearDown() override { folder.deleteRecursively(); }

    const juce::File folder { juce::File::createTempFile("zel3x-savedstate") };
    juce::MemoryBlock savedState, before;
    juce::File stateFile;
    PluginProcessor processor;
};
} // namespace

TEST_F(SavedStateFile, AStateFileIsRestored)
{
    EXPECT_EQ(savedstate::load(processor, stateFile), juce::String());
    EXPECT_FLOAT_EQ(processor.parameterObjects[kParameterIndexCutoff]->getValue(), 0.875f);
    EXPECT_EQ(processor.getSynth()->patternBank[3].getLength(), 5);
    EXPECT_EQ(stateOf(processor), savedState);

    // the limit counts the file's bytes: a file of exactly the limit is read, one byte more is not
    processor.parameterObjects[kParameterIndexCutoff]->setValue(0.25f);
    EXPECT_EQ(savedstate::load(processor, stateFile, savedState.getSize() - 1), "bass.state is too large for a saved state.");
    EXPECT_FLOAT_EQ(processor.parameterObjects[kParameterIndexCutoff]->getValue(), 0.25f);
    EXPECT_EQ(savedstate::load(processor, stateFile, savedState.getSize()), juce::String());
    EXPECT_FLOAT_EQ(processor.parameterObjects[kParameterIndexCutoff]->getValue(), 0.875f);
}

TEST_F(SavedStateFile, ARefusedFileLeavesTheStateWithAMessage)
{
    enum class Thing { fifo, zeroDevice, linkToZeroDevice, nullDevice, folder, beyondTheLimit, missing };
    struct Case
    {
        const char* what;
        Thing thing;
        const char* message;
    };
    const Case cases[] = {
        { "FIFO", Thing::fifo, "bass.state is not a regular file." },
        { "/dev/zero", Thing::zeroDevice, "zero is not a regular file." },
        { "link to /dev/zero", Thing::linkToZeroDevice, "bass.state is not a regular file." },
        { "link to /dev/null", Thing::nullDevice, "bass.state is not a regular file." },
        { "folder", Thing::folder, "bass.state is not a regular file." },
        // 2^31 - 1 bytes: one more than a host may hand over
        { "beyond the limit", Thing::beyondTheLimit, "bass.state is too large for a saved state." },
        { "missing", Thing::missing, "Couldn't read from the specified file!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::File file = folder.getChildFile("bass.state");
        file.deleteRecursively();
        switch (c.thing)
        {
            case Thing::fifo: ASSERT_TRUE(notregular::make(file, notregular::Kind::fifo)); break;
            case Thing::zeroDevice: file = juce::File("/dev/zero"); break;
            case Thing::linkToZeroDevice: ASSERT_EQ(::symlink("/dev/zero", file.getFullPathName().toRawUTF8()), 0); break;
            case Thing::nullDevice: ASSERT_TRUE(notregular::make(file, notregular::Kind::device)); break;
            case Thing::folder: ASSERT_TRUE(notregular::make(file, notregular::Kind::folder)); break;
            case Thing::beyondTheLimit: ASSERT_TRUE(makeSparse(file, 0x7fffffff)); break;
            case Thing::missing: break;
        }

        juce::String message;
        const auto load = [&] { message = savedstate::load(processor, file); };
        bool opened = false;
        if (c.thing == Thing::fifo)
            opened = notregular::readerOpenedFifo(file, load);
        else
            load();

        EXPECT_FALSE(opened) << "the FIFO was opened";
        EXPECT_EQ(message, juce::String(c.message));
        EXPECT_EQ(stateOf(processor), before);
    }
}

// A file the processor does not read as a state is no success: an empty file, a text, a sound
// file, a state cut short, a state block without a length or with another root element.
TEST_F(SavedStateFile, AFileThatHoldsNoStateIsRefused)
{
    auto bytesOf = [](const char* text) { return juce::MemoryBlock(text, std::strlen(text)); };
    // the framework's block layout: "VC2!", the text's length, the text
    auto block = [](const juce::String& xml, int declaredLength)
    {
        juce::MemoryBlock out;
        juce::MemoryOutputStream stream(out, false);
        stream.write("VC2!", 4);
        stream.writeInt(declaredLength);
        stream.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        return out;
    };
    juce::MemoryBlock wav;
    {
        auto* stream = new juce::MemoryOutputStream(wav, false);   // the writer deletes it
        std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(stream, 44100.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        juce::AudioBuffer<float> samples(1, 441);
        samples.clear();
        writer->writeFromAudioSampleBuffer(samples, 0, 441);
    }
    juce::MemoryBlock cut(savedState.getData(), savedState.getSize() / 2);
    const juce::String otherRoot = "<OTHERPLUGIN uiWidth=\"800\"><Parameters kParameterCutoff=\"0.5\"/></OTHERPLUGIN>";
    const juce::String ownRoot = "<ZEL3PLUGINSETTINGS/>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "text", bytesOf("Cutoff = 0.875\r\nResonance = 0.5\r\n") },
        { "WAV file", wav },
        { "state cut in half", cut },
        { "another root element", block(otherRoot, otherRoot.getNumBytesAsUTF8()) },
        { "no length", block(ownRoot, 0) },
        { "magic number alone", bytesOf("VC2!") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // (the framework deletes a file it is asked to fill with nothing)
        ASSERT_TRUE(c.bytes.isEmpty() ? stateFile.deleteFile() && stateFile.create().wasOk()
                                      : stateFile.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        ASSERT_EQ(stateFile.getSize(), static_cast<juce::int64>(c.bytes.getSize()));
        const uint32_t restores = processor.stateRestoreCount.load();
        EXPECT_EQ(savedstate::load(processor, stateFile), "bass.state holds no saved state.");
        EXPECT_EQ(stateOf(processor), before);
        EXPECT_EQ(processor.stateRestoreCount.load(), restores);
    }

    // the state itself, and the smallest document the processor reads as one
    ASSERT_TRUE(stateFile.replaceWithData(savedState.getData(), savedState.getSize()));
    EXPECT_EQ(savedstate::load(processor, stateFile), juce::String());
    EXPECT_EQ(stateOf(processor), savedState);
    const auto smallest = block(ownRoot, ownRoot.getNumBytesAsUTF8());
    ASSERT_TRUE(stateFile.replaceWithData(smallest.getData(), smallest.getSize()));
    EXPECT_EQ(savedstate::load(processor, stateFile), juce::String());
}
