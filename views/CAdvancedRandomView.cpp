#include "CAdvancedRandomView.h"

CAdvancedRandomView::CAdvancedRandomView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CAdvancedRandomView::~CAdvancedRandomView() = default;
void CAdvancedRandomView::syncFromSettings() {}
