#include "PatternHeaderValues.h"

#include "TextScanner.h"

#include <cstring>
#include <string>

const char kPatternHeaderKeys[kPatternHeaderKeyCount][kPatternHeaderKeyLength] = {
    "Tune:", "Cutoff:", "Resonance:", "Envmod:", "Decay:", "Accent:", "Waveform:",
    "Distort:", "Drive:", "Volume:", "DistType:", "HighPass:", "Tempo:", "Version:",
    "VCOMode:", "ResoTrim:", "GateTrim:", "TuningTrim:", "LowCut:", "Triplet:", "Shuffle:"
};

void PatternHeaderValues::reset()
{
    for (int i = 0; i < 128; ++i)
    {
        value[i] = -1.0f;
        isSet[i] = 0;
    }
}

int PatternHeaderValues::keyIndex(const char* key)
{
    if (key == nullptr)
        return -1;
    for (int i = 0; i < kPatternHeaderKeyCount; ++i)
        if (std::strcmp(key, kPatternHeaderKeys[i]) == 0)
            return i;
    return -1;
}

bool PatternHeaderValues::set(const char* key, float newValue)
{
    const int index = keyIndex(key);
    if (index < 0)
        return false;
    value[index] = newValue;
    isSet[index] = 1;
    return true;
}

namespace
{
// A token of the header line: spaces and tabs before it are skipped; it ends at a space, a
// line feed or the end of the text. Only the first maxChars characters are kept; a longer
// token is marked so that it can never match a key.
const char* readHeaderToken(const char* p, std::string& out, bool& overlong)
{
    constexpr size_t maxChars = kPatternHeaderKeyLength - 1;
    out.clear();
    overlong = false;
    while (*p == ' ' || *p == '\t')
        ++p;
    while (*p != '\0' && *p != ' ' && *p != '\n')
    {
        if (out.size() < maxChars)
            out.push_back(*p);
        else
            overlong = true;
        ++p;
    }
    return p;
}
} // namespace

void PatternHeaderValues::parseLine(const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    std::string key;
    std::string number;
    bool keyOverlong = false;
    bool numberOverlong = false;
    for (;;)
    {
        p = readHeaderToken(p, key, keyOverlong);
        if (key.empty())
            return;
        p = readHeaderToken(p, number, numberOverlong);
        if (! keyOverlong)
        {
            const int index = keyIndex(key.c_str());
            if (index >= 0)
            {
                const double v = textnum::parseDecimalDouble(number);
                value[index] = textnum::toFloat(v);
                isSet[index] = 1;
            }
        }
        if (number.empty())
            return;
    }
}
