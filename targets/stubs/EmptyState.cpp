// Stand-in plug-in state used only while processor/PluginProcessorState.cpp is absent:
// nothing is saved and a restore changes nothing.
#include "PluginProcessor.h"

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
}

void PluginProcessor::setStateInformation(const void*, int)
{
}
