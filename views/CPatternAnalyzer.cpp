#include "CPatternAnalyzer.h"

CPatternAnalyzer::CPatternAnalyzer(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CPatternAnalyzer::~CPatternAnalyzer() = default;
void CPatternAnalyzer::detect() {}
