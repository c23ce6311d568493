#pragma once

// Geometry of the default skin "ZEL3-DevuvaZad-2", in units of the 754 x 276 reference panel.
// The panel places every filmstrip at its fixed position and gives it half its pixel size
// in units, so a strip drawn at 2 pixels per unit fills exactly the space planned here; the
// printed panel (background.png, 4 pixels per unit) puts scales and labels around the same
// centres.

namespace DefaultSkinLayout
{
constexpr const char* kSkinName = "ZEL3-DevuvaZad-2";

constexpr int kPanelWidth = 754;
constexpr int kPanelHeight = 276;
constexpr int kBackgroundScale = 4;   // pixels per unit of background.png and overlay.png
constexpr int kStripScale = 2;        // pixels per unit of the filmstrips
constexpr int kSwitchboardScale = 4;  // pixels per unit of the keypad picture

enum class StripKind
{
    knob,          // black cap, lit pointer
    volumeKnob,    // larger, red collar
    smallKnob,     // aluminium cap
    viewSelector,  // bar knob with five positions
    waveSwitch,    // two-position slide switch
    rocker,        // spring-return rocker (rest, upper pressed, lower pressed)
    sticker        // product label, drawn by the panel at 0.75 size
};

struct Strip
{
    const char* file;
    StripKind kind;
    float x, y;       // top-left corner on the panel
    int widthUnits;   // control size in units
    int heightUnits;
    int frames;
};

// Same order as the panel's control table.
constexpr Strip kStrips[] = {
    { "switch01d.png",   StripKind::waveSwitch,   175.0f,  8.0f, 44, 22,  2 },
    { "kb01d.png",       StripKind::viewSelector, 113.5f, 58.0f, 40, 40,  5 },
    { "kb02d.png",       StripKind::knob,         200.0f, 61.0f, 50, 50, 63 },
    { "kb03d.png",       StripKind::knob,         262.75f, 61.0f, 50, 50, 63 },
    { "kb04d.png",       StripKind::knob,         325.0f, 61.0f, 50, 50, 63 },
    { "kb05d.png",       StripKind::knob,         387.0f, 61.0f, 50, 50, 63 },
    { "kb06d.png",       StripKind::knob,         449.0f, 61.0f, 50, 50, 63 },
    { "kb07d.png",       StripKind::knob,         511.0f, 61.0f, 50, 50, 63 },
    { "kb08d.png",       StripKind::volumeKnob,   596.0f, 57.0f, 52, 52, 63 },
    { "selector01c.png", StripKind::rocker,       515.0f,  8.0f, 20, 28,  3 },
    { "sticker.png",     StripKind::sticker,      649.0f, 47.0f, 92, 24,  1 },
    { "skb01.png",       StripKind::smallKnob,    586.0f,  3.0f, 30, 30, 63 },
    { "skb02.png",       StripKind::smallKnob,    621.5f,  3.0f, 30, 30, 63 },
    { "skb03.png",       StripKind::smallKnob,    657.3f,  3.0f, 30, 30, 63 },
};

constexpr int kNumStrips = (int) (sizeof (kStrips) / sizeof (kStrips[0]));

// Strips drawn alike: the plug-in carries each picture once and installs it under every name.
// The generator checks that the files are the same bytes.
struct SameStrip
{
    const char* file;
    const char* sameAs;   // the file that is carried
};

constexpr SameStrip kSameStrips[] = {
    { "kb03d.png", "kb02d.png" },
    { "kb04d.png", "kb02d.png" },
    { "kb05d.png", "kb02d.png" },
    { "kb06d.png", "kb02d.png" },
    { "kb07d.png", "kb02d.png" },
    { "skb02.png", "skb01.png" },
    { "skb03.png", "skb01.png" },
};

// Knob pointers sweep 300 degrees, 7 o'clock to 5 o'clock (angles clockwise from 12 o'clock).
constexpr float kKnobStartDegrees = -150.0f;
constexpr float kKnobSweepDegrees = 300.0f;

// The view selector's five positions.
constexpr float kSelectorStartDegrees = -45.0f;
constexpr float kSelectorStepDegrees = 45.0f;

// Fixed places of the panel that the printed art frames.
constexpr float kStatusX = 244.0f, kStatusY = 6.0f, kStatusW = 216.0f, kStatusH = 25.0f;
constexpr float kDigitsX = 460.0f, kDigitsW = 51.0f;
constexpr float kLedX = 567.4f, kLedY = 15.5f, kLedSize = 7.0f;
constexpr float kViewX = 66.0f, kViewY = 130.0f, kViewW = 622.0f, kViewH = 133.0f;
constexpr float kAboutLeft = 20.0f, kAboutTop = 55.0f, kAboutRight = 104.0f, kAboutBottom = 98.0f;

// The keypad picture: 622 x 133 units at 4 pixels per unit.
constexpr int kSwitchboardWidth = 2488;
constexpr int kSwitchboardHeight = 532;

constexpr int kLogoWidth = 512;
constexpr int kLogoHeight = 240;
} // namespace DefaultSkinLayout
