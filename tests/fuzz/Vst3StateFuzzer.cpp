// libFuzzer entry for the bytes a host hands the VST3 component as its state
// (IComponent::setState): the framework's VST3 wrapper, compiled from the same patched copy as
// ZEL3x.vst3, is linked into this program together with the plug-in's shared code. The harness
// does what a host does after loading the module: it takes the component from the module's
// factory, initialises it and hands it states through a memory stream.
//
// The sanitizers judge each input. The component's own state (some hundred kilobytes of text)
// is written and read back once at the start, not per input: that would cost more than the
// input's restore, and the plug-in's reader has its own target (plugin_state).
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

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
    std::atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The stream holds a copy of exactly size bytes, and the wrapper reads it into a block of
    // its own of that size: a read past the end is caught.
    setState(bytes, size);
    return 0;
}
