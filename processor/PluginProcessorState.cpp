// The plug-in state: one "ZEL3PLUGINSETTINGS" document stored through the framework's
// XML-to-binary wrapper, written in a fixed order and read back with defaults, the clamps of
// the current pattern and the pattern length, and the attributes of the older layout.
#include "PluginProcessor.h"

#include "FlatXmlDocument.h"
#include "SafeText.h"
#include "Synth303.h"
#include "TextScanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
const char* const kRootTag = "ZEL3PLUGINSETTINGS";
// The first four bytes of the framework's XML-to-block layout, read little-endian ("VC2!").
constexpr uint32_t kXmlBlockMagic = 0x21324356u;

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
    const juce::ScopedLock lock(stateLock);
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
// the text of the shorter of that count and the rest of the block, up to its first NUL (where
// the framework's string of it would end). False when the block holds no text.
static bool textOfBlock(const void* data, int sizeInBytes, const char*& text, size_t& length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto word = [bytes](int at)
    {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8)
               | (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    if (sizeInBytes <= 8 || word(0) != kXmlBlockMagic)
        return false;
    const int count = static_cast<int>(word(4));
    if (count <= 0)
        return false;
    text = reinterpret_cast<const char*>(bytes + 8);
    length = static_cast<size_t>(std::min(count, sizeInBytes - 8));
    if (const void* nul = std::memchr(text, 0, length))
        length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    return true;
}

namespace
{
// An attribute name made of a prefix and a decimal index ("cc5"), without allocating.
class IndexedName
{
public:
    IndexedName(const char* prefix, int index)
    {
        const size_t prefixLength = std::strlen(prefix);
        std::memcpy(buffer, prefix, prefixLength);
        const auto end = std::to_chars(buffer + prefixLength, buffer + sizeof(buffer) - 1, index).ptr;
        *end = 0;
        size = static_cast<size_t>(end - buffer);
    }
    const char* c_str() const { return buffer; }
    std::string_view view() const { return { buffer, size }; }

private:
    char buffer[40];
    size_t size;
};

// The restore reads the document through one of two views with the same answers: the flat
// reader over the block's own bytes (every document but one exotic kind) and the
// framework's tree. Both follow the framework's rules: a child is the first one whose tag
// name matches ignoring case; an attribute is the first one of exactly that name; integers
// are the leading decimal number of the text, held at the ends of the int range; doubles are
// the framework's reading of the text.
// A number that is not finite ("nan", "inf") is no setting: the default takes its place, as
// for a missing attribute (the sequencer cannot run at a tempo of NaN, and the state could
// not be written again).
double finiteOr(double value, double defaultValue)
{
    return std::isfinite(value) ? value : defaultValue;
}

// The framework's number reader gathers an exponent's digits in an int without a bound: ten
// significant digits or more overflow it. Any such exponent puts the number beyond a double's
// range (infinite, or zero when negative) whatever its digits are, so the run of digits is
// read as 999999999, which gives the same. The text is otherwise handed over as it is.
double frameworkDouble(std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != 'e' && text[i] != 'E')
            continue;
        size_t start = i + 1;
        if (start < text.size() && (text[start] == '+' || text[start] == '-'))
            ++start;
        size_t end = start;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        size_t significant = start;
        while (significant < end && text[significant] == '0')
            ++significant;
        if (end - significant >= 10)
        {
            text.replace(start, end - start, "999999999");
            end = start + 9;
        }
        i = end > i ? end - 1 : i;
    }
    return juce::CharacterFunctions::getDoubleValue(juce::CharPointer_UTF8(text.c_str()));
}

class FlatStateView
{
public:
    using Element = uint32_t;

    explicit FlatStateView(const FlatXmlDocument& d) : document(d) {}

    static bool exists(Element e) { return e != FlatXmlDocument::kNone; }
    Element child(Element e, const char* name) const { return document.child(e, name); }
    void indexedChildren(Element e, const char* prefix, Element* out, int count) const
    {
        document.indexedChildren(e, prefix, out, count);
    }
    bool has(Element e, std::string_view name) const { return document.attribute(e, name) != FlatXmlDocument::kNone; }

    int integer(Element e, std::string_view name, int defaultValue) const
    {
        const uint32_t a = document.attribute(e, name);
        if (a == FlatXmlDocument::kNone)
            return defaultValue;
        const std::string_view v = document.value(a, scratch);
        return textnum::parseDecimalInt(v.data(), v.size());
    }

