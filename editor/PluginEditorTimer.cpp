// The editor's 50 ms timer: the panel follows the processor and the sequencer.
#include "PluginEditor.h"

#include "CAdvancedRandomView.h"
#include "CBitmapRocker.h"
#include "CBitmapSlider.h"
#include "CBitmapSticker.h"
#include "CCustomDisplay.h"
#include "CFXView.h"
#include "CMovieBitmap.h"
#include "CPatchDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternDigits.h"
#include "CPatternDisplay.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CSplashView.h"
#include "CWaveformDisplay.h"
#include "ParameterIds.h"
#include "Synth303.h"
#include "ZEL2Display.h"

#include <cstdio>

namespace
{
// Shown on the status line for the 75 ticks the startup mode arms.
const char* const kVersionText = "ZEL3 3.3.2.6  PC 64-bit ";
}

// Each tick first keeps the stored window size and restored state current. Without customDisplay
// it returns there, so every later step relies on the views existing, and tickCounter does not
// advance. The remaining steps switch and tick views, repaint after pattern changes, repeat the
// held rocker, refresh the sequencer displays and learn captions, and drive the status-line modes.
void PluginEditor::timerCallback()
{
    // 1. the stored window size follows the window
    if (processor.uiWidth > 0 && processor.uiHeight > 0)
    {
        // Only a size already stored (both above 0) is updated. An unset size stays 0 so
        // buildZel2Panel can still set it from the background.
        processor.uiWidth = getWidth();
        processor.uiHeight = getHeight();
    }

    // a state the host or the standalone restored since the last tick
    const uint32_t restores = processor.stateRestoreCount.load();
    // The counter is compared rather than a flag, so several restores between two ticks lead to
    // one follow.
    if (restores != shownStateRestores)
    {
        shownStateRestores = restores;
        followRestoredState();
    }

    // 2.
    if (customDisplay == nullptr)
        return;

    // 3. view change
    const int view = processor.getCurrentView();
    if (view != lastView)
    {
        // Leaving the randomizer view clears its apply flag. Any view change also closes the about
        // splash.
        if (lastView == kViewRandomizer)
            processor.AdvancedRandom.apply = 0;
        aboutFlag = 0;
        splashView->frameCounter = 0;
        splashView->creditsOffset = 0.0f;
        splashView->repaint();
    }
    else if (aboutFlag == 0)
    {
        // While the splash is closed it is held at frame 0, so it always opens from its start.
        splashView->frameCounter = 0;
        splashView->creditsOffset = 0.0f;
        splashView->repaint();
    }

    // 4. the MIDI lamp
    if (midiLed != nullptr)
        midiLed->setValue(processor.midiActivity > 0 ? 1.0 : 0.0, juce::dontSendNotification);

    // 5.
    splashView->setVisible(aboutFlag != 0);
    if (sticker != nullptr)
        sticker->setVisible(processor.ShowSticker != 0);

    // 6.
    if (kSkinZel2 && zel2Display != nullptr)
        zel2Display->refreshControls();

    // 7. a pattern changed elsewhere
    if (processor.patternChanged != 0)
    {
        // Only ZEL3 skins repaint, but the flag is cleared for every skin so it is not seen again.
        if (kSkinZel3)
        {
            customDisplay->repaint();
            patternGridView->repaint();
            patternAnalyzer->repaint();
            advancedRandomView->repaint();
            preferencesView->repaint();
            waveformDisplay->repaint();
            patternDisplay->repaint();
            fxView->repaint();
        }
        processor.patternChanged = 0;
    }

    // 8. which view shows, and every view's tick
    if (aboutFlag != 0)
    {
        customDisplay->setVisible(false);
        patternGridView->setVisible(false);
        patternAnalyzer->setVisible(false);
        advancedRandomView->setVisible(false);
        preferencesView->setVisible(false);
        waveformDisplay->setVisible(false);
        patternDisplay->setVisible(false);
        fxView->setVisible(false);
        splashView->tick(true);
    }
    else if (kSkinZel3)
    {
        // Each view shows only in its own view mode, and the pitch roll shows two views at once.
        // fxView is hidden here in every mode. Hidden views tick with false.
        customDisplay->setVisible(view == kViewClassic);
        patternGridView->setVisible(view == kViewPattern);
        patternAnalyzer->setVisible(view == kViewAnalyzer);
        advancedRandomView->setVisible(view == kViewRandomizer);
        preferencesView->setVisible(view == kViewSetup);
        waveformDisplay->setVisible(view == kViewPitchRoll);
        patternDisplay->setVisible(view == kViewPitchRoll);
        fxView->setVisible(false);
        customDisplay->tick(view == kViewClassic);
        patternGridView->tick(view == kViewPattern);
        patternAnalyzer->tick(view == kViewAnalyzer);
        advancedRandomView->tick(view == kViewRandomizer);
        preferencesView->tick(view == kViewSetup);
        waveformDisplay->tick(view == kViewPitchRoll);
        patternDisplay->tick(view == kViewPitchRoll);
    }

    // 9. the visible views tick once more
    if (splashView->isVisible())
        splashView->tick(true);
    // Each view that is visible at this point receives a further tick(true) in the same callback.
    if (customDisplay->isVisible())
        customDisplay->tick(true);
    if (patternGridView->isVisible())
        patternGridView->tick(true);
    if (patternAnalyzer->isVisible())
        patternAnalyzer->tick(true);
    if (advancedRandomView->isVisible())
        advancedRandomView->tick(true);
    if (preferencesView->isVisible())
        preferencesView->tick(true);
    if (waveformDisplay->isVisible())
        waveformDisplay->tick(true);
    if (patternDisplay->isVisible())
        patternDisplay->tick(true);
    if (fxView->isVisible())
        fxView->tick(true);
    if (waveformDisplay->isVisible())
        waveformDisplay->tick(true);

    // 10.
    lastView = view;

    // 11. the pattern rocker repeats while held
    --rockerRepeatCounter;
    // With the counter set to 1 after a step, a held rocker steps on every second tick: 1, 0, then
    // -1 steps again. Position 0 steps up and position 2 steps down, and the pattern is clamped to
    // 0..127.
    if (rockerRepeatCounter < 0 && patternRocker != nullptr && kSkinZel3)
    {
        const double position = patternRocker->getPosition();
        if (position == 0.0 || position == 2.0)
        {
            const int step = position == 0.0 ? 1 : -1;
            synth->currentPattern = juce::jlimit(0, 127, synth->currentPattern + step);
            rockerRepeatCounter = 1;
        }
    }
    // Floored at -1, so after release the next press steps on the very next tick.
    rockerRepeatCounter = std::max(rockerRepeatCounter, -1);

    // 12. the sequencer's displays
    if (synth->currentPattern != lastPattern || synth->running != lastRunning || synth->stepRecord != 0)
    {
        customDisplay->repaint();
        patternGridView->repaint();
        patternDisplay->repaint();
        patternDigits->repaint();
    }
    lastPattern = synth->currentPattern;
    lastRunning = synth->running;

    // 13. learn captions
    const bool learning = processor.midiLearnActive != 0;
    for (int i = 0; i < panelControlCount; ++i)
    {
        CBitmapSlider* control = panelControls[i];
        const int parameter = control->getParameterIndex();
        if (parameter < 0)
            continue;
        const int cc = processor.findCcForTarget(parameter);
        // The caption reads "#74" for a mapped controller and "N/A" otherwise. It is repainted
        // only when learning switches on or off.
        control->setText(cc >= 0 ? "#" + juce::String(cc) : juce::String("N/A"));
        if (control->showCaption != learning)
        {
            control->showCaption = learning;
            control->repaint();
        }
    }

    // 14. the pattern number
    {
        char text[16];
        // Three digits with leading zeros: 7 shows as "007".
        std::snprintf(text, sizeof text, "%03d", synth->currentPattern);
        patternDigits->setDisplayText(text);
    }

    // 15. the status line
    switch (InfoTextMode)
    {
        case kInfoStatus:
        {
            char text[256];
            if (processor.midiLearnActive == 0)
            {
                const double tempo = processor.Tempo;
                // A non-finite tempo, or one outside int range, shows as 0; otherwise the value
                // truncates, so 120.9 shows 120.
                const int whole = std::isfinite(tempo) && std::abs(tempo) < 2.0e9 ? static_cast<int>(tempo) : 0;
                char status[200];
                std::snprintf(status, sizeof status, "%3d BPM | %s | %s%s", whole,
                              processor.MidiMode == 0 ? "Pattern" : "Note",
                              processor.SyncMode != 0 ? "Host Sync" : "Midi Trigger",
                              processor.MidiOutput != 0 ? " | M" : "");
                // Right-aligns to 10 characters; a longer status passes unchanged.
                std::snprintf(text, sizeof text, "%10s", status);
            }
            else
            {
                const int target = processor.midiLearnTarget;
                // -1 prompts for a touch. Targets 0..20 are named from kParameterNames, and any
                // higher target shows an empty line.
                if (target < 0)
                    std::snprintf(text, sizeof text, "%s", "Touch a parameter");
                else if (target <= 20)
                {
                    char controller[32];
                    const int cc = processor.findCcForTarget(target);
                    if (cc >= 0)
                        std::snprintf(controller, sizeof controller, "CC #%2d", cc);
                    else
                        std::snprintf(controller, sizeof controller, "%s", "N/A");
                    // The colon shows on 3 of every 8 ticks (tickCounter % 8 of 0, 1 or 2), so it
                    // blinks.
                    const bool colon = tickCounter % 8 <= 2;
                    std::snprintf(text, sizeof text, colon ? "Midi Learn: %s -> %s" : "Midi Learn  %s -> %s", controller,
                                  kParameterNames[target]);
                }
                else
                    text[0] = 0;
            }
            setInfoText(text, 0);
            break;
        }
        case kInfoStartup:
            // Startup arms 75 ticks of the version text. After them, 5 more ticks pass in
            // kInfoVersionEnd without writing text, then status resumes.
            infoTicks = 75;
            InfoTextMode = kInfoVersion;
            break;
        case kInfoVersion:
            setInfoText(kVersionText, 0);
            if (--infoTicks <= 0)
            {
                InfoTextMode = kInfoVersionEnd;
                infoTicks = 5;
            }
            break;
        case kInfoVersionEnd:
        case kInfoMessage:
            // Message mode counts down infoTicks as well, from a value set elsewhere, and then
            // returns to the status line.
            if (--infoTicks <= 0)
                InfoTextMode = kInfoStatus;
            break;
        default:
            break;
    }

    // 16.
    ++tickCounter;
}

