// The option menu and what its items do.
#include "PluginEditor.h"

#include "CAdvancedRandomView.h"
#include "CBitmapSlider.h"
#include "CCustomDisplay.h"
#include "CPatchDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CustomKnob.h"
#include "DataFolderLocator.h"
#include "MtsClient.h"
#include "PanelCommand.h"
#include "ParameterIds.h"
#include "PatternHeaderValues.h"
#include "PatternImports.h"
#include "RegularFile.h"
#include "SafeText.h"
#include "Synth303.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kMaxSkinItems = kMenuSkinLast - kMenuSkinBase + 1;   // 99
constexpr int kReaderPathLimit = 255;     // the file readers take paths of at most 255 bytes
constexpr const char* kImportUndoName = "Import Pattern";   // the menu shows "Undo Import Pattern"

// A file item's label: the text after the last separator up to the last "." (the whole rest
// when the last "." does not come after the last separator).
juce::String fileItemLabel(const juce::String& path)
{
    const int separator = std::max(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    const juce::String name = path.substring(separator + 1);
    const int dot = name.lastIndexOfChar('.');
    return dot >= 0 ? name.substring(0, dot) : name;
}

bool pathFits(const juce::File& file)
{
    return static_cast<int>(file.getFullPathName().getNumBytesAsUTF8()) <= kReaderPathLimit;
}

// The longest start of text that takes at most maxBytes bytes of UTF-8, cut between characters.
juce::String firstBytes(const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;
    juce::String cut;
    size_t bytes = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const size_t size = juce::CharPointer_UTF8::getBytesRequiredFor(*p);
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        cut += juce::String::charToString(*p);
    }
    return cut;
}
}

