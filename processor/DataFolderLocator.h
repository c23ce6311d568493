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

    // /etc/xdg/Quarnix/ZEL3x/Settings.ini, Quarnix/ZEL3x/Settings.ini in the user's settings
    // folder and the user's documents folder (both as below).
    static Sources platformSources();

    // The user's folders by the XDG rules, found without the framework's lookup: that one opens
    // user-dirs.dirs with a blocking read of no limit, so a FIFO or a device there would hang
    // whoever asks (a host scanning the plug-in, the standalone program at its start).
    //  - settings folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config;
    //  - documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
    //    user-dirs.dirs in the settings folder, each taken only when it names a folder, else
    //    ~/Documents.
    // user-dirs.dirs is read as xdg-user-dirs writes it: lines XDG_DOCUMENTS_DIR="$HOME/Folder"
    // (a leading $HOME is the home folder; "#" starts a comment; the first line of a key that
    // names a folder counts). It is read through the regular-file reader and only when it is a
    // regular file of at most 64 KiB; anything else there counts as no file.
    static juce::File userSettingsFolder();
    static juce::File userDocumentsFolder();

    // The framework's own file browser still looks up the desktop folder when it is built, and
    // so reads ~/.config/user-dirs.dirs whole with a blocking read. Empty when that is harmless
    // (the file is not there, or it is a regular file of at most 64 KiB); otherwise the reason
    // a chooser that would build the browser is not opened, for the user.
    static juce::String whyFrameworkBrowserCannotOpen();
    // The file that lookup reads: user-dirs.dirs in ~/.config, whatever XDG_CONFIG_HOME says.
    static juce::File frameworkUserDirsFile();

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
