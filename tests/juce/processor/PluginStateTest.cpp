// The plug-in state: the written bytes (the framework's tree writing of the same document, and
// by hand), byte-exact round trips, no host notifications on restore, hand-written
// documents of the older layout and with out-of-range values, and broken blocks.
#include "PluginProcessor.h"
#include "Synth303.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace
{
// Every test, and every case within a test, builds its own processor through this, so no restored
// or varied state carries over from one check to the next.
std::unique_ptr<PluginProcessor> makeProcessor()
{
    return std::make_unique<PluginProcessor>();
}

// The block starts empty and getStateInformation fills it. Comparing two such blocks with ==
// compares their bytes, which the round-trip and "unchanged" checks rely on.
juce::MemoryBlock stateOf(PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Hands the whole block to setStateInformation. Tests that need a shorter length or a null pointer
// call setStateInformation directly instead.
void restore(PluginProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// The framework's block layout built by hand: magic 0x21324356 little-endian, the text's
// byte count, the text.
juce::MemoryBlock blockOf(const std::string& xmlText)
{
    juce::MemoryBlock block;
    // The magic value's bytes in little-endian order, lowest byte first, matching what the written
    // state is checked to start with in WrittenDocumentOrder.
    const uint8_t magic[4] = { 0x56, 0x43, 0x32, 0x21 };
    block.append(magic, 4);
    // The count covers the text alone. Unlike the processor's own blocks, no trailing NUL follows
    // the text, so every hand-written document here is a block that ends exactly at its count.
    const uint32_t n = static_cast<uint32_t>(xmlText.size());
    // The count is split lowest byte first. For example, n = 300 gives the bytes 0x2C, 0x01, 0x00,
    // 0x00.
    const uint8_t count[4] = { static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 24) };
    block.append(count, 4);
    block.append(xmlText.data(), xmlText.size());
    return block;
}

// Wraps a literal document in the framework's block layout and restores it, so tests can state the
// XML text directly.
void restoreText(PluginProcessor& p, const std::string& xmlText)
{
    restore(p, blockOf(xmlText));
}

// Every saved field set away from its default.
void varyEverything(PluginProcessor& p, uint32_t seed)
{
    // A fixed seed gives the same varied state on every run. The different seeds used by the tests
    // give different values.
    std::mt19937 random(seed);
    // Yields multiples of 1/10000 in [0, 1]. For example, random() % 10001 == 2500 gives 0.25.
    auto unit = [&]() { return static_cast<float>(random() % 10001) / 10000.0f; };
    for (int i = 0; i < kParameterCount; ++i)
    {
        // The two-valued parameters are set to their upper end rather than to a random point
        // between their two values.
        const bool twoValued = i == kParameterIndexWaveform || i == kParameterIndexDistortMode;
        p.parameterObjects[i]->setValue(twoValued ? 1.0f : unit());
    }
    p.uiWidth = 1131;
    p.uiHeight = 777;
    // The quote and angle brackets make writing and reading go through XML escaping.
    p.LastSkinName = "Night \"Acid\" <skin>.zel3skin";
    p.MidiMode = 1;
    p.SyncMode = 0;
    p.MidiOutput = 1;
    p.UseVibrato = 1;
    p.VCAClicks = 0;
    p.VCANoise = 1;
    p.DefectSlide = 1;
    p.DefectAccent = 1;
    p.Oversampling = 3;
    p.VCOMode = 2;
    p.OutputClipping = 0;
    p.PatternLock = 1;
    // currentPattern lives on the synth, yet it is saved as the root's CurrentPattern attribute.
    p.getSynth()->currentPattern = 77;
    p.PatternKnob = 3.25f;
    p.ShowSticker = 0;
    p.VCOPhaseReset = 1;
    p.ImprovedEmulation = 0;
    p.ResoTrim = 0.125;
    // legacyValues[16] is what the state writes as VCFTrim. The round-trip test reads it back
    // through b->VCFTrim.
    p.legacyValues[16] = 0.875;
    p.GateTrim = 0.3;
    p.TuningTrim = 0.7;
    p.TuningMode = 1;
    // legacyValues[15], [17] and [18] are written as BassBoost, TrebleBoost and Pregain, as the
    // tree-built reference below shows.
    p.legacyValues[15] = 0.1;
    p.legacyValues[17] = 0.9;
    p.legacyValues[18] = 0.45;
    p.EmulationEngine = 7;
    p.ProgrammingMode = 1;
    p.useMTS = 1;
    p.Tempo = 133.3;
    for (int i = 0; i < 128; ++i)
    {
        Pattern& pattern = p.getSynth()->patternBank[i];
        // The header packs the length (1 to 64) in the low bits, the shuffle (0 to 255) in bits 8
        // to 15, and the optional triplet bit. For example, length 12, shuffle 5 and triplet give
        // 12 | 5 << 8 | kTripletBit.
        pattern.header = static_cast<uint32_t>(1 + random() % 64) | (static_cast<uint32_t>(random() % 256) << 8)
                         | ((random() & 1) ? Pattern::kTripletBit : 0u);
        for (int j = 0; j < 64; ++j)
        {
            // Pitches cover the whole int8 range, from -128 to 127.
            pattern.steps[j].pitch = static_cast<int8_t>(static_cast<int>(random() % 256) - 128);
            // Only the low five flag bits are set here.
            pattern.steps[j].flags = static_cast<uint8_t>(random() & 0x1F);
        }
        // Controller entries run from -1 to 128, and key entries below run from -1 to 998.
        p.MidiCCMap[i] = static_cast<int>(random() % 130) - 1;
        p.MidiKeyMap[i] = static_cast<int>(random() % 1000) - 1;
        // Every tuning value is at least 5 + i, well above the range a restore refuses, so the
        // table round-trips untouched.
        p.TuningTable[i] = 5.0 + unit() * 10000.0 + i;
        // Every third name stays empty and the others carry a two-byte UTF-8 character. This
        // exercises both empty attributes and multibyte text.
        p.PatternNames[i] = i % 3 == 0 ? juce::String() : juce::String(juce::CharPointer_UTF8("/patterns/\xc3\xa4" "cid ")) + juce::String(i) + ".pat";
    }
    auto& r = p.AdvancedRandom;
    // The pointers follow the writer's attribute order for AdvancedRandom.
    int* fields[] = { &r.patLength, &r.upperRange, &r.lowerRange, &r.upperRange2, &r.lowerRange2, &r.noteDensity,
                      &r.gateDensity, &r.slideDensity, &r.accentDensity, &r.fixedScale, &r.randomizeNote,
                      &r.randomizeGate, &r.randomizeSlide, &r.randomizeAccent, &r.root, &r.mode, &r.seed, &r.apply };
    // The eighteen fields get 3, 4, … 20, so each is distinct and non-zero; apply ends up as 20.
    int v = 3;
    for (int* f : fields)
        *f = v++;
    // k * 5 % 3 is 0 only for k = 0, 3, 6 and 9, so exactly those four notes are allowed.
    for (int k = 0; k < 12; ++k)
        r.scale[k] = (k * 5) % 3 == 0 ? 1 : 0;
}

// Counts every notification the processor sends to the host side.
class HostSpy : public juce::AudioProcessorListener
{
public:
    // Each parameter-change callback from the processor adds one here, whatever the parameter or
    // value.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++processorChanges; }
    int parameterChanges = 0;
    // Counts the processor-level change callbacks (audioProcessorChanged).
    int processorChanges = 0;
};
} // namespace

// Writes a fully varied state, restores it into a new processor and writes again. Byte equality
// shows that every written field comes back exactly, including how doubles are formatted.
TEST(PluginState, FullyVariedStateRoundTripsByteForByte)
{
    auto a = makeProcessor();
    varyEverything(*a, 42);
    const juce::MemoryBlock first = stateOf(*a);

    auto b = makeProcessor();
    restore(*b, first);
    const juce::MemoryBlock second = stateOf(*b);
    EXPECT_EQ(first, second);

    // A few fields checked directly as well, steps beyond the length included.
    EXPECT_EQ(std::memcmp(a->getSynth()->patternBank, b->getSynth()->patternBank, 128 * sizeof(Pattern)), 0);
    // 77 lies inside the 0 to 127 range that restore clamps CurrentPattern to, so it survives
    // unchanged.
    EXPECT_EQ(b->getSynth()->currentPattern, 77);
    EXPECT_EQ(b->AdvancedRandom.apply, a->AdvancedRandom.apply);
    // Compares the whole struct's bytes, the twelve scale flags included, not just the named
    // fields.
    EXPECT_EQ(std::memcmp(&a->AdvancedRandom, &b->AdvancedRandom, sizeof(::AdvancedRandom)), 0);
    EXPECT_EQ(b->LastSkinName, a->LastSkinName);
    EXPECT_EQ(b->PatternNames[5], a->PatternNames[5]);
    EXPECT_DOUBLE_EQ(b->Tempo, 133.3);
    EXPECT_FLOAT_EQ(b->PatternKnob, 3.25f);
    // varyEverything set legacyValues[16]. The restored value appears as VCFTrim, because reading
    // VCFTrim sets both that field and legacyValues[16].
    EXPECT_DOUBLE_EQ(b->VCFTrim, 0.875);
    for (int i = 0; i < 128; ++i)
        EXPECT_DOUBLE_EQ(b->TuningTable[i], a->TuningTable[i]);
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(b->parameterObjects[i]->getValue(), a->parameterObjects[i]->getValue()) << i;
}

TEST(PluginState, RestoreLeavesTheSequencerAndFlagsAndHandsTheTuningToTheVoice)
{
    auto a = makeProcessor();
    varyEverything(*a, 3);
    const juce::MemoryBlock block = stateOf(*a);

    auto b = makeProcessor();
    // running is set and patternChanged cleared before the restore, so any change the restore made
    // to either would show after it.
    b->getSynth()->running = 1;
    b->patternChanged = 0;
    restore(*b, block);
    EXPECT_EQ(b->getSynth()->running, 1);
    EXPECT_EQ(b->patternChanged, 0);
    for (int i = 0; i < 128; ++i)
        EXPECT_DOUBLE_EQ(b->getSynth()->altPitchTable[i], a->TuningTable[i]);

    // Without a "TuningTable" element the processor's own table still reaches the voice.
    auto c = makeProcessor();
    // The document below has no TuningTable element. The 432 Hz entry still reaches the voice, so
    // the copy happens on every restore, not only when the element is read.
    c->TuningTable[69] = 432.0;
    restoreText(*c, "<ZEL3PLUGINSETTINGS/>");
    EXPECT_DOUBLE_EQ(c->getSynth()->altPitchTable[69], 432.0);
}

TEST(PluginState, WrittenDocumentOrder)
{
    auto p = makeProcessor();
    const juce::MemoryBlock block = stateOf(*p);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    // The block must hold more than the 8-byte header, so reading the first bytes and parsing
    // below stay in bounds.
    ASSERT_GT(block.getSize(), 8u);
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    // The written bytes must be accepted by the framework's own binary reader.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("ZEL3PLUGINSETTINGS"));

    const char* rootOrder[] = { "uiWidth", "uiHeight", "LastSkinName", "MidiMode", "SyncMode", "MidiOutput",
                                "UseVibrato", "VCAClicks", "VCANoise", "DefectSlide", "DefectAccent", "Oversampling",
                                "VCOMode", "OutputClipping", "PatternLock", "CurrentPattern", "PatternKnob",
                                "ShowSticker", "VCOPhaseReset", "ImprovedEmulation", "ResoTrim", "VCFTrim",
                                "GateTrim", "TuningTrim", "TuningMode", "BassBoost", "TrebleBoost", "Pregain",
                                "EmulationEngine", "ProgrammingMode", "useMTS", "Tempo" };
    // Exactly 32 root attributes in this order. The parameters go into a child element, not onto
    // the root.
    ASSERT_EQ(xml->getNumAttributes(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(xml->getAttributeName(i), rootOrder[i]);

    // One Parameters element, 128 patterns and 5 trailing elements make 134 children.
    ASSERT_EQ(xml->getNumChildElements(), 1 + 128 + 5);
    EXPECT_TRUE(xml->getChildElement(0)->hasTagName("Parameters"));
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(xml->getChildElement(0)->getAttributeName(i), kParameterIds[i]);
    // Child 1 is pattern 0 because child 0 is Parameters.
    const auto* p0 = xml->getChildElement(1);
    EXPECT_TRUE(p0->hasTagName("zel3pattern0"));
    EXPECT_EQ(p0->getAttributeName(0), "triplet");
    EXPECT_EQ(p0->getAttributeName(1), "length");
    EXPECT_EQ(p0->getAttributeName(2), "shuffle");
    // All 64 steps are written whatever the pattern's length.
    ASSERT_EQ(p0->getNumChildElements(), 64);
    const auto* s63 = p0->getChildElement(63);
    EXPECT_TRUE(s63->hasTagName("step63"));
    const char* stepOrder[] = { "pitch", "gate", "down", "up", "accent", "slide" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s63->getAttributeName(i), stepOrder[i]);
    // Pattern 127 is child 128, one past its index because of the leading Parameters element.
    EXPECT_TRUE(xml->getChildElement(128)->hasTagName("zel3pattern127"));
    const char* tail[] = { "MidiCCMap", "MidiKeyMap", "TuningTable", "AdvancedRandom", "PatternNames" };
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(xml->getChildElement(129 + i)->hasTagName(tail[i]));
    const auto* random = xml->getChildByName("AdvancedRandom");
    // apply is the 18th AdvancedRandom attribute (index 17), and scale follows it at index 18.
    EXPECT_EQ(random->getAttributeName(17), "apply");
    EXPECT_EQ(random->getAttributeName(18), "scale");
    // Note k travels in bit 12 - k, so all twelve notes set bits 1 to 12: 8190.
    EXPECT_EQ(random->getIntAttribute("scale"), 8190);   // all 12 notes allowed
    EXPECT_EQ(xml->getChildByName("PatternNames")->getAttributeName(127), "PatternName127");
    // A new processor's controller entries hold -1.
    EXPECT_EQ(xml->getChildByName("MidiCCMap")->getIntAttribute("cc5"), -1);
}

TEST(PluginState, RestoreSendsTheHostNothing)
{
    auto a = makeProcessor();
    varyEverything(*a, 7);
    const juce::MemoryBlock block = stateOf(*a);

    auto b = makeProcessor();
    HostSpy spy;
    // The spy is attached only for the restore, so it counts exactly the notifications sent during
    // it.
    b->addListener(&spy);
    restore(*b, block);
    b->removeListener(&spy);
    EXPECT_EQ(spy.parameterChanges, 0);
    EXPECT_EQ(spy.processorChanges, 0);
    // The value is still applied even though no notification was sent.
    EXPECT_EQ(b->parameterObjects[kParameterIndexCutoff]->getValue(), a->parameterObjects[kParameterIndexCutoff]->getValue());
}

TEST(PluginState, HandWrittenDocumentTakesDefaultsAndClamps)
{
    auto p = makeProcessor();
    // SyncMode is set to 1 before a document that lacks it. Reading 0 afterwards shows an absent
    // attribute takes its read default instead of keeping the current value.
    p->SyncMode = 1;
    p->MidiCCMap[3] = 9;
    p->MidiCCMap[4] = 10;
    // Pattern 3 has no element in the document, so its header of 5 must survive.
    Pattern& untouched = p->getSynth()->patternBank[3];
    untouched.header = 5;
    // Steps 1 and 2 get flags that the document partly overrides. The tie bit has no attribute, so
    // it shows which bits a restore keeps.
    p->getSynth()->patternBank[0].steps[1].pitch = 11;
    p->getSynth()->patternBank[0].steps[1].flags = kStepTie | kStepUp;
    p->getSynth()->patternBank[0].steps[2].pitch = 22;
    p->getSynth()->patternBank[0].steps[2].flags = kStepSlide;
    // The document has no Parameters element, so the parameter objects must keep this value.
    const float cutoffBefore = p->parameterObjects[kParameterIndexCutoff]->getValue();

    // CurrentPattern -3 is clamped to 0. Cutoff and ParameterNN on the root are the older layout
    // and land in legacyValues. Pattern 0 gets length 0 (raised to 1), shuffle 300 and triplet 3.
    restoreText(*p, R"(<?xml version="1.0" encoding="UTF-8"?>
<ZEL3PLUGINSETTINGS CurrentPattern="-3" Cutoff="0.3" Parameter20="0.7" Parameter200="0.25"
    VCFTrim="0.625" EmulationEngine="12" Tempo="99.5">
  <zel3pattern0 length="0" shuffle="300" triplet="3">
    <step1 pitch="-1" up="0" slide="1"/>
    <step2 pitch="300" gate="0" accent="1"/>
  </zel3pattern0>
  <zel3pattern1 length="100" triplet="2"/>
  <midicc><midicc3 controller="21"/><midicc4 controller="22"/></midicc>
  <MidiCCMap cc4="5"/>
  <AdvancedRandom scale="4097" apply="1"/>
</ZEL3PLUGINSETTINGS>)");

    EXPECT_EQ(p->getSynth()->currentPattern, 0);
    EXPECT_EQ(p->SyncMode, 0);               // absent: 0, not the constructor's 1
    EXPECT_EQ(p->VCAClicks, 1);
    EXPECT_EQ(p->EmulationEngine, 12);       // stored as read
    EXPECT_DOUBLE_EQ(p->Tempo, 99.5);
    EXPECT_DOUBLE_EQ(p->VCFTrim, 0.625);
    // Reading VCFTrim writes the same value into legacyValues[16].
    EXPECT_DOUBLE_EQ(p->legacyValues[16], 0.625);
    EXPECT_DOUBLE_EQ(p->legacyValues[0], 0.5);    // "Tuning" absent: its default
    EXPECT_DOUBLE_EQ(p->legacyValues[1], 0.3);
    EXPECT_DOUBLE_EQ(p->legacyValues[9], 0.5);    // "Drive" default
    // ParameterNN attributes go straight to legacyValues[NN]: 20 and 200 here.
    EXPECT_DOUBLE_EQ(p->legacyValues[20], 0.7);
    EXPECT_DOUBLE_EQ(p->legacyValues[200], 0.25);
    EXPECT_EQ(p->parameterObjects[kParameterIndexCutoff]->getValue(), cutoffBefore);   // no "Parameters"

    const Pattern& p0 = p->getSynth()->patternBank[0];
    // Length 0 is raised to 1, shuffle 300 & 0xFF is 44, and triplet 3 sets the bit.
    EXPECT_EQ(p0.header, 1u | (44u << 8) | Pattern::kTripletBit);
    EXPECT_EQ(p0.steps[1].pitch, -1);
    // Step 1 keeps its tie bit, loses up (up="0"), gains slide, and has gate set because gate is
    // absent.
    EXPECT_EQ(p0.steps[1].flags, kStepTie | kStepGate | kStepSlide);   // gate defaults to 1, up cleared
    EXPECT_EQ(p0.steps[2].pitch, 44);                                  // 300 & 0xFF
    // Step 2 had slide set before the restore. Slide is absent here, so it is cleared, leaving
    // only accent because gate="0".
    EXPECT_EQ(p0.steps[2].flags, kStepAccent);
    EXPECT_EQ(p0.steps[0].flags, kStepGate);                           // no element: as it was
    // Length 100 is held at 64, shuffle is absent (0), and triplet 2 leaves the bit clear while 3
    // set it.
    EXPECT_EQ(p->getSynth()->patternBank[1].header, 64u);              // 100 -> 64, triplet 2 clears
    EXPECT_EQ(p->getSynth()->patternBank[3].header, 5u);               // no element: as it was

    // With MidiCCMap present, the midicc element's controller 21 for entry 3 is ignored, and
    // entries MidiCCMap leaves out become -1.
    EXPECT_EQ(p->MidiCCMap[3], -1);   // "MidiCCMap" wins where both exist (its default -1)
    EXPECT_EQ(p->MidiCCMap[4], 5);
    EXPECT_EQ(p->AdvancedRandom.apply, 1);
    // Attributes absent from AdvancedRandom read as 0.
    EXPECT_EQ(p->AdvancedRandom.seed, 0);
    // 4097 is bit 12 plus bit 0. Bit 12 allows note 0, and bit 0 carries nothing.
    EXPECT_EQ(p->AdvancedRandom.scale[0], 1);
    for (int k = 1; k < 12; ++k)
        EXPECT_EQ(p->AdvancedRandom.scale[k], 0) << k;
}

TEST(PluginState, OlderMapsParametersAndOtherClamps)
{
    auto p = makeProcessor();
    p->MidiCCMap[5] = 9;
    p->MidiCCMap[6] = 10;
    // Every parameter is moved to 0.9 first, so a parameter the element leaves out can be seen
    // taking its default rather than staying at 0.9.
    for (int i = 0; i < kParameterCount; ++i)
        p->parameterObjects[i]->setValue(0.9f);
    // CurrentPattern 300 is above the bank and is clamped to 127. The Parameters element here uses
    // kParameter-prefixed names, with an out-of-range Volume and a Decay that is not a number.
    restoreText(*p, R"(<ZEL3PLUGINSETTINGS CurrentPattern="300">
  <Parameters kParameterCutoff="0.25" kParameterVolume="7" kParameterDecay="nan"/>
  <midicc><midicc5 controller="3"/><midicc6/></midicc>
  <TuningTable note0="100.5" note1="-4" note2="0"/>
  <AdvancedRandom scale="8191"/>
</ZEL3PLUGINSETTINGS>)");
    EXPECT_EQ(p->getSynth()->currentPattern, 127);
    EXPECT_EQ(p->MidiCCMap[5], 3);
    // midicc6 has no controller attribute, so its entry becomes -1 rather than keeping 10.
    EXPECT_EQ(p->MidiCCMap[6], -1);   // an entry without its attribute takes the default
    EXPECT_EQ(p->MidiCCMap[7], -1);
    const float expected[kParameterCount] = { 0.5f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f,
                                              1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.2f, 0.1f };
    // Two-valued parameters round 0.5 to their upper value; Volume 7 is held at 1.
    for (int i = 0; i < kParameterCount; ++i)
    {
        if (i == kParameterIndexWaveform || i == kParameterIndexDistortMode)
            continue;
        EXPECT_FLOAT_EQ(p->parameterObjects[i]->getValue(), expected[i]) << kParameterIds[i];
    }
    EXPECT_DOUBLE_EQ(p->TuningTable[0], 100.5);
    // -4 and 0 are refused. The entries they would replace, which are above 8, stay in place.
    EXPECT_GT(p->TuningTable[1], 8.0);   // unplayable frequencies keep the entry they replace
    EXPECT_GT(p->TuningTable[2], 8.0);
    // 8191 sets bits 0 to 12. Bit 0 is ignored, and bits 1 to 12 allow all twelve notes.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(p->AdvancedRandom.scale[k], 1);
}

TEST(PluginState, BrokenBlocksChangeNothing)
{
    auto p = makeProcessor();
    varyEverything(*p, 99);
    const juce::MemoryBlock before = stateOf(*p);
    // Each check writes the whole state again and compares its bytes with the state from before
    // any broken restore.
    auto unchanged = [&](const char* what) { EXPECT_EQ(stateOf(*p), before) << what; };

    juce::MemoryBlock badMagic(before);
    // Flipping the low bit of the first magic byte leaves the rest of the block intact, so only
    // the magic check can reject it.
    static_cast<uint8_t*>(badMagic.getData())[0] ^= 0x01;
    restore(*p, badMagic);
    unchanged("bad magic");

    // The cuts cover an empty buffer, a partial magic, the bare header, one byte of text, and cuts
    // in the middle and near the end. Each is shorter than the count the header claims.
    for (size_t cut : { size_t(0), size_t(3), size_t(8), size_t(9), size_t(100), before.getSize() / 2, before.getSize() - 2 })
    {
        p->setStateInformation(before.getData(), static_cast<int>(cut));
        unchanged("truncated");
    }
    // Cut anywhere in the root's start tag (the block's own count still says the full length).
    for (size_t cut = 9; cut < 700; cut += 7)
        p->setStateInformation(before.getData(), static_cast<int>(cut));
    unchanged("cut inside the root's start tag");

    juce::MemoryBlock zeroCount(before);
    // A zero count with the full text still present must not yield a restore.
    std::memset(static_cast<uint8_t*>(zeroCount.getData()) + 4, 0, 4);
    restore(*p, zeroCount);
    unchanged("count 0");

    // A well-formed document with any other root tag is ignored, even though its CurrentPattern
    // would be valid.
    restoreText(*p, "<OTHERSETTINGS CurrentPattern=\"3\"/>");
    unchanged("other root tag");
    // The start tag is never closed, so the text does not parse.
    restoreText(*p, "<ZEL3PLUGINSETTINGS CurrentPattern=\"3\"");
    unchanged("text that does not parse");

    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round)
    {
        // Blocks of 0 to 599 random bytes. Even rounds of more than 8 bytes get the right magic,
        // so those reach the count and text checks.
        std::vector<uint8_t> bytes(random() % 600);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        if (round % 2 == 0 && bytes.size() > 8)
        {
            const uint8_t magic[4] = { 0x56, 0x43, 0x32, 0x21 };
            std::memcpy(bytes.data(), magic, 4);
        }
        p->setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
    }
    unchanged("random bytes");
    // A null pointer with a non-zero size must be rejected before anything is read.
    p->setStateInformation(nullptr, 100);
    unchanged("no data");
}

TEST(PluginState, WindowSizeIsHeldToTheLargestWindow)
{
    const struct
    {
        const char* width;
        const char* height;
        int expectedWidth, expectedHeight;
    } cases[] = {
        { "200000", "414", 4096, 414 },   // the damaged session of the report
        { "-7", "99999", 0, 4096 },
        { "1508", "552", 1508, 552 },     // sizes the panel uses stay as they are
        { "754", "276", 754, 276 },
        { "0", "0", 0, 0 },
        { "4096", "4097", 4096, 4096 },
    };
    // Each case uses a new processor, so each clamp is seen on its own.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        auto p = makeProcessor();
        restoreText(*p, std::string("<ZEL3PLUGINSETTINGS uiWidth=\"") + c.width + "\" uiHeight=\"" + c.height
                            + "\" CurrentPattern=\"9\"/>");
        // Sizes are held to the range 0 to 4096: 200000 gives 4096, -7 gives 0, and 4097 gives
        // 4096.
        EXPECT_EQ(p->uiWidth, c.expectedWidth);
        EXPECT_EQ(p->uiHeight, c.expectedHeight);
        // A clamped size does not stop the rest of the document from being read.
        EXPECT_EQ(p->getSynth()->currentPattern, 9);   // the rest of the document still counts
    }
}

// A number that is not finite takes the setting's default, as a missing one does; the state
// written afterwards holds the default again (writing NaN was undefined behaviour).
TEST(PluginState, NumbersThatAreNotFiniteTakeTheirDefaults)
{
    for (const char* bad : { "nan", "inf", "-inf", "NaN" })
    {
        SCOPED_TRACE(bad);
        auto p = makeProcessor();
        restoreText(*p, std::string("<ZEL3PLUGINSETTINGS Tempo=\"") + bad + "\" PatternKnob=\"" + bad + "\" ResoTrim=\""
                            + bad + "\" CurrentPattern=\"9\"/>");
        // These are the same values an absent attribute gives: Tempo 120, PatternKnob 0 and
        // ResoTrim 0.5.
        EXPECT_EQ(p->Tempo, 120.0);
        EXPECT_EQ(p->PatternKnob, 0.0f);
        EXPECT_EQ(p->ResoTrim, 0.5);
        EXPECT_EQ(p->getSynth()->currentPattern, 9);

        juce::MemoryBlock written;
        p->getStateInformation(written);
        const auto xml = juce::AudioProcessor::getXmlFromBinary(written.getData(), static_cast<int>(written.getSize()));
        ASSERT_NE(xml, nullptr);
        // The default tempo is written with a decimal part, as "120.0".
        EXPECT_EQ(xml->getStringAttribute("Tempo"), "120.0");
    }
}

// An exponent of ten digits or more (after its leading zeros) puts a number beyond a double's
// range: infinite, which takes the default, or zero. The framework's number reader would
// overflow an int on it. Read the same through the flat reader and through the framework's
// tree (a document with an entity subset).
TEST(PluginState, ExponentsOfTenDigitsOrMoreAreBeyondRange)
{
    struct Case { const char* text; double resoTrim; };
    // An exponent too large gives infinity, which falls back to the default of 0.5. One too
    // negative gives 0. For example, 7e0000000000001 is 7e1, which is 70, and 0.25e1 is 2.5 with
    // the rest ignored.
    const Case cases[] = {
        { "1e9999999999", 0.5 },                  // infinite: the default
        { "3e2147483648", 0.5 },
        { "1e1000000000", 0.5 },
        { "-2.5E+00000000012345678901", 0.5 },    // minus infinite
        { "1e-99999999999", 0.0 },
        { "4E-2147483649", 0.0 },
        { "7e0000000000001", 70.0 },              // leading zeros do not count
        { "0.25e1e99999999999", 2.5 },            // the number ends at its first exponent
    };
    // Each case is read twice: once as plain text, and once behind a DOCTYPE with an entity
    // subset, which goes through the framework's tree.
    for (const char* prefix : { "", "<!DOCTYPE d [<!ENTITY e \"1\">]>" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(prefix) + c.text);
            auto p = makeProcessor();
            restoreText(*p, std::string(prefix) + "<ZEL3PLUGINSETTINGS ResoTrim=\"" + c.text + "\" CurrentPattern=\"9\"/>");
            EXPECT_EQ(p->ResoTrim, c.resoTrim);
            EXPECT_EQ(p->getSynth()->currentPattern, 9);
        }
    }
}