juce::PopupMenu PluginEditor::buildOptionMenu()
{
    const Pattern& pattern = synth->getCurrentPattern();
    const int shuffle = pattern.getShuffle();

    juce::PopupMenu menu;
    menu.addItem(kMenuLoadPattern, "Load Pattern");
    menu.addItem(kMenuSavePattern, "Save Pattern");
    menu.addSeparator();
    menu.addItem(kMenuCopyPattern, "Copy Pattern");
    menu.addItem(kMenuPastePattern, "Paste Pattern");
    menu.addItem(kMenuRepeatSteps, "Repeat Steps");
    menu.addItem(kMenuUndo, undoActionName.isEmpty() ? juce::String("Undo") : "Undo " + undoActionName,
                 undoActionName.isNotEmpty());
    menu.addSeparator();
    menu.addItem(kMenuToggleMidiMode, processor.MidiMode != 0 ? "MIDI Mode: Note" : "MIDI Mode: Pattern");
    menu.addItem(kMenuToggleSyncMode, processor.SyncMode == 1 ? "Sync Mode: Host" : "Sync Mode: Midi Trigger");
    menu.addSeparator();
    menu.addItem(kMenuMidiLearn, "Activate MIDI Learn", true, processor.midiLearnActive != 0);
    menu.addItem(kMenuMidiKeyLearn, "Activate MIDI Key Learn", true, processor.midiKeyLearnActive != 0);
    menu.addItem(kMenuResetMidiLearn, "Reset MIDI Learn");
    menu.addItem(kMenuLoadMidiMap, "Load MidiCC Map");
    menu.addItem(kMenuSaveMidiMap, "Save MidiCC Map");
    menu.addItem(kMenuMidiOutput, "MIDI Output [VST]", true, processor.MidiOutput != 0);
    juce::String scaleName;
    if (mtsMaster(scaleName))
        menu.addItem(kMenuUseMtsEsp, "Use MTS-ESP (" + scaleName.substring(0, 79) + ")", true, processor.useMTS != 0);
    menu.addSeparator();
    menu.addItem(kMenuImportPatterns, "Import TB-03 Pattern");
    menu.addItem(kMenuLoadTuning, "Load Tuning File", true, processor.TuningMode > 0);
    menu.addItem(kMenuExportRepatch, "Export Reason .repatch");
    menu.addSeparator();
    menu.addItem(kMenuExportMidi, "Export Pattern as MIDI");

    juce::PopupMenu timing;
    timing.addItem(kMenuSwing50, "MPC Swing 50%", true, shuffle == 0);
    timing.addItem(kMenuSwing66, "MPC Swing 66%", true, shuffle == 8);
    timing.addItem(kMenuSwing75, "MPC Swing 75%", true, shuffle == 16);
    timing.addItem(kMenuSwing80, "MPC Swing 80%", true, shuffle == 32);
    timing.addItem(kMenuSwing100, "MPC Swing 100%", true, shuffle == 64);
    timing.addItem(kMenuTriplet, "Pattern Triplet", true, pattern.isTriplet());
    menu.addSubMenu("Pattern Timing", timing);
    menu.addSeparator();

    // the label holds at most 255 bytes; a longer name shows its start and "..."
    juce::String skinLabel = "Select skin [Now " + gSkinName + "]";
    if (skinLabel.getNumBytesAsUTF8() > 255)
        skinLabel = "Select skin [Now " + firstBytes(gSkinName, 255 - 21) + "...]";
    menu.addItem(kMenuSelectSkinFile, skinLabel);

    juce::PopupMenu skins;
    const int skinCount = std::min(skinList.getNumFiles(), kMaxSkinItems);
    for (int j = 0; j < skinCount; ++j)
    {
        const juce::File file = skinList.getFile(j);
        if (file != juce::File())
            skins.addItem(kMenuSkinBase + j, fileItemLabel(file.getFullPathName()));
    }
    skins.addSeparator();
    skins.addItem(kMenuSmallSize, "Small GUI Size");
    skins.addItem(kMenuDefaultSize, "Default GUI Size");
    skins.addItem(kMenuLargeSize, "Large GUI Size");
    skins.addItem(kMenuShowSticker, "Show Sticker", true, processor.ShowSticker != 0);
    menu.addSubMenu("Skin", skins);
    menu.addSeparator();

    juce::PopupMenu views;
    views.addItem(kMenuViewClassic, "Classic", kSkinZel3, isViewVisible(kViewClassic));
    views.addItem(kMenuViewGrid, "Grid", kSkinZel3, isViewVisible(kViewPattern));
    views.addItem(kMenuViewAnalyzer, "Analyzer", kSkinZel3, isViewVisible(kViewAnalyzer));
    views.addItem(kMenuViewRandomizer, "Randomizer", kSkinZel3, isViewVisible(kViewRandomizer));
    views.addItem(kMenuViewSetup, "Setup", kSkinZel3, isViewVisible(kViewSetup));
    menu.addSubMenu("View", views);
    menu.addSeparator();

    juce::PopupMenu engines;
    const int engine = processor.EmulationEngine;
    engines.addItem(kMenuEngineBase + 0, "ZEL2", true, engine == 0);
    engines.addItem(kMenuEngineBase + 7, "ZEL3.2", true, engine == 7);
    engines.addItem(kMenuEngineBase + 2, "ZEL3.3 (Model 1)", true, engine == 2);
    engines.addItem(kMenuEngineBase + 4, "ZEL3.3 (Model 2)", true, engine == 4);
    engines.addSeparator();
    engines.addItem(kMenuVcoModel1, "VCO Model 1", true, processor.VCOMode == 0);
    engines.addItem(kMenuVcoModel2, "VCO Model 2", true, processor.VCOMode == 1);
    engines.addItem(kMenuVcoModel3, "VCO Model 3", true, processor.VCOMode == 2);
    engines.addItem(kMenuVcoVibrato, "VCO Vibrato", true, processor.UseVibrato != 0);
    engines.addItem(kMenuVcaClicks, "VCA Clicks", true, processor.VCAClicks != 0);
    engines.addItem(kMenuVcaNoise, "VCA Noise", true, processor.VCANoise != 0);
    engines.addItem(kMenuVcoPhaseReset, "VCO Phase Reset", true, processor.VCOPhaseReset != 0);
    engines.addSeparator();
    engines.addItem(kMenuDefectSlide, "Defect Slide (C35)", engine == 4, processor.DefectSlide != 0);
    engines.addItem(kMenuDefectAccent, "Defect Accent Capacitor (C13)", engine == 4, processor.DefectAccent != 0);
    engines.addItem(kMenuOutputLimiter, processor.OutputClipping != 0 ? "Output Limiter: On" : "Output Limiter: Off");
    menu.addSubMenu("Emulation Engine", engines);

    const int patternCount = patternList.getNumFiles();
    for (int k = 0; k < patternCount; ++k)
    {
        const juce::File file = patternList.getFile(k);
        if (file != juce::File())
            menu.addItem(kMenuPatternFileBase + k, fileItemLabel(file.getFullPathName()));
    }
    return menu;
}

