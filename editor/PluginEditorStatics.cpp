// Tables and process-wide state of the plug-in window, shared by every editor of the process.
#include "PluginEditor.h"

#include "ParameterIds.h"

// One row per classic-panel control. The last column matches the parameter numbers in
// gControlParameterMap, and -1 marks the pattern knob, the rocker and the sticker, which tie to no
// parameter.
const PanelControlEntry kPanelControls[kPanelControlCount] = {
    { kPanelSwitch, 175.0f, 8.0f, "switch01d.png", 2, "waveformSwitch", 7 },
    { kPanelKnob, 113.5f, 58.0f, "kb01d.png", 5, "patternKnob", -1 },
    { kPanelKnob, 200.0f, 61.0f, "kb02d.png", 63, "tuningKnob", 0 },
    { kPanelKnob, 262.75f, 61.0f, "kb03d.png", 63, "cutoffKnob", 1 },
    { kPanelKnob, 325.0f, 61.0f, "kb04d.png", 63, "resonanceKnob", 2 },
    { kPanelKnob, 387.0f, 61.0f, "kb05d.png", 63, "envmodKnob", 3 },
    { kPanelKnob, 449.0f, 61.0f, "kb06d.png", 63, "decayKnob", 4 },
    { kPanelKnob, 511.0f, 61.0f, "kb07d.png", 63, "accentKnob", 5 },
    { kPanelKnob, 596.0f, 57.0f, "kb08d.png", 63, "volumeKnob", 6 },
    { kPanelRocker, 515.0f, 8.0f, "selector01c.png", 3, "patternUpDown", -1 },
    { kPanelSticker, 649.0f, 47.0f, "sticker.png", 1, "sticker00005", -1 },
    { kPanelKnob, 586.0f, 3.0f, "skb01.png", 63, "driveKnob", 9 },
    { kPanelKnob, 621.5f, 3.0f, "skb02.png", 63, "distortionKnob", 10 },
    { kPanelKnob, 657.3f, 3.0f, "skb03.png", 63, "highpassKnob", 8 },
};

// Lookups are by exact name, and several names share an index. For example, "highpassSwitch" and
// "Highpass" both map to 8, and "distortionMode" and "Dist Mode" both map to 11.
const ControlParameterEntry gControlParameterMap[kControlParameterCount] = {
    { "tuningKnob", 0 },
    { "cutoffKnob", 1 },
    { "resonanceKnob", 2 },
    { "envmodKnob", 3 },
    { "decayKnob", 4 },
    { "accentKnob", 5 },
    { "volumeKnob", 6 },
    { "waveformSwitch", 7 },
    { "distortionKnob", 10 },
    { "distortionMode", 11 },
    { "driveKnob", 9 },
    { "highpassSwitch", 8 },
    { "Detune", 14 },
    { "Reso Trim", 12 },
    { "VCF Trim", 16 },
    { "Pregain", 18 },
    { "Gate Trim", 13 },
    { "Highpass", 8 },
    { "Bass Boost", 15 },
    { "Dist Mode", 11 },
    { "Treble Boost", 17 },
    { "Noise Level", 19 },
    { "VCO Flutter", 20 },
};

// Process-wide state, so every editor in the process sees the same resolved skin. It starts as the
// default skin, with gSkinName matching it until resolveSkin runs.
juce::String gSkinFileName { "ZEL3-DevuvaZad-2.zel3skin" };
juce::String gSkinName { "ZEL3-DevuvaZad-2" };
// Stays empty until resolveSkin builds it from the data folder and gSkinName.
juce::String gSkinFolder;
juce::String gBackgroundFileName;
Pattern gPreviewSnapshotPattern;
float gPreviewSnapshotParameters[kParameterCount] = {};
