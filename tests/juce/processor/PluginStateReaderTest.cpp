// Reading the plug-in state without the framework's XML tree: the flat reader must give what
// the framework's parser and tree gave, for any text. Shown two ways:
//  - the flat reader against juce::parseXML on the same text: the same refusals, and the
//    same elements, attributes and values in the same order;
//  - the processor's restore against the restore as it was written on the framework's tree
//    (kept here as it stood): the same state written back, byte for byte, and the same
//    members that are not written;
// over real states, hand-written documents in every syntax variant, and a few thousand
// damaged copies of a real state (byte edits, inserted markup, cuts and duplications, from a
// fixed seed).
#include "FlatXmlDocument.h"
#include "PluginProcessor.h"
#include "SafeText.h"
#include "Synth303.h"
#include "TextScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------
// The restore as it was written on the framework's tree (the reference).
namespace tree
{
// The reference restore gives up, leaving the processor untouched, unless the parsed root carries
// this tag name.
const char* const kRootTag = "ZEL3PLUGINSETTINGS";
// xmlFromBlock reads the first four bytes of a block little-endian and compares them with this
// value. blockOf writes it as the bytes 0x56, 0x43, 0x32, 0x21 in that order.
constexpr uint32_t kXmlBlockMagic = 0x21324356u;

// A missing attribute gives defaultValue, but a present one goes to textnum::parseDecimalInt
// whatever its text. So an attribute such as MidiMode="x3" never falls back to the default here;
// what it yields is up to parseDecimalInt.
int intAttribute(const juce::XmlElement& e, const juce::String& name, int defaultValue)
{
    if (! e.hasAttribute(name))
        return defaultValue;
    return textnum::parseDecimalInt(e.getStringAttribute(name).toStdString());
}

// getDoubleAttribute returns defaultValue when the attribute is absent. The finiteness check adds
// the same fallback for text such as "nan", "inf" or an overflowing "1e400", so callers receive a
// finite number whenever their default is finite.
double doubleAttribute(const juce::XmlElement& e, const juce::String& name, double defaultValue)
{
    const double v = e.getDoubleAttribute(name, defaultValue);
    return std::isfinite(v) ? v : defaultValue;   // a number that is not finite is no setting
}

// Builds names such as indexed("step", 12) == "step12", with no leading zeros. Elements like
// "step01" or "zel3pattern05" are therefore never looked up, which the leading-zero documents
// below exercise.
juce::String indexed(const char* prefix, int index)
{
    return juce::String(prefix) + juce::String(index);
}

// Fallback for a parameter when a Parameters element exists but lacks that parameter's attribute
// or holds a non-finite value. Three indices have their own fallbacks; every other index uses 0.5.
float parameterStateDefault(int index)
{
    switch (index)
    {
        case kParameterIndexPregain: return 0.0f;
        case kParameterIndexVCANoiseLevel: return 0.2f;
        case kParameterIndexVCOFlutter: return 0.1f;
        default: return 0.5f;
    }
}

// Position in kLegacyAttributes is the index into legacyValues: "Cutoff" fills legacyValues[1],
// "VCFTrim" fills legacyValues[16] and "Pregain" fills legacyValues[18].
struct LegacyAttribute { const char* name; double defaultValue; };
// All 19 entries are read on every accepted restore. A document without "Cutoff" therefore resets
// legacyValues[1] to 0.0 rather than keeping the previous value.
const LegacyAttribute kLegacyAttributes[19] = {
    { "Tuning", 0.5 }, { "Cutoff", 0.0 }, { "Resonance", 0.0 }, { "Envmod", 0.0 },
    { "Decay", 0.0 }, { "Accent", 0.0 }, { "Volume", 0.0 }, { "Waveform", 0.0 },
    { "Highpass", 0.0 }, { "Drive", 0.5 }, { "Distort", 0.0 }, { "DistortMode", 0.0 },
    { "ResoTrim", 0.5 }, { "GateTrim", 0.5 }, { "Detune", 0.5 }, { "BassBoost", 0.5 },
    { "VCFTrim", 0.5 }, { "TrebleBoost", 0.5 }, { "Pregain", 0.0 },
};

// Pointers to members let one loop fill each AdvancedRandom field from the attribute of the listed
// name. When the AdvancedRandom element is present, any field whose attribute is missing becomes
// 0.
struct RandomField { const char* name; int ::AdvancedRandom::*field; };
const RandomField kRandomFields[] = {
    { "patLength", &::AdvancedRandom::patLength }, { "upperRange", &::AdvancedRandom::upperRange },
    { "lowerRange", &::AdvancedRandom::lowerRange }, { "upperRange2", &::AdvancedRandom::upperRange2 },
    { "lowerRange2", &::AdvancedRandom::lowerRange2 }, { "noteDensity", &::AdvancedRandom::noteDensity },
    { "gateDensity", &::AdvancedRandom::gateDensity }, { "slideDensity", &::AdvancedRandom::slideDensity },
    { "accentDensity", &::AdvancedRandom::accentDensity }, { "fixedScale", &::AdvancedRandom::fixedScale },
    { "randomizeNote", &::AdvancedRandom::randomizeNote }, { "randomizeGate", &::AdvancedRandom::randomizeGate },
    { "randomizeSlide", &::AdvancedRandom::randomizeSlide }, { "randomizeAccent", &::AdvancedRandom::randomizeAccent },
    { "root", &::AdvancedRandom::root }, { "mode", &::AdvancedRandom::mode },
    { "seed", &::AdvancedRandom::seed }, { "apply", &::AdvancedRandom::apply },
};

// Each step flag is set when its attribute reads non-zero and cleared otherwise. The default
// applies when the attribute is missing, so a bare <step3/> turns gate on and down, up, accent and
// slide off.
struct StepFlag { const char* name; uint8_t bit; int defaultValue; };
const StepFlag kStepFlags[] = {
    { "gate", kStepGate, 1 }, { "down", kStepDown, 0 }, { "up", kStepUp, 0 },
    { "accent", kStepAccent, 0 }, { "slide", kStepSlide, 0 },
};

// Requires the counted text, after trailing NULs and white space are trimmed, to end in '>'.
// Example: a count of 6 over "<a/>\n" plus a NUL gives end 14; trimming passes the NUL and the
// newline to reach 12, and bytes[11] is '>', so the block passes. The caller must already have
// checked that the block holds more than eight bytes, because bytes 4..7 are read unconditionally.
bool textEndsComplete(const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t count = static_cast<uint32_t>(bytes[4]) | (static_cast<uint32_t>(bytes[5]) << 8)
                           | (static_cast<uint32_t>(bytes[6]) << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    // Clamping to the block stops a count larger than the data from walking off the end. A count
    // of 0 leaves end at 8, and the function returns false.
    size_t end = 8 + std::min<size_t>(count, static_cast<size_t>(sizeInBytes) - 8);
    while (end > 8 && (bytes[end - 1] == 0 || bytes[end - 1] == ' ' || bytes[end - 1] == '\t'
                       || bytes[end - 1] == '\r' || bytes[end - 1] == '\n'))
        --end;
    return end > 8 && bytes[end - 1] == '>';
}

// Returns null for a block of eight bytes or fewer, a wrong first word, or a non-positive count.
// Otherwise it hands at most sizeInBytes - 8 bytes after the header to juce::parseXML.
std::unique_ptr<juce::XmlElement> xmlFromBlock(const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto word = [bytes](int at)
    {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8)
               | (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    if (sizeInBytes <= 8 || word(0) != kXmlBlockMagic)
        return {};
    // A count with its top bit set turns negative in the int conversion, so the next check refuses
    // it just as it refuses a count of zero.
    const int count = static_cast<int>(word(4));
    if (count <= 0)
        return {};
    const size_t length = static_cast<size_t>(std::min(count, sizeInBytes - 8));
    return juce::parseXML(safetext::fromBytes(bytes + 8, length));
}

// The steps run in a fixed order that decides which value wins: legacy attributes before
// ParameterN, ParameterN before the VCFTrim override, and the old midicc element before MidiCCMap.
// Every refusal returns before any member is written, so a rejected block leaves the processor
// exactly as it was.
void setStateInformation(PluginProcessor& p, const void* data, int sizeInBytes)
{
    Synth303& synth = *p.getSynth();
    // The null and size tests must come before textEndsComplete, which reads the count at bytes
    // 4..7 without checking the size itself.
    if (data == nullptr || sizeInBytes <= 8 || ! textEndsComplete(data, sizeInBytes))
        return;
    const std::unique_ptr<juce::XmlElement> xml(xmlFromBlock(data, sizeInBytes));
    // Text that juce::parseXML rejects, or a root with another name, also returns here, before any
    // member changes.
    if (xml == nullptr || ! xml->hasTagName(kRootTag))
        return;
    const juce::XmlElement& root = *xml;

    // The current width is the default, so a missing uiWidth keeps it. A present value is clamped:
    // -5 becomes 0, and anything above kMaxWindowSide becomes kMaxWindowSide.
    p.uiWidth = juce::jlimit(0, PluginProcessor::kMaxWindowSide, intAttribute(root, "uiWidth", p.uiWidth));
    p.uiHeight = juce::jlimit(0, PluginProcessor::kMaxWindowSide, intAttribute(root, "uiHeight", p.uiHeight));
    // Like the window size, the skin name keeps its current value when the attribute is absent.
    p.LastSkinName = root.getStringAttribute("LastSkinName", p.LastSkinName);

    for (int i = 0; i < 19; ++i)
        p.legacyValues[i] = doubleAttribute(root, kLegacyAttributes[i].name, kLegacyAttributes[i].defaultValue);
    // ParameterN runs after the named legacy attributes, so for N below 19 it overrides them. Only
    // Parameter0 to Parameter255 are tried; indexed never produces "Parameter07" or
    // "Parameter256".
    for (int i = 0; i < 256; ++i)
    {
        const juce::String name = indexed("Parameter", i);
        // Passing the current value as the default means a present but non-finite ParameterN keeps
        // what the earlier loop left.
        if (root.hasAttribute(name))
            p.legacyValues[i] = doubleAttribute(root, name, p.legacyValues[i]);
    }

    // Once the element exists, all kParameterCount parameters are set. A Parameters element naming
    // one parameter therefore resets every other one to parameterStateDefault. Without the
    // element, the parameters are left alone.
    if (const auto* parameterElement = root.getChildByName("Parameters"))
    {
        for (int i = 0; i < kParameterCount; ++i)
        {
            const double fallback = parameterStateDefault(i);
            double v = doubleAttribute(*parameterElement, kParameterIds[i], fallback);
            if (! std::isfinite(v))
                v = fallback;
            // Values are clamped into [0, 1] before reaching the parameter: a stored 3 becomes 1,
            // and -0.2 becomes 0.
            p.parameterObjects[i]->setValue(static_cast<float>(juce::jlimit(0.0, 1.0, v)));
        }
    }

    // Unlike the window size and skin name, these settings take fixed defaults. An accepted
    // document that omits MidiMode sets it to 0 whatever it was before.
    p.MidiMode = intAttribute(root, "MidiMode", 0);
    // The synth's copy is not part of the written state, which is why stateOf compares
    // noteModeFlag separately.
    synth.noteModeFlag = p.MidiMode;
    p.SyncMode = intAttribute(root, "SyncMode", 0);
    p.MidiOutput = intAttribute(root, "MidiOutput", 0);
    p.UseVibrato = intAttribute(root, "UseVibrato", 0);
    p.VCAClicks = intAttribute(root, "VCAClicks", 1);
    p.VCANoise = intAttribute(root, "VCANoise", 0);
    p.DefectSlide = intAttribute(root, "DefectSlide", 0);
    p.DefectAccent = intAttribute(root, "DefectAccent", 0);
    p.Oversampling = intAttribute(root, "Oversampling", 0);
    p.VCOMode = intAttribute(root, "VCOMode", 1);
    p.OutputClipping = intAttribute(root, "OutputClipping", 1);
    p.PatternLock = intAttribute(root, "PatternLock", 0);
    // The current pattern lives in the synth and is clamped into the bank, so 200 becomes
    // kPatternCount - 1.
    synth.currentPattern = juce::jlimit(0, PluginProcessor::kPatternCount - 1, intAttribute(root, "CurrentPattern", 0));
    // PatternKnob goes through the double path, so non-finite text gives 0.0 before
    // textnum::toFloat narrows it.
    p.PatternKnob = textnum::toFloat(doubleAttribute(root, "PatternKnob", 0.0));
    p.ShowSticker = intAttribute(root, "ShowSticker", 1);
    p.VCOPhaseReset = intAttribute(root, "VCOPhaseReset", 0);
    p.ImprovedEmulation = intAttribute(root, "ImprovedEmulation", 1);
    p.ResoTrim = doubleAttribute(root, "ResoTrim", 0.5);
    p.VCFTrim = doubleAttribute(root, "VCFTrim", 0.5);
    // legacyValues[16] is the slot the "VCFTrim" legacy entry filled at the top. This assignment
    // overrides both that read and any Parameter16 with the same attribute's value.
    p.legacyValues[16] = p.VCFTrim;
    p.GateTrim = doubleAttribute(root, "GateTrim", 0.5);
    p.TuningTrim = doubleAttribute(root, "TuningTrim", 0.5);
    p.TuningMode = intAttribute(root, "TuningMode", 0);
    p.EmulationEngine = intAttribute(root, "EmulationEngine", 2);
    p.ProgrammingMode = intAttribute(root, "ProgrammingMode", 0);
    p.useMTS = intAttribute(root, "useMTS", 0);
    // Every accepted document ends with a Tempo, 120 when the attribute is absent. The
    // damaged-state test relies on this to tell accepted blocks from refused ones.
    p.Tempo = doubleAttribute(root, "Tempo", 120.0);

    // Only zel3pattern0 to zel3pattern(kPatternCount - 1) are looked up. A pattern without an
    // element keeps its contents entirely.
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
    {
        const auto* e = root.getChildByName(indexed("zel3pattern", i));
        if (e == nullptr)
            continue;
        Pattern pattern;
        // Working on a copy of the current pattern keeps two things as they were: header bits
        // outside the three fields, and every step without an element. The result is copied back
        // only at the end of the pattern.
        pattern.copyFrom(synth.patternBank[i]);
        // Length is clamped to 1..kMaxSteps, with 16 when absent, so length="0" gives 1.
        const int length = juce::jlimit(1, Pattern::kMaxSteps, intAttribute(*e, "length", 16));
        // Only the lowest bit of triplet counts ("3" gives 1, "2" gives 0), and only the low eight
        // bits of shuffle ("259" gives 3).
        const uint32_t triplet = static_cast<uint32_t>(intAttribute(*e, "triplet", 0) & 1);
        const uint32_t shuffle = static_cast<uint32_t>(intAttribute(*e, "shuffle", 0) & 0xFF);
        // Clears the length field, bits 8..15 and the triplet bit, then writes the new values.
        // Example: length 12, shuffle 3 and triplet 1 give 12 | 0x300 | 1 << 31, with every other
        // header bit kept.
        pattern.header = (pattern.header & ~(Pattern::kLengthMask | 0xFF00u | Pattern::kTripletBit))
                         | static_cast<uint32_t>(length) | (shuffle << 8) | (triplet << 31);
        for (int j = 0; j < Pattern::kMaxSteps; ++j)
        {
            const auto* s = e->getChildByName(indexed("step", j));
            if (s == nullptr)
                continue;
            PatternStep& step = pattern.steps[j];
            // Pitch keeps the low byte of the parsed integer, read as signed. pitch="-3" gives
            // 253, which reads back as -3; pitch="200" gives -56.
            step.pitch = static_cast<int8_t>(static_cast<uint8_t>(intAttribute(*s, "pitch", 0) & 0xFF));
            // Starting from the step's existing flags means a restore leaves alone any bit outside
            // the five listed, such as the tie bit that varyEverything sets.
            uint8_t flags = step.flags;
            for (const StepFlag& flag : kStepFlags)
            {
                if (intAttribute(*s, flag.name, flag.defaultValue) != 0)
                    flags = static_cast<uint8_t>(flags | flag.bit);
                else
                    flags = static_cast<uint8_t>(flags & ~flag.bit);
            }
            step.flags = flags;
        }
        synth.patternBank[i].copyFrom(pattern);
    }

    // The older midicc form is applied first. A MidiCCMap element, when also present, then
    // overwrites all 128 entries after it.
    if (const auto* older = root.getChildByName("midicc"))
    {
        for (int i = 0; i < 128; ++i)
            if (const auto* entry = older->getChildByName(indexed("midicc", i)))
                p.MidiCCMap[i] = intAttribute(*entry, "controller", -1);
    }
    // Here every slot is assigned, with missing ccN attributes becoming -1, so the element
    // replaces the whole map.
    if (const auto* ccMap = root.getChildByName("MidiCCMap"))
    {
        for (int i = 0; i < 128; ++i)
            p.MidiCCMap[i] = intAttribute(*ccMap, indexed("cc", i), -1);
    }
    if (const auto* keyMap = root.getChildByName("MidiKeyMap"))
    {
        for (int i = 0; i < 128; ++i)
            p.MidiKeyMap[i] = intAttribute(*keyMap, indexed("key", i), -1);
    }
    // Only finite positive frequencies replace table entries. A value of "-1" or "1e309", or a
    // missing noteN, keeps the previous frequency.
    if (const auto* tuning = root.getChildByName("TuningTable"))
    {
        for (int i = 0; i < 128; ++i)
        {
            const double frequency = doubleAttribute(*tuning, indexed("note", i), -1.0);
            if (std::isfinite(frequency) && frequency > 0.0)
                p.TuningTable[i] = frequency;
        }
    }
    // Called on every accepted document, with or without a TuningTable element, so the synth's
    // table is always refreshed from the processor's. stateOf reads the result back through
    // altPitchTable.
    synth.setTuningTable(p.TuningTable);

    // Without this element the random settings keep their values. With it, every listed field and
    // the scale are assigned.
    if (const auto* random = root.getChildByName("AdvancedRandom"))
    {
        for (const RandomField& f : kRandomFields)
            p.AdvancedRandom.*(f.field) = intAttribute(*random, f.name, 0);
        // Entry k takes bit 12 - k of the scale integer. scale="4098" (4096 + 2) sets entry 0 from
        // bit 12 and entry 11 from bit 1; bit 0 is never read.
        const int scaleBits = intAttribute(*random, "scale", 0);
        for (int k = 0; k < ::AdvancedRandom::kScaleSize; ++k)
            p.AdvancedRandom.scale[k] = (scaleBits >> (12 - k)) & 1;
    }

    // Every name is assigned, and an absent PatternNameN gives an empty string. A PatternNames
    // element with one name therefore clears all the others.
    if (const auto* names = root.getChildByName("PatternNames"))
    {
        for (int j = 0; j < PluginProcessor::kPatternCount; ++j)
            p.PatternNames[j] = names->getStringAttribute(indexed("PatternName", j));
    }
}
} // namespace tree

// ---------------------------------------------------------------------------------------------
// Blocks and texts

juce::MemoryBlock blockOf(const std::string& xmlText)
{
    // Wraps text the way the restore expects: the magic, then the text's byte count little-endian,
    // then the text with no terminator. Example: "<a/>" becomes the magic, the bytes 4, 0, 0, 0,
    // and the four characters.
    juce::MemoryBlock block;
    const uint8_t magic[4] = { 0x56, 0x43, 0x32, 0x21 };
    block.append(magic, 4);
    const auto n = static_cast<uint32_t>(xmlText.size());
    const uint8_t count[4] = { static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 24) };
    block.append(count, 4);
    block.append(xmlText.data(), xmlText.size());
    return block;
}

std::string textOfState(const juce::MemoryBlock& block)
{
    // Skips the eight-byte header and drops the block's final byte. It needs a block of at least
    // nine bytes and is used only on blocks written by getStateInformation.
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

// The bytes the string holds (counted to its terminator: the framework's own count decodes
// the characters, which miscounts the bytes of a malformed sequence).
std::string utf8(const juce::String& s)
{
    return std::string(s.toRawUTF8());
}

// Maps each byte to the code point of the same value. Bytes below 0x80 stay as they are; others
// become two bytes, e.g. 0xE9 gives 0xC3 0xA9 and 0xFF gives 0xC3 0xBF.
std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    for (const char ch : bytes)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The flat reader against the framework's parser: one comparable description of each.

void describe(const juce::XmlElement& e, std::string& out)
{
    // Writes each element as "<name [attr]=[value]...>children</>", with attributes in the
    // parser's order. Text children are skipped, so text content never enters the comparison.
    out += "<" + utf8(e.getTagName());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        out += " [" + utf8(e.getAttributeName(i)) + "]=[" + utf8(e.getAttributeValue(i)) + "]";
    out += ">";
    for (const auto* c : e.getChildIterator())
        if (! c->isTextElement())
            describe(*c, out);
    out += "</>";
}

// Gives the flat reader's document the same shape as the framework's description. For Latin-1
// input only names pass through latin1ToUtf8; values are compared as value() returns them, so the
// comparison also checks that values come out as UTF-8.
void describe(const FlatXmlDocument& d, uint32_t e, bool latin1, std::string& out)
{
    auto name = [latin1](std::string_view n) { return latin1 ? latin1ToUtf8(n) : std::string(n); };
    std::string scratch;
    out += "<" + name(d.tagName(e));
    // Attributes of an element form the index range from firstAttribute up to, but not including,
    // attributeEnd.
    for (uint32_t a = d.firstAttribute(e); a < d.attributeEnd(e); ++a)
        out += " [" + name(d.attributeName(a)) + "]=[" + std::string(d.value(a, scratch)) + "]";
    out += ">";
    // Children form a chain that ends at kNone; text is not part of it.
    for (uint32_t c = d.firstChild(e); c != FlatXmlDocument::kNone; c = d.nextSibling(c))
        describe(d, c, latin1, out);
    out += "</>";
}

struct Reading
{
    // Decides how the strings compare: only a parsed result carries a description from the flat
    // reader.
    FlatXmlDocument::Result result;
    std::string flat;        // the flat reader's document, when parsed
    std::string framework;   // the framework's document, "null" when it gives none
};

// The text as the state's reader sees it: up to its first NUL, strict UTF-8 or else Latin-1.
Reading readBoth(const std::string& text, bool runFramework = true)
{
    // Both readers see the text only up to its first NUL, matching the state reader. The NUL
    // documents below depend on this cut.
    size_t length = text.size();
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        length = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    // The encoding choice also decides, through describe, whether names are converted, so both
    // halves of the comparison follow one decision.
    const bool strict = safetext::isStrictUtf8(text.data(), length);
    Reading r;
    FlatXmlDocument d;
    r.result = d.parse(text.data(), length,
                       strict ? FlatXmlDocument::Encoding::utf8 : FlatXmlDocument::Encoding::latin1);
    // Refused and needsTreeParser both leave "null". Callers skip needsTreeParser before
    // comparing, so "null" equal to "null" stands only for a refusal both sides share.
    if (r.result == FlatXmlDocument::Result::parsed)
        describe(d, d.root(), ! strict, r.flat);
    else
        r.flat = "null";
    // Callers pass false for texts the flat reader refuses by design, so juce::parseXML is never
    // run on them.
    if (runFramework)
    {
        // The framework's parser gets the same NUL-cut bytes, passed through safetext::fromBytes.
        const auto xml = juce::parseXML(safetext::fromBytes(text.data(), length));
        if (xml != nullptr)
            describe(*xml, r.framework);
        else
            r.framework = "null";
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Processors compared after a restore: the written state and what is not written.

struct StateOfProcessor
{
    juce::MemoryBlock written;
    std::vector<uint8_t> patternBank;   // all 144 patterns, the bits the state leaves included
    // These values are not part of the written state, so they are compared directly and byte for
    // byte.
    double legacyValues[256];
    double vcfTrim;
    int noteModeFlag;
    double voiceTuning[128];
    std::string names;                  // the exact bytes of the texts
};

// Captures everything the tests compare: the block getStateInformation writes, the whole pattern
// bank as raw bytes, and values the written state leaves out, such as legacyValues, noteModeFlag
// and the synth's pitch table.
StateOfProcessor stateOf(PluginProcessor& p)
{
    StateOfProcessor s;
    p.getStateInformation(s.written);
    const auto* bank = reinterpret_cast<const uint8_t*>(p.getSynth()->patternBank);
    s.patternBank.assign(bank, bank + sizeof(p.getSynth()->patternBank));
    std::memcpy(s.legacyValues, p.legacyValues, sizeof(s.legacyValues));
    s.vcfTrim = p.VCFTrim;
    s.noteModeFlag = p.getSynth()->noteModeFlag;
    // Compares the first 128 doubles of the synth's pitch table, which setTuningTable fills on
    // every accepted restore.
    std::memcpy(s.voiceTuning, p.getSynth()->altPitchTable, sizeof(s.voiceTuning));
    // Names are joined with a newline after each; utf8 stops at any NUL inside a name.
    s.names = utf8(p.LastSkinName) + '\n';
    for (const auto& n : p.PatternNames)
        s.names += utf8(n) + '\n';
    return s;
}

// Where two states differ, for the failure message ("" when they do not).
std::string differenceOf(const StateOfProcessor& a, const StateOfProcessor& b)
{
    // The written state is compared first. For a difference at byte 300, the message shows 200
    // bytes of each text from byte 220, so the lead-up to the difference is visible.
    if (! (a.written == b.written))
    {
        const std::string ta = textOfState(a.written), tb = textOfState(b.written);
        size_t i = 0;
        while (i < ta.size() && i < tb.size() && ta[i] == tb[i])
            ++i;
        const size_t from = i > 80 ? i - 80 : 0;
        return "written state differs at " + std::to_string(i) + ":\n  reference: " + ta.substr(from, 200)
               + "\n  reader:    " + tb.substr(from, 200);
    }
    if (a.patternBank != b.patternBank)
        return "pattern bank differs";
    // Comparing the doubles by their bytes counts 0.0 and -0.0 as different and a NaN as equal to
    // an identical NaN, which operator== would not.
    if (std::memcmp(a.legacyValues, b.legacyValues, sizeof(a.legacyValues)) != 0)
        return "legacy values differ";
    if (std::memcmp(&a.vcfTrim, &b.vcfTrim, sizeof(double)) != 0)
        return "VCFTrim differs";
    if (a.noteModeFlag != b.noteModeFlag)
        return "note mode flag differs";
    if (std::memcmp(a.voiceTuning, b.voiceTuning, sizeof(a.voiceTuning)) != 0)
        return "the voice's tuning differs";
    if (a.names != b.names)
        return "text bytes differ";
    return {};
}

// Every saved field away from its default, with texts that need escaping.
void varyEverything(PluginProcessor& p, uint32_t seed)
{
    // The generator is seeded, so the same seed always gives the same processor state;
    // ProcessorPair relies on this for its two processors.
    std::mt19937 random(seed);
    // Gives a value in [0, 1] in steps of 0.0001.
    auto unit = [&]() { return static_cast<float>(random() % 10001) / 10000.0f; };
    for (int i = 0; i < kParameterCount; ++i)
        p.parameterObjects[i]->setValue(unit());
    p.uiWidth = 700 + static_cast<int>(random() % 800);
    p.uiHeight = 300 + static_cast<int>(random() % 300);
    // Quotes, angle brackets, an ampersand and a non-ASCII letter force the writer to escape the
    // name and the readers to unescape it.
    p.LastSkinName = juce::String(juce::CharPointer_UTF8("Night \"Acid\" <skin> & caf\xc3\xa9.zel3skin"));
    p.MidiMode = static_cast<int>(random() % 2);
    p.SyncMode = static_cast<int>(random() % 2);
    p.MidiOutput = 1;
    p.UseVibrato = 1;
    p.VCAClicks = 0;
    p.VCANoise = 1;
    p.DefectSlide = 1;
    p.DefectAccent = 1;
    p.Oversampling = 3;
    p.VCOMode = static_cast<int>(random() % 4);
    p.OutputClipping = 0;
    p.PatternLock = 1;
    p.getSynth()->currentPattern = static_cast<int>(random() % 128);
    // Gives one of -1, 0, 1, 2 or 3.
    p.PatternKnob = static_cast<float>(random() % 5) - 1.0f;
    p.ShowSticker = 0;
    p.VCOPhaseReset = 1;
    p.ImprovedEmulation = 0;
    p.ResoTrim = unit();
    // Index 16 is the VCFTrim slot of kLegacyAttributes; indices 15, 17 and 18 below are
    // BassBoost, TrebleBoost and Pregain.
    p.legacyValues[16] = unit();
    p.GateTrim = unit();
    p.TuningTrim = unit();
    p.TuningMode = 1;
    p.legacyValues[15] = unit();
    p.legacyValues[17] = unit();
    p.legacyValues[18] = unit();
    p.EmulationEngine = static_cast<int>(random() % 9);
    p.ProgrammingMode = 1;
    p.useMTS = 1;
    p.Tempo = 60.0 + unit() * 100.0;
    // Only the first 128 patterns are varied; the rest of the bank stays as constructed.
    for (int i = 0; i < 128; ++i)
    {
        Pattern& pattern = p.getSynth()->patternBank[i];
        // Sets length 1..64, shuffle 0..255 in bits 8..15, and a random triplet bit.
        pattern.header = static_cast<uint32_t>(1 + random() % 64) | (static_cast<uint32_t>(random() % 256) << 8)
                         | ((random() & 1) ? Pattern::kTripletBit : 0u);
        for (int j = 0; j < 64; ++j)
        {
            // Pitch covers all of -128..127, and the flags take the six low bits.
            pattern.steps[j].pitch = static_cast<int8_t>(static_cast<int>(random() % 256) - 128);
            pattern.steps[j].flags = static_cast<uint8_t>(random() & 0x3F);   // the tie bit too
        }
        // CC numbers run from -1 to 128 and key numbers from -1 to 998, so both reach values
        // outside 0..127.
        p.MidiCCMap[i] = static_cast<int>(random() % 130) - 1;
        p.MidiKeyMap[i] = static_cast<int>(random() % 1000) - 1;
        p.TuningTable[i] = 5.0 + unit() * 10000.0 + i;
        // Every fourth pattern keeps its constructed name, so the state mixes untouched and filled
        // names.
        if (i % 4 != 0)
            p.PatternNames[i] = juce::String(juce::CharPointer_UTF8("/patterns/\xc3\xa4" "cid & 'bass' "))
                                + juce::String(i) + ".pat";
    }
    auto& r = p.AdvancedRandom;
    // The same eighteen fields as kRandomFields, in the same order.
    int* fields[] = { &r.patLength, &r.upperRange, &r.lowerRange, &r.upperRange2, &r.lowerRange2, &r.noteDensity,
                      &r.gateDensity, &r.slideDensity, &r.accentDensity, &r.fixedScale, &r.randomizeNote,
                      &r.randomizeGate, &r.randomizeSlide, &r.randomizeAccent, &r.root, &r.mode, &r.seed, &r.apply };
    for (int* f : fields)
        *f = static_cast<int>(random() % 200);
    // Twelve scale entries of 0 or 1, which the reference restore reads back through its bit
    // layout.
    for (int k = 0; k < 12; ++k)
        r.scale[k] = static_cast<int>(random() & 1);
}

// A pair of processors in the same state: one restores through the reference, the other
// through the processor's own reader.
struct ProcessorPair
{
    // Both processors are varied with one seed, so they start equal. Restores then accumulate,
    // each document applied to what earlier ones left, so a member that one reader changes and the
    // other keeps shows up in a later comparison.
    explicit ProcessorPair(uint32_t seed)
    {
        varyEverything(*reference, seed);
        varyEverything(*reader, seed);
    }

    // Restores the block in both; "" when they end alike, else where they differ.
    std::string restoreBoth(const void* data, int size)
    {
        // The reference restore works on the framework's tree, and the other processor uses its
        // own setStateInformation; both get the same bytes.
        tree::setStateInformation(*reference, data, size);
        reader->setStateInformation(data, size);
        // Both states are taken after the restore, including a fresh getStateInformation from
        // each, so a value restored differently shows up in the written text.
        return differenceOf(stateOf(*reference), stateOf(*reader));
    }

    std::string restoreBoth(const juce::MemoryBlock& block)
    {
        // The size is narrowed to int, the type both restores take.
        return restoreBoth(block.getData(), static_cast<int>(block.getSize()));
    }

    std::unique_ptr<PluginProcessor> reference = std::make_unique<PluginProcessor>();
    std::unique_ptr<PluginProcessor> reader = std::make_unique<PluginProcessor>();
};

// ---------------------------------------------------------------------------------------------
// Hand-written documents, one or more per syntax variant.

std::string state(const std::string& attributes, const std::string& content)
{
    // Wraps attributes and content in the root element the restore accepts.
    return "<ZEL3PLUGINSETTINGS " + attributes + ">" + content + "</ZEL3PLUGINSETTINGS>";
}

struct Document
{
    const char* what;
    std::string text;
};

std::vector<Document> handWrittenDocuments()
{
    // Three root attributes the restore reads, so most documents change something visible when
    // accepted.
    const std::string some = "CurrentPattern=\"9\" Tempo=\"99.5\" LastSkinName=\"s\"";
    // A pattern with two steps: step0 clears gate, and step1 sets accent with a negative pitch.
    const std::string steps = "<zel3pattern2 length=\"7\"><step0 pitch=\"5\" gate=\"0\"/><step1 pitch=\"-3\" accent=\"1\"/>"
                              "</zel3pattern2>";
    std::vector<Document> d = {
        // the declaration, processing instructions and what may stand before the root
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + state(some, steps) },
        { "declaration after blank lines", "\r\n\t \n<?xml version=\"1.0\"?>\n" + state(some, steps) },
        { "declaration unterminated", "<?xml version=\"1.0\" " + state(some, steps) },
        { "processing instructions", "<?xml version=\"1.0\"?><?style x?>\n<?y?>" + state(some, "<?pi in content?>" + steps) },
        { "byte-order mark", "\xEF\xBB\xBF" + state(some, steps) },
        { "text before the root", "hello " + state(some, steps) },
        { "empty", "" },
        { "only white space", " \r\n\t" },
        { "only a comment", "<!-- nothing -->" },
        // comments
        { "comments around and inside",
          "<!-- a -->\n" + state(some + " <!-- between attributes --> Oversampling=\"4\"",
                                 "<!-- c1 -->" + steps + "<!---->text<!-- c2 -- c3 -->") + "<!-- after -->" },
        { "comment unterminated in content", state(some, steps + "<!-- never closed") },
        { "comment unterminated before the root", "<!-- never closed " + state(some, steps) },
        { "comment unterminated in a start tag", "<ZEL3PLUGINSETTINGS " + some + " <!-->" + steps + "</ZEL3PLUGINSETTINGS>" },
        // DOCTYPE
        { "DOCTYPE", "<!DOCTYPE ZEL3PLUGINSETTINGS>" + state(some, steps) },
        { "DOCTYPE with a system name", "<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"x.dtd\">\n" + state(some + " LastSkinName=\"&q;\"", steps) },
        { "DOCTYPE unbalanced", "<!DOCTYPE x <y>" + state(some, steps) },
        { "DOCTYPE with nested brackets", "<!DOCTYPE x <!ELEMENT y (z)> <!-- > -->>" + state(some, steps) },
        { "DOCTYPE without a subset and unknown entities", "<!DOCTYPE x>" + state(some + " LastSkinName=\"a&b;c\"", "&<AdvancedRandom seed=\"3\"/>;") },
        { "DOCTYPE subset: entity in a value",
          "<!DOCTYPE x [<!ENTITY nm \"Acid Night\">]>" + state(some + " LastSkinName=\"&nm;\"", steps) },
        { "DOCTYPE subset: entity in text read as markup",
          "<!DOCTYPE x [<!ENTITY ar \"<AdvancedRandom seed='77' root='2'/>\">]>" + state(some, steps + "&ar;") },
        { "DOCTYPE subset: unknown entity", "<!DOCTYPE x [<!ENTITY nm \"n\">]>" + state(some + " LastSkinName=\"&zz;\"", steps) },
        { "DOCTYPE subset: parameter entity",
          "<!DOCTYPE x [<!ENTITY % pe \"n\"> %pe; <!ENTITY nm 'v'>]>" + state(some + " LastSkinName=\"&nm;\"", steps) },
        // CDATA and text
        { "CDATA", state(some, "<![CDATA[ <zel3pattern3 length=\"2\"/> & ]]>" + steps + "<![CDATA[]]>") },
        { "CDATA unterminated", state(some, steps + "<![CDATA[ never") },
        { "text between elements", state(some, "\n  text " + steps + "\r\n more & &amp; &#65; text\n") },
        { "text with CR LF and tabs", state(some, "\r\n\t" + steps + "\r\r\n") },
        { "text after the root", state(some, steps) + "trailing text <x>" },
        { "a second root", state(some, steps) + state("CurrentPattern=\"3\"", "") },
        // white space
        { "tabs and line breaks between attributes", "<ZEL3PLUGINSETTINGS\tCurrentPattern=\"9\"\r\n  Tempo\n=\n\"99.5\"\f Oversampling\v=\"2\"\n>" + steps + "</ZEL3PLUGINSETTINGS\n>" },
        { "ideographic space between attributes", "<ZEL3PLUGINSETTINGS CurrentPattern=\"9\"\xE3\x80\x80Tempo=\"99.5\"/>" },
        { "no-break space between attributes", "<ZEL3PLUGINSETTINGS CurrentPattern=\"9\"\xC2\xA0Tempo=\"99.5\"/>" },
        { "gap after the '<'", "< ZEL3PLUGINSETTINGS " + some + ">" + "<  zel3pattern4 length=\"3\"/></ZEL3PLUGINSETTINGS>" },
        { "comment in the gap after the '<'", "<<!-- x -->ZEL3PLUGINSETTINGS " + some + "/>" },
        // quotes
        { "single quotes", "<ZEL3PLUGINSETTINGS CurrentPattern='9' LastSkinName='a \"quoted\" name'><PatternNames PatternName0='x&apos;y' PatternName1=\"it's\"/></ZEL3PLUGINSETTINGS>" },
        { "unquoted value", "<ZEL3PLUGINSETTINGS CurrentPattern=9 Tempo=\"99.5\">" + steps + "</ZEL3PLUGINSETTINGS>" },
        { "unquoted value in a child", state(some, "<zel3pattern2 length=5>" + steps + "</zel3pattern2>") },
        { "missing '='", state(some, "<zel3pattern2 length>" + steps) },
        { "missing '=' then an unknown entity", "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\"><x y>&foo;</ZEL3PLUGINSETTINGS>" },
        { "value without its closing quote", "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\" LastSkinName=\"abc/>" },
        { "illegal character in a start tag", state(some, "<zel3pattern2 length=\"4\" $ shuffle=\"3\"/>") },
        { "slash and space", "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\"/ >" },
        // entities
        { "the five entities", state("LastSkinName=\"&amp;&lt;&gt;&quot;&apos;\" CurrentPattern=\"&#49;&#50;\"",
                                     "<PatternNames PatternName0=\"a&amp;b\" PatternName1='&quot;q&quot;'/>") },
        { "entities in other cases", state("LastSkinName=\"&AMP;&Lt;&gT;&QUOT;&Apos;\"", "") },
        { "entity with a long s", state("LastSkinName=\"&apo\xC5\xBF;x\"", "") },
        { "decimal references", state("LastSkinName=\"&#65;&#233;&#8364;&#128512;&#0;z\"", "") },
        { "decimal references out of range",
          state("LastSkinName=\"&#55296;&#1114112;&#4294967295;&#4294967296;&#999999999999;\"", "<PatternNames PatternName3=\"&#57343;\"/>") },
        { "decimal reference with letters", state("LastSkinName=\"&#1a;&#9-;&#3\xC3\xA9;\" CurrentPattern=\"&#5x;\"", "") },
        { "decimal reference too long", state("LastSkinName=\"&#1234567890123;x\" Tempo=\"&#12345678901234;\"", "") },
        { "hexadecimal references", state("LastSkinName=\"&#x41;&#X42;&#xe9;&#x20AC;&#x1F600;&#x;\"", "") },
        { "hexadecimal references out of range", state("LastSkinName=\"&#xD800;&#x110000;&#xFFFFFFFF;&#x123456789;\"", "") },
        { "hexadecimal reference with a bad digit", state("LastSkinName=\"&#xZ1;&#x4G;y\" CurrentPattern=\"7\"", "") },
        { "hexadecimal reference eating the quote", state("LastSkinName=\"&#x41\" CurrentPattern=\"7\" x=\"\"", "") },
        { "hexadecimal reference eating the quote, read on", state("LastSkinName=\"&#x41\"x\" CurrentPattern=\"7\"", "") },
        { "'&#' without digits", state("LastSkinName=\"a&#;b&#-5;c\"", "") },
        { "unknown entities", state("LastSkinName=\"&foo;&;&b a r;\"", "<PatternNames PatternName0=\"&x\" PatternName1=\"y;\"/>") },
        { "unknown entity with no ';' after it", state("LastSkinName=\"&foo\" CurrentPattern=\"8\"", steps) },
        { "unknown entity with no ';' in a root ending there", "<ZEL3PLUGINSETTINGS LastSkinName=\"1\" Tempo='&x= '/>" },
        { "unknown entity in text without ';'", state(some, steps + "&nothing here") },
        { "entity read as markup", state(some, "&<AdvancedRandom seed=\"77\" root=\"2\"/>;" + steps) },
        { "entity read as markup with entities inside", state(some, "x&<PatternNames PatternName0=\"a&amp\"/>;y") },
        { "entity read as markup with a decimal reference at its end", state(some, "&<AdvancedRandom seed=\"&#55;<x/>" + steps) },
        { "entity read as markup: several elements", state(some, "&<zel3pattern5 length=\"9\"><step3 pitch=\"4\"/></zel3pattern5><MidiKeyMap key3=\"9\"/>;") },
        { "entity read as markup: unclosed", state(some, "&<zel3pattern5 length=\"9\"><step3 pitch=\"4\"/>;" + steps) },
        { "entity read as markup: one '<'", state(some, "&<;" + steps) },
        // numbers
        { "integers", state("CurrentPattern=\" +12x\" uiWidth=\"99999999999\" uiHeight=\"-99999999999\" MidiMode=\"\t-7\" "
                            "SyncMode=\"x3\" EmulationEngine=\"0x7\" VCOMode=\"- 3\" TuningMode=\"007\"", "") },
        { "doubles", state("Tempo=\"1e3\" ResoTrim=\" .5\" GateTrim=\"-.5e-1\" TuningTrim=\"nan\" VCFTrim=\"inf\" "
                           "PatternKnob=\"1e400\" BassBoost=\"0x10\" TrebleBoost=\"1,5\" Pregain=\"\t7\"",
                           "<TuningTable note0=\"1e-320\" note1=\"+440\" note2=\"4.4e2x\" note3=\"-1\" note4=\"1e309\"/>") },
        { "numbers through references", state("Tempo=\"&#49;&#50;&#46;5\" CurrentPattern=\"&#x20;7\"", "") },
        { "legacy attributes", state("Cutoff=\"0.25\" Parameter0=\"0.75\" Parameter255=\"3\" Parameter256=\"4\" Parameter07=\"9\" "
                                     "Drive=\"x\"", "") },
        // names
        { "tag names in other cases",
          "<zel3pluginsettings CurrentPattern=\"4\"><ZEL3PATTERN5 length=\"3\"><STEP2 pitch=\"7\"/></ZEL3PATTERN5>"
          "<patternnames PatternName0=\"n\"/><PARAMETERS kParameterCutoff=\"0.25\"/><midiccmap cc3=\"4\"/></zel3pluginsettings>" },
        { "attribute names in other cases", state("currentpattern=\"4\" TEMPO=\"90\"", "<zel3pattern5 Length=\"3\"/>") },
        { "leading zeros in indexed names", state(some, "<zel3pattern05 length=\"3\"/><zel3pattern5 length=\"4\"><step01 pitch=\"1\"/><step1 pitch=\"2\"/></zel3pattern5>"
                                                        "<zel3pattern00 length=\"5\"/><zel3pattern128 length=\"6\"/><zel3pattern-1 length=\"6\"/>") },
        { "duplicate elements and attributes",
          state("CurrentPattern=\"4\" CurrentPattern=\"5\"",
                "<zel3pattern5 length=\"3\" length=\"9\"><step2 pitch=\"1\"/><step2 pitch=\"2\"/></zel3pattern5>"
                "<zel3pattern5 length=\"8\"/><PatternNames PatternName0=\"a\"/><PatternNames PatternName0=\"b\"/>") },
        { "names with other characters", state("x.y=\"1\" _z:w-v=\"2\" CurrentPattern=\"6\"", "<a.b-c:d_e/>") },
        { "names beyond ASCII", state("CurrentPattern=\"6\" \xC3\xA9t\xC3\xA9=\"1\"", "<step\xC3\xA9 pitch=\"1\"/><\xC3\xA9t\xC3\xA9 length=\"2\"/>") },
        { "a name ending at a superscript", state("CurrentPattern=\"6\"", "<zel3pattern\xC2\xB2 length=\"2\"/>") },
        { "name starting with a digit", state("CurrentPattern=\"6\" 9a=\"1\"", "<9tag/>") },
        // structure
        { "closing tags with other names", state(some, "<zel3pattern2 length=\"7\"><step0 pitch=\"5\"></other></zel3pattern2><MidiKeyMap key1=\"5\"/>") },
        { "closing tag without '>'", "<ZEL3PLUGINSETTINGS CurrentPattern=\"6\"><MidiKeyMap key1=\"5\"></MidiKeyMap" },
        { "unclosed elements", "<ZEL3PLUGINSETTINGS CurrentPattern=\"6\"><zel3pattern2 length=\"3\"><step0 pitch=\"1\">" },
        { "unclosed root start tag", "<ZEL3PLUGINSETTINGS CurrentPattern=\"6\"" },
        { "deep nesting", state(some, std::string(40, '<') + "x") },
        { "nested unknown elements", state(some, "<a><b><c><zel3pattern2 length=\"9\"/></c></b></a>" + steps) },
        { "another root name", "<OTHERSETTINGS CurrentPattern=\"3\"/>" },
        { "the root name with a prefix", "<x:ZEL3PLUGINSETTINGS CurrentPattern=\"3\"/>" },
        // other encodings and NUL
        { "Latin-1 names", state("LastSkinName=\"Voil\xE0\" CurrentPattern=\"5\"", "<PatternNames PatternName0=\"caf\xE9 &amp; \xFF\" PatternName1=\"&#233;\"/>") },
        { "Latin-1 spaces", state("CurrentPattern=\"5\"\x85Tempo=\"90\"\xA0Oversampling=\"2\"", "") },
        { "Latin-1 name characters", state("CurrentPattern=\"5\" \xE9t\xE9=\"1\"", "<step\xE9 pitch=\"2\"/>") },
        { "overlong NUL", state("LastSkinName=\"a\xC0\x80z\"", "") },
        { "NUL inside the root's start tag",
          std::string("<ZEL3PLUGINSETTINGS CurrentPattern=\"5\" Tempo=\"90\"") + '\0' + " more=\"x\">" + steps + "</ZEL3PLUGINSETTINGS>" },
        { "NUL inside content", state(some, steps + std::string(1, '\0') + "<x/>") },
    };
    return d;
}

// Documents the flat reader refuses where the framework's parser would read past the end of
// its text, expand entities without end or never stop: refused, and the state left as it was.
std::vector<Document> refusedDocuments()
{
    // The flat reader refuses each text here, and the tests never hand any of them to
    // juce::parseXML.
    return {
        { "hexadecimal reference cut by a NUL", std::string("<ZEL3PLUGINSETTINGS CurrentPattern=\"5\" LastSkinName=\"&#x4") + '\0' + "\"/>" },
        { "hexadecimal reference cut by the end of an entity read as markup",
          "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\">&<PatternNames PatternName0=\"&#x41;\"/></ZEL3PLUGINSETTINGS>" },
        { "text after a processing instruction", "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\"><a/> <?p?> x</ZEL3PLUGINSETTINGS>" },
        { "text right after a processing instruction", "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\"><?p?>x<a/></ZEL3PLUGINSETTINGS>" },
        { "entity defined by itself",
          "<!DOCTYPE x [<!ENTITY a \"&xa;\">]><ZEL3PLUGINSETTINGS CurrentPattern=\"5\">&a;</ZEL3PLUGINSETTINGS>" },
    };
}
} // namespace

// ---------------------------------------------------------------------------------------------

TEST(FlatXmlDocument, ReadsEveryHandWrittenDocumentAsTheFrameworksParser)
{
    int parsed = 0;
    for (const Document& d : handWrittenDocuments())
    {
        SCOPED_TRACE(d.what);
        const Reading r = readBoth(d.text);
        if (r.result == FlatXmlDocument::Result::needsTreeParser)
            continue;   // the framework's parser reads it (compared through the processor below)
        EXPECT_EQ(r.flat, r.framework);
        parsed += r.result == FlatXmlDocument::Result::parsed;
    }
    // A floor on parsed documents stops the comparison from passing on refusals alone.
    EXPECT_GT(parsed, 40);
}

TEST(FlatXmlDocument, LeavesOnlyEntitiesOfADoctypeSubsetToTheFrameworksParser)
{
    for (const Document& d : handWrittenDocuments())
    {
        SCOPED_TRACE(d.what);
        // rfind at position 0 is a prefix test, true only for the "DOCTYPE subset" documents.
        const bool subsetEntity = std::string(d.what).rfind("DOCTYPE subset", 0) == 0;
        // Exactly those documents, and no others, are handed to the framework's parser.
        EXPECT_EQ(readBoth(d.text, false).result == FlatXmlDocument::Result::needsTreeParser, subsetEntity);
    }
}

TEST(FlatXmlDocument, RefusesWhatTheFrameworksParserCannotReadSafely)
{
    for (const Document& d : refusedDocuments())
    {
        SCOPED_TRACE(d.what);
        // Refused before the framework's parser is run at all.
        EXPECT_EQ(readBoth(d.text, false).result, FlatXmlDocument::Result::refused);
    }
    // A DOCTYPE subset in a document of more than kMaxTreeParserTags tags: no tree is built.
    auto withTags = [](size_t tags)
    {
        // the DOCTYPE, its entity, the root and its closing tag are four
        std::string text = "<!DOCTYPE x [<!ENTITY nm \"v\">]><ZEL3PLUGINSETTINGS LastSkinName=\"&nm;\">";
        // Starts at 4 so the document holds exactly `tags` tags; withTags(6), for example, adds
        // two <a/>.
        for (size_t i = 4; i < tags; ++i)
            text += "<a/>";
        return text + "</ZEL3PLUGINSETTINGS>";
    };
    // A document at the limit is still handed to the tree parser; one tag more is refused.
    EXPECT_EQ(readBoth(withTags(FlatXmlDocument::kMaxTreeParserTags), false).result,
              FlatXmlDocument::Result::needsTreeParser);
    EXPECT_EQ(readBoth(withTags(FlatXmlDocument::kMaxTreeParserTags + 1), false).result,
              FlatXmlDocument::Result::refused);
}

TEST(FlatXmlDocument, NestingDeeperThanAnyStackAllows)
{
    // The framework's parser would recurse once per level; here the levels are an array.
    std::string text = "<ZEL3PLUGINSETTINGS CurrentPattern=\"5\">";
    // 200000 nested <a> with no closing tags, which the reader refuses.
    for (int i = 0; i < 200000; ++i)
        text += "<a>";
    text += "</ZEL3PLUGINSETTINGS>";
    FlatXmlDocument d;
    EXPECT_EQ(d.parse(text.data(), text.size(), FlatXmlDocument::Encoding::utf8), FlatXmlDocument::Result::refused);
    // The closing tags come after the root's own closing tag, and the parse is still expected to
    // succeed, giving the root plus 200000 a elements.
    for (int i = 0; i < 200000; ++i)
        text += "</a>";
    ASSERT_EQ(d.parse(text.data(), text.size(), FlatXmlDocument::Encoding::utf8), FlatXmlDocument::Result::parsed);
    EXPECT_EQ(d.elementCount(), 200001u);
    std::string scratch;
    // The root's attribute is still found after the deep nesting.
    EXPECT_EQ(d.value(d.attribute(d.root(), "CurrentPattern"), scratch), "5");
}

namespace
{
// Small state-like documents damaged at random from a seed: many constructs meet in a short
// text. Each is read by both and compared (the framework's parser is not asked where the flat
// reader refused a hexadecimal reference cut short, see above); returns the number compared
// and the number of those that parsed.
const char* const kSmallState =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEL3PLUGINSETTINGS uiWidth=\"754\" LastSkinName=\"a&amp;b&lt;&#10;&#233;\" "
        "CurrentPattern=\"5\" Tempo='99.5'><Parameters kParameterCutoff=\"0.25\"/><zel3pattern0 triplet=\"1\" length=\"12\">"
        "<step0 pitch=\"-5\" gate=\"1\"/><step1 pitch=\"3\"/></zel3pattern0><!-- c --><MidiCCMap cc0=\"-1\" cc1=\"4\"/>"
        "<![CDATA[x]]><PatternNames PatternName0=\"x'y\" PatternName1=\"&quot;&#65;\"/></ZEL3PLUGINSETTINGS>";

// One with rarer constructs: a DOCTYPE, instructions, references of every kind, an entity
// read as markup, text, names beyond ASCII, a Latin-1 byte.
const char* const kOddState =
    "<!DOCTYPE ZEL3PLUGINSETTINGS SYSTEM \"z.dtd\"><?a b?><ZEL3PLUGINSETTINGS\tuiWidth = '7' LastSkinName=\"&#x41;&#1a;&AMP;&q;\" "
    "\xC3\xA9=\"1\" CurrentPattern=\"&#x35;\"><?pi?><zel3PATTERN0 length=\"3\"><step00 pitch=\"1\"/><STEP1 pitch=\"2\"/>"
    "</zel3PATTERN0> text &amp; &<MidiKeyMap key1=\"4\" key2=\"&#55;\"/>; more <a><b x='&apos;'/></wrong><step\xC3\xA9/>"
    "<PatternNames PatternName0=\"&#xD800;\xE9\" PatternName1=\"&#128512;\"/></ZEL3PLUGINSETTINGS>";

// Each round applies one to four edits to a fresh copy of base: overwrite a byte, insert a
// snippet, erase 1 to 12 bytes, copy up to 60 bytes from elsewhere, or cut the text. The generator
// is seeded, so a failing round repeats with the same number.
std::pair<int, int> compareDamagedSmallDocuments(uint32_t seed, int rounds, const std::string& base = kSmallState)
{
    const char* snippets[] = { "<", ">", "/>", "</a>", "&", ";", "&amp;", "&#65;", "&#x4", "&#", "&foo;", "&<a b='1'/>;",
                               "\"", "'", "=", " ", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "\xC3\xA9", "\xE9",
                               "\xE3\x80\x80", "<!DOCTYPE x>", "\r\n", "\t", "<zel3pattern1 length=\"3\">", "#x" };
    std::mt19937 random(seed);
    int compared = 0, parsed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            // at can equal the size, so an insert may append and a cut there keeps the whole text.
            const size_t at = random() % (text.size() + 1);
            switch (random() % 5)
            {
                case 0: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
                case 1: text.insert(at, snippets[random() % std::size(snippets)]); break;
                // std::string::erase stops at the end of the text, so an erase near the end
                // removes fewer bytes.
                case 2: text.erase(at, 1 + random() % 12); break;
                case 3:
                    // Guards the modulo by the size.
                    if (! text.empty())
                        text.insert(at, text.substr(random() % text.size(), 1 + random() % 60));
                    break;
                default: text.resize(at); break;
            }
        }
        // A hexadecimal reference cut short by the end of the text (or of an entity read as
        // markup) makes the framework's parser read past its text, and text after a
        // processing instruction makes it go round for ever: the flat reader refuses those,
        // and the framework's parser is not asked.
        const Reading flat = readBoth(text, false);
        const bool hexadecimal = text.find("&#x") != std::string::npos || text.find("&#X") != std::string::npos;
        // Searching from 1 ignores a declaration at the very start, so only an instruction later
        // in the text counts.
        const bool instruction = text.find("<?", 1) != std::string::npos;
        // Only refusals whose text holds one of these markers are skipped. Any other refusal is
        // still compared and must meet a null from the framework's parser.
        if (flat.result == FlatXmlDocument::Result::refused && (hexadecimal || instruction))
            continue;
        // The text is read again, this time by both parsers.
        const Reading r = readBoth(text, true);
        if (r.result == FlatXmlDocument::Result::needsTreeParser)
            continue;   // read by the framework's parser itself
        ++compared;
        parsed += r.result == FlatXmlDocument::Result::parsed;
        EXPECT_EQ(r.flat, r.framework) << "round " << round << ": " << text;
        // Stops at the first mismatch so that one failure does not fill the log with every later
        // round.
        if (r.flat != r.framework)
            break;
    }
    return { compared, parsed };
}

// The C library's classes decide white space, name characters and case; under a UTF-8 locale
// they reach beyond ASCII (U+3000 is white space, letters like 'e' with an accent are name
// characters, the long s upper-cases to 'S'). Held for a scope, the "C" locale back after it.
class Utf8Locale
{
public:
    // The name setlocale reports is copied at once, because a later setlocale call may overwrite
    // the buffer it points to. active stays false when no C.UTF-8 locale exists.
    Utf8Locale() : previous(std::setlocale(LC_ALL, nullptr)) { active = std::setlocale(LC_ALL, "C.UTF-8") != nullptr; }
    // Restores the locale that was in force before, even when the test was skipped.
    ~Utf8Locale() { std::setlocale(LC_ALL, previous.c_str()); }
    bool active = false;

private:
    std::string previous;
};
} // namespace