bool PluginEditor::mtsMaster(juce::String& scaleName) const
{
    if (mtsMasterProbe)
        return mtsMasterProbe(scaleName);
    if (processor.mtsClient == nullptr || !processor.mtsClient->hasMaster())
        return false;
    // the master library's name is outside text: read no more than a menu label can show
    scaleName = safetext::fromCString(processor.mtsClient->getScaleName(), 256);
    return true;
}

bool PluginEditor::isViewVisible(int view) const
{
    switch (view)
    {
        case kViewClassic: return customDisplay != nullptr && customDisplay->isVisible();
        case kViewPattern: return patternGridView != nullptr && patternGridView->isVisible();
        case kViewAnalyzer: return patternAnalyzer != nullptr && patternAnalyzer->isVisible();
        case kViewRandomizer: return advancedRandomView != nullptr && advancedRandomView->isVisible();
        case kViewSetup: return preferencesView != nullptr && preferencesView->isVisible();
        default: return false;
    }
}

void PluginEditor::showOptionMenu()
{
    juce::Component* target = patchDisplay != nullptr && patchDisplay->isShowing() ? static_cast<juce::Component*>(patchDisplay)
                                                                                  : static_cast<juce::Component*>(this);
    juce::Component::SafePointer<PluginEditor> editor(this);
    buildOptionMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target),
                                    [editor](int result)
                                    {
                                        if (editor != nullptr)
                                            editor->optionMenuClosed(result);
                                    });
}

void PluginEditor::optionMenuClosed(int result)
{
    // Without a compositor nothing else redraws the part of the window that the menu covered.
    repaintWindow();
    if (result >= 0)
        handleMenuCommand(result);
}

// Set at once rather than left to the next tick, where the knob's echo would put "Pattern
// Shuffle" over the report a pattern load has just shown, and one still on its way from a
// preview is cancelled. The follow only reads: a pattern selected meanwhile (a MIDI note)
// gets nothing of another pattern's swing.
void PluginEditor::followSwingQuietly()
{
    if (preferencesView != nullptr)
        preferencesView->followShuffleQuietly();
}

void PluginEditor::takePreviewSnapshot()
{
    const int index = juce::jlimit(0, PluginProcessor::kPatternCount - 1, synth->currentPattern);
    // whole, between two restores on another thread
    const juce::ScopedLock lock(processor.stateLock);
    snapshotRestoreCount = processor.stateRestoreCount.load();
    snapshotPatternIndex = index;
    previewedSinceSnapshot = false;
    gPreviewSnapshotPattern.copyFrom(synth->patternBank[index]);
    for (int i = 0; i < kParameterCount; ++i)
        gPreviewSnapshotParameters[i] = processor.getParameterValue(kParameterIds[i]);
    snapshotPatternName = processor.getPatternName(index);
}

bool PluginEditor::previewPatternFile(const juce::File& file)
{
    // Into the pattern that was current when the chooser opened, whichever is current now.
    // The count of restored states is checked in the same step as the pattern is written: a
    // state restored since the chooser opened stands, and the preview writes nothing.
    if (!processor.loadPatternFile(synth->patternBank[snapshotPatternIndex], file.getFullPathName(),
                                   snapshotRestoreCount))
        return false;
    previewedSinceSnapshot = true;
    return true;
}

