#include "CSplashView.h"

CSplashView::CSplashView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner) {}
CSplashView::~CSplashView() = default;

