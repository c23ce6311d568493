/*
 * Defines the preferences view's default construction and stores its processor pointer.
 */
#include "PreferencesComponent.h"

PreferencesComponent::PreferencesComponent() = default;
PreferencesComponent::~PreferencesComponent() = default;
void PreferencesComponent::setProcessor(PluginProcessor* owner) { processor = owner; }