void PluginEditor::restorePreviewSnapshot()
{
    // A chooser that previewed nothing has nothing to put back: what others did meanwhile (a
    // step recording, the host's automation) stays. After a preview, the pattern and all the
    // sound go back as they were when the chooser opened.
    if (!previewedSinceSnapshot)
        return;
    previewedSinceSnapshot = false;
    // The values go back the way the preview changed them, so that the host and the knobs
    // follow; the knobs' echo neither retargets MIDI learn nor fills the status line.
    // Checked and written under the state lock: a restore on another thread comes wholly
    // before (and then stands) or wholly after.
    {
        const juce::ScopedLock lock(processor.stateLock);
        if (processor.stateRestoreCount.load() != snapshotRestoreCount)
            return;
        synth->patternBank[snapshotPatternIndex].copyFrom(gPreviewSnapshotPattern);
        // the previewed file named the pattern; the name goes back with its contents
        processor.setPatternName(snapshotPatternIndex, snapshotPatternName);
        for (int i = 0; i < kParameterCount; ++i)
        {
            if (auto* parameter = processor.parameterObjects[i])
                parameter->setValue(gPreviewSnapshotParameters[i]);
            else
                processor.setParameterValue(kParameterIds[i], gPreviewSnapshotParameters[i]);
        }
    }
    const int learnTarget = processor.midiLearnTarget;
    const bool suppressed = infoTextSuppressed;
    setInfoTextSuppressed(true);
    followSwingQuietly();
    // the host hears of them outside the lock, as they are now: a state restored on another
    // thread meanwhile is what it hears of, never the snapshot over it
    for (int i = 0; i < kParameterCount; ++i)
        if (auto* parameter = processor.parameterObjects[i])
            parameter->sendValueChangedMessageToListeners(parameter->getValue());
    setInfoTextSuppressed(suppressed);
    processor.midiLearnTarget = learnTarget;
    processor.patternChanged = 1;
}

void PluginEditor::switchSkin(const juce::File& skinFile)
{
    // Skins are read by name from the data folder only. A skin file elsewhere (chosen in the
    // chooser, or listed from another pattern folder's parent) cannot be used: its name would
    // give the default skin next time, so nothing is stored and the user is told why.
    const juce::String folder = dataFolderPath();
    if (!juce::File::isAbsolutePath(folder) || skinFile.getParentDirectory() != juce::File(folder))
    {
        setInfoText("Skin is not in the data folder", 50);
        fileDialogs->showMessageBox(kProductName, "The skin " + skinFile.getFileName() + " is not in the data folder "
                                                      + folder + ". Skins are read from there only: copy the "
                                                      "skin there, with its pictures, and select it again.");
        return;
    }
    const juce::String name = skinFile.getFileName();
    if (!isUsableSkinName(name))
    {
        setInfoText("Skin name not usable", 50);
        return;
    }
    gSkinFileName = name;
    gBackgroundFileName = {};
    if (writeGuiIni("Gui.ini"))
    {
        setInfoText("Please reopen the GUI", 50);
        fileDialogs->showMessageBox(kProductName,
                                    "Please close and re-open the plug-in for the selected skin  to take effect. "
                                    "You can access the option menu in the upper left corner of the screen.");
    }
    else
    {
        setInfoText("Problem writing Gui.ini", 50);
    }
    processor.uiWidth = 0;
    processor.uiHeight = 0;
}

