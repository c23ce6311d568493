/*
 * Paints the default skin from code: a brushed-metal panel with its printed labels, a lighting
 * overlay, one filmstrip per control strip, the classic keypad picture, the logo and the text of
 * the skin key file. The painters work in the panel units of DefaultSkinLayout and reach pixel
 * size through a scaling transform or their own scale constant. All randomness comes from
 * fixed-seed Noise, so each call gives the same pixels. Text is filled as glyph paths built from
 * the typefaces in Fonts, so loadFonts must have succeeded before any painter that takes fonts is
 * called.
 */
#include "DefaultSkinArt.h"

#include <cmath>

using namespace juce;
namespace Layout = DefaultSkinLayout;

namespace DefaultSkinArt
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// Cap height of DejaVu Sans over the framework's font height (ascent + descent).
constexpr float kCapRatio = 0.626f;

// Panel print colours.
const Colour kInk (0xff1c1e22);
const Colour kAccent (0xffd4531c);
const Colour kKeypadInk (0xffc9ccd2);

// Small fixed-seed generator (xorshift32): the same numbers on every machine.
struct Noise
{
    // A zero seed is replaced, because xorshift maps zero to zero and would then return 0 forever.
    explicit Noise (uint32 seed) : state (seed != 0 ? seed : 0x9e3779b9u) {}

    float next()   // 0 .. 1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits of the state over 2^24 give a value in [0, 1): the largest state gives
        // 16777215/16777216, never 1.
        return (float) (state >> 8) / (float) (1u << 24);
    }

    float centred() { return next() * 2.0f - 1.0f; }   // -1 .. 1

    uint32 state;
};

//==============================================================================
// Text

enum class Align { left, centre, right };

Font makeFont (const Fonts& fonts, bool bold, float capHeight, float widthScale = 1.0f, float tracking = 0.0f)
{
    Font font (bold ? fonts.bold : fonts.regular);
    font = font.withHeight (capHeight / kCapRatio);

    if (widthScale != 1.0f)
        font = font.withHorizontalScale (widthScale);

    if (tracking != 0.0f)
        font = font.withExtraKerningFactor (tracking);

    return font;
}

Path textPath (const Font& font, const String& text, float x, float baseline, Align align)
{
    // The glyphs are laid out with their baseline at y = 0 from x = 0, so one translation later
    // puts the baseline at the requested point.
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path path;
    glyphs.createPath (path);

    // This is the width of the laid-out line including trailing spaces. A centred 40-unit word at
    // x = 100 starts at 80, and a right-aligned one starts at 60.
    const float width = glyphs.getBoundingBox (0, -1, true).getWidth();
    float left = x;

    if (align == Align::centre)
        left = x - width * 0.5f;
    else if (align == Align::right)
        left = x - width;

    path.applyTransform (AffineTransform::translation (left, baseline));
    return path;
}

float textWidth (const Font& font, const String& text)
{
    // Measures exactly as textPath does, so the widths used for fitting match what gets drawn.
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void drawText (Graphics& g, const Fonts& fonts, const String& text, float x, float baseline, float capHeight,
               Colour colour, Align align = Align::centre, bool bold = true, float widthScale = 1.0f,
               float tracking = 0.0f)
{
    g.setColour (colour);
    // The text is filled as a path, so it follows the Graphics transform like every other shape
    // here.
    g.fillPath (textPath (makeFont (fonts, bold, capHeight, widthScale, tracking), text, x, baseline, align));
}

// Printed panel text: dark ink with a faint light edge below, as screen print on metal looks.
void printText (Graphics& g, const Fonts& fonts, const String& text, float x, float baseline, float capHeight,
                Align align = Align::centre, Colour colour = kInk, float widthScale = 1.0f, float tracking = 0.04f)
{
    // The light copy sits 6% of the cap height lower and is drawn first, so the ink covers all of
    // it but a thin lower edge. Tracking defaults to 0.04 for printed text.
    drawText (g, fonts, text, x, baseline + capHeight * 0.06f, capHeight, Colours::white.withAlpha (0.35f), align,
              true, widthScale, tracking);
    drawText (g, fonts, text, x, baseline, capHeight, colour, align, true, widthScale, tracking);
}

//==============================================================================
// Geometry helpers

Point<float> polar (Point<float> centre, float radius, float angleRadians)
{
    // angle 0 points up, positive clockwise
    return { centre.x + radius * std::sin (angleRadians), centre.y - radius * std::cos (angleRadians) };
}

// Converts degrees to radians for polar and the rotations; 90 gives about 1.5708.
float degrees (float d) { return d * kPi / 180.0f; }

void fillCircle (Graphics& g, Point<float> c, float r)
{
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
}

void strokeCircle (Graphics& g, Point<float> c, float r, float width)
{
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, width);
}

void line (Graphics& g, Point<float> a, Point<float> b, float width, bool roundEnds = true)
{
    Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    // Ends are rounded by default. Butt ends are used for the tick marks and knurl ridges, which
    // must stop exactly at their radii.
    g.strokePath (p, PathStrokeType (width, PathStrokeType::mitered,
                                     roundEnds ? PathStrokeType::rounded : PathStrokeType::butt));
}

// Soft round shadow: a radial fade from the given alpha at the centre to nothing at the radius.
void softShadow (Graphics& g, Point<float> c, float radius, float alpha, float plateau = 0.55f)
{
    // The radial gradient reaches transparency at radius. The extra stop holds 85% of alpha out to
    // plateau (55% of the radius by default), so the shadow has a solid core and a short fade.
    ColourGradient shade (Colours::black.withAlpha (alpha), c, Colours::transparentBlack, c.translated (radius, 0.0f), true);
    shade.addColour (plateau, Colours::black.withAlpha (alpha * 0.85f));
    g.setGradientFill (shade);
    fillCircle (g, c, radius);
}

// Soft rectangular shadow built from a few stacked rounded rectangles.
void softBoxShadow (Graphics& g, Rectangle<float> r, float corner, float spread, float alpha, Point<float> offset)
{
    // Six growing layers of alpha / 6 each are drawn, largest first. Where all of them overlap the
    // darkness builds to 1 - (1 - alpha/6)^6, which is 0.469 for alpha 0.6, and it thins toward
    // the outer edge.
    const int steps = 6;

    for (int i = steps; i >= 1; --i)
    {
        const float grow = spread * (float) i / (float) steps;
        g.setColour (Colours::black.withAlpha (alpha / (float) steps));
        g.fillRoundedRectangle (r.translated (offset.x, offset.y).expanded (grow), corner + grow);
    }
}

void screw (Graphics& g, Point<float> c, float r, float slotAngle)
{
    // The shadow is offset right and down by a fraction of the head radius, the same direction as
    // the knob and key shadows.
    softShadow (g, c.translated (0.25f * r, 0.35f * r), r * 1.35f, 0.45f);

    // countersink ring
    g.setGradientFill (ColourGradient (Colour (0xff6d7075), c.x - r, c.y - r, Colour (0xffe4e6e9), c.x + r, c.y + r, false));
    fillCircle (g, c, r);

    // domed head
    const float h = r * 0.82f;
    ColourGradient head (Colour (0xfff2f3f5), c.x - h * 0.45f, c.y - h * 0.55f, Colour (0xff767a80), c.x + h * 0.9f, c.y + h * 0.9f, true);
    head.addColour (0.45, Colour (0xffc3c6ca));
    g.setGradientFill (head);
    fillCircle (g, c, h);
    g.setColour (Colours::black.withAlpha (0.35f));
    strokeCircle (g, c, h, r * 0.06f);

    // cross slot
    const float len = h * 0.78f, width = h * 0.22f;

    for (int i = 0; i < 2; ++i)
    {
        // Two slots form the cross, the second turned a quarter turn from slotAngle. Each slot
        // gets a light copy 35% of its width lower, drawn first, as its lit lower edge.
        const float a = slotAngle + (float) i * kPi * 0.5f;
        const Point<float> d (std::cos (a) * len, std::sin (a) * len);
        g.setColour (Colours::white.withAlpha (0.5f));
        line (g, c - d + Point<float> (0.0f, width * 0.35f), c + d + Point<float> (0.0f, width * 0.35f), width * 0.9f);
        g.setColour (Colour (0xff2c2e32));
        line (g, c - d, c + d, width);
    }
}

//==============================================================================
// Brushed aluminium: horizontal grain that stays smooth along each row.

void brushedMetal (Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // writeOnly is enough because the loops below set every pixel of the image.
    Image::BitmapData pixels (image, Image::BitmapData::writeOnly);
    Noise noise (0x5eed1234u);

    const int knotSpacing = 96;
    // Three more knots than spans keep k + 1 in range: for the last column x = w - 1, k is at most
    // w / 96, so k + 1 stays below knots.
    const int knots = w / knotSpacing + 3;
    std::vector<float> a ((size_t) knots), b ((size_t) knots);
    float rowDrift = 0.0f;

    for (int y = 0; y < h; ++y)
    {
        // the grain of one row: a slow random walk between rows plus its own streak pattern
        rowDrift = rowDrift * 0.82f + noise.centred() * 1.1f;

        // Each row gets fresh knot values and so its own streaks. rowDrift decays by 0.82 per row,
        // which keeps neighbouring rows alike in overall brightness.
        for (int k = 0; k < knots; ++k)
        {
            a[(size_t) k] = noise.centred() * 2.6f;
            b[(size_t) k] = noise.centred();
        }

        // v runs from 0 at the top to just under 1, so the base level falls from 205 toward 183.
        const float v = (float) y / (float) h;
        const float base = 205.0f - 22.0f * v;   // light from the top

        for (int x = 0; x < w; ++x)
        {
            const float fx = (float) x / (float) knotSpacing;
            const int k = (int) fx;
            const float t = fx - (float) k;
            // Smoothstep between knots: the streak eases from knot k to knot k + 1 without a kink,
            // so each row stays smooth along its length.
            const float s = t * t * (3.0f - 2.0f * t);
            const float streak = a[(size_t) k] + (a[(size_t) k + 1] - a[(size_t) k]) * s;
            // A broad highlight peaking at 35% of the width. It adds at most 6 levels at the top
            // and half of that at the bottom.
            const float glint = 6.0f * std::cos (((float) x / (float) w - 0.35f) * 2.0f * kPi) * (1.0f - 0.5f * v);
            float value = base + glint + streak + rowDrift;

            // rare long scratches of the brushing
            if (std::abs (b[(size_t) k]) > 0.985f)
                value += 5.0f * (1.0f - std::abs (t - 0.5f) * 2.0f);

            // The level is clamped before the per-channel offsets, which are clamped again; level
            // 200 gives red 197, green 199 and blue 202, a slight cool tint.
            const int level = jlimit (0, 255, roundToInt (value));
            pixels.setPixelColour (x, y, Colour ((uint8) jlimit (0, 255, level - 3), (uint8) jlimit (0, 255, level - 1),
                                                 (uint8) jlimit (0, 255, level + 2)));
        }
    }
}