    double real(Element e, std::string_view name, double defaultValue) const
    {
        const uint32_t a = document.attribute(e, name);
        if (a == FlatXmlDocument::kNone)
            return defaultValue;
        const std::string_view v = document.value(a, scratch);
        // the framework's reader wants the text zero-terminated
        if (v.data() != scratch.data())
            scratch.assign(v.data(), v.size());
        return finiteOr(frameworkDouble(scratch), defaultValue);
    }

    juce::String text(Element e, std::string_view name, const juce::String& defaultValue) const
    {
        const uint32_t a = document.attribute(e, name);
        if (a == FlatXmlDocument::kNone)
            return defaultValue;
        const std::string_view v = document.value(a, scratch);
        if (safetext::isStrictUtf8(v.data(), v.size()))
            return safetext::fromBytes(v.data(), v.size());
        // A character reference to no Unicode scalar value: the bytes the framework's own
        // string holds for it, taken as they are (as its parser gave them).
        return juce::String(juce::CharPointer_UTF8(v.data()), juce::CharPointer_UTF8(v.data() + v.size()));
    }

private:
    const FlatXmlDocument& document;
    mutable std::string scratch;
};

class TreeStateView
{
public:
    using Element = const juce::XmlElement*;

    static bool exists(Element e) { return e != nullptr; }
    static Element child(Element e, const char* name) { return e->getChildByName(name); }
    static void indexedChildren(Element e, const char* prefix, Element* out, int count)
    {
        for (int i = 0; i < count; ++i)
            out[i] = e->getChildByName(IndexedName(prefix, i).c_str());
    }
    static bool has(Element e, std::string_view name) { return e->hasAttribute(juce::String(name.data(), name.size())); }

    static int integer(Element e, std::string_view name, int defaultValue)
    {
        const juce::String n(name.data(), name.size());
        if (!e->hasAttribute(n))
            return defaultValue;
        return textnum::parseDecimalInt(e->getStringAttribute(n).toStdString());
    }

    static double real(Element e, std::string_view name, double defaultValue)
    {
        const juce::String n(name.data(), name.size());
        if (!e->hasAttribute(n))
            return defaultValue;
        std::string value = e->getStringAttribute(n).toStdString();
        return finiteOr(frameworkDouble(value), defaultValue);
    }

    static juce::String text(Element e, std::string_view name, const juce::String& defaultValue)
    {
        return e->getStringAttribute(juce::String(name.data(), name.size()), defaultValue);
    }
};