void PluginEditor::handleMenuCommand(int id)
{
    Pattern& pattern = synth->getCurrentPattern();
    auto setShuffle = [&pattern](uint32_t amount)
    {
        pattern.header = (pattern.header & ~Pattern::kShuffleMask) | (amount << Pattern::kShuffleShift);
    };
    auto toggle = [](int& x) { x = x == 0 ? 1 : 0; };
    auto flip = [](int& x) { x = PluginProcessor::flipped(x); };
    // the three window sizes, within the skin's limits (a ZEL2 panel may be smaller)
    auto setBoundsWithinLimits = [this](int width, int height)
    {
        const auto size = sizeWithinLimits(width, height);
        setBounds(getX(), getY(), size.x, size.y);
    };

    switch (id)
    {
        case kMenuCopyPattern: synth->handlePanelCommand(kCmdCopyPattern); return;
        case kMenuPastePattern: synth->handlePanelCommand(kCmdPastePattern); repaint(); return;
        case kMenuRepeatSteps: synth->handlePanelCommand(kCmdRepeatToFill); return;
        case kMenuUndo:
        {
            if (undoActionName.isEmpty())
                return;
            const int slot = juce::jlimit(0, PluginProcessor::kPatternCount - 1, undoPatternIndex);
            synth->patternBank[slot].copyFrom(undoPattern);
            if (undoActionName.equalsIgnoreCase("Randomize Pattern"))
            {
                processor.AdvancedRandom.apply = 0;
                if (advancedRandomView != nullptr)
                    advancedRandomView->syncFromSettings();
            }
            undoActionName = {};
            processor.patternChanged = 1;
            repaint();
            return;
        }
        case kMenuToggleMidiMode: processor.setMidiMode(processor.MidiMode == 0 ? 1 : 0); return;
        case kMenuToggleSyncMode: processor.SyncMode = processor.SyncMode == 1 ? 0 : 1; return;
        case kMenuMidiLearn:
            toggle(processor.midiLearnActive);
            processor.patternChanged = 1;
            // the status line shows the learn state from the next tick, even during the version text
            InfoTextMode = kInfoStatus;
            infoTicks = 0;
            return;
        case kMenuMidiKeyLearn: toggle(processor.midiKeyLearnActive); processor.patternChanged = 1; return;
        case kMenuResetMidiLearn: processor.resetMidiMaps(); processor.patternChanged = 1; return;
        case kMenuMidiOutput: toggle(processor.MidiOutput); return;
        case kMenuLoadTuning:
            if (processor.TuningMode > 0)
            {
                processor.TuningMode = 0;
                return;
            }
            runFileCommand(id);
            return;
        case kMenuTriplet: pattern.header ^= Pattern::kTripletBit; return;
        case kMenuSwing50: setShuffle(0); return;
        case kMenuSwing66: setShuffle(8); return;
        case kMenuSwing75: setShuffle(16); return;
        case kMenuSwing80: setShuffle(32); return;
        case kMenuSwing100: setShuffle(64); return;
        case kMenuDefaultSize: setBoundsWithinLimits(1131, 414); return;
        case kMenuSmallSize: setBoundsWithinLimits(754, 276); return;
        case kMenuLargeSize: setBoundsWithinLimits(1508, 552); return;
        case kMenuShowSticker: toggle(processor.ShowSticker); return;
        case kMenuOutputLimiter: toggle(processor.OutputClipping); return;
        case kMenuUseMtsEsp: processor.useMTS = (processor.useMTS & 1) == 1 ? 0 : 1; return;
        case kMenuEngineBase + 0:
        case kMenuEngineBase + 2:
        case kMenuEngineBase + 4:
        case kMenuEngineBase + 7: processor.setEmulationEngine(id - kMenuEngineBase); return;
        case kMenuVcaClicks: flip(processor.VCAClicks); return;
        case kMenuVcaNoise: flip(processor.VCANoise); return;
        case kMenuDefectSlide: flip(processor.DefectSlide); return;
        case kMenuDefectAccent: flip(processor.DefectAccent); return;
        case kMenuVcoVibrato: flip(processor.UseVibrato); return;
        case kMenuVcoPhaseReset: flip(processor.VCOPhaseReset); return;
        case kMenuVcoModel1: processor.VCOMode = 0; return;
        case kMenuVcoModel2: processor.VCOMode = 1; return;
        case kMenuVcoModel3: processor.VCOMode = 2; return;
        case kMenuViewClassic:
        case kMenuViewGrid:
        case kMenuViewAnalyzer:
        case kMenuViewRandomizer:
        case kMenuViewSetup:
        {
            const int n = id - kMenuViewClassic;
            juce::Component* views[5] = { customDisplay, patternGridView, patternAnalyzer, advancedRandomView, preferencesView };
            if (views[n] != nullptr)
                views[n]->setVisible(!views[n]->isVisible());
            processor.PatternKnob = static_cast<float>(n);
            if (viewSelector != nullptr)
                viewSelector->setValue(n * 0.25, juce::sendNotificationSync);
            return;
        }
        case kMenuLoadPattern:
        case kMenuSavePattern:
        case kMenuLoadMidiMap:
        case kMenuSaveMidiMap:
        case kMenuImportPatterns:
        case kMenuExportRepatch:
        case kMenuExportMidi:
        case kMenuSelectSkinFile:
            runFileCommand(id);
            return;
        default:
            break;
    }

    if (id >= kMenuSkinBase && id <= kMenuSkinLast)
    {
        const int j = id - kMenuSkinBase;
        if (j < skinList.getNumFiles())
        {
            const juce::File file = skinList.getFile(j);
            if (file != juce::File())
                switchSkin(file);
        }
        return;
    }
    if (id >= kMenuPatternFileBase)
    {
        const int k = id - kMenuPatternFileBase;
        if (k < patternList.getNumFiles())
        {
            const juce::File file = patternList.getFile(k);
            if (file == juce::File())
                return;
            lastChosenFile = file;
            if (!pathFits(file) || !loadPatternFile(synth->getCurrentPattern(), file))
                setInfoText("Could not load " + file.getFileName(), 50);
        }
    }
}

