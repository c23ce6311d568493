// The vector-drawn sliders of the setup page: the knob's ring, pointer and tick radii, and the
// switch's dot and number, read from sampled pixels of snapshots on a transparent background.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "CustomKnob.h"
#include "CustomSlider.h"
#include "ResizeableSlider.h"
#include "ViewTypeface.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

juce::Image snapshot(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

int alphaAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha();
}

// The strongest alpha among the pixels whose centres lie within half a pixel of the ray from
// (cx, cy) at the knob angle of value t, between radii r0 and r1 along it.
int rayAlpha(const juce::Image& image, float cx, float cy, double t, double r0, double r1)
{
    const double a = (240.0 - 300.0 * t) * kPi / 180.0;
    const double ux = std::cos(a), uy = -std::sin(a);   // screen y points down
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double along = dx * ux + dy * uy;
            const double across = std::abs(-dx * uy + dy * ux);
            if (across <= 0.5 && along >= r0 && along <= r1)
                best = std::max(best, alphaAt(image, x, y));
        }
    return best;
}

struct KnobScaleCase
{
    float scale;
    int size;
};

class CustomKnobRadii : public testing::TestWithParam<KnobScaleCase>
{
};
}

TEST(ResizeableSlider, CarriesTheScaleAndItsName)
{
    ResizeableSlider slider("Some Slider");
    EXPECT_FLOAT_EQ(slider.scale, 1.0f);
    EXPECT_EQ(slider.getName(), "Some Slider");
    CustomKnob knob("Reso Trim");
    EXPECT_EQ(knob.getComponentID(), "Reso Trim");   // the knob's ID is its name
    EXPECT_FLOAT_EQ(knob.lineWidth, 1.0f);
    EXPECT_FLOAT_EQ(knob.glow, 0.0f);
    CustomSlider modeSwitch("Dist Mode");
    EXPECT_EQ(modeSwitch.positions, 2);
    EXPECT_FLOAT_EQ(modeSwitch.lineWidth, 1.0f);
    EXPECT_FLOAT_EQ(modeSwitch.glow, 1.0f);
}

// A 64 x 64 knob at scale 1, pointing straight up (value 0.5): the centre is (32, 32), on the
// corner between four pixels, so the vertical pointer and the long tick at 90 degrees cover
// half of pixel columns 31 and 32 each; the ring (radius 16, 2 wide) covers radii 15..17.
TEST(CustomKnob, SixtyFourPixelKnobAtScaleOne)
{
    CustomKnob knob("Detune");
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange(0.0, 1.0);
    knob.setValue(0.5, juce::dontSendNotification);
    knob.setBounds(0, 0, 64, 64);
    const juce::Image image = snapshot(knob);
    auto pair = [&](int y) { return alphaAt(image, 31, y) + alphaAt(image, 32, y); };

    // ring: rows 47 and 48 (radii 15.5 and 16.5) below the centre, at alpha 150; (almost)
    // nothing at 14.5 or 17.5 (no ticks in the lower gap); the rasteriser's edge coverage is
    // approximate by a few percent
    for (int x : { 31, 32 })
    {
        EXPECT_NEAR(alphaAt(image, x, 47), 150, 12) << x;
        EXPECT_NEAR(alphaAt(image, x, 48), 150, 12) << x;
        EXPECT_LE(alphaAt(image, x, 46), 10) << x;
        EXPECT_EQ(alphaAt(image, x, 49), 0) << x;
    }
    // the same ring at the top: rows 15 and 16
    EXPECT_NEAR(alphaAt(image, 31, 15), 150, 12);
    EXPECT_NEAR(alphaAt(image, 32, 16), 150, 12);

    // pointer, alpha 255 split over two columns: radii 5..15 are rows 17 (r 14.5) to 26 (r 5.5)
    for (int y = 17; y <= 26; ++y)
        EXPECT_NEAR(pair(y), 255, 8) << "pointer row " << y;
    for (int y = 27; y <= 31; ++y)
        EXPECT_EQ(pair(y), 0) << "hole row " << y;

    // long tick 12 (every fourth) at alpha 250: radii 17..22 are rows 14 (r 17.5) to 10 (r 21.5)
    for (int y = 10; y <= 14; ++y)
        EXPECT_NEAR(pair(y), 250, 8) << "tick row " << y;
    EXPECT_EQ(pair(9), 0);

    // the lower half between the ring's bottom and the lower ticks stays empty
    EXPECT_EQ(alphaAt(image, 32, 40), 0);
    EXPECT_EQ(alphaAt(image, 32, 56), 0);
}