//==============================================================================
// Knobs

struct KnobStyle
{
    // The light and dark colour pairs are the ends of diagonal gradients running from the upper
    // left to the lower right of the skirt and of the cap.
    Colour skirtLight, skirtDark;
    Colour capLight, capDark;
    Colour pointer;
    // spunMetalCap swaps the cap's soft sheen for machined rings and a diagonal glint. A
    // transparent collar means that no collar ring is drawn.
    bool spunMetalCap = false;
    Colour collar = Colours::transparentBlack;
    // ridges is the number of knurl lines round the skirt; capRadius is the cap radius as a
    // fraction of the skirt radius.
    int ridges = 40;
    float capRadius = 0.68f;
};

// Plain knobs keep the defaults. Volume knobs add a collar, their own pointer colour and 44
// ridges. Small knobs get a spun-metal cap, 28 ridges and a cap at 64% of the skirt.
KnobStyle styleFor (Layout::StripKind kind)
{
    KnobStyle s;
    s.skirtLight = Colour (0xff3a3d42);
    s.skirtDark = Colour (0xff0d0e10);
    s.capLight = Colour (0xff4a4e55);
    s.capDark = Colour (0xff15171a);
    s.pointer = Colour (0xfffff3d6);

    if (kind == Layout::StripKind::volumeKnob)
    {
        s.collar = Colour (0xffc2361f);
        s.pointer = Colour (0xffffe7b0);
        s.ridges = 44;
    }
    else if (kind == Layout::StripKind::smallKnob)
    {
        s.capLight = Colour (0xfff1f2f4);
        s.capDark = Colour (0xff8c9096);
        s.pointer = Colour (0xffff7a1a);
        s.spunMetalCap = true;
        s.ridges = 28;
        s.capRadius = 0.64f;
    }

    return s;
}

// Paints one knob frame centred at c with outer radius R, turned to angle in polar's convention.
// The layers go from the panel shadow up to the pointer, each covering the one before, so their
// order decides what shows.
void paintKnob (Graphics& g, Point<float> c, float R, float angle, const KnobStyle& s)
{
    // shadow on the panel
    softShadow (g, c.translated (0.05f * R, 0.11f * R), R * 1.12f, 0.55f, 0.72f);

    float skirt = R;

    if (! s.collar.isTransparent())
    {
        // coloured collar ring under the skirt
        g.setGradientFill (ColourGradient (s.collar.brighter (0.35f), c.x - R, c.y - R, s.collar.darker (0.6f), c.x + R, c.y + R, false));
        fillCircle (g, c, R);
        g.setColour (Colours::black.withAlpha (0.5f));
        strokeCircle (g, c, R * 0.99f, R * 0.02f);
        // With a collar the skirt shrinks to 88% of R, leaving the coloured ring visible round it.
        skirt = R * 0.88f;
    }

    // skirt with knurled ridges that turn with the knob
    g.setGradientFill (ColourGradient (s.skirtLight, c.x - skirt, c.y - skirt, s.skirtDark, c.x + skirt * 0.8f, c.y + skirt, false));
    fillCircle (g, c, skirt);

    const float r1 = skirt * 0.74f, r2 = skirt * 0.975f;
    // Each ridge is 42% of the ridge spacing measured at 86% of the skirt radius; a skirt of 40
    // with 40 ridges gives about 2.27 units.
    const float ridgeWidth = 2.0f * kPi * skirt * 0.86f / (float) s.ridges * 0.42f;

    for (int i = 0; i < s.ridges; ++i)
    {
        // The ridge angles include the knob angle, so the knurling turns from frame to frame along
        // with the pointer.
        const float a = angle + 2.0f * kPi * (float) i / (float) s.ridges;
        // Brightest at -45 degrees, the upper left in polar's convention, and dullest opposite it.
        const float lit = 0.5f + 0.5f * std::cos (a + degrees (45.0f));   // ridges facing the light shine
        g.setColour (Colours::white.withAlpha (0.05f + 0.16f * lit));
        line (g, polar (c, r1, a), polar (c, r2, a), ridgeWidth, false);
        // A dark groove sits half a ridge spacing after each light ridge.
        const float b = a + kPi / (float) s.ridges;
        g.setColour (Colours::black.withAlpha (0.45f));
        line (g, polar (c, r1, b), polar (c, r2, b), ridgeWidth * 0.8f, false);
    }

    // rim light
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.45f), c.x, c.y - skirt, Colours::black.withAlpha (0.6f), c.x, c.y + skirt, false));
    strokeCircle (g, c, skirt - R * 0.015f, R * 0.03f);

    // index mark on the skirt
    g.setColour (s.pointer.withAlpha (0.3f));
    line (g, polar (c, skirt * 0.72f, angle), polar (c, skirt * 0.97f, angle), R * 0.16f);
    g.setColour (s.pointer);
    line (g, polar (c, skirt * 0.73f, angle), polar (c, skirt * 0.965f, angle), R * 0.075f);

    // cap
    const float capR = skirt * s.capRadius;
    // A dark disc slightly larger than the cap and a little lower reads as the cap's drop shadow
    // on the skirt.
    g.setColour (Colours::black.withAlpha (0.55f));
    fillCircle (g, c.translated (0.0f, R * 0.025f), capR + R * 0.03f);
    g.setGradientFill (ColourGradient (s.capLight, c.x - capR * 0.7f, c.y - capR * 0.9f, s.capDark, c.x + capR * 0.7f, c.y + capR * 0.9f, false));
    fillCircle (g, c, capR);

    if (s.spunMetalCap)
    {
        // concentric machining rings
        Noise rings (0x0c0ffee5u);

        // About 27 rings are drawn, from 6% of the cap radius outward in steps of 3.5%. The fixed
        // seed gives the same rings in every frame, and because the rings are concentric they need
        // not turn with the knob.
        for (float r = capR * 0.06f; r < capR; r += capR * 0.035f)
        {
            g.setColour ((rings.next() > 0.5f ? Colours::white : Colours::black).withAlpha (0.05f + 0.05f * rings.next()));
            strokeCircle (g, c, r, capR * 0.02f);
        }

        // the light catches the rings along one diagonal
        ColourGradient cone (Colours::white.withAlpha (0.0f), c.x - capR, c.y + capR, Colours::white.withAlpha (0.0f), c.x + capR, c.y - capR, false);
        // Transparent at both corners with a 0.35 white stop midway, giving a band of light across
        // the cap from lower left to upper right.
        cone.addColour (0.5, Colours::white.withAlpha (0.35f));
        g.setGradientFill (cone);
        fillCircle (g, c, capR);
    }
    else
    {
        ColourGradient sheen (Colours::white.withAlpha (0.22f), c.x - capR * 0.35f, c.y - capR * 0.45f,
                              Colours::white.withAlpha (0.0f), c.x + capR * 0.4f, c.y + capR * 0.2f, true);
        g.setGradientFill (sheen);
        fillCircle (g, c, capR);
    }

    // The cap's rim is light above and dark below, like the skirt's rim.
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.55f), c.x, c.y - capR, Colours::black.withAlpha (0.4f), c.x, c.y + capR, false));
    strokeCircle (g, c, capR - R * 0.01f, R * 0.022f);

    // lit pointer line with a soft glow
    const Point<float> p0 = polar (c, capR * 0.18f, angle), p1 = polar (c, capR * 0.93f, angle);
    // The pointer is drawn as a wide faint glow, then a dark copy 0.02 R lower, then the core line
    // on top.
    g.setColour (s.pointer.withAlpha (0.22f));
    line (g, p0, p1, R * 0.2f);
    g.setColour (Colours::black.withAlpha (0.5f));
    line (g, p0.translated (0.0f, R * 0.02f), p1.translated (0.0f, R * 0.02f), R * 0.1f);
    g.setColour (s.pointer);
    line (g, p0, p1, R * 0.085f);
}

