#pragma once

#include "EditorView.h"
#include "FileDialogs.h"
#include "InfoTextMode.h"
#include "MenuCommand.h"
#include "PatchPreviewComponent.h"
#include "SharedSkinImages.h"
#include "SharedSkinScanner.h"
#include "ValueChangedListener.h"
#include "ZEL2Gui.h"

#include "Pattern.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

class Synth303;
class CBitmapSlider;
class CBitmapRocker;
class CBitmapSticker;
class CMovieBitmap;
class ZEL2Display;
class CPatchDisplay;
class CPatternDigits;
class CCustomDisplay;
class CPatternGridView;
class CPatternDisplay;
class CPatternAnalyzer;
class CWaveformDisplay;
class CAdvancedRandomView;
class CPreferencesView;
class CFXView;
class CSplashView;
class PreferencesComponent;
class CustomKnob;
class CustomSlider;
class SkinTextReader;

// The kinds of built-in panel control.
enum PanelControlKind : int
{
    kPanelKnob = 0,
    kPanelKnobHorizontal = 1,
    kPanelSwitch = 2,
    kPanelRocker = 3,
    kPanelSticker = 4,
    kPanelLed = 5
};

// One control of the built-in panel: position in units of the 754-wide reference layout.
struct PanelControlEntry
{
    int kind;
    float x, y;
    const char* image;
    int frames;
    const char* name;
    int parameterId;
};

constexpr int kPanelControlCount = 14;
extern const PanelControlEntry kPanelControls[kPanelControlCount];

// A panel control name and the parameter whose learn target it sets.
struct ControlParameterEntry
{
    const char* controlName;
    int parameterId;
};

constexpr int kControlParameterCount = 23;
extern const ControlParameterEntry gControlParameterMap[kControlParameterCount];

// The current skin, shared by every editor of the process.
extern juce::String gSkinFileName;
extern juce::String gSkinName;
extern juce::String gSkinFolder;
extern juce::String gBackgroundFileName;
// The pattern and parameter values held while the load-pattern chooser previews files.
extern Pattern gPreviewSnapshotPattern;
extern float gPreviewSnapshotParameters[kParameterCount];

