// The plug-in state: one "ZEL3PLUGINSETTINGS" document stored through the framework's
// XML-to-binary wrapper, written in a fixed order and read back with defaults, the clamps of
// the current pattern and the pattern length, and the attributes of the older layout.
#include "PluginProcessor.h"

#include "SafeText.h"
#include "Synth303.h"
#include "TextScanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
const char* const kRootTag = "ZEL3PLUGINSETTINGS";
// The first four bytes of the framework's XML-to-block layout, read little-endian ("VC2!").
constexpr uint32_t kXmlBlockMagic = 0x21324356u;

// The framework's integer getter reads the leading decimal number of the attribute text;
// this one does the same but holds values beyond the int range at its ends.
int intAttribute(const juce::XmlElement& e, const juce::String& name, int defaultValue)
{
    if (! e.hasAttribute(name))
        return defaultValue;
    return textnum::parseDecimalInt(e.getStringAttribute(name).toStdString());
}

// A number that is not finite ("nan", "inf") is no setting: the default takes its place, as
// for a missing attribute (the sequencer cannot run at a tempo of NaN, and the state could
// not be written again).
double doubleAttribute(const juce::XmlElement& e, const juce::String& name, double defaultValue)
{
    const double v = e.getDoubleAttribute(name, defaultValue);
    return std::isfinite(v) ? v : defaultValue;
}

juce::String indexed(const char* prefix, int index)
{
    return juce::String(prefix) + juce::String(index);
}

// Default of each parameter when its attribute is missing from "Parameters".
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

// Root attributes of the older layout, into legacyValues slots 0..18.
struct LegacyAttribute { const char* name; double defaultValue; };
const LegacyAttribute kLegacyAttributes[19] = {
    { "Tuning", 0.5 }, { "Cutoff", 0.0 }, { "Resonance", 0.0 }, { "Envmod", 0.0 },
    { "Decay", 0.0 }, { "Accent", 0.0 }, { "Volume", 0.0 }, { "Waveform", 0.0 },
    { "Highpass", 0.0 }, { "Drive", 0.5 }, { "Distort", 0.0 }, { "DistortMode", 0.0 },
    { "ResoTrim", 0.5 }, { "GateTrim", 0.5 }, { "Detune", 0.5 }, { "BassBoost", 0.5 },
    { "VCFTrim", 0.5 }, { "TrebleBoost", 0.5 }, { "Pregain", 0.0 },
};

// The "AdvancedRandom" attributes in the order written ("scale" last, packed).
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

// The step flags of the state, in the order written.
struct StepFlag { const char* name; uint8_t bit; int defaultValue; };
const StepFlag kStepFlags[] = {
    { "gate", kStepGate, 1 }, { "down", kStepDown, 0 }, { "up", kStepUp, 0 },
    { "accent", kStepAccent, 0 }, { "slide", kStepSlide, 0 },
};

// The document is written straight as text: the bytes that the framework's XML writer
// makes of the same tree in the single-line form that copyXmlToBinary uses (a header, a
// space, the elements; attribute texts from the framework's number and text rules). The
// state holds 8192 step elements; built as a tree and then written, they took most of the
// time a host needs to create an instance, which asks for the state at once.
class StateText
{
public:
    explicit StateText(const char* rootTag) : tag(rootTag)
    {
        text.reserve(600000);
        text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <";
        text += rootTag;
    }

    void attribute(const char* name, int value)
    {
        startAttribute(name);
        number(value);
        text += '"';
    }

    void attribute(const char* name, double value)
    {
        startAttribute(name);
        text += juce::var(value).toString().toRawUTF8();   // the framework's double text
        text += '"';
    }

    void attribute(const char* name, const juce::String& value)
    {
        startAttribute(name);
        escaped(value);
        text += '"';
    }

    // attributes named by a prefix and an index ("cc5")
    void attribute(const char* prefix, int index, int value)
    {
        startAttribute(prefix, index);
        number(value);
        text += '"';
    }

