// Plug-in states for fixtures and for starting the standalone program on a given state.
//   state_tool write out.state [patterns]
//       the state of a processor after a short session (patterns, names, learned maps, an
//       edited tuning, a window size and a skin name), as getStateInformation writes it; with
//       a pattern count, only that many pattern elements stay in the document (a state that
//       leaves the other patterns as they are)
//   state_tool settings in.state settings-file [uiWidth uiHeight]
//       writes the standalone program's settings file with the block as its "filterState";
//       with a size, the block's document gets that window size first (the block must then
//       hold a state document)
//   state_tool show settings-file
//       prints the current pattern of the standalone program's saved state ("filterState"):
//       "pattern <index> length <n> shuffle <n> cutoff <v> resonance <v> name <name>", the two
//       sound values with four decimals, the name last (it may hold blanks)
// The processor finds its data folder as usual (run it with HOME pointed at a scratch folder).

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s write out.state [patterns]\n       %s settings in.state settings-file [uiWidth uiHeight]\n"
                 "       %s show settings-file\n",
                 program, program, program);
    return 2;
}

void editAsAUserWould(PluginProcessor& processor)
{
    Synth303& synth = *processor.getSynth();
    for (int p = 0; p < 4; ++p)
    {
        Pattern& pattern = synth.patternBank[p];
        pattern.header = (pattern.header & ~Pattern::kLengthMask) | static_cast<uint32_t>(8 + 8 * p);
        for (int i = 0; i < 64; ++i)
        {
            pattern.steps[i].pitch = static_cast<int8_t>((i * 5 + p * 3) % 25 - 6);
            pattern.steps[i].flags = static_cast<uint8_t>(((i % 4 != 3) ? kStepGate : 0) | ((i % 3 == 0) ? kStepAccent : 0)
                                                          | ((i % 5 == 2) ? kStepSlide : 0) | ((i % 7 == 1) ? kStepUp : 0)
                                                          | ((i % 11 == 4) ? kStepDown : 0));
        }
    }
    synth.patternBank[1].header |= 0x80000000u;        // triplets
    synth.patternBank[2].header |= 37u << 8;           // shuffle
    synth.currentPattern = 2;
    processor.PatternNames[0] = "Acid Line";
    processor.PatternNames[1] = juce::String::fromUTF8("Voil\xc3\xa0 Fran\xc3\xa7ois");
    processor.PatternNames[2] = "Shuffle 37";
    processor.MidiCCMap[74] = 1;     // cutoff
    processor.MidiCCMap[71] = 2;     // resonance
    processor.MidiCCMap[20] = 110;   // a randomiser control
    processor.MidiKeyMap[36] = 12;
    processor.TuningTable[69] = 441.5;
    processor.Tempo = 132.5;
    processor.PatternKnob = 1.0f;
    processor.uiWidth = 754;    // the option menu's small size
    processor.uiHeight = 276;
    processor.LastSkinName = "ZEL3-DevuvaZad-2";
    processor.setParameterValue(kParameterCutoff, 0.3125f);
    processor.setParameterValue(kParameterResonance, 0.875f);
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage(argv[0]);
    juce::ScopedJuceInitialiser_GUI framework;

    if (std::strcmp(argv[1], "write") == 0 && (argc == 3 || argc == 4))
    {
        juce::MemoryBlock block;
        {
            PluginProcessor processor;
            processor.setRateAndBufferSizeDetails(44100.0, 512);
            editAsAUserWould(processor);
            processor.getStateInformation(block);
        }
        if (argc == 4)
        {
            const int keep = std::atoi(argv[3]);
            auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
            if (xml == nullptr)
                return 1;
            for (int i = PluginProcessor::kPatternCount - 1; i >= keep; --i)
                xml->deleteAllChildElementsWithTagName("zel3pattern" + juce::String(i));
            block.reset();
            juce::AudioProcessor::copyXmlToBinary(*xml, block);
        }
        const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
        if (!out.replaceWithData(block.getData(), block.getSize()))
        {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }

    if (std::strcmp(argv[1], "settings") == 0 && (argc == 4 || argc == 6))
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        juce::MemoryBlock block;
        if (!cwd.getChildFile(argv[2]).loadFileAsData(block))
        {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        if (argc == 6)
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
            if (xml == nullptr)
            {
                std::fprintf(stderr, "%s holds no state document\n", argv[2]);
                return 1;
            }
            xml->setAttribute("uiWidth", std::atoi(argv[4]));
            xml->setAttribute("uiHeight", std::atoi(argv[5]));
            block.reset();
            juce::AudioProcessor::copyXmlToBinary(*xml, block);
        }
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile settings(cwd.getChildFile(argv[3]), options);
        settings.setValue("filterState", block.toBase64Encoding());
        if (!settings.save())
        {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (std::strcmp(argv[1], "show") == 0 && argc == 3)
    {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
        if (!file.existsAsFile())
        {
            std::fprintf(stderr, "no settings file %s\n", argv[2]);
            return 1;
        }
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.doNotSave = true;
        juce::PropertiesFile settings(file, options);
        juce::MemoryBlock block;
        if (!settings.containsKey("filterState") || !block.fromBase64Encoding(settings.getValue("filterState"))
            || block.getSize() == 0)
        {
            std::fprintf(stderr, "%s holds no \"filterState\"\n", argv[2]);
            return 1;
        }
        PluginProcessor processor;
        processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        const Synth303& synth = *processor.getSynth();
        const Pattern& pattern = synth.getCurrentPattern();
        std::printf("pattern %d length %d shuffle %d cutoff %.4f resonance %.4f name %s\n", synth.currentPattern,
                    pattern.getLength(), pattern.getShuffle(),
                    static_cast<double>(processor.parameterObjects[kParameterIndexCutoff]->getValue()),
                    static_cast<double>(processor.parameterObjects[kParameterIndexResonance]->getValue()),
                    processor.getPatternName(synth.currentPattern).toRawUTF8());
        return 0;
    }
    return usage(argv[0]);
}
