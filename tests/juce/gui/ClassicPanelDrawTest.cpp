// What the classic panel draws: the note LEDs and their octave colours, the flag LEDs, the
// start-up chase, the stroke-font readouts, the blinking step-record LED, the smiley faces,
// and a look at the whole panel over a dark fixture background. Pixels are sampled at LED
// centres ((x - 2.5) * s, y * s) and inside the readout strokes; positions worked out by hand.
#include "ClassicPanelHarness.h"

#include "MyCustomDisplay.h"

#include <cmath>

using namespace classicpanel;

namespace
{
constexpr juce::uint32 kWhite = 0xFFFFFFFFu;   // the editor's default lit colour
constexpr juce::uint32 kRed = 0xFFFF0000u;
constexpr juce::uint32 kYellow = 0xFFFFFF00u;
constexpr juce::uint32 kNone = 0u;              // nothing drawn (no background in these tests)

juce::uint32 ledCentrePixel(const juce::Image& image, int led, float s)
{
    const float x = (CCustomDisplay::kPanelLedPositions[led][0] - 2.5f) * s;
    const float y = CCustomDisplay::kPanelLedPositions[led][1] * s;
    return image.getPixelAt(static_cast<int>(x), static_cast<int>(y)).getARGB();
}

// A pixel on the right side of the LED's outline ring (radius 3.4 s): covered in part by the
// outline of an unlit LED.
int ringAlpha(const juce::Image& image, int led, float s)
{
    const float x = (CCustomDisplay::kPanelLedPositions[led][0] - 2.5f) * s + 3.4f * s;
    const float y = CCustomDisplay::kPanelLedPositions[led][1] * s;
    return image.getPixelAt(static_cast<int>(x), static_cast<int>(y)).getAlpha();
}

// Expected centre colours of the note LEDs 0..12 (unlit LEDs show only their ring).
struct NoteLeds
{
    int lit = -1;                 // LED 0..11 lit, -1 none
    juce::uint32 litColour = kNone;
    juce::uint32 highC = kNone;   // LED 12
};

void expectNoteLeds(const juce::Image& image, float s, const NoteLeds& expected)
{
    for (int led = 0; led < 12; ++led)
        EXPECT_EQ(ledCentrePixel(image, led, s), led == expected.lit ? expected.litColour : kNone) << "LED " << led;
    EXPECT_EQ(ledCentrePixel(image, 12, s), expected.highC) << "LED 12";
}
} // namespace

// Note keys walk the octaves (auto-advance off, the cursor on step 0 holding F) and the LEDs
// follow: o = max(pitch / 12, 0), r = pitch - 12 (pitch / 12).
TEST(ClassicPanelLeds, NoteKeysWalkTheOctaves)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.pattern().steps[0].pitch = 5;
        h.finishIntro();

        const float cKey[2] = { 148.5f, 97.0f };
        const float highCKey[2] = { 394.5f, 97.0f };

        h.click(cKey[0], cKey[1]);   // new note name: pitch 0
        EXPECT_EQ(h.pattern().steps[0].pitch, 0);
        expectNoteLeds(h.snapshot(), s, { 0, kWhite, kNone });

        h.click(cKey[0], cKey[1]);   // 12: C red, high C lit
        EXPECT_EQ(h.pattern().steps[0].pitch, 12);
        expectNoteLeds(h.snapshot(), s, { 0, kRed, kWhite });

        h.click(cKey[0], cKey[1]);   // 24: C yellow, high C red
        EXPECT_EQ(h.pattern().steps[0].pitch, 24);
        expectNoteLeds(h.snapshot(), s, { 0, kYellow, kRed });

        h.click(highCKey[0], highCKey[1]);   // 36: only high C, yellow
        EXPECT_EQ(h.pattern().steps[0].pitch, 36);
        expectNoteLeds(h.snapshot(), s, { -1, kNone, kYellow });

        h.click(cKey[0], cKey[1]);   // octave 3 + 1 is past 2: back to 0
        EXPECT_EQ(h.pattern().steps[0].pitch, 0);
        expectNoteLeds(h.snapshot(), s, { 0, kWhite, kNone });

        h.click(218.5f, 97.0f);   // E: 4
        h.click(218.5f, 97.0f);   // 16: E red
        EXPECT_EQ(h.pattern().steps[0].pitch, 16);
        expectNoteLeds(h.snapshot(), s, { 4, kRed, kNone });
    }
}

