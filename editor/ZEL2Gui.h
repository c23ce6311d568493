#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// A table the editor holds for skins of the older kind; nothing fills or draws it.
struct ZEL2GuiEntry
{
    juce::String name;
    juce::String image;
    int64_t first = 0;
    int64_t second = 0;
};

class ZEL2Gui : public juce::Component
{
public:
    static constexpr int kEntryCount = 256;

    ZEL2Gui();
    ~ZEL2Gui() override;

    ZEL2GuiEntry entries[kEntryCount];
};
