#include "CPreferencesView.h"

CPreferencesView::CPreferencesView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CPreferencesView::~CPreferencesView() = default;
void CPreferencesView::sliderValueChanged(juce::Slider*) {}
void CPreferencesView::refreshFromProcessor() {}
