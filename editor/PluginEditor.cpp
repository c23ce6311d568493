#include "PluginEditor.h"

#include "CAdvancedRandomView.h"
#include "CBitmapButton.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CBitmapSticker.h"
#include "CCustomDisplay.h"
#include "CFXView.h"
#include "CHorizontalSwitch.h"
#include "CMovieBitmap.h"
#include "CPatchDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternDigits.h"
#include "CPatternDisplay.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CSplashView.h"
#include "CWaveformDisplay.h"
#include "DefaultSkinInstaller.h"
#include "PanelLayerScaler.h"
#include "ParameterIds.h"
#include "PreferencesComponent.h"
#include "Synth303.h"
#include "ZEL2Display.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kReferenceWidth = 754.0f;
constexpr double kAspectRatio = 754.0 / 276.0;
// A default skin that could not be installed is reported for ten seconds of the 20 Hz timer.
constexpr int kSkinProblemTicks = 200;

// The setup view's parameter controls, by component ID, in the order the editor keeps them.
const char* const kSetupSliderIds[12] = { "Reso Trim", "Gate Trim", "Detune",     "Bass Boost",
                                          "Noise Level", "Distortion", "VCF Trim", "Treble Boost",
                                          "VCO Flutter", "Drive",     "Highpass", "Dist Mode" };