TEST(FlatXmlDocument, ReadsDamagedSmallDocumentsAsTheFrameworksParser)
{
    for (const char* base : { kSmallState, kOddState })
    {
        // (the odd one holds instructions and hexadecimal references, so its refusals are
        // not put to the framework's parser)
        const auto [compared, parsed] = compareDamagedSmallDocuments(1234, 20000, base);
        // Most damaged copies of the small state reach the comparison. The odd state loses more
        // rounds to skipped refusals and to documents left to the tree parser.
        EXPECT_GT(compared, base == kSmallState ? 19000 : 2000);
        EXPECT_GT(parsed, base == kSmallState ? 2000 : 500);   // many damaged documents still parse
    }
}

TEST(FlatXmlDocument, ReadsAsTheFrameworksParserUnderAUtf8Locale)
{
    // Held for the whole test, so both readers run under the UTF-8 locale and it is restored on
    // every way out.
    const Utf8Locale locale;
    if (! locale.active)
        GTEST_SKIP() << "no C.UTF-8 locale";
    int parsed = 0;
    for (const Document& d : handWrittenDocuments())
    {
        SCOPED_TRACE(d.what);
        const Reading r = readBoth(d.text);
        if (r.result == FlatXmlDocument::Result::needsTreeParser)
            continue;
        EXPECT_EQ(r.flat, r.framework);
        parsed += r.result == FlatXmlDocument::Result::parsed;
        // the locale reaches the framework's parser too: these read now
        if (std::string(d.what) == "ideographic space between attributes" || std::string(d.what) == "names beyond ASCII")
        {
            // These two documents now parse on the framework's side, so the equality above checks
            // the flat reader against a real tree rather than against two refusals.
            EXPECT_NE(r.framework, "null");
        }
    }
    EXPECT_GT(parsed, 40);
    for (const char* base : { kSmallState, kOddState })
    {
        // (the odd one holds instructions and hexadecimal references, so its refusals are
        // not put to the framework's parser)
        const auto [compared, damagedParsed] = compareDamagedSmallDocuments(4321, 5000, base);
        EXPECT_GT(compared, base == kSmallState ? 4500 : 500);
        EXPECT_GT(damagedParsed, base == kSmallState ? 500 : 125);
    }
}



