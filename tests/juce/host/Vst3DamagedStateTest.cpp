// The built ZEL3x.vst3 given damaged component states by its host, as a damaged project file
// brings them. The framework's VST3 wrapper ends the plug-in's own state block with a trailer:
//   8 zero bytes, its private data, the private data's size (8 bytes, little endian),
//   "JUCEPrivateData"
// where the private data is a small tree holding "Bypass". A trailer or private data whose
// sizes do not fit inside the state, or a host stream that reports more bytes than were asked
// for, makes the plug-in refuse the whole state: it stays alive, its settings stay as they were
// and it goes on playing. A correct state still restores, the bypass flag of the trailer
// included.
#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr size_t kMagicLength = 15;   // "JUCEPrivateData"
constexpr size_t kSizeField = 8;

using Bytes = std::vector<uint8_t>;

// Settings of the instance under test, and of the other instance whose state is damaged. A
// state that was wrongly accepted would bring the second set.
constexpr int kCutoff = 1, kResonance = 2, kEnvmod = 3, kDecay = 4;
const std::vector<std::pair<int, float>> kOwnValues = { { kCutoff, 0.3f }, { kResonance, 0.6f }, { kDecay, 0.4f } };
const std::vector<std::pair<int, float>> kOtherValues = { { kCutoff, 0.9f }, { kResonance, 0.1f }, { kEnvmod, 0.8f } };

Bytes bytesOf(const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return Bytes(p, p + block.getSize());
}

juce::MemoryBlock blockOf(const Bytes& bytes) { return juce::MemoryBlock(bytes.data(), bytes.size()); }

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void appendText(Bytes& out, const char* text, bool withTerminator)
{
    out.insert(out.end(), text, text + std::strlen(text));
    if (withTerminator)
        out.push_back(0);
}

void appendSize(Bytes& out, uint64_t size)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
}

uint64_t sizeAt(const Bytes& bytes, size_t at)
{
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i)
        size |= static_cast<uint64_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return size;
}

// A whole component state: the plug-in's block, then the trailer around the private data.
Bytes withTrailer(const Bytes& pluginBlock, const Bytes& privateData)
{
    Bytes out = pluginBlock;
    appendSize(out, 0);
    append(out, privateData);
    appendSize(out, privateData.size());
    appendText(out, "JUCEPrivateData", false);
    return out;
}

// The private data as the wrapper writes it: the tree's type, one property ("Bypass" unless
// named otherwise) with its value (byte count, type byte, value), no children.
Bytes privateDataWith(const Bytes& value, const char* name = "Bypass")
{
    Bytes out;
    appendText(out, "JUCEPrivateData", true);
    append(out, { 0x01, 0x01 });   // one property
    appendText(out, name, true);
    append(out, value);
    out.push_back(0x00);   // no children
    return out;
}

const Bytes kFalse = { 0x01, 0x01, 0x03 };
const Bytes kTrue = { 0x01, 0x01, 0x02 };

