#pragma once

#include <juce_graphics/juce_graphics.h>

// The default skin "ZEL3-DevuvaZad-2" carried inside the plug-in, and its first-start
// installation into the data folder.
//
// install() creates the data folder when it is missing, with its "Patterns" and
// "Audio Patterns" folders, and writes whatever of the following is missing there:
// the key file "ZEL3-DevuvaZad-2.zel3skin", the image folder "ZEL3-DevuvaZad-2/" with every
// picture of the skin, and a "Gui.ini" that names the skin. A file that exists is never
// touched, whatever it holds, and a link under a file's name is neither followed nor replaced.
// Each file is written whole or not at all (a temporary file of this start's own, synced, then
// moved into place only while the name is free), so a full disk, an interrupted start or two
// starts at once leave no half-written picture behind. Every start writes what an earlier one
// could not.
class DefaultSkinInstaller
{
public:
    static constexpr const char* kSkinName = "ZEL3-DevuvaZad-2";
    static constexpr const char* kSkinFileName = "ZEL3-DevuvaZad-2.zel3skin";

    // False when a folder cannot be created or a missing file cannot be written in full;
    // whatever was already there stays as it was. problem (when given) then tells why in a few
    // words: the first thing that failed and how many more did, e.g. "could not write kb03d.png
    // (No space left on device) (+7 more)"; empty after a whole install.
    static bool install (const juce::File& dataFolder, juce::String* problem = nullptr);

    // True when the skin's image folder in dataFolder holds every picture of the skin as a
    // regular file. A window never draws the default skin from a folder that lacks some: it
    // takes the carried pictures instead.
    static bool hasWholeImageFolder (const juce::File& dataFolder);

    // The "Gui.ini" written into a data folder that has none.
    static juce::String defaultGuiIniText();

    // The file names of the skin's image folder, in the panel's order: background, overlay,
    // the fourteen filmstrips, the keypad picture and the logo.
    static juce::StringArray imageFileNames();

    // The carried copy of a file of the skin: the key file by kSkinFileName, or an image by its
    // file name. False when the skin holds no such file.
    static bool getCarriedFile (const juce::String& fileName, const void*& data, int& size);

    // Decodes one of the carried images (e.g. "kb03d.png"); an invalid image when there is
    // none by that name.
    static juce::Image loadDefaultImage (const juce::String& fileName);
};