// Bar knob of the view selector: round base with a pointer bar across it.
void paintSelectorKnob (Graphics& g, Point<float> c, float R, float angle)
{
    softShadow (g, c.translated (0.05f * R, 0.1f * R), R * 1.1f, 0.5f, 0.7f);

    const float base = R * 0.84f;
    g.setGradientFill (ColourGradient (Colour (0xff3d4046), c.x - base, c.y - base, Colour (0xff0e0f11), c.x + base, c.y + base, false));
    fillCircle (g, c, base);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.4f), c.x, c.y - base, Colours::black.withAlpha (0.5f), c.x, c.y + base, false));
    strokeCircle (g, c, base - R * 0.015f, R * 0.03f);

    // the bar, drawn pointing up and turned
    Path bar;
    // The bar is built around the origin pointing up (negative y), from a rounded tip at 0.99 R to
    // a tail at 0.66 R. One rotation by angle and a move to c then place it.
    const float tip = R * 0.99f, tail = R * 0.66f, wide = R * 0.2f, narrow = R * 0.09f;
    bar.startNewSubPath (-narrow, -tip);
    bar.quadraticTo (0.0f, -tip - narrow * 0.6f, narrow, -tip);
    bar.lineTo (wide, -R * 0.1f);
    bar.lineTo (wide * 0.9f, tail);
    bar.quadraticTo (0.0f, tail + wide * 0.5f, -wide * 0.9f, tail);
    bar.lineTo (-wide, -R * 0.1f);
    bar.closeSubPath();

    // Rotates about the origin first, then moves to the centre. The shadow copy adds a further
    // offset of (0.04 R, 0.08 R).
    const auto turn = AffineTransform::rotation (angle).translated (c.x, c.y);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillPath (bar, turn.translated (R * 0.04f, R * 0.08f));

    Path turned (bar);
    turned.applyTransform (turn);
    g.setGradientFill (ColourGradient (Colour (0xff5a5e66), c.x - R, c.y - R, Colour (0xff17181b), c.x + R, c.y + R, false));
    g.fillPath (turned);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.45f), c.x - R, c.y - R, Colours::white.withAlpha (0.05f), c.x + R, c.y + R, false));
    g.strokePath (turned, PathStrokeType (R * 0.035f));

    // lit index line along the pointing half
    const Colour lit (0xfffff3d6);
    g.setColour (lit.withAlpha (0.25f));
    line (g, polar (c, R * 0.12f, angle), polar (c, R * 0.93f, angle), R * 0.18f);
    g.setColour (lit);
    line (g, polar (c, R * 0.12f, angle), polar (c, R * 0.93f, angle), R * 0.075f);

    // centre boss
    g.setGradientFill (ColourGradient (Colour (0xff6b7078), c.x - R * 0.2f, c.y - R * 0.2f, Colour (0xff1b1c1f), c.x + R * 0.2f, c.y + R * 0.2f, false));
    // The boss covers the inner end of the index line, which starts at 0.12 R under this 0.13 R
    // disc.
    fillCircle (g, c, R * 0.13f);
}

//==============================================================================
// Switches

