#include "CCustomDisplay.h"

CCustomDisplay::CCustomDisplay(juce::Image* image, PluginEditor* owner) : background(image), editor(owner) {}
CCustomDisplay::~CCustomDisplay() = default;
void CCustomDisplay::setSequencer(Synth303* synth) { sequencer = synth; }
void CCustomDisplay::setScale(float newScale) { scale = newScale; }
void CCustomDisplay::tick(bool) {}
bool CCustomDisplay::isInterestedInFileDrag(const juce::StringArray&) { return true; }
void CCustomDisplay::filesDropped(const juce::StringArray&, int, int) {}