void PluginEditor::chooseOneFile(const FileDialogs::Request& request, bool remember,
                                 std::function<void(PluginEditor&, const juce::File&)> action)
{
    juce::Component::SafePointer<PluginEditor> editor(this);
    fileDialogs->chooseFiles(request, [editor, request, remember, action](const juce::Array<juce::File>& files)
    {
        // nothing when the user cancelled or the window has closed meanwhile
        if (editor == nullptr || files.isEmpty())
            return;
        // the name as the command writes it (the choosers have already asked about this one)
        const juce::File file = request.mode == FileDialogs::Mode::save ? FileDialogs::fileToWrite(request, files.getFirst())
                                                                       : files.getFirst();
        if (remember)
            editor->lastChosenFile = file;
        action(*editor, file);
    });
}

void PluginEditor::runFileCommand(int id)
{
    const bool smallWindow = getWidth() < 600 || getHeight() < 450;
    const juce::File patternFolder = processor.patternFolder;
    // found without the framework's lookup, which can block on a FIFO in the user's settings
    const juce::File documents = DataFolderLocator::userDocumentsFolder();

    FileDialogs::Request request;
    request.useNativeDialog = smallWindow;
    juce::Component::SafePointer<PluginEditor> editor(this);

    auto patternStart = [this, &patternFolder]
    {
        // a file of another kind (the analyser's WAV) is never filled in: its folder is used
        auto patternFileOrFolder = [](const juce::File& file)
        { return file.hasFileExtension(".pat") ? file : file.getParentDirectory(); };
        juce::File start = patternFolder;
        if (lastChosenFile != juce::File())
            start = patternFileOrFolder(lastChosenFile);
        const int current = juce::jlimit(0, PluginProcessor::kPatternCount - 1, synth->currentPattern);
        const juce::String name = processor.getPatternName(current);
        if (name.isNotEmpty() && juce::File::isAbsolutePath(name))
            start = patternFileOrFolder(juce::File(name));
        return start;
    };
    auto currentIndex = [this] { return juce::jlimit(0, PluginProcessor::kPatternCount - 1, synth->currentPattern); };
    auto lastOrFolder = [this, &patternFolder] { return lastChosenFile != juce::File() ? lastChosenFile : patternFolder; };
    auto failed = [this](const juce::String& what, const juce::File& file) { setInfoText(what + " " + file.getFileName(), 50); };
    auto pointPatternListAt = [this](const juce::File& folder)
    {
        setPatternFolder(folder.getFullPathName());
        patternList.setDirectory(folder, false, true);
        patternList.refresh();
    };

    switch (id)
    {
        case kMenuLoadPattern:
        {
            patchPreview.setEditor(this);
            patchPreview.setSize(20, 20);
            takePreviewSnapshot();
            request.title = "Load Pattern...";
            request.filters = "*.pat";
            request.mode = FileDialogs::Mode::openSeveral;
            request.preview = &patchPreview;
            request.parent = this;
            request.startLocation = patternStart();
            // a name typed as the menu lists it, without ".pat", finds its file; a name that finds
            // none is reported while the chooser stays open
            request.openExtension = ".pat";
            request.onNoSuchFile = [editor](const juce::String& typed)
            {
                if (editor != nullptr)
                    editor->setInfoText(FileDialogs::noSuchFileText(typed), 50);
            };
            // a window closed before the chooser answers undoes the previews (the destructor)
            patternChooserOpen = true;
            fileDialogs->chooseFiles(request, [editor, pointPatternListAt](const juce::Array<juce::File>& files)
            {
                if (editor == nullptr)
                    return;
                auto& self = *editor;
                self.patternChooserOpen = false;
                if (files.isEmpty())
                {
                    self.restorePreviewSnapshot();
                    return;
                }
                pointPatternListAt(files.getFirst().getParentDirectory());
                self.lastChosenFile = files.getFirst();
                // from the pattern the chooser opened on, where its previews went, even when a
                // MIDI note has selected another meanwhile
                const int first = self.snapshotPatternIndex;
                constexpr int lastSlot = 126;   // a load of several files never writes the last pattern
                // The opened files load over the pattern and sound as they were before the
                // chooser opened, not over what the last preview left. On the last pattern,
                // where a load of several files writes nothing, the preview stays.
                if (first <= lastSlot)
                    self.restorePreviewSnapshot();
                juce::String firstRefused;
                int refused = 0;
                for (int i = 0; i < files.size(); ++i)
                {
                    const int slot = first + i;
                    if (slot > lastSlot)
                        continue;
                    // the loader names the slot the file went to
                    if (!pathFits(files[i])
                        || !self.processor.loadPatternFile(self.synth->patternBank[slot], files[i].getFullPathName()))
                    {
                        if (refused++ == 0)
                            firstRefused = files[i].getFileName();
                    }
                    self.repaint();
                }
                self.processor.patternChanged = 1;
                // reported last: the knobs that the loaded files moved show their values meanwhile
                if (refused > 0)
                {
                    self.followSwingQuietly();
                    self.setInfoText("Could not load " + firstRefused
                                         + (refused > 1 ? " (+" + juce::String(refused - 1) + " more)" : juce::String()),
                                     50);
                }
            });
            return;
        }
        case kMenuSavePattern:
        {
            request.title = "Save Pattern...";
            request.filters = "*.pat";
            request.mode = FileDialogs::Mode::save;
            request.saveExtension = ".pat";
            request.parent = this;
            request.startLocation = patternStart();
            // the pattern current when the chooser opened is the one saved, and the one named
            // after the file, even when a MIDI note has selected another meanwhile
            const int saved = currentIndex();
            chooseOneFile(request, true, [pointPatternListAt, failed, saved](PluginEditor& self, const juce::File& file)
            {
                if (!pathFits(file) || !self.processor.savePatternFile(self.synth->patternBank[saved], file.getFullPathName()))
                {
                    failed("Could not save", file);
                    return;
                }
                pointPatternListAt(file.getParentDirectory());
            });
            return;
        }
        case kMenuLoadMidiMap:
        case kMenuSaveMidiMap:
        {
            const bool load = id == kMenuLoadMidiMap;
            request.title = load ? "Load MidiCC Map" : "Save MidiCC Map";
            request.filters = "*.map";
            request.mode = load ? FileDialogs::Mode::openOne : FileDialogs::Mode::save;
            request.saveExtension = load ? "" : ".map";
            request.startLocation = patternFolder;
            chooseOneFile(request, true, [load, failed](PluginEditor& self, const juce::File& file)
            {
                const bool done = pathFits(file)
                                  && (load ? self.processor.readMidiMapFile(file.getFullPathName())
                                           : self.processor.writeMidiMapFile(file.getFullPathName()));
                if (!done)
                    failed(load ? "Could not load" : "Could not save", file);
            });
            return;
        }
        case kMenuImportPatterns:
            request.title = "Import ZEL1/ReBirth/technoBox2/TB-03/TD-3 Patterns";
            request.filters = "*.rbs;*.tb;*.ph;*.prm;*.pat;*.seq";
            request.mode = FileDialogs::Mode::openOne;
            request.startLocation = lastOrFolder();
            chooseOneFile(request, true, [failed](PluginEditor& self, const juce::File& file)
            {
                // the reader is chosen by the file's extension, never by a folder's name
                const auto kind = patternimports::importKindForPath(file.getFullPathName().toStdString());
                if (kind == patternimports::ImportKind::None || !pathFits(file) || !regularfile::isRegular(file)
                    || !file.hasReadAccess())
                {
                    failed("Could not import", file);
                    return;
                }
                // the readers refuse a damaged file silently: a bank and sound left as they
                // were tell the user that nothing came of it
                std::vector<Pattern> bank(self.synth->patternBank, self.synth->patternBank + PluginProcessor::kPatternCount);
                float sound[kParameterCount];
                for (int i = 0; i < kParameterCount; ++i)
                    sound[i] = self.processor.getParameterValue(kParameterIds[i]);
                self.processor.importPatternFile(file.getFullPathName());
                bool changed = std::memcmp(bank.data(), self.synth->patternBank, bank.size() * sizeof(Pattern)) != 0;
                for (int i = 0; i < kParameterCount; ++i)
                    changed = changed || sound[i] != self.processor.getParameterValue(kParameterIds[i]);
                if (!changed)
                {
                    self.setInfoText("Nothing imported from " + file.getFileName(), 50);
                    return;
                }
                // an import into the current pattern (the TD-3 bytes carry no mark to tell
                // them by) can be taken back; the bank imports cannot
                const int current = juce::jlimit(0, PluginProcessor::kPatternCount - 1, self.synth->currentPattern);
                if (kind == patternimports::ImportKind::Prm || kind == patternimports::ImportKind::Pat
                    || kind == patternimports::ImportKind::Seq)
                    self.storeUndo(bank[static_cast<size_t>(current)], kImportUndoName);
                self.processor.patternChanged = 1;
                self.repaint();
            });
            return;
        case kMenuLoadTuning:
            request.title = "Import Tuning File (.tun)";
            request.filters = "*.tun";
            request.mode = FileDialogs::Mode::openOne;
            request.startLocation = patternFolder;
            chooseOneFile(request, true, [](PluginEditor& self, const juce::File& file)
            {
                if (pathFits(file) && self.processor.loadTuningFile(file.getFullPathName()))
                    self.processor.TuningMode = 1;
                else
                    self.fileDialogs->showMessageBox(kProductName, "Could not load .tun file");
            });
            return;
        case kMenuExportRepatch:
            request.title = "Export Reason Patch";
            request.filters = "*.repatch";
            request.mode = FileDialogs::Mode::save;
            request.saveExtension = ".repatch";
            request.startLocation = lastOrFolder();
            // the pattern current when the chooser opened is the one exported, even when a MIDI
            // note has selected another meanwhile; it and the sound are taken together
            chooseOneFile(request, false, [failed, exported = currentIndex()](PluginEditor& self, const juce::File& file)
            {
                Pattern pattern;
                float sound[kParameterCount];
                self.processor.copyPattern(exported, pattern, sound);
                PatternHeaderValues values;
                values.reset();
                static const struct { const char* key; int parameter; } kValues[] = {
                    { "Tune:", kParameterIndexTuning },     { "Cutoff:", kParameterIndexCutoff },
                    { "Resonance:", kParameterIndexResonance }, { "Envmod:", kParameterIndexEnvmod },
                    { "Decay:", kParameterIndexDecay },     { "Accent:", kParameterIndexAccent },
                    { "Waveform:", kParameterIndexWaveform }, { "Volume:", kParameterIndexVolume },
                };
                for (const auto& v : kValues)
                    values.set(v.key, sound[v.parameter]);
                if (!pathFits(file) || !pattern.exportRepatch(file.getFullPathName().toRawUTF8(), &values))
                    failed("Could not export", file);
            });
            return;
        case kMenuExportMidi:
        {
            request.title = "Export Pattern as MIDI";
            request.filters = "*.mid";
            request.mode = FileDialogs::Mode::save;
            // a chosen name's own extension gives way: "mybass.pat" writes (and asks about) mybass.mid
            request.saveExtension = ".mid";
            request.replaceExtension = true;
            // the pattern's own name is proposed, in the folder last used (else the documents folder)
            const juce::File folder = lastChosenFile != juce::File() ? lastChosenFile.getParentDirectory() : documents;
            const int current = currentIndex();
            const juce::String name = juce::File::createLegalFileName(fileItemLabel(processor.getPatternName(current)));
            request.startLocation = name.isNotEmpty() ? folder.getChildFile(name + ".mid") : folder;
            // the pattern whose name is proposed is the one exported, even when a MIDI note has
            // selected another meanwhile
            chooseOneFile(request, false, [failed, current](PluginEditor& self, const juce::File& file)
            {
                Pattern pattern;
                self.processor.copyPattern(current, pattern);
                if (!pathFits(file) || !self.synth->exportPatternMidiFile(file.getFullPathName().toRawUTF8(), pattern))
                    failed("Could not export", file);
            });
            return;
        }
        case kMenuSelectSkinFile:
            request.title = "Select Skin File";
            request.filters = "*.zel3skin;*.zel2skin;*.skn";
            request.mode = FileDialogs::Mode::openOne;
            request.startLocation = patternFolder.getParentDirectory();
            chooseOneFile(request, true, [](PluginEditor& self, const juce::File& file) { self.switchSkin(file); });
            return;
        default:
            return;
    }
}