    void attribute(const char* prefix, int index, double value)
    {
        startAttribute(prefix, index);
        text += juce::var(value).toString().toRawUTF8();
        text += '"';
    }

    void attribute(const char* prefix, int index, const juce::String& value)
    {
        startAttribute(prefix, index);
        escaped(value);
        text += '"';
    }

    void endAttributes() { text += '>'; }

    void openChild(const char* name)
    {
        text += '<';
        text += name;
    }

    void openChild(const char* prefix, int index)
    {
        openChild(prefix);
        number(index);
    }

    void closeEmptyChild() { text += "/>"; }

    void closeChild(const char* prefix, int index)
    {
        text += "</";
        text += prefix;
        number(index);
        text += '>';
    }

    // The framework's block: magic, the text's byte count, the text and a terminating 0.
    void finish(juce::MemoryBlock& block)
    {
        text += "</";
        text += tag;
        text += '>';
        const auto count = static_cast<uint32_t>(text.size());
        block.setSize(8 + text.size() + 1);
        auto* bytes = static_cast<uint8_t*>(block.getData());
        const uint32_t magic = 0x21324356;
        for (int b = 0; b < 4; ++b)
        {
            bytes[b] = static_cast<uint8_t>(magic >> (8 * b));
            bytes[4 + b] = static_cast<uint8_t>(count >> (8 * b));
        }
        std::memcpy(bytes + 8, text.data(), text.size());
        bytes[8 + text.size()] = 0;
    }

private:
    void startAttribute(const char* name)
    {
        text += ' ';
        text += name;
        text += "=\"";
    }

    void startAttribute(const char* prefix, int index)
    {
        text += ' ';
        text += prefix;
        number(index);
        text += "=\"";
    }

    void number(int value)
    {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
        text.append(digits, static_cast<size_t>(end - digits));
    }

    // Letters, digits, the space and a fixed set of punctuation stand as they are; the
    // four markup characters become named entities; every other character, line breaks
    // and all beyond ASCII included, becomes a numeric reference to its code point.
    static bool standsAsItIs(juce::juce_wchar c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;
        return c < 128 && c != 0 && std::strchr(" .,;:-()_+=?!$#@[]/|*%~{}'\\", static_cast<int>(c)) != nullptr;
    }

    void escaped(const juce::String& value)
    {
        for (auto p = value.getCharPointer(); ! p.isEmpty();)
        {
            const juce::juce_wchar c = p.getAndAdvance();
            if (standsAsItIs(c))
                text += static_cast<char>(c);
            else if (c == '&')
                text += "&amp;";
            else if (c == '"')
                text += "&quot;";
            else if (c == '>')
                text += "&gt;";
            else if (c == '<')
                text += "&lt;";
            else
            {
                text += "&#";
                number(static_cast<int>(c));
                text += ';';
            }
        }
    }