TEST(ClassicPanelLeds, NegativeAndHighPitches)
{
    struct Case
    {
        int pitch;
        NoteLeds leds;
        bool ringsDrawn;
    };
    const Case cases[] = {
        { -12, { 0, kWhite, kNone }, true },   // q = -1, r = 0, o = 0
        { -1, { -1, kNone, kNone }, true },    // q = 0, r = -1: no key
        { -13, { -1, kNone, kNone }, true },   // q = -1, r = -1
        { -24, { 0, kWhite, kNone }, true },   // q = -2, r = 0
        { -128, { -1, kNone, kNone }, true },  // q = -10, r = -8
        { 37, { 1, kYellow, kNone }, true },   // o = 3, r = 1
        { 47, { 11, kYellow, kNone }, true },  // o = 3, r = 11
        { 48, { -1, kNone, kNone }, false },   // o = 4: the note LEDs are not drawn
        { 127, { -1, kNone, kNone }, false },
    };
    for (float s : kScales)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE("pitch " + juce::String(c.pitch) + ", " + scaleName(s));
            Harness h(s);
            h.finishIntro();
            h.pattern().steps[0].pitch = static_cast<int8_t>(c.pitch);
            const auto image = h.snapshot();
            expectNoteLeds(image, s, c.leds);
            if (c.ringsDrawn)
            {
                EXPECT_GT(ringAlpha(image, 5, s), 0);
            }
            else
            {
                EXPECT_EQ(ringAlpha(image, 5, s), 0);
            }
            EXPECT_GT(ringAlpha(image, 13, s), 0);   // the flag LEDs are always drawn
        }
    }
}

TEST(ClassicPanelLeds, FlagAndModeLeds)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.finishIntro();
        h.synth.editCursor = 2;
        h.pattern().steps[2].flags = kStepDown | kStepAccent | kStepGate;
        h.synth.running = 1;
        const auto image = h.snapshot();
        EXPECT_EQ(ledCentrePixel(image, 13, s), kWhite);   // down
        EXPECT_EQ(ledCentrePixel(image, 14, s), kNone);    // up
        EXPECT_EQ(ledCentrePixel(image, 15, s), kWhite);   // accent
        EXPECT_EQ(ledCentrePixel(image, 16, s), kNone);    // slide
        EXPECT_EQ(ledCentrePixel(image, 17, s), kWhite);   // gate
        EXPECT_EQ(ledCentrePixel(image, 18, s), kWhite);   // running
        EXPECT_EQ(ledCentrePixel(image, 19, s), kNone);    // auto-advance
        EXPECT_EQ(ledCentrePixel(image, 2, s), kWhite);    // pitch 2: D
        EXPECT_GT(ringAlpha(image, 19, s), 0);
    }
}

// The chase: one LED per paint in the order of kLedIntroSequence, coloured by the LED's
// index mod 3 (0 lit, 1 red, 2 yellow), then never again.
TEST(ClassicPanelLeds, IntroChaseRunsOnce)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.pattern().steps[0].pitch = -1;   // no note LED of its own
        EXPECT_EQ(ledCentrePixel(h.snapshot(), 0, s), kWhite);    // frame 0: LED 0
        EXPECT_EQ(ledCentrePixel(h.snapshot(), 2, s), kYellow);   // frame 1: LED 2
        EXPECT_EQ(ledCentrePixel(h.snapshot(), 4, s), kRed);      // frame 2: LED 4
        for (int frame = 3; frame < 23; ++frame)
            h.snapshot();
        auto image = h.snapshot();                                // frame 23: LED 17
        EXPECT_EQ(ledCentrePixel(image, 17, s), kYellow);
        EXPECT_EQ(ledCentrePixel(image, 0, s), kNone);
        h.snapshot();
        h.snapshot();
        EXPECT_EQ(ledCentrePixel(h.snapshot(), 20, s), kYellow);  // frame 26: LED 20 (its outline on top)
        EXPECT_EQ(h.view->introFrame, 27);
        image = h.snapshot();
        for (int led = 0; led <= 20; ++led)
            EXPECT_EQ(ledCentrePixel(image, led, s), kNone) << "LED " << led;
        EXPECT_EQ(h.view->introFrame, 28);
    }
}