void paintSlideSwitch (Graphics& g, float w, float h, int position)
{
    // w, h: frame size in pixels (88 x 44)
    const Rectangle<float> plate (2.0f, 3.0f, w - 4.0f, h - 6.0f);
    softBoxShadow (g, plate, 6.0f, 3.0f, 0.35f, { 1.0f, 2.0f });
    g.setGradientFill (ColourGradient (Colour (0xffe8eaed), 0.0f, plate.getY(), Colour (0xff7d8188), 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 6.0f);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (plate, 6.0f, 1.0f);

    // slot
    const Rectangle<float> slot = plate.reduced (7.0f, 8.0f);
    g.setGradientFill (ColourGradient (Colour (0xff050506), 0.0f, slot.getY(), Colour (0xff25272b), 0.0f, slot.getBottom(), false));
    g.fillRoundedRectangle (slot, 3.5f);
    g.setColour (Colours::white.withAlpha (0.5f));
    g.drawLine (slot.getX() + 3.0f, slot.getBottom() + 0.8f, slot.getRight() - 3.0f, slot.getBottom() + 0.8f, 1.0f);

    // thumb
    const float thumbW = w * 0.42f;
    // Position 0 puts the thumb at the left end and any other value puts it at the right end, 4
    // units inside the plate either way.
    const float thumbX = position == 0 ? plate.getX() + 4.0f : plate.getRight() - 4.0f - thumbW;
    const Rectangle<float> thumb (thumbX, plate.getY() + 3.0f, thumbW, plate.getHeight() - 6.0f);
    softBoxShadow (g, thumb, 3.0f, 3.0f, 0.5f, { 1.0f, 2.5f });
    g.setGradientFill (ColourGradient (Colour (0xff3c3f45), thumb.getX(), thumb.getY(), Colour (0xff121316), thumb.getRight(), thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, 3.0f);
    g.setColour (Colours::white.withAlpha (0.35f));
    g.drawRoundedRectangle (thumb.reduced (0.6f), 3.0f, 1.0f);

    // Five grip lines sit at 20% to 80% of the thumb width; the middle one is replaced by the lit
    // index.
    for (int i = 0; i < 5; ++i)
    {
        const float x = thumb.getX() + thumb.getWidth() * (0.2f + 0.15f * (float) i);

        if (i == 2)
        {
            // lit index
            g.setColour (Colour (0xffff8a2a).withAlpha (0.3f));
            g.fillRect (x - 2.5f, thumb.getY() + 4.0f, 5.0f, thumb.getHeight() - 8.0f);
            g.setColour (Colour (0xffffb066));
            g.fillRect (x - 1.2f, thumb.getY() + 5.0f, 2.4f, thumb.getHeight() - 10.0f);
            continue;
        }

        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRect (x - 0.9f, thumb.getY() + 6.0f, 1.8f, thumb.getHeight() - 12.0f);
        g.setColour (Colours::white.withAlpha (0.18f));
        g.fillRect (x + 0.9f, thumb.getY() + 6.0f, 1.0f, thumb.getHeight() - 12.0f);
    }
}

void paintRocker (Graphics& g, float w, float h, int pressed /* -1 none, 0 upper, 1 lower */)
{
    const Rectangle<float> bezel (1.5f, 1.5f, w - 3.0f, h - 3.0f);
    softBoxShadow (g, bezel, 5.0f, 2.5f, 0.4f, { 0.8f, 1.6f });
    g.setGradientFill (ColourGradient (Colour (0xff32353a), 0.0f, bezel.getY(), Colour (0xff0a0b0c), 0.0f, bezel.getBottom(), false));
    g.fillRoundedRectangle (bezel, 5.0f);
    g.setColour (Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (bezel.reduced (0.5f), 5.0f, 1.0f);

    // The cap, 3.5 units inside the bezel, is painted black first; the two smaller halves leave
    // gaps in it that show as seams.
    const Rectangle<float> cap = bezel.reduced (3.5f);
    g.setColour (Colour (0xff050506));
    g.fillRoundedRectangle (cap, 3.0f);

    const float mid = cap.getCentreY();

    for (int half = 0; half < 2; ++half)
    {
        // One half pressed makes the other one raised; with pressed at -1 both halves keep the
        // neutral colours.
        const bool isPressed = pressed == half;
        const bool isRaised = pressed >= 0 && ! isPressed;
        Rectangle<float> r (cap.getX() + 1.0f, half == 0 ? cap.getY() + 1.0f : mid + 0.6f, cap.getWidth() - 2.0f,
                            cap.getHeight() * 0.5f - 1.6f);

        Colour top = Colour (0xff4b4f56), bottom = Colour (0xff24262a);

        if (isPressed)
        {
            top = Colour (0xff1a1b1e);
            bottom = Colour (0xff2b2e33);
        }
        else if (isRaised)
        {
            top = Colour (0xff5f646c);
            bottom = Colour (0xff2a2c30);
        }

        // the half nearer the pivot dips for the pressed side, the other half tilts up
        if (half == 0)
            g.setGradientFill (ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
        else
            g.setGradientFill (ColourGradient (isPressed ? bottom : top.darker (0.15f), 0.0f, r.getY(), isPressed ? top : bottom.darker (0.3f), 0.0f, r.getBottom(), false));

        g.fillRoundedRectangle (r, 2.5f);
        g.setColour (Colours::white.withAlpha (isPressed ? 0.06f : 0.22f));
        g.drawRoundedRectangle (r.reduced (0.5f), 2.5f, 1.0f);

        // arrow printed on the half; lit while that half is pressed
        const Point<float> ac = r.getCentre();
        // The arrow's half-width is 20% of the half's width; the upper half's arrow points up and
        // the lower half's points down.
        const float s = r.getWidth() * 0.2f;
        Path arrow;

        if (half == 0)
            arrow.addTriangle (ac.x - s, ac.y + s * 0.6f, ac.x + s, ac.y + s * 0.6f, ac.x, ac.y - s * 0.8f);
        else
            arrow.addTriangle (ac.x - s, ac.y - s * 0.6f, ac.x + s, ac.y - s * 0.6f, ac.x, ac.y + s * 0.8f);

        if (isPressed)
        {
            g.setColour (Colour (0xffff8a2a).withAlpha (0.35f));
            g.strokePath (arrow, PathStrokeType (3.0f, PathStrokeType::curved));
            g.setColour (Colour (0xffffb066));
        }
        else
        {
            g.setColour (Colour (0xffd9dce0));
        }

        g.fillPath (arrow);
    }

    // crease at the pivot
    g.setColour (Colours::black);
    // The crease is drawn last so that it covers the inner ends of both halves.
    g.fillRect (cap.getX(), mid - 0.6f, cap.getWidth(), 1.2f);
}

void paintSticker (Graphics& g, const Fonts& fonts, float w, float h)
{
    const Rectangle<float> label (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    softBoxShadow (g, label, 5.0f, 2.0f, 0.35f, { 0.8f, 1.5f });
    g.setGradientFill (ColourGradient (Colour (0xff26282c), 0.0f, label.getY(), Colour (0xff0b0c0d), 0.0f, label.getBottom(), false));
    g.fillRoundedRectangle (label, 5.0f);
    g.setColour (Colour (0xffb9bcc1));
    g.drawRoundedRectangle (label.reduced (2.0f), 3.5f, 1.6f);

    // orange band at the left with a saw wave
    const Rectangle<float> band (label.getX() + 5.0f, label.getY() + 5.0f, h * 0.9f, label.getHeight() - 10.0f);
    g.setColour (kAccent);
    g.fillRoundedRectangle (band, 2.0f);
    Path saw;
    // The saw spans the band less 4 units on each side: two rising ramps, each ending in a
    // vertical drop.
    const float bx = band.getX() + 4.0f, bw = band.getWidth() - 8.0f, by = band.getCentreY();
    const float amp = band.getHeight() * 0.28f;
    saw.startNewSubPath (bx, by + amp);
    saw.lineTo (bx + bw * 0.5f, by - amp);
    saw.lineTo (bx + bw * 0.5f, by + amp);
    saw.lineTo (bx + bw, by - amp);
    saw.lineTo (bx + bw, by + amp);
    g.setColour (Colour (0xff1a1a1a));
    g.strokePath (saw, PathStrokeType (3.2f, PathStrokeType::mitered));

    const float textLeft = band.getRight() + 7.0f;
    // The text space runs from 7 units past the band to 8 units before the label's right edge.
    const float available = label.getRight() - 8.0f - textLeft;
    Font font = makeFont (fonts, true, label.getHeight() * 0.5f, 1.0f, 0.02f);
    const float natural = textWidth (font, "ZEL3x");

    // The font is only squeezed, never stretched: a natural width of 60 in 48 units of space gives
    // a horizontal scale of 0.8.
    if (natural > available)
        font = font.withHorizontalScale (available / natural);

    const float baseline = label.getCentreY() + label.getHeight() * 0.25f;
    // A dark copy offset by (1, 1.5) is drawn first as the text's shadow.
    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillPath (textPath (font, "ZEL3x", textLeft + 1.0f, baseline + 1.5f, Align::left));
    g.setColour (Colour (0xfff4f1ea));
    g.fillPath (textPath (font, "ZEL3x", textLeft, baseline, Align::left));
}

//==============================================================================
// Panel print around the controls

Point<float> stripCentre (const Layout::Strip& s)
{
    // Centre of a strip in panel units, taken from its top-left corner and its size.
    return { s.x + (float) s.widthUnits * 0.5f, s.y + (float) s.heightUnits * 0.5f };
}

// The ticks are spread evenly over the knob sweep, so marks must be at least 2. The first, last
// and middle ticks (0, 5 and 10 of 11) reach 35% of the tick length further out and are 1.4 times
// as thick.
void knobScale (Graphics& g, Point<float> c, float rInner, float rOuter, int marks, float width)
{
    for (int i = 0; i < marks; ++i)
    {
        const float a = degrees (Layout::kKnobStartDegrees + Layout::kKnobSweepDegrees * (float) i / (float) (marks - 1));
        const bool major = i == 0 || i == marks - 1 || i == (marks - 1) / 2;
        const float outer = major ? rOuter + (rOuter - rInner) * 0.35f : rOuter;
        g.setColour (kInk);
        line (g, polar (c, rInner, a), polar (c, outer, a), major ? width * 1.4f : width, false);
    }
}

// Same spacing and major positions as knobScale, drawn as dots; the majors are 1.35 times larger.
void dotScale (Graphics& g, Point<float> c, float r, int marks, float dot)
{
    for (int i = 0; i < marks; ++i)
    {
        const float a = degrees (Layout::kKnobStartDegrees + Layout::kKnobSweepDegrees * (float) i / (float) (marks - 1));
        const bool major = i == 0 || i == marks - 1 || i == (marks - 1) / 2;
        g.setColour (kInk);
        fillCircle (g, polar (c, r, a), major ? dot * 1.35f : dot);
    }
}

void sawIcon (Graphics& g, Rectangle<float> r, float width)
{
    Path p;
    // Two saw teeth across the box: a rise to the top at the middle and again at the right, each
    // followed by a drop.
    p.startNewSubPath (r.getX(), r.getBottom());
    p.lineTo (r.getCentreX(), r.getY());
    p.lineTo (r.getCentreX(), r.getBottom());
    p.lineTo (r.getRight(), r.getY());
    p.lineTo (r.getRight(), r.getBottom());
    g.strokePath (p, PathStrokeType (width, PathStrokeType::mitered, PathStrokeType::square));
}

void squareIcon (Graphics& g, Rectangle<float> r, float width)
{
    Path p;
    // q is a quarter of the width, so the top of the square wave runs along the left half and its
    // bottom along the right half.
    const float q = r.getWidth() * 0.25f;
    p.startNewSubPath (r.getX(), r.getBottom());
    p.lineTo (r.getX(), r.getY());
    p.lineTo (r.getX() + 2.0f * q, r.getY());
    p.lineTo (r.getX() + 2.0f * q, r.getBottom());
    p.lineTo (r.getRight(), r.getBottom());
    p.lineTo (r.getRight(), r.getY());
    g.strokePath (p, PathStrokeType (width, PathStrokeType::mitered, PathStrokeType::square));
}

void grille (Graphics& g, Rectangle<float> area, float pitch, float slotHeight)
{
    // Slots repeat every pitch while a whole slot still fits, and the 0.01 slack absorbs float
    // drift. The 118-unit areas at pitch 6 with 2.4-unit slots hold 20 slots.
    for (float y = area.getY(); y + slotHeight <= area.getBottom() + 0.01f; y += pitch)
    {
        const Rectangle<float> slot (area.getX(), y, area.getWidth(), slotHeight);
        g.setColour (Colours::white.withAlpha (0.55f));
        // A light copy 0.45 units lower is filled first, leaving a lit lower lip under each dark
        // slot.
        g.fillRoundedRectangle (slot.translated (0.0f, 0.45f), slotHeight * 0.5f);
        g.setGradientFill (ColourGradient (Colour (0xff050607), 0.0f, slot.getY(), Colour (0xff34373c), 0.0f, slot.getBottom(), false));
        g.fillRoundedRectangle (slot, slotHeight * 0.5f);
    }
}

void paintLogoPlate (Graphics& g, const Fonts& fonts)
{
    // The plate is inset 2 units left and right and 3 units top and bottom inside the layout's
    // about box.
    const Rectangle<float> plate (Layout::kAboutLeft + 2.0f, Layout::kAboutTop + 3.0f,
                                  Layout::kAboutRight - Layout::kAboutLeft - 4.0f, Layout::kAboutBottom - Layout::kAboutTop - 6.0f);
    softBoxShadow (g, plate, 3.0f, 1.6f, 0.4f, { 0.4f, 0.9f });

    // chrome rim
    g.setGradientFill (ColourGradient (Colour (0xfff5f6f8), plate.getX(), plate.getY(), Colour (0xff6c7077), plate.getRight(), plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 3.0f);

    // black enamel
    const Rectangle<float> enamel = plate.reduced (1.1f);
    g.setGradientFill (ColourGradient (Colour (0xff2a2d32), enamel.getX(), enamel.getY(), Colour (0xff08090a), enamel.getX(), enamel.getBottom(), false));
    g.fillRoundedRectangle (enamel, 2.2f);

    // product name
    const float baseline = enamel.getY() + 21.5f;
    Font font = makeFont (fonts, true, 15.0f, 1.0f, 0.01f);
    // The name without its last letter is measured apart, so the whole word is centred as one
    // while the last letter gets its own colour.
    const float name = textWidth (font, "ZEL3");
    const float x = textWidth (font, "x");
    const float left = enamel.getCentreX() - (name + x) * 0.5f;
    g.setGradientFill (ColourGradient (Colour (0xffffffff), 0.0f, baseline - 15.0f, Colour (0xffaeb3ba), 0.0f, baseline, false));
    g.fillPath (textPath (font, "ZEL3", left, baseline, Align::left));
    g.setColour (Colour (0xffff6a24));
    g.fillPath (textPath (font, "x", left + name, baseline, Align::left));

    // orange rule under the name
    g.setColour (Colour (0xffff6a24));
    g.fillRect (enamel.getX() + 7.0f, baseline + 3.2f, enamel.getWidth() - 14.0f, 0.7f);

    drawText (g, fonts, "BASS LINE SYNTHESIZER", enamel.getCentreX(), enamel.getBottom() - 4.0f, 3.6f,
              Colour (0xffc4c8ce), Align::centre, true, 0.92f, 0.08f);
}

void paintStatusWindow (Graphics& g, const Fonts& fonts)
{
    // The bezel wraps both the status line and the pattern digits, from 3.5 units left of the
    // status area to 2.5 units past the digits.
    const float left = Layout::kStatusX - 3.5f, top = Layout::kStatusY - 3.5f;
    const float right = Layout::kDigitsX + Layout::kDigitsW + 2.5f, bottom = Layout::kStatusY + Layout::kStatusH + 3.0f;
    const Rectangle<float> bezel (left, top, right - left, bottom - top);

    // bezel recessed into the panel
    g.setColour (Colours::white.withAlpha (0.6f));
    g.fillRoundedRectangle (bezel.translated (0.0f, 0.5f), 3.0f);
    g.setGradientFill (ColourGradient (Colour (0xff2f3237), 0.0f, top, Colour (0xff54585f), 0.0f, bottom, false));
    g.fillRoundedRectangle (bezel, 3.0f);

    const Rectangle<float> glass (Layout::kStatusX - 1.5f, Layout::kStatusY - 1.5f,
                                  Layout::kStatusW + Layout::kDigitsW + 2.5f, Layout::kStatusH + 2.5f);
    g.setGradientFill (ColourGradient (Colour (0xff0f1211), 0.0f, glass.getY(), Colour (0xff050606), 0.0f, glass.getBottom(), false));
    g.fillRoundedRectangle (glass, 1.5f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (glass, 1.5f, 0.6f);

    // reflection in the glass
    ColourGradient reflection (Colours::white.withAlpha (0.07f), 0.0f, glass.getY(), Colours::white.withAlpha (0.0f), 0.0f, glass.getCentreY(), false);
    g.setGradientFill (reflection);
    g.fillRoundedRectangle (glass.withHeight (glass.getHeight() * 0.5f), 1.5f);

    // the divider between the status line and the pattern number
    g.setColour (Colour (0xff2c302f));
    // The divider is centred on kDigitsX and stops 2.5 units short of the glass at the top and at
    // the bottom.
    g.fillRect (Layout::kDigitsX - 0.4f, glass.getY() + 2.5f, 0.8f, glass.getHeight() - 5.0f);

    // Both captions sit on a fixed baseline of 41 panel units rather than one derived from the
    // layout constants.
    printText (g, fonts, "STATUS  /  MENU", Layout::kStatusX + Layout::kStatusW * 0.5f, 41.0f, 4.6f, Align::centre, kInk, 1.0f, 0.12f);
    printText (g, fonts, "PATTERN", Layout::kDigitsX + 40.0f, 41.0f, 4.6f, Align::centre, kInk, 1.0f, 0.12f);
}

void paintMidiLedSocket (Graphics& g, const Fonts& fonts)
{
    // The socket is a stack of discs of shrinking radius, 6.2, 6, 5 and 4.1 units, each drawn over
    // the last, with a small highlight on top.
    const Point<float> c (Layout::kLedX + Layout::kLedSize * 0.5f, Layout::kLedY + Layout::kLedSize * 0.5f);
    g.setColour (Colours::white.withAlpha (0.6f));
    fillCircle (g, c.translated (0.0f, 0.4f), 6.2f);
    g.setGradientFill (ColourGradient (Colour (0xff55595f), c.x - 6.0f, c.y - 6.0f, Colour (0xfff0f1f3), c.x + 6.0f, c.y + 6.0f, false));
    fillCircle (g, c, 6.0f);
    g.setGradientFill (ColourGradient (Colour (0xfff4f5f7), c.x - 5.0f, c.y - 5.0f, Colour (0xff5c6066), c.x + 5.0f, c.y + 5.0f, false));
    fillCircle (g, c, 5.0f);
    g.setGradientFill (ColourGradient (Colour (0xff2a0d0b), c.x, c.y - 4.0f, Colour (0xff0c0505), c.x, c.y + 4.0f, false));
    fillCircle (g, c, 4.1f);
    g.setColour (Colours::white.withAlpha (0.25f));
    fillCircle (g, c.translated (-1.5f, -1.6f), 0.9f);
    printText (g, fonts, "MIDI", c.x, 33.0f, 4.6f);
}

void paintWaveformPrint (Graphics& g, const Fonts& fonts, const Layout::Strip& s)
{
    const float cy = s.y + (float) s.heightUnits * 0.5f;
    g.setColour (kInk);
    // The icons sit 15 units left of the switch and 5 units right of it, centred on its height.
    sawIcon (g, { s.x - 15.0f, cy - 5.0f, 11.0f, 10.0f }, 1.3f);
    squareIcon (g, { s.x + (float) s.widthUnits + 5.0f, cy - 5.0f, 11.0f, 10.0f }, 1.3f);
    // The label is centred under the switch, 9.5 units below its bottom edge.
    printText (g, fonts, "WAVEFORM", s.x + (float) s.widthUnits * 0.5f, s.y + (float) s.heightUnits + 9.5f, 5.0f);
}

void paintRockerPrint (Graphics& g, const Layout::Strip& s)
{
    const float x = s.x + (float) s.widthUnits + 7.0f;
    // The arrows mark the upper and lower halves, at a quarter and three quarters of the strip
    // height, 7 units right of the strip.
    const float top = s.y + (float) s.heightUnits * 0.25f, bottom = s.y + (float) s.heightUnits * 0.75f;
    Path up, down;
    up.addTriangle (x - 3.2f, top + 2.2f, x + 3.2f, top + 2.2f, x, top - 2.8f);
    down.addTriangle (x - 3.2f, bottom - 2.2f, x + 3.2f, bottom - 2.2f, x, bottom + 2.8f);
    g.setColour (kInk);
    g.fillPath (up);
    g.fillPath (down);
}

void paintSelectorPrint (Graphics& g, const Fonts& fonts, const Layout::Strip& s)
{
    const Point<float> c = stripCentre (s);
    const float r = (float) s.widthUnits * 0.5f;
    // The names follow the selector's frames: position k uses the same start plus k steps that
    // paintStrip uses to turn frame k.
    const char* names[] = { "CLASSIC", "PATTERN", "ANALYZER", "RANDOM", "SETUP" };

    for (int k = 0; k < 5; ++k)
    {
        const float a = degrees (Layout::kSelectorStartDegrees + Layout::kSelectorStepDegrees * (float) k);
        g.setColour (kInk);
        line (g, polar (c, r + 1.5f, a), polar (c, r + 4.5f, a), 1.3f, false);
        const Point<float> p = polar (c, r + 7.0f, a);
        const float cap = 4.5f;

        // Each position has its own alignment and small nudge from the tick end, which lies 7
        // units beyond the knob radius.
        switch (k)
        {
            case 0:  printText (g, fonts, names[k], p.x + 1.0f, p.y - 0.5f, cap, Align::right); break;
            case 1:  printText (g, fonts, names[k], p.x, p.y, cap, Align::centre); break;
            case 2:  printText (g, fonts, names[k], p.x - 1.0f, p.y - 0.5f, cap, Align::left); break;
            case 3:  printText (g, fonts, names[k], p.x, p.y + cap * 0.5f, cap, Align::left); break;
            default: printText (g, fonts, names[k], p.x - 1.0f, p.y + cap + 0.5f, cap, Align::left); break;
        }
    }

    printText (g, fonts, "VIEW", c.x, c.y + r + 9.5f, 4.2f, Align::centre, kAccent, 1.0f, 0.15f);
}

void paintKnobPrint (Graphics& g, const Fonts& fonts, const Layout::Strip& s, const char* label)
{
    const Point<float> c = stripCentre (s);
    const float r = (float) s.widthUnits * 0.5f;
    const bool volume = s.kind == Layout::StripKind::volumeKnob;
    // Volume knobs get shorter ticks (out to r + 3.6 instead of r + 4.4) and a label 1.5 units
    // lower; RESONANCE alone is printed at 92% width.
    knobScale (g, c, r + 1.4f, r + (volume ? 3.6f : 4.4f), 11, 0.75f);
    printText (g, fonts, label, c.x, volume ? s.y - 6.5f : s.y - 8.0f, 5.6f, Align::centre, kInk,
               String (label) == "RESONANCE" ? 0.92f : 1.0f);
}

void paintSmallKnobPrint (Graphics& g, const Fonts& fonts, const Layout::Strip& s, const char* label)
{
    const Point<float> c = stripCentre (s);
    const float r = (float) s.widthUnits * 0.5f;
    // Dots sit at r + 1.9, and the label is 8.5 units below the strip.
    dotScale (g, c, r + 1.9f, 11, 0.5f);
    printText (g, fonts, label, c.x, s.y + (float) s.heightUnits + 8.5f, 4.6f);
}

void paintViewWindow (Graphics& g)
{
    // The heights are fixed at 146 and 140 units, 6 apart like the widths, so the recess walls are
    // 3 units wide all round.
    const Rectangle<float> outer (Layout::kViewX - 5.0f, Layout::kViewY - 5.0f, Layout::kViewW + 10.0f, 146.0f);
    const Rectangle<float> inner (Layout::kViewX - 2.0f, Layout::kViewY - 2.0f, Layout::kViewW + 4.0f, 140.0f);

    // light catch below the lower edge, shadowed upper wall
    g.setColour (Colours::white.withAlpha (0.55f));
    // A light copy 0.6 units lower and a dark one 0.4 units higher peek out below and above the
    // recess once it is filled over them.
    g.fillRoundedRectangle (outer.translated (0.0f, 0.6f), 4.0f);
    g.setColour (Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (outer.translated (0.0f, -0.4f), 4.0f);

    // chamfered walls of the recess
    g.setGradientFill (ColourGradient (Colour (0xff1b1d20), 0.0f, outer.getY(), Colour (0xff5d6168), 0.0f, outer.getBottom(), false));
    g.fillRoundedRectangle (outer, 4.0f);

    // floor of the recess
    g.setGradientFill (ColourGradient (Colour (0xff0c0d0f), 0.0f, inner.getY(), Colour (0xff17191c), 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, 2.0f);

    // inner shadow along the top and left edges
    for (int i = 0; i < 4; ++i)
    {
        // Four overlapping strips of 0.18 alpha and growing thickness: the outermost 0.7 units
        // along the top lie under all four strips and are the darkest.
        g.setColour (Colours::black.withAlpha (0.18f));
        g.fillRect (inner.getX(), inner.getY(), inner.getWidth(), 0.7f + (float) i * 0.7f);
        g.fillRect (inner.getX(), inner.getY(), 0.5f + (float) i * 0.5f, inner.getHeight());
    }

    g.setColour (Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (inner.reduced (0.3f), 2.0f, 0.5f);
}
} // namespace

//==============================================================================

bool loadFonts (const File& folder, Fonts& fonts)
{
    // A missing, unreadable or empty file gives null rather than a typeface.
    auto load = [] (const File& file) -> Typeface::Ptr
    {
        MemoryBlock data;

        if (! file.loadFileAsData (data) || data.getSize() == 0)
            return nullptr;

        return Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };

    fonts.regular = load (folder.getChildFile ("DejaVuSans.ttf"));
    fonts.bold = load (folder.getChildFile ("DejaVuSans-Bold.ttf"));
    // True only when both typefaces loaded; each slot is assigned either way, so after a false
    // return one of them may still hold a typeface.
    return fonts.regular != nullptr && fonts.bold != nullptr;
}

// Paints in order: metal, edge bevels, view window, grilles, rules and maker print, logo plate,
// status window, LED socket, control print, then screws on top.
Image paintBackground (const Fonts& fonts)
{
    const float scale = (float) Layout::kBackgroundScale;
    // The image is kBackgroundScale times the panel size, and the metal grain is generated per
    // pixel at that size before any scaling.
    Image image (Image::RGB, Layout::kPanelWidth * Layout::kBackgroundScale, Layout::kPanelHeight * Layout::kBackgroundScale, true);
    brushedMetal (image);

    Graphics g (image);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    // From here on everything is drawn in panel units and scaled up, so paths and text are
    // rendered at the full image resolution.
    g.addTransform (AffineTransform::scale (scale));

    const float W = (float) Layout::kPanelWidth, H = (float) Layout::kPanelHeight;

    // edges of the front plate
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.7f), 0.0f, 0.0f, Colours::white.withAlpha (0.0f), 0.0f, 2.0f, false));
    // Edge bevels: light fades in from the top and left edges and dark toward the bottom and
    // right, each 1.5 to 2.5 units deep.
    g.fillRect (0.0f, 0.0f, W, 2.0f);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.0f), 0.0f, H - 2.5f, Colours::black.withAlpha (0.55f), 0.0f, H, false));
    g.fillRect (0.0f, H - 2.5f, W, 2.5f);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.35f), 0.0f, 0.0f, Colours::white.withAlpha (0.0f), 1.5f, 0.0f, false));
    g.fillRect (0.0f, 0.0f, 1.5f, H);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.0f), W - 1.5f, 0.0f, Colours::black.withAlpha (0.35f), W, 0.0f, false));
    g.fillRect (W - 1.5f, 0.0f, 1.5f, H);

    paintViewWindow (g);

    // speaker-style slots either side of the view window
    grille (g, { 16.0f, 138.0f, 32.0f, 118.0f }, 6.0f, 2.4f);
    // The right grille mirrors the left one, 16 units in from the right edge: W - 48 plus its
    // 32-unit width.
    grille (g, { W - 48.0f, 138.0f, 32.0f, 118.0f }, 6.0f, 2.4f);

    // accent rule above the view window
    g.setColour (kAccent);
    g.fillRect (Layout::kViewX - 5.0f, 118.6f, Layout::kViewW + 10.0f, 0.9f);
    g.setColour (kInk.withAlpha (0.85f));
    g.fillRect (Layout::kViewX - 5.0f, 120.6f, Layout::kViewW + 10.0f, 0.35f);

    // maker line, top left
    printText (g, fonts, "QUARNIX", 20.0f, 18.0f, 6.4f, Align::left, kInk, 1.0f, 0.22f);
    printText (g, fonts, "BASS LINE SYNTHESIZER", 20.0f, 27.0f, 4.3f, Align::left, kAccent, 1.0f, 0.1f);
    printText (g, fonts, "WITH STEP SEQUENCER", 20.0f, 34.0f, 4.3f, Align::left, kInk, 1.0f, 0.1f);

    paintLogoPlate (g, fonts);
    paintStatusWindow (g, fonts);
    paintMidiLedSocket (g, fonts);

    // Indexed by strip number, so knob strips must be indices 2 to 8 and small knobs 11 to 13 in
    // kStrips; entries 0 and 1 are null.
    const char* knobLabels[] = { nullptr, nullptr, "TUNING", "CUT OFF", "RESONANCE", "ENV MOD", "DECAY", "ACCENT", "VOLUME" };
    const char* smallLabels[] = { "DRIVE", "DIST", "HIGHPASS" };

    for (int i = 0; i < Layout::kNumStrips; ++i)
    {
        const auto& s = Layout::kStrips[i];

        switch (s.kind)
        {
            case Layout::StripKind::waveSwitch:   paintWaveformPrint (g, fonts, s); break;
            case Layout::StripKind::viewSelector: paintSelectorPrint (g, fonts, s); break;
            case Layout::StripKind::knob:
            case Layout::StripKind::volumeKnob:   paintKnobPrint (g, fonts, s, knobLabels[i]); break;
            // smallLabels is offset by 11, so strip 11 prints the first small-knob label.
            case Layout::StripKind::smallKnob:    paintSmallKnobPrint (g, fonts, s, smallLabels[i - 11]); break;
            case Layout::StripKind::rocker:       paintRockerPrint (g, s); break;
            case Layout::StripKind::sticker:      break;
        }
    }

    // tuning runs from flat to sharp
    {
        // Strip 2 is taken as the tuning knob, matching its label above; the signs sit 31 units
        // out at -150 and +150 degrees.
        const auto& t = Layout::kStrips[2];
        const Point<float> c = stripCentre (t);
        const Point<float> lo = polar (c, 31.0f, degrees (-150.0f)), hi = polar (c, 31.0f, degrees (150.0f));
        printText (g, fonts, "-", lo.x - 2.0f, lo.y + 3.5f, 5.0f);
        printText (g, fonts, "+", hi.x + 2.0f, hi.y + 3.5f, 5.0f);
    }

    // Four corner screws, 9 units in from each edge, each with its own slot angle so that they do
    // not look identical.
    screw (g, { 9.0f, 9.0f }, 4.0f, 0.3f);
    screw (g, { W - 9.0f, 9.0f }, 4.0f, 1.1f);
    screw (g, { 9.0f, H - 9.0f }, 4.0f, 0.7f);
    screw (g, { W - 9.0f, H - 9.0f }, 4.0f, 0.1f);

    return image;
}

