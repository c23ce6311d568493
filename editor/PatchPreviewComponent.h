#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginEditor;

// Sits in the load-pattern chooser: the file the chooser highlights is loaded at once into the
// pattern that was current when the chooser opened, so that the user hears it.
class PatchPreviewComponent : public juce::FilePreviewComponent
{
public:
    PatchPreviewComponent();
    ~PatchPreviewComponent() override;

    void setEditor(PluginEditor* owner) { editor = owner; }
    void selectedFileChanged(const juce::File& newSelectedFile) override;

    PluginEditor* editor = nullptr;
};
