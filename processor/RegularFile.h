#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The framework-side form of the one check every reader of an outside file makes: only a
// regular file is opened. A FIFO, a device, a socket or a folder under a reader's file name is
// refused before anything is opened, and the check is made once more on the opened file, so
// that nothing can block the message thread or read without end.
namespace regularfile
{
// True when file names a regular file (links followed).
bool isRegular(const juce::File& file);

// The whole file into out, in one block of the file's size. False (and out empty) when it is
// not a regular file, cannot be read, or is larger than maxBytes.
bool read(const juce::File& file, juce::MemoryBlock& out, size_t maxBytes);

// At most maxBytes from the start of the file into out; the rest of it is not read. False (and
// out empty) when it is not a regular file or cannot be read.
bool readStart(const juce::File& file, juce::MemoryBlock& out, size_t maxBytes);
}