// The document applied to the processor (the root's tag name already checked).
template <class View>
void applyState(PluginProcessor& p, const View& view, typename View::Element root)
{
    Synth303& synth = *p.getSynth();

    // No window is larger than kMaxWindowSide on either side; a damaged size must not reach
    // the editor, which prepares its pictures at twice the window size.
    p.uiWidth = juce::jlimit(0, PluginProcessor::kMaxWindowSide, view.integer(root, "uiWidth", p.uiWidth));
    p.uiHeight = juce::jlimit(0, PluginProcessor::kMaxWindowSide, view.integer(root, "uiHeight", p.uiHeight));
    p.LastSkinName = view.text(root, "LastSkinName", p.LastSkinName);

    for (int i = 0; i < 19; ++i)
        p.legacyValues[i] = view.real(root, kLegacyAttributes[i].name, kLegacyAttributes[i].defaultValue);
    for (int i = 0; i < 256; ++i)
    {
        const IndexedName name("Parameter", i);
        if (view.has(root, name.view()))
            p.legacyValues[i] = view.real(root, name.view(), p.legacyValues[i]);
    }

    // Parameters are set without notifying the host: the host asked for this state itself.
    const auto parameterElement = view.child(root, "Parameters");
    if (View::exists(parameterElement))
    {
        for (int i = 0; i < kParameterCount; ++i)
        {
            const double fallback = parameterStateDefault(i);
            double v = view.real(parameterElement, kParameterIds[i], fallback);
            if (! std::isfinite(v))
                v = fallback;
            p.parameterObjects[i]->setValue(static_cast<float>(juce::jlimit(0.0, 1.0, v)));
        }
    }

    p.MidiMode = view.integer(root, "MidiMode", 0);
    synth.noteModeFlag = p.MidiMode;
    p.SyncMode = view.integer(root, "SyncMode", 0);
    p.MidiOutput = view.integer(root, "MidiOutput", 0);
    p.UseVibrato = view.integer(root, "UseVibrato", 0);
    p.VCAClicks = view.integer(root, "VCAClicks", 1);
    p.VCANoise = view.integer(root, "VCANoise", 0);
    p.DefectSlide = view.integer(root, "DefectSlide", 0);
    p.DefectAccent = view.integer(root, "DefectAccent", 0);
    p.Oversampling = view.integer(root, "Oversampling", 0);
    p.VCOMode = view.integer(root, "VCOMode", 1);
    p.OutputClipping = view.integer(root, "OutputClipping", 1);
    p.PatternLock = view.integer(root, "PatternLock", 0);
    synth.currentPattern = juce::jlimit(0, PluginProcessor::kPatternCount - 1, view.integer(root, "CurrentPattern", 0));
    p.PatternKnob = textnum::toFloat(view.real(root, "PatternKnob", 0.0));
    p.ShowSticker = view.integer(root, "ShowSticker", 1);
    p.VCOPhaseReset = view.integer(root, "VCOPhaseReset", 0);
    p.ImprovedEmulation = view.integer(root, "ImprovedEmulation", 1);
    p.ResoTrim = view.real(root, "ResoTrim", 0.5);
    p.VCFTrim = view.real(root, "VCFTrim", 0.5);
    p.legacyValues[16] = p.VCFTrim;
    p.GateTrim = view.real(root, "GateTrim", 0.5);
    p.TuningTrim = view.real(root, "TuningTrim", 0.5);
    p.TuningMode = view.integer(root, "TuningMode", 0);
    p.EmulationEngine = view.integer(root, "EmulationEngine", 2);
    p.ProgrammingMode = view.integer(root, "ProgrammingMode", 0);
    p.useMTS = view.integer(root, "useMTS", 0);
    p.Tempo = view.real(root, "Tempo", 120.0);

    typename View::Element patterns[PluginProcessor::kPatternCount];
    view.indexedChildren(root, "zel3pattern", patterns, PluginProcessor::kPatternCount);
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
    {
        const auto e = patterns[i];
        if (! View::exists(e))
            continue;   // a pattern the state does not hold is left as it is
        // Built apart and copied in one go, so the pattern never holds half a state.
        Pattern pattern;
        pattern.copyFrom(synth.patternBank[i]);
        const int length = juce::jlimit(1, Pattern::kMaxSteps, view.integer(e, "length", 16));
        const uint32_t triplet = static_cast<uint32_t>(view.integer(e, "triplet", 0) & 1);
        const uint32_t shuffle = static_cast<uint32_t>(view.integer(e, "shuffle", 0) & 0xFF);
        pattern.header = (pattern.header & ~(Pattern::kLengthMask | 0xFF00u | Pattern::kTripletBit))
                         | static_cast<uint32_t>(length) | (shuffle << 8) | (triplet << 31);
        typename View::Element steps[Pattern::kMaxSteps];
        view.indexedChildren(e, "step", steps, Pattern::kMaxSteps);
        for (int j = 0; j < Pattern::kMaxSteps; ++j)
        {
            const auto s = steps[j];
            if (! View::exists(s))
                continue;
            PatternStep& step = pattern.steps[j];
            step.pitch = static_cast<int8_t>(static_cast<uint8_t>(view.integer(s, "pitch", 0) & 0xFF));
            uint8_t flags = step.flags;
            for (const StepFlag& flag : kStepFlags)
            {
                if (view.integer(s, flag.name, flag.defaultValue) != 0)
                    flags = static_cast<uint8_t>(flags | flag.bit);
                else
                    flags = static_cast<uint8_t>(flags & ~flag.bit);
            }
            step.flags = flags;
        }
        synth.patternBank[i].copyFrom(pattern);
    }

    const auto older = view.child(root, "midicc");
    if (View::exists(older))
    {
        typename View::Element entries[128];
        view.indexedChildren(older, "midicc", entries, 128);
        for (int i = 0; i < 128; ++i)
            if (View::exists(entries[i]))
                p.MidiCCMap[i] = view.integer(entries[i], "controller", -1);
    }
    const auto ccMap = view.child(root, "MidiCCMap");
    if (View::exists(ccMap))
    {
        for (int i = 0; i < 128; ++i)
            p.MidiCCMap[i] = view.integer(ccMap, IndexedName("cc", i).view(), -1);
    }
    const auto keyMap = view.child(root, "MidiKeyMap");
    if (View::exists(keyMap))
    {
        for (int i = 0; i < 128; ++i)
            p.MidiKeyMap[i] = view.integer(keyMap, IndexedName("key", i).view(), -1);
    }
    const auto tuning = view.child(root, "TuningTable");
    if (View::exists(tuning))
    {
        // A frequency the voice cannot play (missing, zero, negative, not finite) keeps the
        // entry it replaces.
        for (int i = 0; i < 128; ++i)
        {
            const double frequency = view.real(tuning, IndexedName("note", i).view(), -1.0);
            if (std::isfinite(frequency) && frequency > 0.0)
                p.TuningTable[i] = frequency;
        }
    }
    synth.setTuningTable(p.TuningTable);

    const auto random = view.child(root, "AdvancedRandom");
    if (View::exists(random))
    {
        for (const RandomField& f : kRandomFields)
            p.AdvancedRandom.*(f.field) = view.integer(random, f.name, 0);
        const int scaleBits = view.integer(random, "scale", 0);
        for (int k = 0; k < ::AdvancedRandom::kScaleSize; ++k)
            p.AdvancedRandom.scale[k] = (scaleBits >> (12 - k)) & 1;
    }

    const auto names = view.child(root, "PatternNames");
    if (View::exists(names))
    {
        for (int j = 0; j < PluginProcessor::kPatternCount; ++j)
            p.PatternNames[j] = view.text(names, IndexedName("PatternName", j).view(), juce::String());
    }
}
} // namespace

