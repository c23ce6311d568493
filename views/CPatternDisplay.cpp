#include "CPatternDisplay.h"

CPatternDisplay::CPatternDisplay(juce::Image*, PluginEditor* owner) : editor(owner) {}
CPatternDisplay::~CPatternDisplay() = default;
void CPatternDisplay::setSequencer(Synth303* synth) { sequencer = synth; }
void CPatternDisplay::tick(bool) {}