Image paintOverlay()
{
    // Same pixel size as the background but drawn without a transform, so all positions here are
    // fractions of the pixel size.
    const int w = Layout::kPanelWidth * Layout::kBackgroundScale, h = Layout::kPanelHeight * Layout::kBackgroundScale;
    // ARGB cleared to transparent, so only the light, sheen and vignette below carry any alpha.
    Image image (Image::ARGB, w, h, true);
    Graphics g (image);
    const float fw = (float) w, fh = (float) h;

    // soft light from above on the upper half of the plate
    ColourGradient light (Colours::white.withAlpha (0.13f), fw * 0.3f, 0.0f, Colours::white.withAlpha (0.0f), fw * 0.3f, fh * 0.45f, false);
    g.setGradientFill (light);
    g.fillRect (0.0f, 0.0f, fw, fh * 0.45f);

    // a broad diagonal sheen
    Path sheen;
    sheen.startNewSubPath (fw * 0.52f, 0.0f);
    sheen.lineTo (fw * 0.70f, 0.0f);
    sheen.lineTo (fw * 0.56f, fh);
    sheen.lineTo (fw * 0.38f, fh);
    sheen.closeSubPath();
    // The band gradient runs across the sheen, clear at both ends with a 0.05 white stop between
    // them, so the band has no hard sides.
    ColourGradient band (Colours::white.withAlpha (0.0f), fw * 0.45f, fh * 0.5f, Colours::white.withAlpha (0.0f), fw * 0.66f, fh * 0.5f, false);
    band.addColour (0.5, Colours::white.withAlpha (0.05f));
    g.setGradientFill (band);
    g.fillPath (sheen);

    // darker corners
    ColourGradient vignette (Colours::transparentBlack, fw * 0.5f, fh * 0.45f, Colours::black.withAlpha (0.28f), 0.0f, 0.0f, true);
    // Radial from the upper middle, with its radius reaching the top-left corner; clear out to 55%
    // of that radius, then darkening toward 0.28 at the corner.
    vignette.addColour (0.55, Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillRect (0.0f, 0.0f, fw, fh);
    return image;
}

// Builds a filmstrip: all frames stacked top to bottom in one image, each one fw by fh pixels at
// kStripScale.
Image paintStrip (const Layout::Strip& strip, const Fonts& fonts)
{
    const int scale = Layout::kStripScale;
    const int fw = strip.widthUnits * scale, fh = strip.heightUnits * scale;
    Image image (Image::ARGB, fw, fh * strip.frames, true);
    Graphics g (image);

    for (int k = 0; k < strip.frames; ++k)
    {
        // Each frame saves the state, clips to its own band and moves the origin, so the painters
        // draw every frame at (0, 0) and cannot spill into the next one.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, k * fh, fw, fh);
        g.setOrigin (0, k * fh);
        const Point<float> c ((float) fw * 0.5f, (float) fh * 0.5f);

        switch (strip.kind)
        {
            case Layout::StripKind::knob:
            case Layout::StripKind::volumeKnob:
            case Layout::StripKind::smallKnob:
            {
                // v runs from 0 to 1 over the frames, so frames must be at least 2; with 64
                // frames, frame 63 is the end of the sweep and frame 32 is about halfway.
                const float v = (float) k / (float) (strip.frames - 1);
                const float angle = degrees (Layout::kKnobStartDegrees + Layout::kKnobSweepDegrees * v);
                paintKnob (g, c, (float) fw * 0.44f, angle, styleFor (strip.kind));
                break;
            }
            case Layout::StripKind::viewSelector:
            {
                const float angle = degrees (Layout::kSelectorStartDegrees + Layout::kSelectorStepDegrees * (float) k);
                paintSelectorKnob (g, c, (float) fw * 0.45f, angle);
                break;
            }
            case Layout::StripKind::waveSwitch: paintSlideSwitch (g, (float) fw, (float) fh, k); break;
            // Frame 0 shows no half pressed, frame 1 the upper half and frame 2 the lower half.
            case Layout::StripKind::rocker:     paintRocker (g, (float) fw, (float) fh, k - 1); break;
            // The sticker does not change, so every frame gets the same picture.
            case Layout::StripKind::sticker:    paintSticker (g, fonts, (float) fw, (float) fh); break;
        }
    }

    return image;
}

//==============================================================================
// The classic keypad picture

namespace
{
enum class KeyStyle { natural, sharp, function, dark, run, next };

// The corner radius is 12% of the key's shorter side, for example 1.8 for a 15 by 30 key.
void keyBody (Graphics& g, Rectangle<float> r, KeyStyle style)
{
    const float corner = jmin (r.getWidth(), r.getHeight()) * 0.12f;
    softBoxShadow (g, r, corner, 1.4f, 0.6f, { 0.3f, 1.0f });

    Colour top, bottom, edge;

    switch (style)
    {
        case KeyStyle::natural:  top = Colour (0xffeeebe4); bottom = Colour (0xffb5b1a8); edge = Colour (0xff5b5852); break;
        case KeyStyle::sharp:    top = Colour (0xff393c42); bottom = Colour (0xff121315); edge = Colour (0xff000000); break;
        case KeyStyle::function: top = Colour (0xff9a9ea5); bottom = Colour (0xff5e6269); edge = Colour (0xff26282b); break;
        case KeyStyle::dark:     top = Colour (0xff4a4e55); bottom = Colour (0xff23252a); edge = Colour (0xff08090a); break;
        case KeyStyle::run:      top = Colour (0xffe0553a); bottom = Colour (0xff8c2414); edge = Colour (0xff2a0a05); break;
        case KeyStyle::next:     top = Colour (0xffd8dadd); bottom = Colour (0xff8d9096); edge = Colour (0xff3a3c40); break;
    }

    // The edge colour fills the whole key, and the face drawn 0.5 units inside it leaves that
    // colour as a thin outline.
    g.setColour (edge);
    g.fillRoundedRectangle (r, corner);
    const Rectangle<float> face = r.reduced (0.5f);
    g.setGradientFill (ColourGradient (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false));
    g.fillRoundedRectangle (face, corner * 0.8f);

    // top face highlight and the lower lip
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.45f), 0.0f, face.getY(), Colours::white.withAlpha (0.0f), 0.0f, face.getY() + 2.0f, false));
    g.fillRoundedRectangle (face.withHeight (2.0f), corner * 0.8f);
    g.setColour (Colours::black.withAlpha (0.25f));
    // A 2-unit highlight runs along the top of the face and a 1.4-unit dark lip along its bottom.
    g.fillRoundedRectangle (face.withTop (face.getBottom() - 1.4f), corner * 0.6f);
}

