#pragma once

#include <cstdint>
#include <cstring>

// The kinds of control a display draws and edits itself.
enum DisplayControlKind : int
{
    kControlLabelBox = 0,     // caption box, highlighted while hovered
    kControlNoteKnob = 1,     // stepped knob with the twelve note names
    kControlFader = 2,        // vertical fader, 0 at the top
    kControlToggle = 3,       // rounded box whose fill lights up
    kControlCheckbox = 4,     // square box, filled when on
    kControlCentredText = 5,  // centred caption
    kControlLeftText = 6,     // left-justified caption
    kControlKnob = 7,         // knob with 25 ticks
    kControlSelector = 8,     // three positions, showing 1, 2 or 3
    kControlButton = 9        // rounded push button
};

// One control of a display: geometry in units of the 754-wide reference panel.
struct DisplayControl
{
    static constexpr int kTextSize = 64;
    static constexpr int kPopupTextSize = 256;

    int32_t id = 0;
    int32_t kind = kControlLabelBox;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    char text[kTextSize] = {};
    float value = 0.0f;
    float previousValue = -1.0f;
    float fontSize = 12.0f;
    float cornerRadius = 2.0f;
    float hoverTarget = 0.0f;
    float hoverLevel = 0.0f;
    float toggleLevel = 0.0f;
    uint8_t dirty = 1;
    uint8_t showPopup = 0;
    char popupText[kPopupTextSize] = {};
    uint8_t enabled = 1;

    // Copies a caption, cut to what the record holds; null gives an empty caption.
    void setText(const char* caption) { copyCut(text, kTextSize, caption); }
    void setPopupText(const char* caption) { copyCut(popupText, kPopupTextSize, caption); }

    static void copyCut(char* out, int size, const char* in)
    {
        if (in == nullptr)
        {
            out[0] = 0;
            return;
        }
        size_t length = strnlen(in, static_cast<size_t>(size - 1));
        // a cut never splits a UTF-8 character: back off to the start of the one cut through
        if (in[length] != 0)
            while (length > 0 && (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80)
                --length;
        std::memcpy(out, in, length);
        out[length] = 0;
    }
};
