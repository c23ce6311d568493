#include "CFXView.h"

CFXView::CFXView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CFXView::~CFXView() = default;