TEST_P(CustomKnobRadii, RingPointerAndTicksScaleWithTheKnob)
{
    const KnobScaleCase c = GetParam();
    const double s = c.scale;
    CustomKnob knob("Bass Boost");
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange(0.0, 1.0);
    knob.setValue(0.0, juce::dontSendNotification);   // pointer to the lower left, 240 degrees
    knob.setBounds(0, 0, c.size, c.size);
    knob.scale = c.scale;
    const juce::Image image = snapshot(knob);
    const float centre = static_cast<float>(c.size / 2);
    const double ring = c.size / 4.0;   // the ring is half the bounds across

    // ring straight down (-90 degrees, the direction of value 1.1, in the gap of the ticks):
    // radius size/4, 2 pixels wide, nothing inside or outside it
    EXPECT_GE(rayAlpha(image, centre, centre, 1.1, ring - 0.5, ring + 0.5), 120);
    EXPECT_LE(rayAlpha(image, centre, centre, 1.1, 0.0, ring - 1.6), 10);
    EXPECT_LE(rayAlpha(image, centre, centre, 1.1, ring + 1.6, c.size / 2.0), 10);

    // pointer 5s..15s at value 0, full alpha
    EXPECT_GE(rayAlpha(image, centre, centre, 0.0, 5.0 * s + 0.7, 15.0 * s - 0.7), 120);
    EXPECT_LE(rayAlpha(image, centre, centre, 0.0, 0.0, 5.0 * s - 0.8), 40);

    // short tick i = 13 (value 13/24): 17s..21s at alpha 150; long tick i = 16: 17s..22s at 250
    const double shortTick = 13.0 / 24.0, longTick = 16.0 / 24.0;
    EXPECT_GE(rayAlpha(image, centre, centre, shortTick, 17.0 * s + 0.7, 21.0 * s - 0.7), 70);
    EXPECT_LE(rayAlpha(image, centre, centre, shortTick, 17.0 * s + 0.7, 21.0 * s - 0.7), 155);
    EXPECT_LE(rayAlpha(image, centre, centre, shortTick, 21.0 * s + 0.8, 24.0 * s), 40);
    EXPECT_GE(rayAlpha(image, centre, centre, longTick, 21.0 * s + 0.3, 22.0 * s - 0.3), 120);
    EXPECT_GT(rayAlpha(image, centre, centre, longTick, 17.0 * s + 0.7, 22.0 * s - 0.7), 155);
    EXPECT_LE(rayAlpha(image, centre, centre, longTick, 22.0 * s + 0.8, 25.0 * s), 40);
    // between the ring and the ticks' start there is nothing but the ring
    EXPECT_LE(rayAlpha(image, centre, centre, longTick, 15.0 * s + 1.8, 17.0 * s - 0.8), 40);
}

INSTANTIATE_TEST_SUITE_P(Scales, CustomKnobRadii, testing::Values(KnobScaleCase { 1.0f, 64 }, KnobScaleCase { 1.5f, 96 }));

TEST(CustomKnob, DimmedKnobHalvesEveryAlpha)
{
    CustomKnob knob("Drive");
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g(image);
        knob.drawKnob(g, { 0, 0, 64, 64 }, 0.5f, 25, false);
    }
    EXPECT_NEAR(alphaAt(image, 32, 47), 75, 6);                                    // ring 150 / 2
    EXPECT_NEAR(alphaAt(image, 31, 20) + alphaAt(image, 32, 20), 127, 6);          // pointer 255 / 2
    EXPECT_NEAR(alphaAt(image, 31, 12) + alphaAt(image, 32, 12), 125, 6);          // long tick 250 / 2
}

