#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The skin-file filter and the "Directory Scanner Thread" that lists the skin files for
// whichever editor is open. One per process while at least one editor holds it (through
// juce::SharedResourcePointer), so that the plug-in module can be unloaded and loaded again.
struct SharedSkinScanner
{
    SharedSkinScanner();
    ~SharedSkinScanner();

    juce::WildcardFileFilter filter;   // gSkinFileFilter
    juce::TimeSliceThread thread;      // gDirectoryScannerThread
};
