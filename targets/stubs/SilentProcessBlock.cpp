// Stand-in block processing used only while processor/PluginProcessorBlock.cpp is absent:
// the instance produces silence and drops its MIDI input.
#include "PluginProcessor.h"

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
}