// A two-position switch 64 x 16: the dot is 16 across, at x 0 for value 0 and at
// (64 - 16) / 1 = 48 for value 1, and carries the number value + 1.
TEST(CustomSlider, TwoPositionsShowOneLeftAndTwoRight)
{
    struct Case
    {
        double value;
        int dotX;
        const char* digit;
    };
    for (const Case& c : { Case { 0.0, 0, "1" }, Case { 1.0, 48, "2" } })
    {
        CustomSlider modeSwitch("Dist Mode");
        modeSwitch.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        modeSwitch.setRange(0.0, 1.0, 1.0);
        modeSwitch.setValue(c.value, juce::dontSendNotification);
        modeSwitch.setBounds(0, 0, 64, 16);
        const juce::Image image = snapshot(modeSwitch);

        // the dot: opaque pale blue (alpha FA) near its top, where no digit reaches
        const juce::Colour top = image.getPixelAt(c.dotX + 8, 1);
        EXPECT_EQ(top.getAlpha(), 0xFA) << c.value;
        EXPECT_NEAR(top.getRed(), 0xDC, 1) << c.value;
        // the other end shows the outline only: row 1 inside it is empty
        const int otherX = c.dotX == 0 ? 56 : 8;
        EXPECT_EQ(alphaAt(image, otherX, 1), 0) << c.value;
        // the outline's left and right edges at alpha 190 (half a pixel each side of x 0 / 64)
        EXPECT_EQ(alphaAt(image, 32, 8), 0);
        EXPECT_NEAR(alphaAt(image, c.dotX == 0 ? 63 : 0, 8), 95, 6);

        // the number: the same digit drawn black, centred in the dot's square, in the default
        // height, must darken the same pixels
        juce::Image reference(juce::Image::ARGB, 64, 16, true);
        {
            juce::Graphics g(reference);
            const juce::Rectangle<float> dot(static_cast<float>(c.dotX), 0.0f, 16.0f, 16.0f);
            g.setColour(juce::Colour(0xFADCE6FFu));
            g.fillEllipse(dot);
            g.setColour(juce::Colours::black);
            g.setFont(viewFont(g.getCurrentFont().getHeight()));
            g.drawText(c.digit, dot, juce::Justification::centred, true);
        }
        int dark = 0, mismatches = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = c.dotX; x < c.dotX + 16; ++x)
            {
                const bool a = image.getPixelAt(x, y).getAlpha() > 200 && image.getPixelAt(x, y).getRed() < 110;
                const bool b = reference.getPixelAt(x, y).getAlpha() > 200 && reference.getPixelAt(x, y).getRed() < 110;
                dark += a ? 1 : 0;
                mismatches += a != b ? 1 : 0;
            }
        EXPECT_GT(dark, 5) << c.value;
        EXPECT_EQ(mismatches, 0) << c.value;
    }
}

TEST(CustomSlider, OneAndTwoLookDifferent)
{
    // the digit comparison above is only worth something if "1" and "2" differ in the dot
    auto mask = [](const char* digit) {
        juce::Image image(juce::Image::ARGB, 16, 16, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::black);
        g.setFont(viewFont(14.0f));
        g.drawText(digit, juce::Rectangle<float>(0, 0, 16, 16), juce::Justification::centred, true);
        juce::String bits;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bits << (image.getPixelAt(x, y).getAlpha() > 128 ? "1" : "0");
        return bits;
    };
    EXPECT_NE(mask("1"), mask("2"));
}

TEST(CustomSlider, ThreePositionsPlaceTheDotInThirds)
{
    CustomSlider modeSwitch("Modes");
    modeSwitch.positions = 3;
    juce::Image image(juce::Image::ARGB, 64, 16, true);
    {
        juce::Graphics g(image);
        modeSwitch.drawSlider(g, { 0.0f, 0.0f, 64.0f, 16.0f }, 1.0f);   // (64 - 16) / 2 = 24
    }
    EXPECT_EQ(alphaAt(image, 32, 1), 0xFA);
    EXPECT_EQ(alphaAt(image, 8, 1), 0);
    EXPECT_EQ(alphaAt(image, 56, 1), 0);
}
