#include "SavedStateFile.h"

#include "PluginProcessor.h"
#include "RegularFile.h"

#include <algorithm>

namespace savedstate
{
juce::String load(PluginProcessor& processor, const juce::File& file, size_t maxBytes)
{
    maxBytes = std::min(maxBytes, kMaxBytes);
    const juce::String name = file.getFileName();
    if (file.exists() && ! regularfile::isRegular(file))
        return name + " is not a regular file.";
    if (file.getSize() > static_cast<juce::int64>(maxBytes))
        return name + " is too large for a saved state.";
    juce::MemoryBlock bytes;
    // the reader checks the file again as it opens it, and never takes more than maxBytes
    if (! regularfile::read(file, bytes, maxBytes))
        return "Couldn't read from the specified file!";
    // an empty file, a sound file or any other file that holds no state is no success
    if (bytes.getSize() == 0 || ! processor.restoreState(bytes.getData(), static_cast<int>(bytes.getSize())))
        return name + " holds no saved state.";
    return {};
}
} // namespace savedstate