// The trailer's size field replaced.
Bytes withTrailerSize(Bytes state, uint64_t size)
{
    const size_t at = state.size() - kMagicLength - kSizeField;
    for (int i = 0; i < 8; ++i)
        state[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return state;
}

// The 23 bytes of a trailer alone: a size, then "JUCEPrivateData".
Bytes trailerAlone(uint64_t size)
{
    Bytes out;
    appendSize(out, size);
    appendText(out, "JUCEPrivateData", false);
    return out;
}

// A host's stream over a state that gives its first honestBytes truthfully and then, from the
// next read on, reports more bytes read than were asked for (it copies no more than asked);
// at its end it reads 0 bytes.
// With sizeable it also tells its size, as a host's memory stream does; without, the wrapper
// reads it in blocks of its own.
class LyingStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    LyingStream(const Bytes& bytes, bool tellsItsSize, size_t honest, Steinberg::int32 reportedExtra)
        : data(bytes), sizeable(tellsItsSize), honestBytes(honest), extra(reportedExtra) {}
    virtual ~LyingStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
            *object = static_cast<Steinberg::IBStream*>(this);
        else if (sizeable && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::ISizeableStream::iid))
            *object = static_cast<Steinberg::ISizeableStream*>(this);
        else
        {
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
        addRef();
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }   // lives on the stack

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const bool lie = position >= honestBytes && position < data.size();   // the end reads as 0 bytes
        const size_t end = position < honestBytes ? std::min(honestBytes, data.size()) : data.size();
        const size_t n = std::min(static_cast<size_t>(std::max(numBytes, 0)), end - position);
        if (n > 0)
            std::memcpy(buffer, data.data() + position, n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = lie ? std::max(numBytes, 0) + extra : static_cast<Steinberg::int32>(n);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto length = static_cast<Steinberg::int64>(data.size());
        const Steinberg::int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<Steinberg::int64>(position) : length;
        if (base + pos < 0 || base + pos > length)
            return Steinberg::kInvalidArgument;
        position = static_cast<size_t>(base + pos);
        if (result != nullptr)
            *result = base + pos;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<Steinberg::int64>(position);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override
    {
        size = static_cast<Steinberg::int64>(data.size());
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64) override { return Steinberg::kNotImplemented; }

private:
    const Bytes& data;
    const bool sizeable;
    const size_t honestBytes;
    const Steinberg::int32 extra;
    size_t position = 0;
    Steinberg::uint32 references = 1;
};

// The hosted plug-in's component, which the host hands its streams to.
Steinberg::Vst::IComponent* componentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}

class Vst3DamagedState : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        plugin = new HostedPlugin();
        // The other instance's state, split into the plug-in's block and the private data.
        auto other = plugin->createInstance(kRate, kBlock);
        ASSERT_NE(other, nullptr);
        setValues(*other, kOtherValues);
        otherState = bytesOf(HostedPlugin::componentState(*other));
        ASSERT_GT(otherState.size(), kMagicLength + 2 * kSizeField);
        const uint64_t privateSize = sizeAt(otherState, otherState.size() - kMagicLength - kSizeField);
        ASSERT_LT(privateSize, otherState.size() - kMagicLength - 2 * kSizeField);
        const size_t blockEnd = otherState.size() - kMagicLength - 2 * kSizeField - privateSize;
        otherBlock.assign(otherState.begin(), otherState.begin() + static_cast<long>(blockEnd));
        otherPrivate.assign(otherState.begin() + static_cast<long>(blockEnd + kSizeField),
                            otherState.end() - static_cast<long>(kMagicLength + kSizeField));
    }
    static void TearDownTestSuite()
    {
        delete plugin;
        otherState.clear();
        otherBlock.clear();
        otherPrivate.clear();
    }

    static void setValues(juce::AudioPluginInstance& instance, const std::vector<std::pair<int, float>>& values)
    {
        for (const auto& [index, value] : values)
            instance.getParameters()[index]->setValueNotifyingHost(value);
    }

    static void expectValues(juce::AudioPluginInstance& instance, const std::vector<std::pair<int, float>>& values)
    {
        for (const auto& [index, value] : values)
            EXPECT_NEAR(instance.getParameters()[index]->getValue(), value, 1e-6f) << "parameter " << index;
    }

    // An instance with its own settings, prepared, following a playing host transport.
    std::unique_ptr<juce::AudioPluginInstance> createPlaying()
    {
        auto instance = plugin->createInstance(kRate, kBlock);
        if (instance == nullptr)
            return nullptr;
        setValues(*instance, kOwnValues);
        transport.samples = 0;
        transport.playing = true;
        instance->setPlayHead(&transport);
        instance->enableAllBuses();
        instance->prepareToPlay(kRate, kBlock);
        return instance;
    }

    // Energy of channel 0 over some blocks; every sample must be finite.
    double render(juce::AudioPluginInstance& instance, int blocks)
    {
        juce::AudioBuffer<float> buffer(juce::jmax(2, instance.getTotalNumOutputChannels()), kBlock);
        double energy = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            instance.processBlock(buffer, midi);
            for (int i = 0; i < kBlock; ++i)
            {
                const float s = buffer.getSample(0, i);
                EXPECT_TRUE(std::isfinite(s)) << "block " << b << " sample " << i;
                if (! std::isfinite(s))
                    return energy;
                energy += static_cast<double>(s) * s;
            }
            transport.samples += kBlock;
        }
        return energy;
    }

    static HostedPlugin* plugin;
    static Bytes otherState, otherBlock, otherPrivate;
    HostTransport transport { kRate };
};

