// libFuzzer entry for one way a file from outside reaches the plug-in window, chosen at compile
// time by ZEL3X_FUZZ_ENTRY (an index into hostile::kEntries). Built by scripts/fuzz.sh with
// clang, the plug-in's shared code and the framework under AddressSanitizer and
// UndefinedBehaviorSanitizer; the window's entries need a display (xvfb-run -a).
//
// One framework initialisation, one data folder and one processor serve the whole run; each
// input starts from the processor's fresh state and the skin statics of a fresh process.
#include "DataFolderLocator.h"
#include "HostileInputRig.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr hostile::Entry kEntry = hostile::kEntries[ZEL3X_FUZZ_ENTRY];

std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
std::unique_ptr<hostile::HostileInputRig> rig;
juce::File documents;
DataFolderLocator::Sources sources;

void finish()
{
    rig.reset();
    DataFolderLocator::setSourcesOverride(nullptr);
    documents.deleteRecursively();
    framework.reset();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (kEntry == hostile::Entry::SkinImage)
        return 0;   // the picture reader needs neither the framework's messages nor a data folder
    framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    documents = juce::File::createTempFile("zel3x-fuzz-documents");
    const juce::File dataFolder = documents.getChildFile("Quarnix/ZEL3x");
    dataFolder.createDirectory();
    sources = { juce::File(), juce::File(), documents };
    DataFolderLocator::setSourcesOverride(&sources);
    rig = std::make_unique<hostile::HostileInputRig>(
        dataFolder, juce::File(ZEL3X_TEST_FIXTURES).getChildFile("skins/Fixture.skn"));
    std::atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    hostile::Outcome outcome;
    juce::File dataFolder;
    if (rig != nullptr)
    {
        outcome = rig->run(kEntry, bytes, size);
        dataFolder = rig->dataFolder();
    }
    else
    {
        // libFuzzer hands over a copy of exactly size bytes, so a read past the end is caught
        outcome = hostile::HostileInputRig::readPicture(bytes, size);
    }
    const juce::String problem = hostile::problemWith(kEntry, outcome, dataFolder);
    if (problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s: %s\n", hostile::prefixOf(kEntry), problem.toRawUTF8());
        __builtin_trap();
    }
    return 0;
}