TEST(PluginState, TextThatIsNotUtf8IsReadAsLatin1)
{
    // A damaged or foreign block: names in Latin-1 and an overlong NUL. The framework's own
    // reader would copy these bytes past its buffer; here every byte is one character.
    auto p = makeProcessor();
    // 0xE0 and 0xE9 do not start valid UTF-8 sequences here, and 0xC0 0x80 is an overlong NUL.
    restoreText(*p, "<ZEL3PLUGINSETTINGS LastSkinName=\"Voil\xE0.zel3skin\" CurrentPattern=\"5\">"
                    "<PatternNames PatternName0=\"/p/caf\xE9.pat\" PatternName1=\"a\xC0\x80z\"/>"
                    "</ZEL3PLUGINSETTINGS>");
    // Each byte becomes the character of the same value. 0xE0 becomes U+00E0, held as the UTF-8
    // bytes C3 A0.
    EXPECT_EQ(p->LastSkinName, juce::String(juce::CharPointer_UTF8("Voil\xC3\xA0.zel3skin")));
    EXPECT_EQ(p->PatternNames[0], juce::String(juce::CharPointer_UTF8("/p/caf\xC3\xA9.pat")));
    // 0xC0 becomes U+00C0 (C3 80) and 0x80 becomes U+0080 (C2 80), so no NUL enters the name.
    EXPECT_EQ(p->PatternNames[1], juce::String(juce::CharPointer_UTF8("a\xC3\x80\xC2\x80z")));
    EXPECT_EQ(p->getSynth()->currentPattern, 5);

    // written out again as UTF-8, the names come back unchanged
    auto q = makeProcessor();
    // The state written by p is valid UTF-8, so a second processor reads back the same characters.
    restore(*q, stateOf(*p));
    EXPECT_EQ(q->LastSkinName, p->LastSkinName);
    EXPECT_EQ(q->PatternNames[0], p->PatternNames[0]);
    EXPECT_EQ(q->PatternNames[1], p->PatternNames[1]);

    // well-formed UTF-8 is read as it is
    restoreText(*p, "<ZEL3PLUGINSETTINGS LastSkinName=\"Voil\xC3\xA0 \xF0\x9F\x8E\xB9\"/>");
    EXPECT_EQ(p->LastSkinName, juce::String(juce::CharPointer_UTF8("Voil\xC3\xA0 \xF0\x9F\x8E\xB9")));
}