void ledSocket (Graphics& g, Point<float> c)
{
    // A faint light copy 0.35 units lower shows as the lower rim; then come the ring, the dark
    // lens and a small highlight.
    g.setColour (Colours::white.withAlpha (0.08f));
    fillCircle (g, c.translated (0.0f, 0.35f), 4.4f);
    g.setColour (Colour (0xff3e4248));
    fillCircle (g, c, 4.3f);
    g.setGradientFill (ColourGradient (Colour (0xff020203), c.x, c.y - 3.6f, Colour (0xff1a1c1f), c.x, c.y + 3.6f, false));
    fillCircle (g, c, 3.7f);
    g.setColour (Colours::white.withAlpha (0.12f));
    fillCircle (g, c.translated (-1.2f, -1.3f), 0.8f);
}

void lcdWindow (Graphics& g, Rectangle<float> r)
{
    // The layers shrink from a 1-unit frame to a 0.4-unit black border to the glass, whose upper
    // half gets a faint reflection.
    g.setColour (Colour (0xff45494f));
    g.fillRoundedRectangle (r.expanded (1.0f), 1.8f);
    g.setColour (Colours::black);
    g.fillRoundedRectangle (r.expanded (0.4f), 1.4f);
    g.setGradientFill (ColourGradient (Colour (0xff0b0e0f), 0.0f, r.getY(), Colour (0xff030404), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 1.2f);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.08f), 0.0f, r.getY(), Colours::white.withAlpha (0.0f), 0.0f, r.getCentreY(), false));
    g.fillRoundedRectangle (r.withHeight (r.getHeight() * 0.5f), 1.2f);
}

