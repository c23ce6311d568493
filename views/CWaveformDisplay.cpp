#include "CWaveformDisplay.h"

CWaveformDisplay::CWaveformDisplay(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CWaveformDisplay::~CWaveformDisplay() = default;

