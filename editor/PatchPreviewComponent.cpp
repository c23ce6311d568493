#include "PatchPreviewComponent.h"

#include "PluginEditor.h"
#include "RegularFile.h"

PatchPreviewComponent::PatchPreviewComponent()
{
    setBounds(0, 0, 20, 20);
}

PatchPreviewComponent::~PatchPreviewComponent() = default;

void PatchPreviewComponent::selectedFileChanged(const juce::File& file)
{
    // only a readable regular file is previewed; a highlighted folder, FIFO or device changes nothing
    if (editor == nullptr || !regularfile::isRegular(file) || !file.hasReadAccess())
        return;
    if (editor->previewPatternFile(file))
        editor->getProcessor().patternChanged = 1;
}
