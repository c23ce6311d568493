#pragma once
// Shared by the option menu tests: a file-dialog double, menu look-ups by id, scratch folders,
// pattern files written with the processor's own writer, and an editor built on a clean data
// folder.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "FileDialogs.h"
#include "IgnoreXErrors.h"
#include "OwnTempFolder.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"
#include "TestDataFolder.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace menutest
{

// Records every chooser request and message box; a chooser answers only when the test says so.
class FakeFileDialogs : public FileDialogs
{
public:
    void chooseFiles(const Request& request, ChooserCallback callback) override
    {
        requests.push_back(request);
        pending = std::move(callback);
    }

    void showMessageBox(const juce::String& title, const juce::String& text) override
    {
        boxes.emplace_back(title, text);
    }

    // The user's answer to the open chooser: the chosen files, or none for a cancel.
    void answer(const juce::Array<juce::File>& files)
    {
        ASSERT_TRUE(pending != nullptr) << "no chooser is open";
        auto callback = std::move(pending);
        pending = nullptr;
        callback(files);
    }

    // What the framework's file browser does while the user moves through the list: it tells
    // the chooser's preview component which file is highlighted.
    void highlight(const juce::File& file)
    {
        ASSERT_TRUE(pending != nullptr) << "no chooser is open";
        ASSERT_TRUE(requests.back().preview != nullptr) << "the chooser has no preview";
        requests.back().preview->selectedFileChanged(file);
    }

    bool hasOpenChooser() const { return pending != nullptr; }
    const Request& lastRequest() const { return requests.back(); }

    std::vector<Request> requests;
    std::vector<std::pair<juce::String, juce::String>> boxes;
    ChooserCallback pending;
};

using ::ignoreXErrors;

// Runs the message loop until the condition holds (a menu opened or closed, say); gives up
// only after a generous number of rounds, so a busy machine just takes longer.
inline bool pumpUntil(const std::function<bool()>& condition)
{
    for (int round = 0; round < 2000 && !condition(); ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return condition();
}

// One menu item as the menu model holds it.
struct MenuEntry
{
    bool found = false;
    int count = 0;   // how many items carry the id
    juce::String text;
    bool enabled = false;
    bool ticked = false;
};

// Finds the item with the id anywhere in the menu, sub-menus included.
inline MenuEntry findItem(const juce::PopupMenu& menu, int id)
{
    MenuEntry entry;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator || item.subMenu != nullptr || item.itemID != id)
            continue;
        if (!entry.found)
        {
            entry.found = true;
            entry.text = item.text;
            entry.enabled = item.isEnabled;
            entry.ticked = item.isTicked;
        }
        ++entry.count;
    }
    return entry;
}

// Every item id of the menu, sub-menus included (separators and sub-menu rows left out).
inline std::vector<int> allItemIds(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (!item.isSeparator && item.subMenu == nullptr)
            ids.push_back(item.itemID);
    }
    return ids;
}

// The sub-menu of the main menu with that title, or null.
inline const juce::PopupMenu* findSubMenu(const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The shape of one menu level: ids, "|" for a separator, "Title{...}" for a sub-menu.
inline std::string outline(const juce::PopupMenu& menu)
{
    std::string text;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (!text.empty())
            text += ' ';
        if (item.isSeparator)
            text += '|';
        else if (item.subMenu != nullptr)
            text += item.text.toStdString() + "{" + outline(*item.subMenu) + "}";
        else
            text += std::to_string(item.itemID);
    }
    return text;
}

// Waits until a background scan of the list has finished (the scanner thread fills it); gives
// up only after a minute or more, so a busy machine just takes longer.
inline bool waitForScan(juce::DirectoryContentsList& list)
{
    for (int i = 0; i < 12000; ++i)
    {
        if (!list.isStillLoading())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A scratch folder of its own, removed with the object.
struct ScratchFolder
{
    ScratchFolder()
        : root(makeOwnTempFolder("zel3x-menu"))
    {
    }
    ~ScratchFolder() { root.deleteRecursively(); }
    juce::File file(const juce::String& relative) const { return root.getChildFile(relative); }

    juce::File root;
};

// The key file of the default skin, which every editor installs into the data folder.
constexpr const char* kDefaultSkinFile = "ZEL3-DevuvaZad-2.zel3skin";

// Files of the data folder that a test may leave behind: "Gui.ini" (the next editor writes the
// default one), skin files other than the default skin, pattern files.
inline void cleanDataFolder()
{
    const juce::File data = testDataFolder();
    data.getChildFile("Gui.ini").deleteRecursively();
    for (const auto& file : data.findChildFiles(juce::File::findFiles, false, "*.zel3skin;*.zel2skin;*.skn"))
        if (file.getFileName() != kDefaultSkinFile)
            file.deleteFile();
    for (const auto& file : data.getChildFile("Patterns").findChildFiles(juce::File::findFiles, false, "*.pat;*.param"))
        file.deleteFile();
}

// A pattern with a recognisable content: the length, and every step's pitch taken from seed.
inline Pattern makePattern(int length, int seed, int shuffle = 0)
{
    Pattern p;
    p.setLength(length);
    p.setShuffle(shuffle);
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        p.steps[i].pitch = static_cast<decltype(p.steps[i].pitch)>((seed + i) % 13);
        p.steps[i].flags = static_cast<decltype(p.steps[i].flags)>(i % 2);
    }
    return p;
}

// The pattern that makePattern(length, seed) wrote, as a file gives it back: its length and
// the pitches of the steps within the length.
inline void expectLoaded(const Pattern& p, int length, int seed, const char* what)
{
    EXPECT_EQ(p.getLength(), length) << what;
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(p.steps[i].pitch, (seed + i) % 13) << what << " step " << i;
}

// The whole addressable bank, to see afterwards that nothing in it changed.
inline std::vector<Pattern> bankCopy(Synth303& synth)
{
    return std::vector<Pattern>(synth.patternBank, synth.patternBank + PluginProcessor::kPatternCount);
}

inline bool sameBank(const std::vector<Pattern>& bank, Synth303& synth)
{
    return std::memcmp(bank.data(), synth.patternBank, bank.size() * sizeof(Pattern)) == 0;
}

inline bool samePattern(const Pattern& a, const Pattern& b)
{
    return std::memcmp(&a, &b, sizeof(Pattern)) == 0;
}

// Writes a pattern file (and the parameter file beside it) with the processor's own writer;
// the writing processor's parameters are set to the given values first.
inline bool writePatternFile(const juce::File& file, const Pattern& pattern, float cutoff, float decay)
{
    auto writer = std::make_unique<PluginProcessor>();
    writer->parameterObjects[kParameterIndexCutoff]->setValueNotifyingHost(cutoff);
    writer->parameterObjects[kParameterIndexDecay]->setValueNotifyingHost(decay);
    Pattern copy;
    copy.copyFrom(pattern);
    file.getParentDirectory().createDirectory();
    return writer->savePatternFile(copy, file.getFullPathName());
}

// A processor and its editor on a clean data folder, with the file-dialog double in place.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override { cleanDataFolder(); }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        cleanDataFolder();
    }

    void build()
    {
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
        editor->setFileDialogs(&dialogs);
    }

    Synth303& synth() { return *processor->getSynth(); }
    Pattern& current() { return synth().getCurrentPattern(); }
    juce::PopupMenu menu() { return editor->buildOptionMenu(); }

    FakeFileDialogs dialogs;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};

} // namespace menutest
