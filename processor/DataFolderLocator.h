#pragma once

#include <juce_core/juce_core.h>

// Where the data folder ("Config.ini", "Gui.ini", skins, "Patterns") lives.
//
// The folder is named by the value "InstallPath" of a small settings file: first the
// machine-wide one, then, only when that file holds no such value, the user's own. When
// neither names a folder (or the value is empty) the folder is "Quarnix/ZEL3x/" in the user's
// documents folder. The folder is neither created nor tested for existence.
//
// Settings file syntax: lines "InstallPath=<folder>" (blanks around the key, the equals sign
// and the value are ignored; the value may be quoted); "[Section]" lines and lines starting
// with ";" or "#" are skipped; CR LF and LF line ends are both read. The file is UTF-8 (a text
// that is not is read as Latin-1); a file larger than 64 KiB is not read.
class DataFolderLocator
{
public:
    struct Sources
    {
        juce::File machineSettings;   // read first
        juce::File userSettings;      // read when the first holds no value
        juce::File documentsFolder;   // fallback parent of "Quarnix/ZEL3x/"
    };

    // /etc/xdg/Quarnix/ZEL3x/Settings.ini, ~/.config/Quarnix/ZEL3x/Settings.ini and the
    // user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents).
    static Sources platformSources();

    // Replaces the platform's sources for every later search (tests); nullptr restores them.
    static void setSourcesOverride(const Sources* sources);

    // Fills out (size bytes, size >= 2) with the data folder path ending with '/'.
    static void locate(char* out, int size);
    static void locate(const Sources& sources, char* out, int size);

    // Reads "InstallPath" from one settings file into out. False when the file cannot be
    // read, holds no such key, or the value does not fit (size - 2 characters at most, so
    // that the separator can still be appended).
    static bool readInstallPath(const juce::File& settingsFile, char* out, int size);

    static constexpr const char* kValueName = "InstallPath";
    static constexpr const char* kFolderSuffix = "Quarnix/ZEL3x/";
};