int floorToInt(float v)
{
    const float f = std::floor(v);
    if (!(f < 2147483648.0f))
        return std::numeric_limits<int>::max();
    if (f < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

int ceilToInt(float v)
{
    const float c = std::ceil(v);
    if (!(c < 2147483648.0f))
        return std::numeric_limits<int>::max();
    if (c < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(c);
}

// The drawing scale of the main display (above 2 selects thin view lines).
double mainDisplayScale()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;
    return 1.0;
}
}

PluginEditor::PluginEditor(PluginProcessor& p)
    : juce::AudioProcessorEditor(p),
      processor(p),
      patternFileFilter("*.pat", "*", "Patch File Filter"),
      scannerThread("Directory Scanner Thread"),
      patternList(&patternFileFilter, scannerThread),
      skinList(&sharedSkinScanner->filter, sharedSkinScanner->thread),
      preferencesComponent(std::make_unique<PreferencesComponent>())
{
    // 2.
    setOpaque(true);

    // First start: the data folder with its folders and the default skin, where missing.
    const bool dataFolderKnown = juce::File::isAbsolutePath(dataFolderPath());
    juce::String skinInstallProblem;
    const bool skinInstalled = !dataFolderKnown
                               || DefaultSkinInstaller::install(juce::File(dataFolderPath()), &skinInstallProblem);

    // 3. the skin
    resolveSkin();
    // a default skin whose folder lacks pictures is never drawn half: the carried ones stand in
    drawCarriedSkin = kSkinZel3 && gSkinName == DefaultSkinInstaller::kSkinName
                      && !(dataFolderKnown && DefaultSkinInstaller::hasWholeImageFolder(juce::File(dataFolderPath())));

    // 4.
    synth = processor.getSynth();

    // 5. file lists
    if (processor.patternFolder != juce::File())
        patternList.setDirectory(processor.patternFolder, false, true);
    scannerThread.startThread(juce::Thread::Priority::low);
    if (processor.patternFolder != juce::File())
        skinList.setDirectory(processor.patternFolder.getParentDirectory(), false, true);
    sharedSkinScanner->thread.startThread(juce::Thread::Priority::low);

    // 6. status state; the last view starts at the stored one, so the first tick changes nothing
    lastPattern = -1;
    lastRunning = synth->isRunning();
    tickCounter = 0;
    rockerRepeatCounter = 0;
    InfoTextMode = kInfoStartup;
    infoTicks = 0;
    infoTextSuppressed = false;
    panelControlCount = 0;
    aboutFlag = 0;
    lastView = processor.getCurrentView();

    // 7. colours of the look and feel the panel's menus and message boxes use
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    lookAndFeel.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(static_cast<juce::uint8>(32), static_cast<juce::uint8>(32), static_cast<juce::uint8>(32), static_cast<juce::uint8>(240)));
    lookAndFeel.setColour(juce::AlertWindow::backgroundColourId, juce::Colour(0xFF202020u));
    lookAndFeel.setColour(juce::AlertWindow::outlineColourId, juce::Colour(0x00202020u));
    lookAndFeel.setColour(juce::TextButton::buttonColourId, juce::Colour(0x00202020u));
    lookAndFeel.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00202020u));
    lookAndFeel.setDefaultSansSerifTypefaceName("DejaVu Sans");

    // 8. background and overlay; the pictures this window gets are the ones kept for the next
    sharedImages->beginWindow();
    prefetchSkinPictures();
    {
        juce::Image* background = gBackgroundFileName.isEmpty()
                                      ? loadImage(juce::File(gSkinFolder + "background.png"))
                                  : juce::File::isAbsolutePath(gBackgroundFileName)
                                      ? loadImage(juce::File(gBackgroundFileName))
                                      : loadSkinImage(gBackgroundFileName);
        backgroundImage = *background;
        juce::Image* overlay = loadImage(juce::File(gSkinFolder + "overlay.png"));
        overlayImage = *overlay;
    }

    // 9, 10. the built-in panel
    buildPanelControls();

    // 11. a ZEL2 skin's own panel
    if (kSkinZel2)
    {
        zel2Display = new ZEL2Display(loadImage(juce::File(gSkinFolder + "Switchboard_Back_x4.png")), this);
        zel2Display->setBounds(100, 20, 400, 400);
        zel2Display->setSequencer(synth);
        addAndMakeVisible(zel2Display);
        buildZel2Panel();
    }

    // 12. the views
    buildViews();

    // 13. the MIDI LED
    midiLed = new CMovieBitmap(nullptr, 1);
    midiLed->setBounds(559, 7, 16, 16);
    midiLed->addListener(this);
    addAndMakeVisible(midiLed);
    bitmapControls.add(midiLed);
    midiLed->setVisible(kSkinZel3);

    // 14. the status display and the pattern digits
    const juce::Colour text = getTextColour();
    patchDisplay = new CPatchDisplay(nullptr, this);
    patchDisplay->setMenuButtonId();
    patchDisplay->setListener(this);
    patchDisplay->setTextColour(text);
    addAndMakeVisible(patchDisplay);
    patchDisplay->setVisible(kSkinZel3);
    patchDisplay->setColour(juce::Label::textColourId, text);
    patchDisplay->setInterceptsMouseClicks(true, true);
    patternDigits = new CPatternDigits(nullptr, this);
    patternDigits->setTextColour(text);
    addAndMakeVisible(patternDigits);
    patternDigits->setVisible(kSkinZel3);
    patternDigits->setSequencer(synth);

    // 15. the invisible menu button in the top left corner
    menuButton = new CBitmapButton(loadImage(juce::File()), 1);
    menuButton->setBounds(0, 0, 64, 64);
    menuButton->setName("Menu");
    menuButton->addListener(this);
    addAndMakeVisible(menuButton);
    bitmapControls.add(menuButton);

    // 16. the view selector shows the stored view
    viewSelector = findPanelControl("patternKnob");
    if (viewSelector != nullptr)
    {
        viewSelector->setValue(processor.getCurrentView() * 0.25, juce::dontSendNotification);
        viewSelector->setScrollWheelEnabled(true);
        viewSelector->setWheelSteps(4);   // one view per notch, no further than the first and last
    }

    // 17.
    gViewStrokeWidth = mainDisplayScale() > 2.0 ? 0.75f : 1.5f;

    // 18.
    resizeCorner = std::make_unique<juce::ResizableCornerComponent>(this, &constrainer);
    addAndMakeVisible(resizeCorner.get());

    // 19. size limits: the large size the menu offers (1508 x 552) is in the panel's proportions
    // and within them, so the corner never snaps it
    if (kSkinZel3)
    {
        constrainer.setSizeLimits(150, 50, 1508, 552);
        constrainer.setFixedAspectRatio(kAspectRatio);
        if (processor.uiWidth == 0 && processor.uiHeight == 0)
        {
            processor.uiWidth = 1131;
            processor.uiHeight = 414;
        }
    }
    else if (kSkinZel2 && zel2Display != nullptr)
    {
        constrainer.setSizeLimits(150, 50, zel2Display->getWidth(), zel2Display->getHeight());
        if (processor.uiWidth == 0 && processor.uiHeight == 0)
        {
            processor.uiWidth = zel2Display->getWidth();
            processor.uiHeight = zel2Display->getHeight();
        }
    }
    else
    {
        // neither kind: no panel to size by, but no window beyond the largest any skin has
        constrainer.setSizeLimits(0, 0, PluginProcessor::kMaxWindowSide, PluginProcessor::kMaxWindowSide);
    }
    // a stored size (from a saved state, another skin or the skin's own panel) is held within
    // the limits; 0 x 0 stays, the default of a skin of neither kind
    if (processor.uiWidth != 0 || processor.uiHeight != 0)
    {
        const auto size = sizeWithinLimits(processor.uiWidth, processor.uiHeight);
        processor.uiWidth = size.x;
        processor.uiHeight = size.y;
    }
    setResizable(true, false);
    setConstrainer(&constrainer);

    // 20, 21. parameter sliders and their attachments
    findParameterSliders();
    shownStateRestores = processor.stateRestoreCount.load();   // the attachments show the state as it is now
    attachParameters();

    // 22. the stored size, held within the limits above
    setSize(processor.uiWidth, processor.uiHeight);

    // pictures of an earlier skin that no window shows any more go
    sharedImages->releaseUnused();

    // a first start that could not install the default skin says why, in place of the version
    if (!skinInstalled)
    {
        const juce::String text = "Could not install the default skin: " + skinInstallProblem;
        if (kSkinZel3)
        {
            setInfoText(text, kSkinProblemTicks);
        }
        else
        {
            // a ZEL2 panel has no status line: a message box, once the window is up
            juce::Component::SafePointer<PluginEditor> self(this);
            juce::MessageManager::callAsync([self, text]
            {
                if (self != nullptr)
                    self->fileDialogs->showMessageBox(kProductName, text);
            });
        }
    }

    // 23.
    timerCallback();
    startTimer(50);
}