TEST(FlatXmlDocument, IndexedChildrenAreTheFirstOfEachName)
{
    // Mixed cases, a leading zero, an index beyond 63, and names without a plain number after
    // "step" test which child indexedChildren picks for each slot.
    const std::string text = "<r><step1 a=\"x\"/><STEP1 a=\"y\"/><step01/><step0 a=\"z\"/><step64/><stepx/><step/>"
                             "<Step63 a=\"w\"/><step2x/></r>";
    FlatXmlDocument d;
    ASSERT_EQ(d.parse(text.data(), text.size(), FlatXmlDocument::Encoding::utf8), FlatXmlDocument::Result::parsed);
    uint32_t steps[64];
    // Fills one slot for each index 0..63 with the first child whose name matches, and kNone where
    // none does.
    d.indexedChildren(d.root(), "step", steps, 64);
    std::string scratch;
    EXPECT_EQ(d.value(d.attribute(steps[0], "a"), scratch), "z");
    // step1 comes before STEP1, so its "x" wins. Slot 63 is filled by Step63, and slot 0 by step0
    // even though it comes later in the text.
    EXPECT_EQ(d.value(d.attribute(steps[1], "a"), scratch), "x");
    EXPECT_EQ(d.value(d.attribute(steps[63], "a"), scratch), "w");
    // step64, stepx, step and step2x fill no slot.
    for (int i = 2; i < 63; ++i)
        EXPECT_EQ(steps[i], FlatXmlDocument::kNone) << i;
    // The slots agree with the single-name lookup child().
    for (int i : { 0, 1, 63 })
        EXPECT_EQ(steps[i], d.child(d.root(), "step" + std::to_string(i)));
}

