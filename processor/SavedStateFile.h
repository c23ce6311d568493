#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

class PluginProcessor;

// A plug-in state kept in a file of its own: the standalone program's "Save current state..."
// writes the state block as it is, and "Load a saved state..." reads it back through here.
namespace savedstate
{
// The largest state a host can hand over: the VST3 wrapper refuses a state of 2^31 - 1 bytes or
// more (setStateInformation counts the bytes in an int). A state file is held to the same.
constexpr size_t kMaxBytes = 0x7ffffffe;

// Reads file through the regular-file reader and restores the state it holds in processor.
// Returns the empty text when it was restored; otherwise why the file was refused (it is not a
// regular file, such as a FIFO, a device or a folder; it is larger than maxBytes, which is at
// most kMaxBytes; it cannot be read; it is empty or holds no state block that the processor
// reads as its state), and the processor's state is as it was.
juce::String load(PluginProcessor& processor, const juce::File& file, size_t maxBytes = kMaxBytes);
}
