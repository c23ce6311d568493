#include "DataFolderLocator.h"

#include "SafeText.h"

#include <cstring>
#include <optional>

namespace
{
// A settings file holds a few lines; anything larger is not one.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

std::optional<DataFolderLocator::Sources>& sourcesOverride()
{
    static std::optional<DataFolderLocator::Sources> value;
    return value;
}

// Copies text into out when it fits with room for a separator and the terminator.
bool copyPath(const juce::String& text, char* out, int size)
{
    const auto utf8 = text.toRawUTF8();
    const auto length = std::strlen(utf8);
    if (static_cast<long>(length) > size - 2)
        return false;
    std::memcpy(out, utf8, length + 1);
    return true;
}
} // namespace

DataFolderLocator::Sources DataFolderLocator::platformSources()
{
    Sources sources;
    sources.machineSettings = juce::File("/etc/xdg/Quarnix/ZEL3x/Settings.ini");
    sources.userSettings = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                               .getChildFile("Quarnix/ZEL3x/Settings.ini");
    sources.documentsFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return sources;
}

void DataFolderLocator::setSourcesOverride(const Sources* sources)
{
    if (sources != nullptr)
        sourcesOverride() = *sources;
    else
        sourcesOverride().reset();
}

void DataFolderLocator::locate(char* out, int size)
{
    if (sourcesOverride().has_value())
        locate(*sourcesOverride(), out, size);
    else
        locate(platformSources(), out, size);
}

void DataFolderLocator::locate(const Sources& sources, char* out, int size)
{
    if (out == nullptr || size < 2)
        return;
    std::memset(out, 0, static_cast<size_t>(size));

    bool found = readInstallPath(sources.machineSettings, out, size);
    if (! found)
        found = readInstallPath(sources.userSettings, out, size);

    if (! found || out[0] == 0)
    {
        auto folder = sources.documentsFolder.getFullPathName();
        if (! folder.endsWithChar('/'))
            folder << '/';
        folder << kFolderSuffix;
        if (! copyPath(folder, out, size))
            std::memset(out, 0, static_cast<size_t>(size));
        return;
    }

    const auto length = std::strlen(out);
    if (out[length - 1] != '/')
    {
        out[length] = '/';
        out[length + 1] = 0;
    }
}

bool DataFolderLocator::readInstallPath(const juce::File& settingsFile, char* out, int size)
{
    if (out == nullptr || size < 2 || settingsFile == juce::File() || ! settingsFile.existsAsFile())
        return false;

    juce::String text;
    if (! safetext::loadFile(settingsFile, text, kMaxSettingsFileBytes))
        return false;
    juce::StringArray lines;
    lines.addLines(text);   // splits at LF, drops CR

    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar(';') || line.startsWithChar('#') || line.startsWithChar('['))
            continue;
        const int equals = line.indexOfChar('=');
        if (equals <= 0 || line.substring(0, equals).trim() != kValueName)
            continue;

        auto value = line.substring(equals + 1).trim();
        if (value.length() >= 2 && value.startsWithChar('"') && value.endsWithChar('"'))
            value = value.substring(1, value.length() - 1);
        if (value.isNotEmpty() && ! juce::File::isAbsolutePath(value))
            value = juce::File::getCurrentWorkingDirectory().getChildFile(value).getFullPathName();
        return copyPath(value, out, size);
    }
    return false;
}
