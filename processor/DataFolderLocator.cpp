#include "DataFolderLocator.h"

#include "SafeText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/stat.h>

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
    sources.userSettings = userSettingsFolder().getChildFile("Quarnix/ZEL3x/Settings.ini");
    sources.documentsFolder = userDocumentsFolder();
    return sources;
}

namespace
{
// The home folder (HOME, else the password database): the one special location whose lookup
// reads no file.
juce::File homeFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// An environment variable that holds an absolute path.
juce::String absolutePathFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return {};
    const auto path = safetext::fromCString(value, 4096);
    return path.startsWithChar('/') ? path : juce::String();
}

// user-dirs.dirs holds one line per folder; anything larger is not one.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

// The folder that key names in user-dirs.dirs' text: the first line of key whose value is an
// absolute path (after a leading $HOME) of a folder that is there; none otherwise.
juce::File folderFromUserDirs(const juce::String& text, const juce::String& key)
{
    juce::StringArray lines;
    lines.addLines(text);
    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;
        const int equals = line.indexOfChar('=');
        if (equals <= 0 || line.substring(0, equals).trim() != key)
            continue;

        auto value = line.substring(equals + 1).trim();
        if (value.length() >= 2 && (value.startsWithChar('"') || value.startsWithChar('\''))
            && value.getLastCharacter() == value[0])
            value = value.substring(1, value.length() - 1);
        if (value == "$HOME" || value.startsWith("$HOME/"))
            value = homeFolder().getFullPathName() + value.substring(5);
        if (! value.startsWithChar('/'))
            continue;
        const juce::File folder(value);
        if (folder.isDirectory())
            return folder;
    }
    return {};
}
} // namespace

juce::File DataFolderLocator::userSettingsFolder()
{
    const auto path = absolutePathFromEnvironment("XDG_CONFIG_HOME");
    return path.isNotEmpty() ? juce::File(path) : homeFolder().getChildFile(".config");
}

juce::File DataFolderLocator::userDocumentsFolder()
{
    const auto path = absolutePathFromEnvironment("XDG_DOCUMENTS_DIR");
    if (path.isNotEmpty() && juce::File(path).isDirectory())
        return juce::File(path);

    // a FIFO, a device or a folder under the name reads as no file, without being opened
    juce::String text;
    if (safetext::loadFile(userSettingsFolder().getChildFile("user-dirs.dirs"), text, kMaxUserDirsBytes))
    {
        const auto folder = folderFromUserDirs(text, "XDG_DOCUMENTS_DIR");
        if (folder != juce::File())
            return folder;
    }
    return homeFolder().getChildFile("Documents");
}

juce::File DataFolderLocator::frameworkUserDirsFile()
{
    return homeFolder().getChildFile(".config/user-dirs.dirs");
}

juce::String DataFolderLocator::whyFrameworkBrowserCannotOpen()
{
    const auto file = frameworkUserDirsFile();
    const auto path = file.getFullPathName().toStdString();
    struct stat info {};
    // links followed, as the framework's read follows them; a name that leads nowhere is read
    // as no file
    if (::stat(path.c_str(), &info) != 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
    }
    else if (S_ISREG(info.st_mode) && info.st_size >= 0 && static_cast<size_t>(info.st_size) <= kMaxUserDirsBytes)
    {
        return {};
    }
    return "The file chooser cannot open: " + file.getFullPathName() + " is not a regular file of at most 64 KiB.";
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