void caption (Graphics& g, const Fonts& fonts, const String& text, float x, float baseline, float cap = 4.6f,
              Align align = Align::centre, Colour colour = kKeypadInk)
{
    // Each caption first gets a dark copy 0.3 units lower as its shadow.
    drawText (g, fonts, text, x, baseline + 0.3f, cap, Colours::black.withAlpha (0.7f), align, true, 1.0f, 0.06f);
    drawText (g, fonts, text, x, baseline, cap, colour, align, true, 1.0f, 0.06f);
}

// Symbol on a key: "+", "-", triangles and turn arrows.
void keySymbol (Graphics& g, const String& symbol, Point<float> c, float size, Colour colour)
{
    // An unknown symbol draws nothing; only the colour is set.
    g.setColour (colour);
    const float s = size * 0.5f;

    if (symbol == "+" || symbol == "-")
    {
        // The bar is 18% of size thick, and '+' adds the same bar turned upright.
        g.fillRect (c.x - s, c.y - size * 0.09f, size, size * 0.18f);

        if (symbol == "+")
            g.fillRect (c.x - size * 0.09f, c.y - s, size * 0.18f, size);
    }
    else if (symbol == "up" || symbol == "down")
    {
        Path p;
        // d flips the triangle: for 'up' the apex is 0.8 s above the centre, and for 'down' it is
        // 0.8 s below.
        const float d = symbol == "up" ? -1.0f : 1.0f;
        p.addTriangle (c.x - s, c.y - d * s * 0.6f, c.x + s, c.y - d * s * 0.6f, c.x, c.y + d * s * 0.8f);
        g.fillPath (p);
    }
    else if (symbol == "turnLeft" || symbol == "turnRight")
    {
        // an arc with an arrow head: the pattern turns by one step
        const bool left = symbol == "turnLeft";
        Path arc;
        // The arc spans 270 degrees, from 60 to 330 for turnLeft and mirrored for turnRight; the
        // arrow head is placed at the 60-degree end.
        arc.addCentredArc (c.x, c.y, s * 0.85f, s * 0.85f, 0.0f, left ? degrees (60.0f) : degrees (-60.0f),
                           left ? degrees (330.0f) : degrees (-330.0f), true);
        g.strokePath (arc, PathStrokeType (size * 0.16f));
        const Point<float> end = polar (c, s * 0.85f, left ? degrees (60.0f) : degrees (-60.0f));
        const float dir = left ? 1.0f : -1.0f;
        Path head;
        head.addTriangle (end.x - dir * s * 0.55f, end.y - s * 0.05f, end.x + dir * s * 0.25f, end.y - s * 0.5f,
                          end.x + dir * s * 0.25f, end.y + s * 0.42f);
        g.fillPath (head);
    }
}
} // namespace