juce::Point<int> PluginEditor::sizeWithinLimits(int width, int height) const
{
    return { juce::jlimit(constrainer.getMinimumWidth(), constrainer.getMaximumWidth(), width),
             juce::jlimit(constrainer.getMinimumHeight(), constrainer.getMaximumHeight(), height) };
}

PluginEditor::~PluginEditor()
{
    // The pattern chooser goes with the window and never answers: what it previewed is undone
    // as a cancel undoes it (a chooser that previewed nothing changes nothing), and nothing it
    // highlights while it closes is previewed.
    patchPreview.setEditor(nullptr);
    if (patternChooserOpen)
    {
        patternChooserOpen = false;
        restorePreviewSnapshot();
    }
    writeGuiIni("Gui.ini");
    stopTimer();

    // scanning stops, each thread given a time limit; the shared skin scanner only when this is
    // the last editor open
    scannerThread.stopThread(2000);
    if (sharedSkinScanner.getReferenceCount() <= 1)
        sharedSkinScanner->thread.stopThread(2000);

    // attachments go before the sliders they bind, controls before the images they draw
    attachments.clear();
    for (auto* slider : setupSliders)
        if (slider != nullptr)
            slider->removeListener(this);
    bitmapControls.clear();
    for (auto*& control : panelControls)
        control = nullptr;
    resizeCorner.reset();
    delete customDisplay;
    delete patternDisplay;
    delete patternAnalyzer;
    delete waveformDisplay;
    delete advancedRandomView;
    delete preferencesView;
    delete splashView;
    delete patternGridView;
    delete fxView;
    delete zel2Display;
    delete patchDisplay;
    delete patternDigits;
    images.clear();
    setConstrainer(nullptr);
}