// The restore set the parameters without notifying anyone, so the attachments heard nothing:
// each one shows its parameter's value again. The sliders' echoes reach the editor's listener
// as a touch would, so texts are held back and the learn target is kept; the attachments
// themselves send nothing back to the host.
void PluginEditor::followRestoredState()
{
    // The slider echoes count as touches, so the learn target and the text suppression are saved
    // here and put back afterwards.
    const int learnTarget = processor.midiLearnTarget;
    const bool suppressed = infoTextSuppressed;
    setInfoTextSuppressed(true);
    for (auto* attachment : attachments)
        attachment->sendInitialUpdate();
    if (viewSelector != nullptr)
        viewSelector->setValue(processor.getCurrentView() * 0.25, juce::dontSendNotification);
    followSwingQuietly();
    setInfoTextSuppressed(suppressed);
    processor.midiLearnTarget = learnTarget;

    if (zel2Display != nullptr)
        zel2Display->refreshControls();
    // every view draws the restored patterns and settings whole
    juce::Component* const views[] = { customDisplay,   patternGridView,    patternDisplay,  patternAnalyzer,
                                       waveformDisplay, advancedRandomView, preferencesView, fxView,
                                       patternDigits,   patchDisplay };
    // A view that was never created is skipped.
    for (juce::Component* view : views)
        if (view != nullptr)
            view->repaint();
}
