#include "CPatternGridView.h"

CPatternGridView::CPatternGridView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CPatternGridView::~CPatternGridView() = default;

