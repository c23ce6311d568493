#pragma once

// The ways a file from outside reaches the plug-in window, each driven the way the program
// meets it: a "Gui.ini", a skin key file, a ZEL2 token file, a skin picture, or a saved plug-in
// state that a host or the standalone program restores before it opens the window.
//
// The fuzz targets of the window's readers and the regular tests that replay their kept inputs
// both go through this rig, so a kept input takes the same road in both.

#include "PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <memory>

class PluginEditor;

namespace hostile
{
enum class Entry
{
    GuiIni,        // the bytes are "Gui.ini"
    SkinKeyFile,   // the bytes are the ".zel3skin" key file that "Gui.ini" names
    SkinTokens,    // the bytes are the ".skn" token file that "Gui.ini" names
    SkinImage,     // the bytes are a skin picture, read by the skin image reader
    PluginState    // the bytes are a plug-in state block, restored before the window opens
};

constexpr Entry kEntries[] = { Entry::GuiIni, Entry::SkinKeyFile, Entry::SkinTokens, Entry::SkinImage,
                               Entry::PluginState };

// The prefix of the kept inputs of each entry under tests/fixtures/regressions/
// ("gui_ini", "skin_keyfile", "skin_tokens", "skin_image", "plugin_state"); it also names
// the fuzz target (fuzz_<prefix>).
const char* prefixOf(Entry entry);

// What one input led to.
struct Outcome
{
    bool windowOpened = false;
    bool zel2 = false, zel3 = false;
    int width = 0, height = 0;              // the window as it opened
    int resizedWidth = 0, resizedHeight = 0; // after a corner drag to twice that size
    bool guiIniWritten = false;
    juce::MemoryBlock guiIni;               // "Gui.ini" as the closed window left it
    bool imageValid = false;                // skin pictures
    int imageWidth = 0, imageHeight = 0;
};

// Empty when the outcome is a clear one; otherwise what is wrong with it:
// - every window size (as opened, and after a resize) is within 4096 x 4096;
// - the "Gui.ini" that the closed window wrote is valid UTF-8, and its skin name is a path
//   inside the data folder (relative, no "..", data folder + name under 256 bytes) or empty;
// - a decoded picture keeps the reader's side and pixel-count limits.
juce::String problemWith(Entry entry, const Outcome& outcome, const juce::File& dataFolder);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
bool isStrictUtf8(const void* data, size_t size);

class HostileInputRig
{
public:
    static constexpr int kMaxWindowSide = 4096;
    // The window size stored in the processor before each file (but a token file's, which
    // opens at its background's size): a quarter of the reference panel.
    static constexpr int kStoredWidth = 188;
    static constexpr int kStoredHeight = 69;

    // Prepares the data folder (which the processors must find as their own): small stand-ins
    // for the default skin's pictures, the same pictures in the picture folders of the key-file
    // and token-file entries' skins, and the ZEL2 fixture skin with its pictures. Then builds the processor that the window's
    // entries share; a state gets a new processor each time.
    HostileInputRig(const juce::File& dataFolder, const juce::File& fixtureTokenFile);
    ~HostileInputRig();

    // Runs one input through its entry. For the window's entries: the input is put in place
    // (or restored), the window is opened, dragged at its corner, ticked once by its timer,
    // drawn into an image, its settings flipped twice (flipEverySettingTwice) and closed (a
    // state is then written again); then the process's
    // pending messages are delivered. The skin statics start as in a fresh process for each
    // input.
    Outcome run(Entry entry, const void* data, size_t size);

    // A skin picture through the skin image reader (needs no rig).
    static Outcome readPicture(const void* data, size_t size);

    const juce::File& dataFolder() const { return folder; }

    // The "Gui.ini" written for the entries whose input is another file.
    static juce::String guiIniNaming(const juce::String& skinFileName);

private:
    static std::unique_ptr<PluginProcessor> newProcessor();
    void openAndClose(PluginProcessor& processor, Outcome& outcome);
    // The user then flips every setting that flips (1 - value): the setup page's check boxes,
    // the option menu's voice items and the randomiser's Apply, each twice.
    void flipEverySettingTwice(::PluginEditor& window);

    juce::File folder;
    std::unique_ptr<PluginProcessor> proc;
};

// Delivers the messages that wait on the message thread (bounded).
void deliverPendingMessages();
}