// The plug-in window.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Slider::Listener,
                     public juce::Label::Listener,
                     public ValueChangedListener,
                     public juce::Timer
{
public:
    // The title of the window's message boxes.
    static constexpr const char* kProductName = "Quarnix Morvane 3";

    explicit PluginEditor(PluginProcessor& processor);
    ~PluginEditor() override;

    // ---- component
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex(juce::Component& component) override;

    // ---- listeners
    void sliderValueChanged(juce::Slider* slider) override;
    void labelTextChanged(juce::Label* label) override;
    void valueChanged(int controlId, float value) override;
    void timerCallback() override;

    // ---- small operations the views and menus call
    PluginProcessor& getProcessor() { return processor; }
    Synth303& getSynth() { return *synth; }
    void setInfoText(const juce::String& text, int ticks);
    void setInfoTextSuppressed(bool suppressed);
    void storeUndo(const Pattern& pattern, const juce::String& actionName);
    void setPatternFolder(const juce::String& path);
    CBitmapSlider* findPanelControl(const juce::String& name) const;
    bool loadPatternFile(Pattern& pattern, const juce::File& file);

    // ---- skins and "Gui.ini"
    bool readGuiIni(const juce::String& fileName);
    bool readSkinFile(const juce::String& fileName);
    bool writeGuiIni(const juce::String& fileName);

    // ---- option menu
    juce::PopupMenu buildOptionMenu();   // the menu as it would open now
    void showOptionMenu();               // opens it; the chosen item runs in the callback
    void optionMenuClosed(int result);   // the menu has closed: the window repaints, the item runs
    // The whole window the panel sits in (the standalone's frame too), after a menu or chooser
    // that covered it has closed.
    void repaintWindow() { getTopLevelComponent()->repaint(); }
    void handleMenuCommand(int id);
    // Around the pattern chooser: the snapshot is of the pattern current when it opened, and
    // of the parameters. The previews load into that pattern (previewPatternFile); a cancel
    // puts the snapshot back into it when a preview has written, and an Open does so before
    // it loads; a chooser that previewed nothing puts nothing back. Once a state has been
    // restored since the snapshot, that state stands: previews write nothing and nothing is
    // put back. A window closed while the chooser is open ends it as a cancel does.
    void takePreviewSnapshot();
    void restorePreviewSnapshot();
    bool previewPatternFile(const juce::File& file);

    // ---- file choosers and message boxes (tests put their own in place; null: the framework's)
    FileDialogs& getFileDialogs() { return *fileDialogs; }
    void setFileDialogs(FileDialogs* dialogs);
    JuceFileDialogs& getFrameworkFileDialogs() { return juceFileDialogs; }

    // ---- state read by the views and the tests
    bool isZel2Skin() const { return kSkinZel2; }
    bool isZel3Skin() const { return kSkinZel3; }
    // True when the default skin is drawn from the pictures the program carries.
    bool isDrawingCarriedSkin() const { return drawCarriedSkin; }
    juce::Colour getTextColour() const;
    juce::Colour getLitColour() const;
    juce::Colour getUnlitColour() const;
    juce::String getInfoText() const { return infoText; }
    const Pattern& getUndoPattern() const { return undoPattern; }
    const juce::String& getUndoActionName() const { return undoActionName; }
    int getUndoPatternIndex() const { return undoPatternIndex; }

    CCustomDisplay* getClassicView() const { return customDisplay; }
    CPatternGridView* getPatternGridView() const { return patternGridView; }
    CPatternDisplay* getPitchRollView() const { return patternDisplay; }
    CPatternAnalyzer* getAnalyzerView() const { return patternAnalyzer; }
    CWaveformDisplay* getScopeView() const { return waveformDisplay; }
    CAdvancedRandomView* getRandomizerView() const { return advancedRandomView; }
    CPreferencesView* getSetupView() const { return preferencesView; }
    CSplashView* getAboutBox() const { return splashView; }
    CPatchDisplay* getPatchDisplay() const { return patchDisplay; }
    CPatternDigits* getPatternDigits() const { return patternDigits; }
    ZEL2Display* getZel2Display() const { return zel2Display; }
    CBitmapRocker* getPatternRocker() const { return patternRocker; }
    CBitmapSlider* getMenuButton() const { return menuButton; }
    CMovieBitmap* getMidiLed() const { return midiLed; }
    CBitmapSlider* getPanelControl(int index) const;
    int getPanelControlCount() const { return panelControlCount; }
    juce::ResizableCornerComponent* getResizeCorner() const { return resizeCorner.get(); }
    juce::ComponentBoundsConstrainer& getConstrainer() { return constrainer; }
    // A window size held within the resize limits, each side on its own (the proportions of
    // a size that lies within them are kept).
    juce::Point<int> sizeWithinLimits(int width, int height) const;
    juce::DirectoryContentsList& getPatternList() { return patternList; }
    juce::DirectoryContentsList& getSkinList() { return skinList; }
    const juce::Image& getWindowComposite() const { return windowComposite; }

    // ---- status state (the timer's; the pitch roll and the status display end messages early)
    int InfoTextMode = kInfoStartup;
    int infoTicks = 0;
    bool infoTextSuppressed = false;
    int tickCounter = 0;
    int rockerRepeatCounter = 0;
    int lastView = 0;
    int lastPattern = -1;
    int lastRunning = 0;
    int aboutFlag = 0;

    // Answers whether an MTS-ESP master is connected, and its scale name; tests put their own
    // in place of the processor's client.
    std::function<bool(juce::String&)> mtsMasterProbe;

    // The last file chosen in a file chooser (empty until one was chosen).
    juce::File lastChosenFile;

private:
    void resolveSkin();
    void buildPanelControls();
    void buildZel2Panel();
    void buildViews();
    void findParameterSliders();
    void attachParameters();
    // A state restored since the last tick: every bound control, the view selector and the
    // views show it, and the controls' echoes go neither to the status line nor to MIDI learn.
    void followRestoredState();
    // The setup view's shuffle knob shows the current pattern's swing at once, without a text.
    void followSwingQuietly();
    juce::Image composeLayers(bool dense) const;
    void prefetchSkinPictures();
    juce::Image* loadImage(const juce::File& file);
    juce::Image* loadSkinImage(const juce::String& relativePath);
    juce::String dataFolderPath() const;
    bool makeDataPath(const juce::String& relativePath, juce::File& out) const;
    bool isUsableSkinName(const juce::String& name) const;
    void parseKeyFile(SkinTextReader& reader, bool guiIni);
    bool isViewVisible(int view) const;
    void switchSkin(const juce::File& skinFile);
    void runFileCommand(int id);
    // Opens a chooser for one file; the action runs with it unless the user cancels or the
    // window closes first. remember: the file becomes the last chosen one.
    void chooseOneFile(const FileDialogs::Request& request, bool remember,
                       std::function<void(PluginEditor&, const juce::File&)> action);
    bool mtsMaster(juce::String& scaleName) const;

    PluginProcessor& processor;
    Synth303* synth = nullptr;

    // skin
    bool kSkinZel2 = false;
    bool kSkinZel3 = false;
    int textColour[4] = { 255, 255, 0, 255 };
    int litColour[4] = { 255, 255, 255, 255 };
    int unlitColour[4] = { 140, 140, 140, 255 };

    // images: the shared pictures are never drawn into; the hold goes after every image member
    SharedSkinImagesHold sharedImages;
    juce::Image backgroundImage, overlayImage;
    juce::Image windowComposite;   // both layers at the window's size, for ordinary displays
    juce::Image denseComposite;    // both layers at twice the window's size, for denser ones
    bool denseDisplay = false;     // the last paint went to a display of higher density
    juce::OwnedArray<juce::Image> images;
    // The default skin's folder lacks pictures (a first start that could not write them all):
    // every picture of that folder comes from the copy the program carries, decoded once here.
    bool drawCarriedSkin = false;
    std::map<juce::String, juce::Image> carriedPictures;

    // controls
    CBitmapSlider* panelControls[kPanelControlCount] = {};
    int panelControlCount = 0;
    juce::OwnedArray<juce::Slider> bitmapControls;   // every bitmap control the editor made
    CBitmapRocker* patternRocker = nullptr;
    CBitmapSticker* sticker = nullptr;
    CMovieBitmap* midiLed = nullptr;
    CBitmapSlider* viewSelector = nullptr;
    CBitmapSlider* menuButton = nullptr;

    // displays and views (owned; deleted in the destructor's order)
    ZEL2Display* zel2Display = nullptr;
    CPatchDisplay* patchDisplay = nullptr;
    CPatternDigits* patternDigits = nullptr;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer constrainer;
    CCustomDisplay* customDisplay = nullptr;
    CPatternGridView* patternGridView = nullptr;
    CPatternDisplay* patternDisplay = nullptr;
    CPatternAnalyzer* patternAnalyzer = nullptr;
    CWaveformDisplay* waveformDisplay = nullptr;
    CAdvancedRandomView* advancedRandomView = nullptr;
    CPreferencesView* preferencesView = nullptr;
    CFXView* fxView = nullptr;
    CSplashView* splashView = nullptr;

    // parameter-bound sliders (null when absent)
    juce::Slider* waveformSwitch = nullptr;
    juce::Slider* tuningKnob = nullptr;
    juce::Slider* cutoffKnob = nullptr;
    juce::Slider* resonanceKnob = nullptr;
    juce::Slider* envmodKnob = nullptr;
    juce::Slider* decayKnob = nullptr;
    juce::Slider* accentKnob = nullptr;
    juce::Slider* volumeKnob = nullptr;
    juce::Slider* distortionKnob = nullptr;
    juce::Slider* driveKnob = nullptr;
    juce::Slider* highpassKnob = nullptr;
    juce::Slider* highpassSwitch = nullptr;
    juce::Slider* distortionModeSlider = nullptr;
    juce::Slider* gateTrimKnob = nullptr;   // the ZEL2 skin's "GATETRIM"
    juce::Slider* setupSliders[12] = {};    // the setup view's parameter controls
    juce::OwnedArray<juce::SliderParameterAttachment> attachments;
    // The processor's count of restored states that the window last showed.
    uint32_t shownStateRestores = 0;

    // colour keys read from "Gui.ini", written back with it: key and value in the order read
    juce::StringArray guiIniColourKeys;
    juce::Array<int> guiIniColourValues;

    // status text shown on the status display
    juce::String infoText;

    // undo slot
    Pattern undoPattern;
    juce::String undoActionName;
    int undoPatternIndex = 0;

    // the pattern chooser's snapshot (the pattern and parameters in the statics above)
    juce::String snapshotPatternName;
    int snapshotPatternIndex = 0;
    uint32_t snapshotRestoreCount = 0;   // the processor's count of restored states at the snapshot
    bool previewedSinceSnapshot = false; // a preview has written since the snapshot: there is something to put back
    bool patternChooserOpen = false;     // the pattern chooser has not answered yet

    // file lists
    juce::WildcardFileFilter patternFileFilter;
    juce::TimeSliceThread scannerThread;
    juce::DirectoryContentsList patternList;
    juce::SharedResourcePointer<SharedSkinScanner> sharedSkinScanner;
    juce::DirectoryContentsList skinList;

    PatchPreviewComponent patchPreview;
    std::unique_ptr<PreferencesComponent> preferencesComponent;
    ZEL2Gui zel2Gui;

    // every chooser goes through the hook, which repaints the panel when the chooser closes
    JuceFileDialogs juceFileDialogs;
    ClosingHookFileDialogs closingHookDialogs { juceFileDialogs,
                                                [editor = juce::Component::SafePointer<PluginEditor>(this)]
                                                {
                                                    if (editor != nullptr)
                                                        editor->repaintWindow();
                                                } };
    FileDialogs* fileDialogs = &closingHookDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