// ---------------------------------------------------------------- construction steps

void PluginEditor::prefetchSkinPictures()
{
    // the pictures of the skin folder that steps 8 to 12 load (a replacement background is
    // loaded on its own)
    juce::Array<juce::File> files;
    if (gBackgroundFileName.isEmpty())
        files.add(juce::File(gSkinFolder + "background.png"));
    files.add(juce::File(gSkinFolder + "overlay.png"));
    for (const auto& row : kPanelControls)
        files.add(juce::File(gSkinFolder + row.image));
    files.add(juce::File(gSkinFolder + "Switchboard_Back_x4.png"));
    files.add(juce::File(gSkinFolder + "ZEL3-Logo-White.png"));
    if (juce::File::isAbsolutePath(gSkinFolder) && !drawCarriedSkin)
        sharedImages->prefetch(files);
}

juce::Image* PluginEditor::loadImage(const juce::File& file)
{
    auto* image = images.add(new juce::Image());
    if (drawCarriedSkin && file != juce::File() && file.getParentDirectory().getFileName() == gSkinName)
    {
        // a picture of the skin's own; any other file of its folder (a replacement
        // background) is read as usual
        const juce::String name = file.getFileName();
        auto known = carriedPictures.find(name);
        if (known == carriedPictures.end())
            known = carriedPictures.emplace(name, DefaultSkinInstaller::loadDefaultImage(name)).first;
        if (known->second.isValid())
        {
            *image = known->second;
            return image;
        }
    }
    if (file != juce::File() && file.existsAsFile())
        *image = sharedImages->get(file);
    return image;
}

void PluginEditor::buildPanelControls()
{
    for (int i = 0; i < kPanelControlCount; ++i)
    {
        const PanelControlEntry& row = kPanelControls[i];
        juce::Image* image = loadImage(juce::File(gSkinFolder + row.image));
        CBitmapSlider* control = nullptr;
        switch (row.kind)
        {
            case kPanelKnob:
            {
                control = new CBitmapSlider(image, row.frames);
                control->setRange(0.0, 1.0, 0.001);
                control->setSliderStyle(juce::Slider::RotaryVerticalDrag);
                control->addListener(this);
                break;
            }
            case kPanelKnobHorizontal:
            {
                control = new CBitmapSlider(image, row.frames);
                control->setRange(0.0, 1.0, 0.001);
                control->setSliderStyle(juce::Slider::RotaryHorizontalDrag);
                control->setRange(0.0, 1.0, 1.0);
                control->addListener(this);
                break;
            }
            case kPanelSwitch:
            {
                control = new CHorizontalSwitch(image);
                control->setRange(0.0, 1.0, 1.0);
                control->setSliderStyle(juce::Slider::LinearHorizontal);
                control->addListener(this);
                break;
            }
            case kPanelRocker:
            {
                auto* rocker = new CBitmapRocker(image);
                rocker->setListener(this);
                rocker->setControlId(1000);
                patternRocker = rocker;
                control = rocker;
                break;
            }
            case kPanelSticker:
            {
                auto* stickerControl = new CBitmapSticker(image, row.frames);
                stickerControl->setRange(0.0, 1.0, 0.001);
                stickerControl->setSliderStyle(juce::Slider::RotaryVerticalDrag);
                stickerControl->addListener(this);
                sticker = stickerControl;
                control = stickerControl;
                break;
            }
            case kPanelLed:
            default:
            {
                control = new CMovieBitmap(image, row.frames);
                control->addListener(this);
                break;
            }
        }
        if (row.kind != kPanelRocker)
            control->setName(row.name);
        control->setComponentID(row.name);
        const int frames = std::max(row.frames, 1);
        control->setBounds(static_cast<int>(row.x), static_cast<int>(row.y), image->getWidth(),
                           image->getHeight() / frames);
        control->setParameterIndex(row.parameterId);
        panelControls[panelControlCount++] = control;
        addAndMakeVisible(control);
        bitmapControls.add(control);
        control->setVisible(kSkinZel3);

        // the tuning knob returns to its centre on a double click or an Alt click
        if (i == 2)
            control->setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys::altModifier);
    }
}