HostedPlugin* Vst3DamagedState::plugin = nullptr;
Bytes Vst3DamagedState::otherState;
Bytes Vst3DamagedState::otherBlock;
Bytes Vst3DamagedState::otherPrivate;
} // namespace

// The layout the damaged states below are made from: the plug-in's block ("VC2!", the text's
// length, the text, 0), 8 zero bytes, the private data (29 bytes: bypass false), its size, the
// identifier.
TEST_F(Vst3DamagedState, RealStateEndsWithTheFrameworksTrailer)
{
    ASSERT_GE(otherBlock.size(), 8u);
    EXPECT_EQ(std::memcmp(otherBlock.data(), "VC2!", 4), 0);
    const uint32_t textLength = static_cast<uint32_t>(otherBlock[4]) | static_cast<uint32_t>(otherBlock[5]) << 8
                                | static_cast<uint32_t>(otherBlock[6]) << 16 | static_cast<uint32_t>(otherBlock[7]) << 24;
    EXPECT_EQ(otherBlock.size(), 8u + textLength + 1u);
    EXPECT_EQ(otherPrivate, privateDataWith(kFalse));
    EXPECT_EQ(otherPrivate.size(), 29u);
    EXPECT_EQ(withTrailer(otherBlock, otherPrivate), otherState);
}

TEST_F(Vst3DamagedState, IntactStateStillRestores)
{
    auto instance = createPlaying();
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(bytesOf(HostedPlugin::componentState(*instance)), otherState);
    HostedPlugin::restoreComponentState(*instance, blockOf(otherState));
    EXPECT_EQ(bytesOf(HostedPlugin::componentState(*instance)), otherState);
    expectValues(*instance, kOtherValues);
    EXPECT_GT(render(*instance, 40), 1e-3);
}