// ---------------------------------------------------------------------------------------------

TEST(PluginStateReader, RealStatesRestoreAsOnTheFrameworksTree)
{
    // Each case prepares a source processor, writes its state, and restores that block into a
    // fresh pair seeded differently, so the restore must replace every varied field.
    struct Case { const char* what; void (*prepare)(PluginProcessor&); };
    const Case cases[] = {
        { "a new processor", [](PluginProcessor&) {} },
        { "every field varied", [](PluginProcessor& p) { varyEverything(p, 42); } },
        { "every field varied again", [](PluginProcessor& p) { varyEverything(p, 9001); } },
        { "awkward texts and numbers",
          [](PluginProcessor& p) {
              varyEverything(p, 5);
              juce::String every;
              // Every code point from 1 to 299: control characters, all of Latin-1 and some
              // beyond. The writer's escaping and the readers' unescaping must agree on each.
              for (juce::juce_wchar c = 1; c < 300; ++c)
                  every += juce::String::charToString(c);
              p.LastSkinName = every;
              p.PatternNames[0] = juce::String(juce::CharPointer_UTF8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9 \"q\" & <t>\r\n\t"));
              p.PatternNames[127] = "  leading and trailing  ";
              p.PatternNames[64] = juce::String::charToString(0x10FFFF) + juce::String::charToString(0xFFFE);
              // Zero, negative zero, infinity, a NaN and the smallest denormal pass through the
              // writer. The reference keeps only finite positive tuning entries, and the reader
              // must keep the same ones.
              const double numbers[] = { 0.0, -0.0, 1e-7, 1e-5, 0.1, 1.0 / 3.0, 99999.99999, 1e6, 123456789.125,
                                         -4.5e300, std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(), 5e-324 };
              for (size_t i = 0; i < std::size(numbers); ++i)
                  p.TuningTable[i] = numbers[i];
              p.Tempo = 1e-9;
              p.ResoTrim = -2.5;
              p.PatternKnob = -1.0f;
              // Extremes that the restore clamps into 0..kMaxWindowSide.
              p.uiWidth = std::numeric_limits<int>::min();
              p.uiHeight = std::numeric_limits<int>::max();
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto source = std::make_unique<PluginProcessor>();
        c.prepare(*source);
        juce::MemoryBlock block;
        source->getStateInformation(block);

        // Seed 77 differs from every source's seed, so a field the reader failed to restore would
        // keep a different value and show up in the comparison.
        ProcessorPair pair(77);
        EXPECT_EQ(pair.restoreBoth(block), "");
    }
}

TEST(PluginStateReader, HandWrittenDocumentsRestoreAsOnTheFrameworksTree)
{
    // One pair serves all documents, so each restore starts from what the previous one left.
    ProcessorPair pair(11);
    for (const Document& d : handWrittenDocuments())
    {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(pair.restoreBoth(blockOf(d.text)), "");
    }
}

TEST(PluginStateReader, DocumentsRefusedForSafetyChangeNothing)
{
    auto p = std::make_unique<PluginProcessor>();
    varyEverything(*p, 3);
    // Taken once; after every refused document the processor must still match it, including its
    // written block.
    const StateOfProcessor before = stateOf(*p);
    for (const Document& d : refusedDocuments())
    {
        SCOPED_TRACE(d.what);
        const juce::MemoryBlock block = blockOf(d.text);
        p->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        EXPECT_EQ(differenceOf(before, stateOf(*p)), "");
    }
}

// A real state, damaged a few thousand ways from a fixed seed (in shards, so that they run
// side by side).
class PluginStateReaderDamaged : public ::testing::TestWithParam<int>
{
};

TEST_P(PluginStateReaderDamaged, RestoreAsOnTheFrameworksTree)
{
    // Rounds per shard; the eight shards give 2000 damaged documents.
    constexpr int kRounds = 250;
    juce::MemoryBlock original;
    {
        auto source = std::make_unique<PluginProcessor>();
        // The source uses seed 2024, unlike any pair, so restoring it changes every varied field.
        varyEverything(*source, 2024);
        source->getStateInformation(original);
    }
    // The text without its header and final byte; blockOf re-wraps it after each round's damage.
    const std::string base = textOfState(original);
    const char* snippets[] = { "<", ">", "/>", "</a>", "&", ";", "&amp;", "&#65;", "&#", "&foo;", "&<AdvancedRandom seed='4'/>;",
                               "\"", "'", "=", " ", "<!--", "-->", "<!-- c -->", "<![CDATA[", "]]>", "<![CDATA[x]]>", "<?",
                               "?>", "<?p?>", "\xC3\xA9", "\xE9", "\xFF", "\xE3\x80\x80", "\r\n", "\t", "text",
                               "<zel3pattern3 length=\"5\">", "<step0 pitch=\"9\"/>", "<PatternNames PatternName1=\"m\"/>",
                               "<MidiCCMap cc1=\"4\"/>", "<Parameters/>", "</zel3pattern7>", "</ZEL3PLUGINSETTINGS>" };

    // Each shard has its own damage seed and pair seed, so the shards test different documents
    // from different starting states.
    std::mt19937 random(static_cast<uint32_t>(1000 + GetParam()));
    ProcessorPair pair(static_cast<uint32_t>(500 + GetParam()));
    int accepted = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        std::string text = base;
        // One round in four gets two or three edits; the rest get one.
        const int edits = random() % 4 == 0 ? 2 + static_cast<int>(random() % 2) : 1;
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = random() % (text.size() + 1);
            switch (random() % 7)
            {
                case 0: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
                case 1: if (at < text.size()) text[at] = "<>/&;\"'=!?-#x[] \t\r\n0123456789aZ"[random() % 33]; break;
                case 2: text.insert(at, snippets[random() % std::size(snippets)]); break;
                case 3:
                    // Half the erases remove up to 40 or up to 3000 bytes from at; the other half
                    // remove a span from a '<' to a later '>'.
                    if (random() & 1)
                        text.erase(at, 1 + random() % ((random() & 1) ? 40 : 3000));
                    else
                    {
                        // whole elements: from a '<' to a '>'
                        const size_t from = text.find('<', at);
                        // The '>' is searched from up to 3000 bytes past the '<', so one erase may
                        // remove several elements at once.
                        const size_t to = from == std::string::npos ? from : text.find('>', from + random() % 3000);
                        if (to != std::string::npos)
                            text.erase(from, to + 1 - from);
                    }
                    break;
                case 4:
                {
                    const size_t from = random() % text.size();
                    // Half the copies take up to 3000 bytes from a random position. The other half
                    // copy a span from a '<' to a later '>' and insert it before the next '<' at
                    // or after at.
                    if (random() & 1)
                        text.insert(at, text.substr(from, 1 + random() % 3000));
                    else
                    {
                        // whole elements, copied before another element
                        const size_t start = text.find('<', from);
                        const size_t end = start == std::string::npos ? start : text.find('>', start + random() % 3000);
                        const size_t target = text.find('<', at);
                        if (end != std::string::npos && target != std::string::npos)
                            text.insert(target, text.substr(start, end + 1 - start));
                    }
                    break;
                }
                case 5: text.insert(at, std::string(1, '\0')); break;
                // Cuts the text and closes it with '>' so that it still passes the reference's
                // last-byte check and reaches both parsers.
                default: text.resize(at); text += '>'; break;
            }
        }
        // a tempo no document gives: every document read sets one (120 when it has none)
        pair.reference->Tempo = pair.reader->Tempo = -1.0;
        const std::string difference = pair.restoreBoth(blockOf(text));
        // Stops the shard at the first difference and reports the round number.
        ASSERT_EQ(difference, "") << "round " << round;
        // A Tempo other than -1 means the reference accepted the document.
        accepted += pair.reference->Tempo != -1.0 ? 1 : 0;
    }
    // The damage must leave many documents readable, and make others unreadable.
    EXPECT_GT(accepted, kRounds / 5);
    EXPECT_LT(accepted, kRounds * 9 / 10);
}

// Shards 0 to 7 run as separate test instances.
INSTANTIATE_TEST_SUITE_P(Shards, PluginStateReaderDamaged, ::testing::Range(0, 8));