void PluginEditor::buildViews()
{
    auto place = [this](juce::Component* view, int height)
    {
        view->setBounds(66, 130, 622, height);
        addChildComponent(view);
    };

    customDisplay = new CCustomDisplay(loadImage(juce::File(gSkinFolder + "Switchboard_Back_x4.png")), this);
    customDisplay->setSequencer(synth);
    place(customDisplay, 133);
    patternGridView = new CPatternGridView(nullptr, this);
    patternGridView->setSequencer(synth);
    place(patternGridView, 137);
    patternDisplay = new CPatternDisplay(nullptr, this);
    patternDisplay->setSequencer(synth);
    place(patternDisplay, 133);
    patternAnalyzer = new CPatternAnalyzer(nullptr, this);
    patternAnalyzer->setSequencer(synth);
    place(patternAnalyzer, 133);
    waveformDisplay = new CWaveformDisplay(nullptr, this);
    waveformDisplay->setSequencer(synth);
    place(waveformDisplay, 133);
    advancedRandomView = new CAdvancedRandomView(nullptr, this);
    advancedRandomView->setSequencer(synth);
    place(advancedRandomView, 133);
    preferencesView = new CPreferencesView(nullptr, this);
    preferencesView->setSequencer(synth);
    place(preferencesView, 133);

    preferencesComponent->setProcessor(&processor);
    preferencesComponent->setTopLeftPosition(66, 130);

    for (int i = 0; i < 12; ++i)
    {
        setupSliders[i] = dynamic_cast<juce::Slider*>(preferencesView->findChildWithID(kSetupSliderIds[i]));
        if (setupSliders[i] != nullptr)
            setupSliders[i]->addListener(this);
    }

    fxView = new CFXView(nullptr, this);
    fxView->setSequencer(synth);
    place(fxView, 133);
    splashView = new CSplashView(loadImage(juce::File(gSkinFolder + "ZEL3-Logo-White.png")), this);
    splashView->setSequencer(synth);
    splashView->setBounds(66, 130, 622, 133);
    addAndMakeVisible(splashView);
}

void PluginEditor::findParameterSliders()
{
    juce::Component* parent = kSkinZel3 ? static_cast<juce::Component*>(this)
                            : kSkinZel2 ? static_cast<juce::Component*>(zel2Display)
                                        : nullptr;
    if (parent == nullptr)
        return;
    auto find = [parent](const char* id) { return dynamic_cast<juce::Slider*>(parent->findChildWithID(id)); };
    waveformSwitch = find("waveformSwitch");
    tuningKnob = find("tuningKnob");
    cutoffKnob = find("cutoffKnob");
    resonanceKnob = find("resonanceKnob");
    envmodKnob = find("envmodKnob");
    decayKnob = find("decayKnob");
    accentKnob = find("accentKnob");
    volumeKnob = find("volumeKnob");
    distortionKnob = find("distortionKnob");
    driveKnob = find("driveKnob");
    highpassKnob = find("highpassKnob");
    highpassSwitch = find("highpassSwitch");
    distortionModeSlider = find("distortionMode");
    if (kSkinZel2)
        gateTrimKnob = dynamic_cast<CBitmapSlider*>(parent->findChildWithID("GATETRIM"));
}

