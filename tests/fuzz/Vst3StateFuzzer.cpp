// libFuzzer entry for the bytes a host hands the VST3 component as its state
// (IComponent::setState): the framework's VST3 wrapper, compiled from the same patched copy as
// ZEL3x.vst3, is linked into this program together with the plug-in's shared code. The harness
// does what a host does after loading the module: it takes the component from the module's
// factory, initialises it and hands it each input twice, through the two kinds of stream the
// wrapper reads differently: a plain memory stream (as the framework's own hosting gives), and
// a stream that tells its size and gives at most 1000 bytes per read (as some hosts do).
//
// The sanitizers judge each input. The component's own state (some hundred kilobytes of text)
// is written and read back once at the start, not per input: that would cost more than the
// input's restore, and the plug-in's reader has its own target (plugin_state).
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
extern "C" bool ModuleEntry(void*);
extern "C" bool ModuleExit();

namespace
{
Steinberg::Vst::IComponent* component = nullptr;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "vst3_state: %s\n", what);
    __builtin_trap();
}

// A stream that tells its size and hands over its bytes in pieces of at most 1000.
class PieceStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    PieceStream(const void* bytes, size_t size) : data(static_cast<const char*>(bytes)), length(static_cast<Steinberg::int64>(size)) {}
    virtual ~PieceStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
            *object = static_cast<Steinberg::IBStream*>(this);
        else if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::ISizeableStream::iid))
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
        const auto n = std::max<Steinberg::int64>(0, std::min<Steinberg::int64>({ numBytes, 1000, length - position }));
        if (n > 0)
            std::memcpy(buffer, data + position, static_cast<size_t>(n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<Steinberg::int32>(n);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const Steinberg::int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : length;
        if (base + pos < 0 || base + pos > length)
            return Steinberg::kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override
    {
        size = length;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64) override { return Steinberg::kNotImplemented; }

private:
    const char* data;
    Steinberg::int64 length;
    Steinberg::int64 position = 0;
    Steinberg::uint32 references = 1;
};

Steinberg::tresult setStateInPieces(const void* bytes, size_t size)
{
    PieceStream stream(bytes, size);
    return component->setState(static_cast<Steinberg::IBStream*>(&stream));
}

// A stream over a copy of the bytes, as a host's memory stream gives them.
Steinberg::tresult setState(const void* bytes, size_t size)
{
    Steinberg::MemoryStream stream;
    if (size > 0)
    {
        stream.setSize(static_cast<Steinberg::TSize>(size));
        std::memcpy(stream.getData(), bytes, size);
    }
    return component->setState(&stream);
}

juce::MemoryBlock getState()
{
    Steinberg::MemoryStream stream;
    if (component->getState(&stream) != Steinberg::kResultTrue)
        fail("the component gives no state");
    return juce::MemoryBlock(stream.getData(), static_cast<size_t>(stream.getSize()));
}

bool endsWithTrailer(const juce::MemoryBlock& state)
{
    constexpr size_t length = 15;
    return state.getSize() >= length + 16
           && std::memcmp(static_cast<const char*>(state.getData()) + state.getSize() - length, "JUCEPrivateData", length) == 0;
}

void finish()
{
    if (component != nullptr)
    {
        component->terminate();
        component->release();
        component = nullptr;
    }
    ModuleExit();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (! ModuleEntry(nullptr))
        fail("the module does not start");
    auto* factory = GetPluginFactory();
    if (factory == nullptr)
        fail("the module has no factory");
    for (Steinberg::int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        Steinberg::PClassInfo info;
        if (factory->getClassInfo(i, &info) != Steinberg::kResultOk
            || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        void* object = nullptr;
        if (factory->createInstance(info.cid, Steinberg::Vst::IComponent::iid, &object) == Steinberg::kResultOk)
            component = static_cast<Steinberg::Vst::IComponent*>(object);
    }
    factory->release();
    if (component == nullptr)
        fail("the module makes no component");
    if (component->initialize(nullptr) != Steinberg::kResultOk)
        fail("the component does not initialise");
    const auto firstState = getState();
    if (! endsWithTrailer(firstState))
        fail("the first state has no trailer");
    if (setState(firstState.getData(), firstState.getSize()) != Steinberg::kResultTrue)
        fail("the first state is not taken back");

    // The stream in pieces gives the whole state: the first state with its bypass flag set
    // (the trailer's last property value: 1 byte count, then the type byte 3 for false, 2 for
    // true) comes back with the flag set.
    juce::MemoryBlock bypassed(firstState);
    auto* flag = static_cast<char*>(bypassed.getData()) + bypassed.getSize() - 15 - 8 - 2;
    if (*flag != 3)
        fail("the first state's trailer is not as expected");
    *flag = 2;
    if (setStateInPieces(bypassed.getData(), bypassed.getSize()) != Steinberg::kResultTrue || getState() != bypassed)
        fail("a state read in pieces is not taken whole");
    if (setState(firstState.getData(), firstState.getSize()) != Steinberg::kResultTrue || getState() != firstState)
        fail("the first state is not taken back");
    std::atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The stream holds a copy of exactly size bytes, and the wrapper reads it into a block of
    // its own of that size: a read past the end is caught.
    setState(bytes, size);
    setStateInPieces(bytes, size);
    return 0;
}