// Step-record LED: an outline while off; while on, filled red when frameCounter mod 10 > 5.
TEST(ClassicPanelLeds, StepRecordBlinks)
{
    for (float s : kScales)
    {
        SCOPED_TRACE(scaleName(s));
        Harness h(s);
        h.finishIntro();
        auto image = h.snapshot();
        EXPECT_EQ(ledCentrePixel(image, 20, s), kNone);
        EXPECT_GT(ringAlpha(image, 20, s), 0);

        h.synth.stepRecord = 1;
        const struct
        {
            int frame;
            bool lit;
        } frames[] = { { 5, false }, { 6, true }, { 9, true }, { 10, false }, { 16, true } };
        for (const auto& f : frames)
        {
            while (h.view->frameCounter < f.frame)
                h.view->tick(true);
            image = h.snapshot();
            EXPECT_EQ(ledCentrePixel(image, 20, s), f.lit ? kRed : kNone) << "frame " << f.frame;
            if (! f.lit)
            {
                EXPECT_EQ(ringAlpha(image, 20, s), 0) << "frame " << f.frame;
            }
        }
    }
}

// Step readout: glyphs at (580, 73) and (590, 73) x s with glyph scale 0.5 s. Step 1 reads
// "01". Sampled pixels (worked out from the glyph vertices, stroke 1.5 px):
//  - "0" left side, vertices (3,12)-(3,9): x 580 + 1.5 = 581.5, y 67..68.5 at s = 1 -> pixel
//    (581, 67); at s = 1.5 the origin is (870, 109.5), x 872.25, y 100.5..102.75 -> (872, 101).
//  - "1" stem (11,21)-(11,0): x 595.5 at s = 1 -> (595, 68); x 893.25 at s = 1.5 -> (893, 100).
//  - where a "1" would stand in the tens place, (585, 68) / (878, 100), nothing is drawn.
TEST(ClassicPanelReadouts, StepOneReadsZeroOne)
{
    struct Sample
    {
        float s;
        int zeroX, zeroY, oneX, oneY, emptyX, emptyY;
    };
    const Sample samples[] = { { 1.0f, 581, 67, 595, 68, 585, 68 }, { 1.5f, 872, 101, 893, 100, 878, 100 } };
    for (const auto& p : samples)
    {
        SCOPED_TRACE(scaleName(p.s));
        Harness h(p.s);
        h.finishIntro();
        auto image = h.snapshot();
        EXPECT_EQ(image.getPixelAt(p.zeroX, p.zeroY).getARGB(), kYellow);
        EXPECT_EQ(image.getPixelAt(p.oneX, p.oneY).getARGB(), kYellow);
        EXPECT_EQ(image.getPixelAt(p.emptyX, p.emptyY).getARGB(), kNone);

        h.synth.stepRecord = 1;   // red while step recording
        image = h.snapshot();
        EXPECT_EQ(image.getPixelAt(p.zeroX, p.zeroY).getARGB(), kRed);
        EXPECT_EQ(image.getPixelAt(p.oneX, p.oneY).getARGB(), kRed);
    }
}

// Length readout 64: tens at (89, 83), units at (96, 83) x s, glyph scale 0.41 s, #FF00C8FF.
//  - "6", (4,12)-(4,7): x 89 + 1.64 = 90.64, y 78.08..80.13 at s = 1 -> pixel (90, 79) wholly
//    inside the 1.5 px stroke; at s = 1.5 x 133.5 + 2.46 = 135.96 (stroke 135.21..136.71),
//    y 117.12..120.2 -> pixel (135, 118) three quarters covered.
//  - "4" stem (13,21)-(13,0): x 96 + 5.33 = 101.33 at s = 1 -> (101, 79) wholly inside; at
//    s = 1.5 x 144 + 8.0 = 152.0 (stroke 151.25..152.75) -> (151, 118) three quarters covered.
TEST(ClassicPanelReadouts, LengthSixtyFour)
{
    struct Sample
    {
        float s;
        int sixX, sixY, fourX, fourY;
        int minAlpha;
    };
    const Sample samples[] = { { 1.0f, 90, 79, 101, 79, 255 }, { 1.5f, 135, 118, 151, 118, 160 } };
    for (const auto& p : samples)
    {
        SCOPED_TRACE(scaleName(p.s));
        Harness h(p.s);
        h.finishIntro();
        h.pattern().setLength(64);
        const auto image = h.snapshot();
        for (const auto& at : { juce::Point<int>(p.sixX, p.sixY), juce::Point<int>(p.fourX, p.fourY) })
        {
            const auto c = image.getPixelAt(at.x, at.y);
            EXPECT_GE(c.getAlpha(), p.minAlpha) << at.toString();
            EXPECT_LE(c.getRed(), 2) << at.toString();
            EXPECT_NEAR(c.getGreen(), 0xC8, 2) << at.toString();
            EXPECT_GE(c.getBlue(), 0xFD) << at.toString();
        }
    }
}