void PluginEditor::attachParameters()
{
    setInfoTextSuppressed(true);
    auto& state = processor.getValueTreeState();
    auto attach = [this, &state](juce::Slider* slider, const char* parameterId)
    {
        if (slider != nullptr)
            if (auto* parameter = state.getParameter(parameterId))
                attachments.add(new juce::SliderParameterAttachment(*parameter, *slider, state.undoManager));
    };
    auto setup = [this](const char* id) -> juce::Slider*
    {
        for (int i = 0; i < 12; ++i)
            if (setupSliders[i] != nullptr && setupSliders[i]->getComponentID() == id)
                return setupSliders[i];
        return nullptr;
    };
    attach(waveformSwitch, kParameterWaveform);
    attach(tuningKnob, kParameterTuning);
    attach(cutoffKnob, kParameterCutoff);
    attach(resonanceKnob, kParameterResonance);
    attach(envmodKnob, kParameterEnvmod);
    attach(decayKnob, kParameterDecay);
    attach(accentKnob, kParameterAccent);
    attach(volumeKnob, kParameterVolume);
    attach(distortionKnob, kParameterDistort);
    attach(driveKnob, kParameterDrive);
    attach(highpassKnob, kParameterHighpass);
    attach(highpassSwitch, kParameterHighpass);
    attach(distortionModeSlider, kParameterDistortMode);
    attach(gateTrimKnob, kParameterGateTrim);
    attach(setup("Gate Trim"), kParameterGateTrim);
    attach(setup("Reso Trim"), kParameterResoTrim);
    attach(setup("VCF Trim"), kParameterVCFTrim);
    attach(setup("Detune"), kParameterDetune);
    attach(setup("Bass Boost"), kParameterBassBoost);
    attach(setup("Treble Boost"), kParameterTrebleBoost);
    attach(setup("VCO Flutter"), kParameterVCOFlutter);
    attach(setup("Drive"), kParameterDrive);
    attach(setup("Distortion"), kParameterDistort);
    attach(setup("Highpass"), kParameterHighpass);
    attach(setup("Noise Level"), kParameterVCANoiseLevel);
    attach(setup("Dist Mode"), kParameterDistortMode);
    setInfoTextSuppressed(false);
    // The attachments' first sync moved every knob and so aimed MIDI learn at the last one
    // bound; the window opens aimed at nothing, until the user touches a control.
    processor.midiLearnTarget = -1;
}

// ---------------------------------------------------------------- component

void PluginEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const float d = static_cast<float>(w) / kReferenceWidth;

    // The two skin layers are drawn once per size into one picture that paint only copies.
    // Built here at the window's size (from the layers as if resampled to twice the window size
    // and halved), or at twice the size when the window was last painted on a display of higher
    // density.
    windowComposite = {};
    denseComposite = {};
    if (kSkinZel3)
        (denseDisplay ? denseComposite : windowComposite) = composeLayers(denseDisplay);

    auto scaledRect = [d](float x, float y, float width, float height)
    {
        return juce::Rectangle<int>(static_cast<int>(x * d), static_cast<int>(y * d), static_cast<int>(width * d),
                                    static_cast<int>(height * d));
    };

    if (patchDisplay != nullptr)
    {
        patchDisplay->setBounds(scaledRect(244.0f, 6.0f, 216.0f, 25.0f));
        patchDisplay->setScale(d);
    }
    if (patternDigits != nullptr)
    {
        patternDigits->setBounds(scaledRect(460.0f, 6.0f, 51.0f, 25.0f));
        patternDigits->setScale(d);
    }

    if (midiLed != nullptr)
    {
        const juce::Rectangle<float> lamp(567.4f * d, 15.5f * d, 7.0f * d, 7.0f * d);
        midiLed->setLampRectangle(lamp);
        const int left = floorToInt(lamp.getX());
        const int top = floorToInt(lamp.getY());
        const int right = ceilToInt(lamp.getRight());
        const int bottom = ceilToInt(lamp.getBottom());
        midiLed->setBounds(left, top, right - left, bottom - top);
    }

    if (resizeCorner != nullptr)
        resizeCorner->setBounds(w - 16, h - 16, 16, 16);

    const juce::Rectangle<int> viewBounds = scaledRect(66.0f, 130.0f, 622.0f, 133.0f);
    if (patternGridView != nullptr)
    {
        patternGridView->setScale(d);
        patternGridView->setBounds(scaledRect(66.0f, 130.0f, 622.0f, 137.0f));
    }
    if (customDisplay != nullptr)
    {
        customDisplay->scale = d;
        customDisplay->setBounds(viewBounds);
    }
    if (patternDisplay != nullptr)
    {
        patternDisplay->scale = d;
        patternDisplay->setBounds(viewBounds);
    }
    for (MyCustomDisplay* view : { static_cast<MyCustomDisplay*>(patternAnalyzer), static_cast<MyCustomDisplay*>(waveformDisplay),
                                   static_cast<MyCustomDisplay*>(advancedRandomView), static_cast<MyCustomDisplay*>(preferencesView),
                                   static_cast<MyCustomDisplay*>(splashView) })
    {
        if (view != nullptr)
        {
            view->setScale(d);
            view->setBounds(viewBounds);
        }
    }

    for (int i = 0; i < panelControlCount; ++i)
    {
        CBitmapSlider* control = panelControls[i];
        const PanelControlEntry& row = kPanelControls[i];
        const juce::Image* image = control->getImage();
        const float iw = image != nullptr && image->isValid() ? static_cast<float>(image->getWidth()) : 0.0f;
        const float ih = image != nullptr && image->isValid() ? static_cast<float>(image->getHeight()) : 0.0f;
        const float frames = static_cast<float>(std::max(row.frames, 1));
        const int left = floorToInt(row.x * d);
        const int top = floorToInt(row.y * d);
        const int right = ceilToInt(row.x * d + iw * d / 2.0f);
        const int bottom = ceilToInt(row.y * d + ih * d / (2.0f * frames));
        // a control without its image is laid out with no size
        control->setBounds(left, top, iw > 0.0f ? std::max(0, right - left) : 0, ih > 0.0f ? std::max(0, bottom - top) : 0);
    }

    repaint();
}

juce::Image PluginEditor::composeLayers(bool dense) const
{
    const int w = getWidth();
    const int h = getHeight();
    // twice the window's size, resampled straight from the layers, for a display of higher
    // density; the window's own size for an ordinary one
    return dense ? PanelLayerScaler::compose(backgroundImage, overlayImage, 2 * w, 2 * h, 1)
                 : PanelLayerScaler::compose(backgroundImage, overlayImage, w, h, 2);
}

void PluginEditor::paint(juce::Graphics& g)
{
    // black wherever no background covers the window
    g.fillAll(juce::Colour(0xFF000000u));
    if (!kSkinZel3)
        return;
    const int w = getWidth();
    const int h = getHeight();
    denseDisplay = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
    juce::Image& layers = denseDisplay ? denseComposite : windowComposite;
    const int factor = denseDisplay ? 2 : 1;
    if (!layers.isValid() || layers.getWidth() != factor * w || layers.getHeight() != factor * h)
        layers = composeLayers(denseDisplay);
    if (!layers.isValid())
        return;
    if (denseDisplay)
        g.drawImage(layers, 0, 0, w, h, 0, 0, layers.getWidth(), layers.getHeight());
    else
        g.drawImageAt(layers, 0, 0);
}

void PluginEditor::mouseDown(const juce::MouseEvent& e)
{
    const float s = static_cast<float>(getWidth()) / kReferenceWidth;
    if (s <= 0.0f)
        return;
    const int x = static_cast<int>(static_cast<float>(e.x) / s);
    const int y = static_cast<int>(static_cast<float>(e.y) / s);
    if (20 <= x && x <= 104 && 55 <= y && y <= 98)
        aboutFlag = 1;
}

