#pragma once

// The control kinds a token file of a ZEL2 skin can list.
enum SkinTokenKind : int
{
    kTokenKnob = 0,         // filmstrip knob, 64 frames
    kTokenSwitch = 2,       // two-position switch
    kTokenRocker = 3,       // three-position rocker
    kTokenIlluButton = 4,   // illuminated push button, 4 frames
    kTokenDigits = 5,       // digit display
    kTokenLampButton = 6,   // push button with a lamp, 2 frames
    kTokenToggle = 7        // toggle button, 2 frames
};

// A token of a ZEL2 skin and the component name it gives its control.
struct SkinTokenEntry
{
    const char* token;
    const char* componentName;
    int kind;
};

constexpr int kSkinTokenCount = 106;
extern const SkinTokenEntry kSkinTokens[kSkinTokenCount];

// The row whose token equals word exactly, or null.
const SkinTokenEntry* findSkinToken(const char* word);