    const char* tag;
    std::string text;
};
} // namespace

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    StateText root(kRootTag);
    root.attribute("uiWidth", uiWidth);
    root.attribute("uiHeight", uiHeight);
    root.attribute("LastSkinName", LastSkinName);
    root.attribute("MidiMode", MidiMode);
    root.attribute("SyncMode", SyncMode);
    root.attribute("MidiOutput", MidiOutput);
    root.attribute("UseVibrato", UseVibrato);
    root.attribute("VCAClicks", VCAClicks);
    root.attribute("VCANoise", VCANoise);
    root.attribute("DefectSlide", DefectSlide);
    root.attribute("DefectAccent", DefectAccent);
    root.attribute("Oversampling", Oversampling);
    root.attribute("VCOMode", VCOMode);
    root.attribute("OutputClipping", OutputClipping);
    root.attribute("PatternLock", PatternLock);
    root.attribute("CurrentPattern", synth->currentPattern);
    root.attribute("PatternKnob", static_cast<double>(PatternKnob));
    root.attribute("ShowSticker", ShowSticker);
    root.attribute("VCOPhaseReset", VCOPhaseReset);
    root.attribute("ImprovedEmulation", ImprovedEmulation);
    root.attribute("ResoTrim", ResoTrim);
    root.attribute("VCFTrim", legacyValues[16]);
    root.attribute("GateTrim", GateTrim);
    root.attribute("TuningTrim", TuningTrim);
    root.attribute("TuningMode", TuningMode);
    root.attribute("BassBoost", legacyValues[15]);
    root.attribute("TrebleBoost", legacyValues[17]);
    root.attribute("Pregain", legacyValues[18]);
    root.attribute("EmulationEngine", EmulationEngine);
    root.attribute("ProgrammingMode", ProgrammingMode);
    root.attribute("useMTS", useMTS);
    root.attribute("Tempo", Tempo);
    root.endAttributes();

    root.openChild("Parameters");
    for (int i = 0; i < kParameterCount; ++i)
        root.attribute(kParameterIds[i], static_cast<double>(parameterObjects[i]->getValue()));
    root.closeEmptyChild();

    for (int i = 0; i < kPatternCount; ++i)
    {
        const Pattern& pattern = synth->patternBank[i];
        root.openChild("zel3pattern", i);
        root.attribute("triplet", (pattern.header & Pattern::kTripletBit) ? 1 : 0);
        root.attribute("length", static_cast<int>(pattern.header & Pattern::kLengthMask));
        root.attribute("shuffle", static_cast<int>((pattern.header >> 8) & 0xFF));
        root.endAttributes();
        for (int j = 0; j < Pattern::kMaxSteps; ++j)
        {
            const PatternStep& step = pattern.steps[j];
            root.openChild("step", j);
            root.attribute("pitch", static_cast<int>(step.pitch));
            for (const StepFlag& flag : kStepFlags)
                root.attribute(flag.name, (step.flags & flag.bit) ? 1 : 0);
            root.closeEmptyChild();
        }
        root.closeChild("zel3pattern", i);
    }

    root.openChild("MidiCCMap");
    for (int i = 0; i < 128; ++i)
        root.attribute("cc", i, MidiCCMap[i]);
    root.closeEmptyChild();
    root.openChild("MidiKeyMap");
    for (int i = 0; i < 128; ++i)
        root.attribute("key", i, MidiKeyMap[i]);
    root.closeEmptyChild();
    root.openChild("TuningTable");
    for (int i = 0; i < 128; ++i)
        root.attribute("note", i, TuningTable[i]);
    root.closeEmptyChild();

    root.openChild("AdvancedRandom");
    for (const RandomField& f : kRandomFields)
        root.attribute(f.name, AdvancedRandom.*(f.field));
    int scaleBits = 0;
    for (int k = 0; k < ::AdvancedRandom::kScaleSize; ++k)
        scaleBits |= (AdvancedRandom.scale[k] & 1) << (12 - k);
    root.attribute("scale", scaleBits);
    root.closeEmptyChild();

    root.openChild("PatternNames");
    for (int i = 0; i < kPatternCount; ++i)
        root.attribute("PatternName", i, PatternNames[i]);
    root.closeEmptyChild();

    root.finish(destData);
}