// Smiley faces when step 1 holds pitch 24 with up, down, accent and slide: at frameCounter 0
// (Q = 0) face 0 is centred on the right edge, x = width, y = height / 2 + 15 s sin(0.01 x).
// s = 1: x 622, y 66 + 15 sin(6.22) = 65.05; 20 px left of the centre is inside the face
// (radius 35) and clear of eyes and mouth -> pixel (602, 65) is #FFFAFA00.
// s = 1.5: the panel is 933 x 199, x 933, y 99 + 22.5 sin(9.33) = 101.13 -> pixel (903, 100).
TEST(ClassicPanelDraw, SmileyFaces)
{
    struct Sample
    {
        float s;
        int x, y;
    };
    const Sample samples[] = { { 1.0f, 602, 65 }, { 1.5f, 903, 100 } };
    for (const auto& p : samples)
    {
        SCOPED_TRACE(scaleName(p.s));
        Harness h(p.s);
        h.finishIntro();
        EXPECT_EQ(h.snapshot().getPixelAt(p.x, p.y).getARGB(), kNone);
        h.pattern().steps[1].pitch = 24;
        h.pattern().steps[1].flags = kStepUp | kStepDown | kStepAccent | kStepSlide;
        EXPECT_EQ(h.snapshot().getPixelAt(p.x, p.y).getARGB(), 0xFFFAFA00u);
    }
}

// The whole panel at 1.5 over a dark fixture picture (four times the panel's resolution,
// drawn at opacity 0.9), with some LEDs lit; written to /tmp for a look.
TEST(ClassicPanelDraw, SnapshotOverAFixtureBackground)
{
    const float s = 1.5f;
    juce::Image background(juce::Image::ARGB, 622 * 4, 133 * 4, true);
    {
        juce::Graphics g(background);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF2A2D33), 0.0f, 0.0f, juce::Colour(0xFF16181C), 0.0f,
                                               133.0f * 4.0f, false));
        g.fillAll();
        // key caps under the hit areas, so the outlines have something to frame
        for (int row = 0; row < CCustomDisplay::kHitAreaCount; ++row)
        {
            const auto r = CCustomDisplay::hitRectangle(row, 4.0f, false).toFloat().reduced(4.0f);
            g.setColour(row <= 12 ? juce::Colour(0xFF3C4048) : juce::Colour(0xFF30343A));
            g.fillRoundedRectangle(r, 6.0f);
        }
        // the two LCD windows
        g.setColour(juce::Colour(0xFF0A0C0A));
        g.fillRoundedRectangle(juce::Rectangle<float>(86.0f, 72.0f, 22.0f, 14.0f) * 4.0f, 6.0f);
        g.fillRoundedRectangle(juce::Rectangle<float>(576.0f, 58.0f, 28.0f, 18.0f) * 4.0f, 6.0f);
    }

    Harness h(s, &background);
    h.finishIntro();
    h.synth.editCursor = 11;
    h.pattern().steps[11].pitch = 19;   // G, second octave: red
    h.pattern().steps[11].flags = kStepUp | kStepAccent | kStepGate;
    h.synth.running = 1;
    h.synth.autoAdvance = 1;
    h.synth.stepRecord = 1;
    while (h.view->frameCounter % 10 <= 5)
        h.view->tick(true);
    h.hover(97.0f, 48.5f);
    h.view->tick(true);
    h.view->tick(true);
    h.press(536.5f, 97.0f, kRight);   // slide, shown pressed

    const auto image = h.snapshot();
    const juce::File out("/tmp/classic-panel-1.5.png");
    out.deleteFile();
    {
        juce::FileOutputStream stream(out);
        ASSERT_TRUE(stream.openedOk());
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    h.release();

    EXPECT_EQ(image.getWidth(), 933);
    EXPECT_EQ(image.getHeight(), 199);
    // the background at opacity 0.9 in an empty corner
    EXPECT_NEAR(image.getPixelAt(610, 190).getAlpha(), 229, 1);
    EXPECT_EQ(ledCentrePixel(image, 7, s), kRed);      // G
    EXPECT_EQ(ledCentrePixel(image, 14, s), kWhite);   // up
    EXPECT_EQ(ledCentrePixel(image, 15, s), kWhite);   // accent
    EXPECT_EQ(ledCentrePixel(image, 16, s), kWhite);   // slide, toggled by the press
    EXPECT_EQ(ledCentrePixel(image, 18, s), kWhite);   // running
    EXPECT_EQ(ledCentrePixel(image, 20, s), kRed);     // step record, lit phase
}
