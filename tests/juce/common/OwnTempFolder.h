#pragma once
// A scratch folder of the test's own in the temporary folder. mkdtemp makes the folder and its
// name in one step, so two test processes started together never share (and then delete) one.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

inline juce::File makeOwnTempFolder(const juce::String& prefix)
{
    const juce::String pattern =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(prefix + "-XXXXXX").getFullPathName();
    std::vector<char> name(pattern.toRawUTF8(), pattern.toRawUTF8() + pattern.getNumBytesAsUTF8() + 1);
    if (::mkdtemp(name.data()) == nullptr)
        return {};
    return juce::File(juce::String::fromUTF8(name.data()));
}