int PluginEditor::getControlParameterIndex(juce::Component& component)
{
    if (&component == waveformSwitch)
        return 7;
    if (&component == tuningKnob)
        return 0;
    if (&component == cutoffKnob)
        return 1;
    return -1;
}

void PluginEditor::valueChanged(int controlId, float value)
{
    if (controlId == 1000)
    {
        if (value < 1.0f)
            synth->currentPattern = std::min(synth->currentPattern + 1, 127);
        else if (value > 1.0f)
            synth->currentPattern = std::max(synth->currentPattern - 1, 0);
        if (value != 1.0f)
            rockerRepeatCounter = 10;
    }
    else if (controlId == 1001 && value > 0.0f)
    {
        showOptionMenu();
    }
}

void PluginEditor::labelTextChanged(juce::Label* label)
{
    if (label != nullptr && label->getName() == "infoLabel")
        showOptionMenu();
}

// ---------------------------------------------------------------- small operations

void PluginEditor::setInfoText(const juce::String& text, int ticks)
{
    if (infoTextSuppressed)
        return;
    infoText = text;
    if (patchDisplay != nullptr)
        patchDisplay->setDisplayText(text);
    if (ticks > 0)
    {
        infoTicks = ticks;
        InfoTextMode = kInfoMessage;
    }
}

void PluginEditor::setInfoTextSuppressed(bool suppressed)
{
    infoTextSuppressed = suppressed;
}

void PluginEditor::storeUndo(const Pattern& pattern, const juce::String& actionName)
{
    undoPattern.copyFrom(pattern);
    undoActionName = actionName;
    // the slot the pattern came from, so that undo puts it back there
    undoPatternIndex = juce::jlimit(0, PluginProcessor::kPatternCount - 1, synth->currentPattern);
    for (int i = 0; i < PluginProcessor::kPatternCount; ++i)
        if (&synth->patternBank[i] == &pattern)
            undoPatternIndex = i;
}

void PluginEditor::setPatternFolder(const juce::String& path)
{
    if (juce::File::isAbsolutePath(path))
        processor.patternFolder = juce::File(path);
}

CBitmapSlider* PluginEditor::findPanelControl(const juce::String& name) const
{
    for (int i = 0; i < panelControlCount; ++i)
        if (panelControls[i] != nullptr && panelControls[i]->getName() == name && panelControls[i]->getName().isNotEmpty())
            return panelControls[i];
    return nullptr;
}

CBitmapSlider* PluginEditor::getPanelControl(int index) const
{
    return index >= 0 && index < panelControlCount ? panelControls[index] : nullptr;
}

bool PluginEditor::loadPatternFile(Pattern& pattern, const juce::File& file)
{
    const bool loaded = processor.loadPatternFile(pattern, file.getFullPathName());
    repaint();
    return loaded;
}

void PluginEditor::setFileDialogs(FileDialogs* dialogs)
{
    closingHookDialogs.setTarget(dialogs != nullptr ? *dialogs : static_cast<FileDialogs&>(juceFileDialogs));
}

juce::Colour PluginEditor::getTextColour() const
{
    return juce::Colour(static_cast<juce::uint8>(textColour[0]), static_cast<juce::uint8>(textColour[1]),
                        static_cast<juce::uint8>(textColour[2]), static_cast<juce::uint8>(textColour[3]));
}

juce::Colour PluginEditor::getLitColour() const
{
    return juce::Colour(static_cast<juce::uint8>(litColour[0]), static_cast<juce::uint8>(litColour[1]),
                        static_cast<juce::uint8>(litColour[2]), static_cast<juce::uint8>(litColour[3]));
}

juce::Colour PluginEditor::getUnlitColour() const
{
    return juce::Colour(static_cast<juce::uint8>(unlitColour[0]), static_cast<juce::uint8>(unlitColour[1]),
                        static_cast<juce::uint8>(unlitColour[2]), static_cast<juce::uint8>(unlitColour[3]));
}