// Draws the plate, its texture and four sunken key beds, then the keys with their captions and
// symbols, and the LED sockets last.
Image paintSwitchboard (const Fonts& fonts)
{
    // The image is kSwitchboardWidth by kSwitchboardHeight pixels, while the drawing uses 622 by
    // 133 units scaled by kSwitchboardScale.
    Image image (Image::ARGB, Layout::kSwitchboardWidth, Layout::kSwitchboardHeight, true);
    Graphics g (image);
    g.addTransform (AffineTransform::scale ((float) Layout::kSwitchboardScale));
    const float W = 622.0f, H = 133.0f;

    // the plate
    const Rectangle<float> plate (0.5f, 0.5f, W - 1.0f, H - 1.0f);
    g.setGradientFill (ColourGradient (Colour (0xff26292e), 0.0f, 0.0f, Colour (0xff141518), 0.0f, H, false));
    g.fillRoundedRectangle (plate, 3.0f);
    g.setColour (Colour (0xff4a4f56));
    g.drawRoundedRectangle (plate, 3.0f, 0.6f);

    // fine horizontal texture of the plate
    Noise noise (0x7a11u);

    // Hairlines 0.25 units tall every 0.5 units, each randomly light or dark at a low alpha, from
    // a fixed seed.
    for (float y = 2.0f; y < H - 2.0f; y += 0.5f)
    {
        g.setColour ((noise.next() > 0.5f ? Colours::white : Colours::black).withAlpha (0.018f + 0.02f * noise.next()));
        g.fillRect (1.0f, y, W - 2.0f, 0.25f);
    }

    // key beds: slightly sunken groups
    auto bed = [&g] (Rectangle<float> r)
    {
        g.setColour (Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (r, 2.5f);
        g.setColour (Colours::white.withAlpha (0.07f));
        g.drawRoundedRectangle (r.translated (0.0f, 0.4f), 2.5f, 0.5f);
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (r, 2.5f, 0.5f);
    };

    bed ({ 5.0f, 5.0f, 124.0f, 123.0f });      // pattern tools, run/stop, length
    bed ({ 134.0f, 5.0f, 276.0f, 123.0f });    // note keys
    bed ({ 415.0f, 5.0f, 137.0f, 123.0f });    // step functions, copy and paste
    bed ({ 557.0f, 5.0f, 60.0f, 123.0f });     // step record, back, next

    struct Key { float x, y, w, h; KeyStyle style; };

    // The three note tables run in parallel, one entry per note key: the names, the left edges and
    // whether each key is a raised sharp.
    const char* noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "C" };
    const float noteX[] = { 141, 158, 176, 193, 211, 246, 263, 281, 298, 316, 333, 351, 387 };
    const bool noteSharp[] = { false, true, false, true, false, false, true, false, true, false, true, false, false };

    // LED sockets first, so that the keys never cover them
    const float leds[][2] = { { 151, 74 }, { 168, 22 }, { 186, 74 }, { 203, 22 }, { 221, 74 }, { 256, 74 }, { 273, 22 },
                              { 291, 74 }, { 308, 22 }, { 326, 74 }, { 343, 22 }, { 361, 74 }, { 397, 74 }, { 433, 74 },
                              { 468, 74 }, { 503, 74 }, { 539, 74 }, { 519, 22 }, { 36, 74 }, { 84, 107 }, { 592, 21 } };

    for (int i = 0; i < 13; ++i)
    {
        // Sharps sit higher at y 30 and naturals at y 82; each key is 15 by 30 units with its name
        // 7.3 units below it.
        const Rectangle<float> r (noteX[i], noteSharp[i] ? 30.0f : 82.0f, 15.0f, 30.0f);
        keyBody (g, r, noteSharp[i] ? KeyStyle::sharp : KeyStyle::natural);
        caption (g, fonts, noteNames[i], r.getCentreX(), r.getBottom() + 7.3f, 4.8f);
    }

    // step functions
    const char* stepNames[] = { "DOWN", "UP", "ACCENT", "SLIDE" };
    const float stepX[] = { 423, 458, 493, 529 };

    for (int i = 0; i < 4; ++i)
    {
        const Rectangle<float> r (stepX[i], 82.0f, 15.0f, 30.0f);
        keyBody (g, r, KeyStyle::function);
        caption (g, fonts, stepNames[i], r.getCentreX(), r.getBottom() + 7.3f, 4.6f);
    }

    keyBody (g, { 501.0f, 30.0f, 30.0f, 15.0f }, KeyStyle::dark);   // gate
    caption (g, fonts, "GATE", 516.0f, 52.5f);
    keyBody (g, { 423.0f, 15.0f, 15.0f, 30.0f }, KeyStyle::dark);   // copy
    caption (g, fonts, "COPY", 430.5f, 52.5f);
    keyBody (g, { 457.0f, 15.0f, 15.0f, 30.0f }, KeyStyle::dark);   // paste
    caption (g, fonts, "PASTE", 464.5f, 52.5f);

    // right group
    keyBody (g, { 575.0f, 14.0f, 30.0f, 15.0f }, KeyStyle::dark);   // step record (its LED sits in the key)
    caption (g, fonts, "STEP REC", 590.0f, 10.8f, 4.4f);
    keyBody (g, { 575.0f, 41.0f, 30.0f, 15.0f }, KeyStyle::dark);   // back
    caption (g, fonts, "BACK", 590.0f, 38.0f, 4.4f);
    keyBody (g, { 568.0f, 82.0f, 45.0f, 30.0f }, KeyStyle::next);   // next
    caption (g, fonts, "NEXT", 590.5f, 119.3f);
    lcdWindow (g, { 575.0f, 58.5f, 29.5f, 17.0f });
    caption (g, fonts, "STEP", 572.0f, 69.0f, 3.6f, Align::right);

    // left group
    keyBody (g, { 19.0f, 14.0f, 30.0f, 15.0f }, KeyStyle::dark);    // clear
    caption (g, fonts, "CLEAR", 34.0f, 10.8f, 4.4f);
    keyBody (g, { 82.0f, 14.0f, 30.0f, 15.0f }, KeyStyle::dark);    // randomise
    caption (g, fonts, "RANDOM", 97.0f, 10.8f, 4.4f);
    keyBody (g, { 82.0f, 41.0f, 30.0f, 15.0f }, KeyStyle::dark);    // alter
    caption (g, fonts, "ALTER", 97.0f, 38.0f, 4.4f);
    keyBody (g, { 11.0f, 82.0f, 45.0f, 30.0f }, KeyStyle::run);     // run/stop
    caption (g, fonts, "RUN/STOP", 33.5f, 119.3f);
    keyBody (g, { 92.0f, 100.0f, 30.0f, 15.0f }, KeyStyle::dark);   // auto-advance
    caption (g, fonts, "AUTO", 107.0f, 122.0f, 4.4f);

    // length keys around their readout
    keyBody (g, { 72.0f, 71.0f, 15.0f, 15.0f }, KeyStyle::dark);
    keySymbol (g, "-", { 79.5f, 78.5f }, 6.0f, kKeypadInk);
    keyBody (g, { 107.0f, 71.0f, 15.0f, 15.0f }, KeyStyle::dark);
    keySymbol (g, "+", { 114.5f, 78.5f }, 6.0f, kKeypadInk);
    lcdWindow (g, { 88.0f, 72.0f, 18.0f, 14.5f });
    caption (g, fonts, "LENGTH", 97.0f, 67.5f, 4.2f);

    // transpose and rotate pad: one cross-shaped key
    {
        Path cross;
        // Two overlapping rounded rectangles form the cross; nonzero winding keeps their overlap
        // filled, where even-odd would leave a hole.
        cross.addRoundedRectangle (27.0f, 42.0f, 13.0f, 23.0f, 1.6f);
        cross.addRoundedRectangle (14.0f, 47.0f, 39.0f, 13.0f, 1.6f);
        cross.setUsingNonZeroWinding (true);
        g.setColour (Colours::black.withAlpha (0.55f));
        g.fillPath (cross, AffineTransform::translation (0.3f, 1.0f));
        g.setColour (Colour (0xff08090a));
        g.fillPath (cross);
        Path face (cross);
        // The face is the cross scaled to 96% by 95.5% about its centre (33.5, 53.5), leaving a
        // dark border round it.
        face.applyTransform (AffineTransform::scale (0.96f, 0.955f, 33.5f, 53.5f));
        g.setGradientFill (ColourGradient (Colour (0xff4d5158), 0.0f, 42.0f, Colour (0xff212327), 0.0f, 65.0f, false));
        g.fillPath (face);
        g.setColour (Colours::white.withAlpha (0.15f));
        g.strokePath (face, PathStrokeType (0.4f));
        g.setColour (Colours::black.withAlpha (0.35f));
        fillCircle (g, { 33.5f, 53.5f }, 2.4f);

        keySymbol (g, "+", { 33.5f, 46.0f }, 4.6f, kKeypadInk);
        keySymbol (g, "-", { 33.5f, 61.0f }, 4.6f, kKeypadInk);
        keySymbol (g, "turnLeft", { 19.6f, 53.5f }, 6.4f, kKeypadInk);
        keySymbol (g, "turnRight", { 47.4f, 53.5f }, 6.4f, kKeypadInk);
        caption (g, fonts, "TRANSPOSE", 33.5f, 38.2f, 3.8f);
    }

    // The LED sockets are painted after every key, so they lie on top; each entry's x is moved 2.5
    // units left.
    for (const auto& led : leds)
        ledSocket (g, { led[0] - 2.5f, led[1] });

    return image;
}

// The logo is drawn directly in pixels, with no scaling transform.
Image paintLogo (const Fonts& fonts)
{
    const float w = (float) Layout::kLogoWidth, h = (float) Layout::kLogoHeight;
    Image image (Image::ARGB, Layout::kLogoWidth, Layout::kLogoHeight, true);
    Graphics g (image);

    // name, fitted to the width, well below the top edge (the box draws the logo a little
    // above the view's top)
    const float cap = 86.0f;
    // The name's cap height is 86 pixels; the font is squeezed only if the name is wider than the
    // image less 12 pixels on each side.
    Font font = makeFont (fonts, true, cap, 1.0f, 0.0f);
    const float natural = textWidth (font, "ZEL3x");

    if (natural > w - 24.0f)
        font = font.withHorizontalScale ((w - 24.0f) / natural);

    const float baseline = 34.0f + cap;
    const float name = textWidth (font, "ZEL3");
    // Centred on the full name; the name without its last letter is measured alone so that the
    // last letter can start where it ends, in a dimmer white.
    const float left = (w - textWidth (font, "ZEL3x")) * 0.5f;
    g.setColour (Colours::white);
    g.fillPath (textPath (font, "ZEL3", left, baseline, Align::left));
    g.setColour (Colours::white.withAlpha (0.72f));
    g.fillPath (textPath (font, "x", left + name, baseline, Align::left));

    // a saw and a square wave under the name
    Path wave;
    // The wave row is split into six equal cells, 30 pixels under the baseline and swinging 11
    // pixels either side of it.
    const float wy = baseline + 30.0f, wx = 16.0f, ww = w - 32.0f, amp = 11.0f;
    wave.startNewSubPath (wx, wy + amp);

    for (int i = 0; i < 6; ++i)
    {
        const float x0 = wx + ww * (float) i / 6.0f, x1 = wx + ww * ((float) i + 1.0f) / 6.0f;

        // The first three cells are saw teeth, each rising and then dropping; the last three are
        // one square cycle each, high for the first half.
        if (i < 3)
        {
            wave.lineTo (x1, wy - amp);
            wave.lineTo (x1, wy + amp);
        }
        else
        {
            wave.lineTo (x0, wy - amp);
            wave.lineTo ((x0 + x1) * 0.5f, wy - amp);
            wave.lineTo ((x0 + x1) * 0.5f, wy + amp);
            wave.lineTo (x1, wy + amp);
        }
    }

    g.setColour (Colours::white.withAlpha (0.9f));
    g.strokePath (wave, PathStrokeType (5.0f, PathStrokeType::mitered, PathStrokeType::square));

    // tag line, fitted to the width
    Font tag = makeFont (fonts, true, 20.0f, 1.0f, 0.12f);
    const float tagWidth = textWidth (tag, "BASS LINE SYNTHESIZER");

    // The tag is squeezed only if it is wider than the image less 16 pixels on each side.
    if (tagWidth > w - 32.0f)
        tag = tag.withHorizontalScale ((w - 32.0f) / tagWidth);

    g.setColour (Colours::white.withAlpha (0.85f));
    g.fillPath (textPath (tag, "BASS LINE SYNTHESIZER", w * 0.5f, h - 20.0f, Align::centre));
    return image;
}

// Builds the key file text: two comment lines starting with ';' followed by one 'name = value'
// line per colour channel.
String skinKeyFileText()
{
    const char* lines[] = {
        "; ZEL3x default skin \"ZEL3-DevuvaZad-2\": brushed aluminium panel, dark view window.",
        "; Text: status line and pattern number. Lit and Unlit: the lamps of the classic keypad.",
        "TextColorR = 255",
        "TextColorG = 255",
        "TextColorB = 0",
        "TextColorA = 255",
        "LitColorR = 255",
        "LitColorG = 255",
        "LitColorB = 255",
        "LitColorA = 255",
        "UnlitColorR = 140",
        "UnlitColorG = 140",
        "UnlitColorB = 140",
        "UnlitColorA = 255",
    };

    String text;

    // Every line, the last one included, ends with a carriage return and a line feed.
    for (const char* l : lines)
        text << l << "\r\n";

    return text;
}
} // namespace DefaultSkinArt
