// (the plug-in window is being built: this minimal form keeps the small operations the views
// call, so that they can be built and tested against it)
#include "PluginEditor.h"

#include "PreferencesComponent.h"
#include "Synth303.h"

PluginEditor::PluginEditor(PluginProcessor& p)
    : juce::AudioProcessorEditor(p),
      processor(p),
      patternFileFilter("*.pat", "*", "Patch File Filter"),
      scannerThread("Directory Scanner Thread"),
      patternList(&patternFileFilter, scannerThread),
      skinList(&sharedSkinScanner->filter, sharedSkinScanner->thread)
{
    synth = processor.getSynth();
    kSkinZel3 = true;
    setOpaque(true);
    setSize(754, 276);
}

PluginEditor::~PluginEditor()
{
    stopTimer();
    scannerThread.stopThread(2000);
}

void PluginEditor::mouseDown(const juce::MouseEvent&) {}
void PluginEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colours::black); }
void PluginEditor::resized() {}
int PluginEditor::getControlParameterIndex(juce::Component&) { return -1; }
void PluginEditor::sliderValueChanged(juce::Slider*) {}
void PluginEditor::labelTextChanged(juce::Label*) {}
void PluginEditor::valueChanged(int, float) {}
void PluginEditor::timerCallback() {}

void PluginEditor::setInfoText(const juce::String& text, int ticks)
{
    if (infoTextSuppressed)
        return;
    infoText = text;
    if (ticks > 0)
    {
        infoTicks = ticks;
        InfoTextMode = kInfoMessage;
    }
}

void PluginEditor::setInfoTextSuppressed(bool suppressed) { infoTextSuppressed = suppressed; }

void PluginEditor::storeUndo(const Pattern& pattern, const juce::String& actionName)
{
    undoPattern.copyFrom(pattern);
    undoActionName = actionName;
    undoPatternIndex = synth != nullptr ? synth->currentPattern : 0;
}

void PluginEditor::setPatternFolder(const juce::String& path) { processor.patternFolder = juce::File(path); }
CBitmapSlider* PluginEditor::findPanelControl(const juce::String&) const { return nullptr; }
bool PluginEditor::loadPatternFile(Pattern& pattern, const juce::File& file)
{
    return processor.loadPatternFile(pattern, file.getFullPathName());
}
bool PluginEditor::readGuiIni(const juce::String&) { return true; }
bool PluginEditor::readSkinFile(const juce::String&) { return false; }
bool PluginEditor::writeGuiIni(const juce::String&) { return false; }
juce::PopupMenu PluginEditor::buildOptionMenu() { return {}; }
void PluginEditor::showOptionMenu() {}
void PluginEditor::handleMenuCommand(int) {}
void PluginEditor::takePreviewSnapshot() {}
void PluginEditor::restorePreviewSnapshot() {}
void PluginEditor::setFileDialogs(FileDialogs* dialogs) { fileDialogs = dialogs != nullptr ? dialogs : &juceFileDialogs; }
juce::Colour PluginEditor::getTextColour() const
{
    return juce::Colour((juce::uint8) textColour[0], (juce::uint8) textColour[1], (juce::uint8) textColour[2], (juce::uint8) textColour[3]);
}
juce::Colour PluginEditor::getLitColour() const
{
    return juce::Colour((juce::uint8) litColour[0], (juce::uint8) litColour[1], (juce::uint8) litColour[2], (juce::uint8) litColour[3]);
}
juce::Colour PluginEditor::getUnlitColour() const
{
    return juce::Colour((juce::uint8) unlitColour[0], (juce::uint8) unlitColour[1], (juce::uint8) unlitColour[2], (juce::uint8) unlitColour[3]);
}
CBitmapSlider* PluginEditor::getPanelControl(int) const { return nullptr; }