TEST_F(Vst3DamagedState, DamagedStateIsRefusedAndThePluginPlaysOn)
{
    const uint64_t stateSize = otherState.size();
    // The largest private data size that fits: the state less the two size fields and the
    // identifier.
    const uint64_t fits = stateSize - kMagicLength - 2 * kSizeField;
    struct Case
    {
        const char* name;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        { "trailer size 2^64-1", [&] { return withTrailerSize(otherState, ~uint64_t { 0 }); } },
        { "trailer size 2^64-23 (size and trailer add up to 0)",
          [&] { return withTrailerSize(otherState, ~uint64_t { 0 } - 22); } },
        { "trailer size 2^32", [&] { return withTrailerSize(otherState, uint64_t { 1 } << 32); } },
        { "trailer size 2^31-1", [&] { return withTrailerSize(otherState, 0x7fffffff); } },
        { "trailer size one more than the state", [&] { return withTrailerSize(otherState, stateSize + 1); } },
        { "trailer size one more than fits", [&] { return withTrailerSize(otherState, fits + 1); } },
        { "truncated to half", [&] { return Bytes(otherState.begin(), otherState.begin() + static_cast<long>(stateSize / 2)); } },
        { "the plug-in's block cut short before an intact trailer",
          [&] { return withTrailer(Bytes(otherBlock.begin(), otherBlock.begin() + static_cast<long>(otherBlock.size() / 2)), otherPrivate); } },
        { "trailer alone, size 0", [] { return trailerAlone(0); } },
        { "trailer alone, size 1", [] { return trailerAlone(1); } },
        { "trailer alone, size 2^32", [] { return trailerAlone(uint64_t { 1 } << 32); } },
        { "trailer alone, size 2^31-1", [] { return trailerAlone(0x7fffffff); } },
        { "trailer alone, size 2^64-1", [] { return trailerAlone(~uint64_t { 0 }); } },
        { "private data: value longer than the private data",
          [&] { return withTrailer(otherBlock, privateDataWith({ 0x01, 0x7f, 0x03 })); } },
        { "private data: negative property count",
          [&] {
              Bytes p;
              appendText(p, "JUCEPrivateData", true);
              append(p, { 0x81, 0x01, 0x00 });
              return withTrailer(otherBlock, p);
          } },
        { "private data: count bytes past the end",
          [&] {
              Bytes p;
              appendText(p, "JUCEPrivateData", true);
              append(p, { 0x04, 0xff });
              return withTrailer(otherBlock, p);
          } },
        { "private data: no terminated name",
          [&] { return withTrailer(otherBlock, Bytes(29, static_cast<uint8_t>('A'))); } },
        { "private data: 2^31-1 properties", [&] {
              Bytes p;
              appendText(p, "JUCEPrivateData", true);
              append(p, { 0x04, 0xff, 0xff, 0xff, 0x7f });
              appendText(p, "Bypass", true);
              append(p, kTrue);
              return withTrailer(otherBlock, p);
          } },
        { "nothing at all", [] { return Bytes(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = createPlaying();
        ASSERT_NE(instance, nullptr);
        const double before = render(*instance, 20);
        ASSERT_GT(before, 1e-3);
        const auto stateBefore = bytesOf(HostedPlugin::componentState(*instance));
        ASSERT_FALSE(stateBefore.empty());

        HostedPlugin::restoreComponentState(*instance, blockOf(c.make()));

        EXPECT_EQ(bytesOf(HostedPlugin::componentState(*instance)), stateBefore);
        expectValues(*instance, kOwnValues);
        EXPECT_GT(render(*instance, 20), 0.1 * before);
        instance->releaseResources();
    }
}

// A host's stream that reports more bytes read than were asked for is damaged: the whole state
// is refused, also when what it gave before holds a complete plug-in block, and the component
// answers kResultFalse. Whether the stream tells its size or not, the wrapper reads it
// differently: both ways are driven. The same stream without the lie restores the other state.
TEST_F(Vst3DamagedState, StreamReportingMoreThanAskedIsRefused)
{
    const size_t blockEnd = otherBlock.size();
    const size_t stateSize = otherState.size();
    struct Case
    {
        const char* name;
        bool sizeable;
        size_t honestBytes;
        Steinberg::int32 extra;   // reported beyond the bytes asked for
    };
    const Case cases[] = {
        { "sized stream, at the first read", true, 0, 1 },
        { "sized stream, after the plug-in's block", true, blockEnd, 1 },
        { "sized stream, after the plug-in's block, by 2^30", true, blockEnd, 1 << 30 },
        { "sized stream, one byte before the end", true, stateSize - 1, 1 },
        { "stream without size, at the first read", false, 0, 1 },
        { "stream without size, after the plug-in's block", false, blockEnd, 1 },
        { "stream without size, one byte before the end", false, stateSize - 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = createPlaying();
        ASSERT_NE(instance, nullptr);
        auto* component = componentOf(*instance);
        ASSERT_NE(component, nullptr);
        const double before = render(*instance, 20);
        ASSERT_GT(before, 1e-3);
        const auto stateBefore = bytesOf(HostedPlugin::componentState(*instance));

        LyingStream stream(otherState, c.sizeable, c.honestBytes, c.extra);
        EXPECT_EQ(component->setState(static_cast<Steinberg::IBStream*>(&stream)), Steinberg::kResultFalse);

        EXPECT_EQ(bytesOf(HostedPlugin::componentState(*instance)), stateBefore);
        expectValues(*instance, kOwnValues);
        EXPECT_GT(render(*instance, 20), 0.1 * before);
        instance->releaseResources();
    }

    for (const bool sizeable : { true, false })
    {
        SCOPED_TRACE(sizeable ? "honest sized stream" : "honest stream without size");
        auto instance = createPlaying();
        ASSERT_NE(instance, nullptr);
        auto* component = componentOf(*instance);
        ASSERT_NE(component, nullptr);
        LyingStream stream(otherState, sizeable, stateSize, 1);
        EXPECT_EQ(component->setState(static_cast<Steinberg::IBStream*>(&stream)), Steinberg::kResultTrue);
        EXPECT_EQ(bytesOf(HostedPlugin::componentState(*instance)), otherState);
        instance->releaseResources();
    }
}

// The trailer's bypass flag, in every form the framework's tree can hold it, restores with the
// plug-in's block; each instance starts with the opposite flag.
TEST_F(Vst3DamagedState, TrailerBypassIsRead)
{
    Bytes withChild;
    appendText(withChild, "JUCEPrivateData", true);
    append(withChild, { 0x01, 0x01 });
    appendText(withChild, "Bypass", true);
    append(withChild, kTrue);
    append(withChild, { 0x01 });   // one child, an empty tree
    appendText(withChild, "Child", true);
    append(withChild, { 0x00, 0x00 });

    struct Case
    {
        const char* name;
        Bytes privateData;
        bool bypassed;
    };
    const Case cases[] = {
        { "true", privateDataWith(kTrue), true },
        { "false", privateDataWith(kFalse), false },
        { "32-bit integer 7", privateDataWith({ 0x01, 0x05, 0x01, 0x07, 0x00, 0x00, 0x00 }), true },
        { "32-bit integer 0", privateDataWith({ 0x01, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00 }), false },
        { "64-bit integer 2^40", privateDataWith({ 0x01, 0x09, 0x06, 0, 0, 0, 0, 0, 0x01, 0, 0 }), true },
        { "double 0.5", privateDataWith({ 0x01, 0x09, 0x04, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f }), true },
        { "no value", privateDataWith({ 0x00 }), false },
        { "another property only", privateDataWith(kTrue, "Other"), false },
        { "true, then a child tree", withChild, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = createPlaying();
        ASSERT_NE(instance, nullptr);
        auto* bypass = instance->getBypassParameter();
        ASSERT_NE(bypass, nullptr);

        HostedPlugin::restoreComponentState(*instance, blockOf(withTrailer(otherBlock, privateDataWith(c.bypassed ? kFalse : kTrue))));
        ASSERT_EQ(bypass->getValue() >= 0.5f, ! c.bypassed);

        HostedPlugin::restoreComponentState(*instance, blockOf(withTrailer(otherBlock, c.privateData)));
        EXPECT_EQ(bypass->getValue() >= 0.5f, c.bypassed);
        expectValues(*instance, kOtherValues);
        instance->releaseResources();
    }
}

// Inputs that the fuzz target of the component state kept (tests/fixtures/regressions/
// vst3_state-*): each leaves a plug-in that gives its state and renders finite samples.
TEST_F(Vst3DamagedState, KeptFuzzInputsLeaveThePluginWorking)
{
    auto kept = juce::File(ZEL3X_TEST_FIXTURES)
                    .getChildFile("regressions")
                    .findChildFiles(juce::File::findFiles, false, "vst3_state-*");
    kept.sort();
    for (const auto& input : kept)
    {
        SCOPED_TRACE(input.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE(input.loadFileAsData(bytes));
        auto instance = createPlaying();
        ASSERT_NE(instance, nullptr);
        HostedPlugin::restoreComponentState(*instance, bytes);
        EXPECT_FALSE(HostedPlugin::componentState(*instance).isEmpty());
        render(*instance, 20);
        instance->releaseResources();
    }
    RecordProperty("replayed", kept.size());
}