// The framework's parser accepts a text that ends inside the root's start tag (it returns the
// root with the attributes read so far), which would read a cut-off block as a document
// with every later value at its default. A complete document ends with a '>'.
static bool textEndsComplete(const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t count = static_cast<uint32_t>(bytes[4]) | (static_cast<uint32_t>(bytes[5]) << 8)
                           | (static_cast<uint32_t>(bytes[6]) << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    size_t end = 8 + std::min<size_t>(count, static_cast<size_t>(sizeInBytes) - 8);
    while (end > 8 && (bytes[end - 1] == 0 || bytes[end - 1] == ' ' || bytes[end - 1] == '\t'
                       || bytes[end - 1] == '\r' || bytes[end - 1] == '\n'))
        --end;
    return end > 8 && bytes[end - 1] == '>';
}

// The framework's XML-to-block layout read back: the magic number, a byte count above 0, and
// the text of the shorter of that count and the rest of the block. A host's block may be
// damaged, so the text goes through the safe conversion (the framework's own reader hands the
// bytes to its UTF-8 decoder unchecked).
static std::unique_ptr<juce::XmlElement> xmlFromBlock(const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto word = [bytes](int at)
    {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8)
               | (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    if (sizeInBytes <= 8 || word(0) != kXmlBlockMagic)
        return {};
    const int count = static_cast<int>(word(4));
    if (count <= 0)
        return {};
    const size_t length = static_cast<size_t>(std::min(count, sizeInBytes - 8));
    return juce::parseXML(safetext::fromBytes(bytes + 8, length));
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || ! textEndsComplete(data, sizeInBytes))
        return;
    const std::unique_ptr<juce::XmlElement> xml(xmlFromBlock(data, sizeInBytes));
    if (xml == nullptr || ! xml->hasTagName(kRootTag))
        return;
    const juce::XmlElement& root = *xml;

    // No window is larger than kMaxWindowSide on either side; a damaged size must not reach
    // the editor, which prepares its pictures at twice the window size.
    uiWidth = juce::jlimit(0, kMaxWindowSide, intAttribute(root, "uiWidth", uiWidth));
    uiHeight = juce::jlimit(0, kMaxWindowSide, intAttribute(root, "uiHeight", uiHeight));
    LastSkinName = root.getStringAttribute("LastSkinName", LastSkinName);

    for (int i = 0; i < 19; ++i)
        legacyValues[i] = doubleAttribute(root, kLegacyAttributes[i].name, kLegacyAttributes[i].defaultValue);
    for (int i = 0; i < 256; ++i)
    {
        const juce::String name = indexed("Parameter", i);
        if (root.hasAttribute(name))
            legacyValues[i] = doubleAttribute(root, name, legacyValues[i]);
    }

    // Parameters are set without notifying the host: the host asked for this state itself.
    if (const auto* parameterElement = root.getChildByName("Parameters"))
    {
        for (int i = 0; i < kParameterCount; ++i)
        {
            const double fallback = parameterStateDefault(i);
            double v = doubleAttribute(*parameterElement, kParameterIds[i], fallback);
            if (! std::isfinite(v))
                v = fallback;
            parameterObjects[i]->setValue(static_cast<float>(juce::jlimit(0.0, 1.0, v)));
        }
    }

    MidiMode = intAttribute(root, "MidiMode", 0);
    synth->noteModeFlag = MidiMode;
    SyncMode = intAttribute(root, "SyncMode", 0);
    MidiOutput = intAttribute(root, "MidiOutput", 0);
    UseVibrato = intAttribute(root, "UseVibrato", 0);
    VCAClicks = intAttribute(root, "VCAClicks", 1);
    VCANoise = intAttribute(root, "VCANoise", 0);
    DefectSlide = intAttribute(root, "DefectSlide", 0);
    DefectAccent = intAttribute(root, "DefectAccent", 0);
    Oversampling = intAttribute(root, "Oversampling", 0);
    VCOMode = intAttribute(root, "VCOMode", 1);
    OutputClipping = intAttribute(root, "OutputClipping", 1);
    PatternLock = intAttribute(root, "PatternLock", 0);
    synth->currentPattern = juce::jlimit(0, kPatternCount - 1, intAttribute(root, "CurrentPattern", 0));
    PatternKnob = textnum::toFloat(doubleAttribute(root, "PatternKnob", 0.0));
    ShowSticker = intAttribute(root, "ShowSticker", 1);
    VCOPhaseReset = intAttribute(root, "VCOPhaseReset", 0);
    ImprovedEmulation = intAttribute(root, "ImprovedEmulation", 1);
    ResoTrim = doubleAttribute(root, "ResoTrim", 0.5);
    VCFTrim = doubleAttribute(root, "VCFTrim", 0.5);
    legacyValues[16] = VCFTrim;
    GateTrim = doubleAttribute(root, "GateTrim", 0.5);
    TuningTrim = doubleAttribute(root, "TuningTrim", 0.5);
    TuningMode = intAttribute(root, "TuningMode", 0);
    EmulationEngine = intAttribute(root, "EmulationEngine", 2);
    ProgrammingMode = intAttribute(root, "ProgrammingMode", 0);
    useMTS = intAttribute(root, "useMTS", 0);
    Tempo = doubleAttribute(root, "Tempo", 120.0);

    for (int i = 0; i < kPatternCount; ++i)
    {
        const auto* p = root.getChildByName(indexed("zel3pattern", i));
        if (p == nullptr)
            continue;   // a pattern the state does not hold is left as it is
        // Built apart and copied in one go, so the pattern never holds half a state.
        Pattern pattern;
        pattern.copyFrom(synth->patternBank[i]);
        const int length = juce::jlimit(1, Pattern::kMaxSteps, intAttribute(*p, "length", 16));
        const uint32_t triplet = static_cast<uint32_t>(intAttribute(*p, "triplet", 0) & 1);
        const uint32_t shuffle = static_cast<uint32_t>(intAttribute(*p, "shuffle", 0) & 0xFF);
        pattern.header = (pattern.header & ~(Pattern::kLengthMask | 0xFF00u | Pattern::kTripletBit))
                         | static_cast<uint32_t>(length) | (shuffle << 8) | (triplet << 31);
        for (int j = 0; j < Pattern::kMaxSteps; ++j)
        {
            const auto* s = p->getChildByName(indexed("step", j));
            if (s == nullptr)
                continue;
            PatternStep& step = pattern.steps[j];
            step.pitch = static_cast<int8_t>(static_cast<uint8_t>(intAttribute(*s, "pitch", 0) & 0xFF));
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
        synth->patternBank[i].copyFrom(pattern);
    }

    if (const auto* older = root.getChildByName("midicc"))
    {
        for (int i = 0; i < 128; ++i)
            if (const auto* entry = older->getChildByName(indexed("midicc", i)))
                MidiCCMap[i] = intAttribute(*entry, "controller", -1);
    }
    if (const auto* ccMap = root.getChildByName("MidiCCMap"))
    {
        for (int i = 0; i < 128; ++i)
            MidiCCMap[i] = intAttribute(*ccMap, indexed("cc", i), -1);
    }
    if (const auto* keyMap = root.getChildByName("MidiKeyMap"))
    {
        for (int i = 0; i < 128; ++i)
            MidiKeyMap[i] = intAttribute(*keyMap, indexed("key", i), -1);
    }
    if (const auto* tuning = root.getChildByName("TuningTable"))
    {
        // A frequency the voice cannot play (missing, zero, negative, not finite) keeps the
        // entry it replaces.
        for (int i = 0; i < 128; ++i)
        {
            const double frequency = doubleAttribute(*tuning, indexed("note", i), -1.0);
            if (std::isfinite(frequency) && frequency > 0.0)
                TuningTable[i] = frequency;
        }
    }
    synth->setTuningTable(TuningTable);

    if (const auto* random = root.getChildByName("AdvancedRandom"))
    {
        for (const RandomField& f : kRandomFields)
            AdvancedRandom.*(f.field) = intAttribute(*random, f.name, 0);
        const int scaleBits = intAttribute(*random, "scale", 0);
        for (int k = 0; k < ::AdvancedRandom::kScaleSize; ++k)
            AdvancedRandom.scale[k] = (scaleBits >> (12 - k)) & 1;
    }

    if (const auto* names = root.getChildByName("PatternNames"))
    {
        for (int j = 0; j < kPatternCount; ++j)
            PatternNames[j] = names->getStringAttribute(indexed("PatternName", j));
    }
}