TEST(PluginState, ScaleAttributePacksNoteKIntoBit12MinusK)
{
    // Note flag k travels in bit 12 - k; bit 0 carries nothing.
    struct Case { int scale; uint16_t allowedNotes; };   // bit k of allowedNotes: note k
    // For example, 2 sets only bit 1, which is note 12 - 1 = 11, so the mask is 0x0800.
    const Case cases[] = {
        { 8190, 0x0FFF },   // bits 1..12: all twelve notes
        { 4096, 0x0001 },   // bit 12 only: note 0
        { 4097, 0x0001 },   // bit 0 ignored
        { 1, 0x0000 },
        { 2, 0x0800 },      // bit 1: note 11
        { 2730, 0x0AAA },   // bits 11, 9, 7, 5, 3, 1: notes 1, 3, 5, 7, 9, 11
        { 5460, 0x0555 },   // bits 12, 10, 8, 6, 4, 2: notes 0, 2, 4, 6, 8, 10
        { 0, 0x0000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        auto p = makeProcessor();
        restoreText(*p, "<ZEL3PLUGINSETTINGS><AdvancedRandom scale=\"" + std::to_string(c.scale) + "\"/></ZEL3PLUGINSETTINGS>");
        // Bit k of allowedNotes is compared with scale[k].
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(p->AdvancedRandom.scale[k], (c.allowedNotes >> k) & 1) << "note " << k;

        // Written back, the value has bit 0 clear.
        const juce::MemoryBlock block = stateOf(*p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
        ASSERT_NE(xml, nullptr);
        // Writing packs only notes 0 to 11 into bits 12 to 1, so bit 0 is always clear. 4097 is
        // written back as 4096, and 1 as 0.
        EXPECT_EQ(xml->getChildByName("AdvancedRandom")->getIntAttribute("scale"), c.scale & ~1);
    }
}

TEST(PluginState, EmptyParametersElementSetsEveryDefault)
{
    auto p = makeProcessor();
    // Every parameter is moved to 0.9 first, so an empty element is seen to reset all of them
    // rather than leave them as they were.
    for (int i = 0; i < kParameterCount; ++i)
        p->parameterObjects[i]->setValue(0.9f);
    restoreText(*p, "<ZEL3PLUGINSETTINGS><Parameters/></ZEL3PLUGINSETTINGS>");
    // The last three defaults differ from the midpoint: 0.0, 0.2 and 0.1.
    const float expected[kParameterCount] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                              0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.2f, 0.1f };
    for (int i = 0; i < kParameterCount; ++i)
    {
        if (i == kParameterIndexWaveform || i == kParameterIndexDistortMode)
            continue;   // two-valued: 0.5 lands on one of its two values
        EXPECT_FLOAT_EQ(p->parameterObjects[i]->getValue(), expected[i]) << kParameterIds[i];
    }
}

TEST(PluginState, OlderControllerElementAloneChangesOnlyItsEntries)
{
    struct Case { const char* name; const char* document; int cc5; int cc6; int cc7; };
    // Alone, midicc changes only the entries it names. When MidiCCMap is present, in either text
    // order, it sets every entry, and the entries it leaves out become -1.
    const Case cases[] = {
        { "only midicc", "<ZEL3PLUGINSETTINGS><midicc><midicc6 controller=\"3\"/></midicc></ZEL3PLUGINSETTINGS>", 9, 3, 11 },
        { "midicc and MidiCCMap",
          "<ZEL3PLUGINSETTINGS><midicc><midicc5 controller=\"1\"/><midicc6 controller=\"3\"/></midicc>"
          "<MidiCCMap cc6=\"8\"/></ZEL3PLUGINSETTINGS>",
          -1, 8, -1 },
        { "MidiCCMap before midicc in the text",
          "<ZEL3PLUGINSETTINGS><MidiCCMap cc6=\"8\"/><midicc><midicc6 controller=\"3\"/></midicc></ZEL3PLUGINSETTINGS>",
          -1, 8, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = makeProcessor();
        // All three entries start away from -1, so both a kept value and a reset are visible.
        p->MidiCCMap[5] = 9;
        p->MidiCCMap[6] = 10;
        p->MidiCCMap[7] = 11;
        restoreText(*p, c.document);
        EXPECT_EQ(p->MidiCCMap[5], c.cc5);
        EXPECT_EQ(p->MidiCCMap[6], c.cc6);
        EXPECT_EQ(p->MidiCCMap[7], c.cc7);
    }
}

namespace
{
// The document built as the framework's XML tree and stored with its copyXmlToBinary: what
// the state's bytes must be (the writer produces the text directly).
juce::MemoryBlock stateThroughTheFrameworksTree(PluginProcessor& p)
{
    // Joins a prefix and an index, for example "step" and 63 give "step63".
    auto indexed = [](const char* prefix, int i) { return juce::String(prefix) + juce::String(i); };
    juce::XmlElement root("ZEL3PLUGINSETTINGS");
    root.setAttribute("uiWidth", p.uiWidth);
    root.setAttribute("uiHeight", p.uiHeight);
    root.setAttribute("LastSkinName", p.LastSkinName);
    // Parameters is created before any pattern, so it is child 0, while the root attributes set
    // after it keep their own order.
    auto* parameterElement = root.createNewChildElement("Parameters");
    for (int i = 0; i < kParameterCount; ++i)
        parameterElement->setAttribute(kParameterIds[i], static_cast<double>(p.parameterObjects[i]->getValue()));
    // Listed in the order the root attributes must appear, from MidiMode to CurrentPattern.
    const std::pair<const char*, int> settings[] = {
        { "MidiMode", p.MidiMode }, { "SyncMode", p.SyncMode }, { "MidiOutput", p.MidiOutput },
        { "UseVibrato", p.UseVibrato }, { "VCAClicks", p.VCAClicks }, { "VCANoise", p.VCANoise },
        { "DefectSlide", p.DefectSlide }, { "DefectAccent", p.DefectAccent }, { "Oversampling", p.Oversampling },
        { "VCOMode", p.VCOMode }, { "OutputClipping", p.OutputClipping }, { "PatternLock", p.PatternLock },
        { "CurrentPattern", p.getSynth()->currentPattern } };
    for (const auto& [name, value] : settings)
        root.setAttribute(name, value);
    root.setAttribute("PatternKnob", static_cast<double>(p.PatternKnob));
    root.setAttribute("ShowSticker", p.ShowSticker);
    root.setAttribute("VCOPhaseReset", p.VCOPhaseReset);
    root.setAttribute("ImprovedEmulation", p.ImprovedEmulation);
    root.setAttribute("ResoTrim", p.ResoTrim);
    // legacyValues[16], [15], [17] and [18] are written under the names VCFTrim, BassBoost,
    // TrebleBoost and Pregain.
    root.setAttribute("VCFTrim", p.legacyValues[16]);
    root.setAttribute("GateTrim", p.GateTrim);
    root.setAttribute("TuningTrim", p.TuningTrim);
    root.setAttribute("TuningMode", p.TuningMode);
    root.setAttribute("BassBoost", p.legacyValues[15]);
    root.setAttribute("TrebleBoost", p.legacyValues[17]);
    root.setAttribute("Pregain", p.legacyValues[18]);
    root.setAttribute("EmulationEngine", p.EmulationEngine);
    root.setAttribute("ProgrammingMode", p.ProgrammingMode);
    root.setAttribute("useMTS", p.useMTS);
    root.setAttribute("Tempo", p.Tempo);
    for (int i = 0; i < 128; ++i)
    {
        const Pattern& pattern = p.getSynth()->patternBank[i];
        auto* e = root.createNewChildElement(indexed("zel3pattern", i));
        // The header is split back into its three attributes. For example, 12 | 5 << 8 |
        // kTripletBit gives triplet 1, length 12 and shuffle 5.
        e->setAttribute("triplet", (pattern.header & Pattern::kTripletBit) ? 1 : 0);
        e->setAttribute("length", static_cast<int>(pattern.header & Pattern::kLengthMask));
        e->setAttribute("shuffle", static_cast<int>((pattern.header >> 8) & 0xFF));
        // All 64 steps are written, with five flag attributes each. No other flag bit gets an
        // attribute.
        for (int j = 0; j < 64; ++j)
        {
            const PatternStep& step = pattern.steps[j];
            auto* s = e->createNewChildElement(indexed("step", j));
            s->setAttribute("pitch", static_cast<int>(step.pitch));
            s->setAttribute("gate", (step.flags & kStepGate) ? 1 : 0);
            s->setAttribute("down", (step.flags & kStepDown) ? 1 : 0);
            s->setAttribute("up", (step.flags & kStepUp) ? 1 : 0);
            s->setAttribute("accent", (step.flags & kStepAccent) ? 1 : 0);
            s->setAttribute("slide", (step.flags & kStepSlide) ? 1 : 0);
        }
    }
    auto* cc = root.createNewChildElement("MidiCCMap");
    auto* keys = root.createNewChildElement("MidiKeyMap");
    auto* tuning = root.createNewChildElement("TuningTable");
    // The three elements are filled in one loop, but each keeps its own attribute order from 0 to
    // 127.
    for (int i = 0; i < 128; ++i)
    {
        cc->setAttribute(indexed("cc", i), p.MidiCCMap[i]);
        keys->setAttribute(indexed("key", i), p.MidiKeyMap[i]);
        tuning->setAttribute(indexed("note", i), p.TuningTable[i]);
    }
    auto* random = root.createNewChildElement("AdvancedRandom");
    const auto& r = p.AdvancedRandom;
    const std::pair<const char*, int> fields[] = {
        { "patLength", r.patLength }, { "upperRange", r.upperRange }, { "lowerRange", r.lowerRange },
        { "upperRange2", r.upperRange2 }, { "lowerRange2", r.lowerRange2 }, { "noteDensity", r.noteDensity },
        { "gateDensity", r.gateDensity }, { "slideDensity", r.slideDensity }, { "accentDensity", r.accentDensity },
        { "fixedScale", r.fixedScale }, { "randomizeNote", r.randomizeNote }, { "randomizeGate", r.randomizeGate },
        { "randomizeSlide", r.randomizeSlide }, { "randomizeAccent", r.randomizeAccent }, { "root", r.root },
        { "mode", r.mode }, { "seed", r.seed }, { "apply", r.apply } };
    for (const auto& [name, value] : fields)
        random->setAttribute(name, value);
    // Note k goes to bit 12 - k, with only the low bit of each entry counting. For example,
    // scale[0] = 1 gives 4096 and scale[11] = 1 gives 2.
    int scale = 0;
    for (int k = 0; k < 12; ++k)
        scale |= (r.scale[k] & 1) << (12 - k);
    random->setAttribute("scale", scale);
    auto* names = root.createNewChildElement("PatternNames");
    for (int i = 0; i < 128; ++i)
        names->setAttribute(indexed("PatternName", i), p.PatternNames[i]);
    juce::MemoryBlock block;
    // copyXmlToBinary writes the header, then the text, then a NUL byte. That is the layout the
    // processor's own writer must match byte for byte.
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

std::string textOf(const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the final NUL, so the block must hold at least 9 bytes.
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}
} // namespace

TEST(PluginState, WrittenBytesAreTheFrameworksWritingOfTheSameTree)
{
    struct Case { const char* name; void (*prepare)(PluginProcessor&); };
    const Case cases[] = {
        { "a new processor", [](PluginProcessor&) {} },
        { "every field varied", [](PluginProcessor& p) { varyEverything(p, 42); } },
        { "every field varied again", [](PluginProcessor& p) { varyEverything(p, 9001); } },
        { "awkward texts and numbers",
          [](PluginProcessor& p) {
              varyEverything(p, 5);
              juce::String every;
              // Characters 1 to 127: every ASCII control and special character except NUL.
              for (juce::juce_wchar c = 1; c < 128; ++c)
                  every += juce::String::charToString(c);
              p.LastSkinName = every;
              p.PatternNames[0] = juce::String(juce::CharPointer_UTF8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9 \"q\" & <t>\r\n\t"));
              p.PatternNames[127] = "  leading and trailing  ";
              // Covers signed zero, values near formatting thresholds, a large negative value,
              // infinity, NaN and the smallest subnormal. These go into TuningTable entries 0 to
              // 12.
              const double numbers[] = { 0.0, -0.0, 1e-7, 1e-5, 0.1, 1.0 / 3.0, 99999.99999, 1e6, 123456789.125,
                                         -4.5e300, std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(), 5e-324 };
              for (size_t i = 0; i < std::size(numbers); ++i)
                  p.TuningTable[i] = numbers[i];
              p.Tempo = 1e-9;
              p.ResoTrim = -2.5;
              p.PatternKnob = -1.0f;
              // The int extremes check that sign and full width are written like the framework
              // writes them.
              p.uiWidth = std::numeric_limits<int>::min();
              p.uiHeight = std::numeric_limits<int>::max();
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = makeProcessor();
        c.prepare(*p);
        const juce::MemoryBlock expected = stateThroughTheFrameworksTree(*p);
        const juce::MemoryBlock written = stateOf(*p);
        // The sizes are asserted first, so the byte comparison and the 400-character excerpt shown
        // on failure only concern blocks of equal length.
        ASSERT_EQ(written.getSize(), expected.getSize());
        EXPECT_TRUE(written == expected) << textOf(written).substr(0, 400);
    }
}

TEST(PluginState, WrittenTextByHand)
{
    auto p = makeProcessor();
    // uiHeight is left at a new processor's value, which the text below shows as 0.
    p->uiWidth = 754;
    // The characters &, <, newline, >, quote and é are escaped as &amp; &lt; &#10; &gt; &quot; and
    // &#233;. The ~ is written as it is.
    p->LastSkinName = juce::String(juce::CharPointer_UTF8("a&b<\n>\"\xc3\xa9~"));
    Pattern& pattern = p->getSynth()->patternBank[3];
    pattern.header = 12u | (5u << 8) | Pattern::kTripletBit;
    pattern.steps[0].pitch = -5;
    // The tie bit is set but has no attribute, so step 0 reads as gate and accent only.
    pattern.steps[0].flags = kStepGate | kStepAccent | kStepTie;
    pattern.steps[63].pitch = 12;
    pattern.steps[63].flags = kStepUp | kStepSlide | kStepDown;
    // An apostrophe stays unescaped inside a double-quoted attribute.
    p->PatternNames[2] = "x'y";
    const juce::MemoryBlock block = stateOf(*p);
    const std::string text = textOf(block);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    // The count is read lowest byte first, as it was written.
    const uint32_t count = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    EXPECT_EQ(count, text.size());
    // The block ends in a NUL that the count leaves out, which is why textOf drops one byte.
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    // rfind with start position 0 tests for a prefix: the declaration is followed by a single
    // space, not a newline.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEL3PLUGINSETTINGS uiWidth=\"754\" uiHeight=\"0\" "
                         "LastSkinName=\"a&amp;b&lt;&#10;&gt;&quot;&#233;~\" MidiMode=\"0\"",
                         0),
              0u);
    EXPECT_NE(text.find("<zel3pattern3 triplet=\"1\" length=\"12\" shuffle=\"5\">"
                        "<step0 pitch=\"-5\" gate=\"1\" down=\"0\" up=\"0\" accent=\"1\" slide=\"0\"/><step1 "),
              std::string::npos);
    EXPECT_NE(text.find("<step63 pitch=\"12\" gate=\"0\" down=\"1\" up=\"1\" accent=\"0\" slide=\"1\"/></zel3pattern3>"
                        "<zel3pattern4 "),
              std::string::npos);
    EXPECT_NE(text.find(" PatternName2=\"x'y\" "), std::string::npos);
    // The last pattern name is empty, so its attribute is written with nothing between the quotes,
    // and the text ends without trailing whitespace.
    const std::string end = " PatternName127=\"\"/></ZEL3PLUGINSETTINGS>";
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}