// The state is read by the flat reader straight from the block: no tree of the document's
// 8,000 elements and no copy of its text are built. The framework's tree parser reads only
// the documents the flat reader leaves to it (an entity defined in a DOCTYPE's internal
// subset, in a document of at most a few hundred tags); either way the result is the
// framework's reading of the text. What the framework's parser cannot read safely (see
// FlatXmlDocument.h) is refused and changes nothing.
void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}

void PluginProcessor::setPatternName(int index, const juce::String& name)
{
    if (index < 0 || index >= kPatternCount)
        return;
    const juce::ScopedLock lock(stateLock);
    PatternNames[index] = name;
}

juce::String PluginProcessor::getPatternName(int index)
{
    if (index < 0 || index >= kPatternCount)
        return {};
    const juce::ScopedLock lock(stateLock);
    return PatternNames[index];
}

void PluginProcessor::setLastSkinName(const juce::String& name)
{
    const juce::ScopedLock lock(stateLock);
    LastSkinName = name;
}

bool PluginProcessor::restoreState(const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock(stateLock);
    if (data == nullptr || sizeInBytes <= 8 || ! textEndsComplete(data, sizeInBytes))
        return false;
    const char* text = nullptr;
    size_t length = 0;
    if (! textOfBlock(data, sizeInBytes, text, length))
        return false;

    // A text that is not strict UTF-8 is read as Latin-1 as a whole (the safe conversion's rule).
    const auto encoding = safetext::isStrictUtf8(text, length) ? FlatXmlDocument::Encoding::utf8
                                                               : FlatXmlDocument::Encoding::latin1;
    bool applied = false;
    FlatXmlDocument document;
    switch (document.parse(text, length, encoding))
    {
        case FlatXmlDocument::Result::parsed:
            if (document.hasTagName(document.root(), kRootTag))
            {
                applyState(*this, FlatStateView(document), document.root());
                applied = true;
            }
            break;
        case FlatXmlDocument::Result::needsTreeParser:
        {
            const std::unique_ptr<juce::XmlElement> xml(juce::parseXML(safetext::fromBytes(text, length)));
            if (xml != nullptr && xml->hasTagName(kRootTag))
            {
                applyState(*this, TreeStateView(), xml.get());
                applied = true;
            }
            break;
        }
        case FlatXmlDocument::Result::refused:
            break;
    }
    if (applied)
        stateRestoreCount.fetch_add(1);
    return applied;
}
