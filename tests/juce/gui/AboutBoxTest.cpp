// The about box: logo fade, version line, credits scroll and drag, closing click.
#include <gtest/gtest.h>

#include "CSplashView.h"
#include "KitTestSupport.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <memory>

using namespace kit_test;

namespace
{
// A logo of 400 x 100: left half opaque red, right half opaque blue. It is drawn at half size
// times the scale at (0, trunc(-6 s)).
juce::Image makeLogo()
{
    juce::Image logo(juce::Image::ARGB, 400, 100, true);
    juce::Graphics g(logo);
    g.setColour(juce::Colour(0xFFFF0000u));
    g.fillRect(0, 0, 200, 100);
    g.setColour(juce::Colour(0xFF0000FFu));
    g.fillRect(200, 0, 200, 100);
    return logo;
}

class AboutBox : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        s = GetParam();
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
        logo = makeLogo();
        box = std::make_unique<CSplashView>(&logo, editor.get());
        box->setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        box->setScale(s);
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            box->tick(true);
    }

    float s = 1.0f;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    juce::Image logo;
    std::unique_ptr<CSplashView> box;
};

INSTANTIATE_TEST_SUITE_P(Scales, AboutBox, ::testing::Values(1.0f, 1.5f));

TEST_P(AboutBox, LogoFadesInOverTenTicks)
{
    // the logo spans 200 s x 50 s from (0, -6 s): red on the left, blue on the right
    const juce::Point<int> red(static_cast<int>(50 * s), static_cast<int>(20 * s));
    const juce::Point<int> blue(static_cast<int>(150 * s), static_cast<int>(20 * s));
    // alpha trunc(255 min(f / 10, 1)) after f ticks
    const std::pair<int, int> rows[] = { { 0, 0 }, { 1, 25 }, { 2, 51 }, { 5, 127 }, { 9, 229 }, { 10, 255 }, { 25, 255 } };
    int done = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.first << " ticks");
        ticks(row.first - done);
        done = row.first;
        EXPECT_EQ(box->frameCounter, row.first);
        const juce::Image image = snapshot(*box);
        const juce::Colour r = image.getPixelAt(red.x, red.y);
        const juce::Colour b = image.getPixelAt(blue.x, blue.y);
        EXPECT_NEAR(r.getAlpha(), row.second, 1);
        EXPECT_NEAR(b.getAlpha(), row.second, 1);
        if (row.second > 0)
        {
            EXPECT_GT(r.getRed(), 240);
            EXPECT_LT(r.getBlue(), 15);
            EXPECT_GT(b.getBlue(), 240);
            EXPECT_LT(b.getRed(), 15);
        }
    }
    // the logo ends at 200 s; nothing fills the rest of the box
    const juce::Image image = snapshot(*box);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(200 * s) + 2, static_cast<int>(20 * s)).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(200 * s) - 1, static_cast<int>(43 * s) - 1).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(100 * s), static_cast<int>(44 * s) + 1).getAlpha(), 0);
}

TEST_P(AboutBox, VersionLineIsRightJustifiedInItsBox)
{
    ticks(10);
    const juce::Image image = snapshot(*box);
    // box (trunc(85 s), trunc(121 s), trunc(171 s), trunc(16 s)); right edge trunc(85 s) + trunc(171 s)
    const int left = static_cast<int>(85 * s);
    const int top = static_cast<int>(121 * s);
    const int right = left + static_cast<int>(171 * s);
    const int bottom = top + static_cast<int>(16 * s);
    juce::Image strip = image.getClippedImage({ 0, top, right + 20, bottom - top });
    const juce::Rectangle<int> ink = inkBounds(strip);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.getX(), left);
    EXPECT_LE(ink.getRight(), right);
    EXPECT_GE(ink.getRight(), right - static_cast<int>(8 * s));   // only the trailing blank after it
    // grey ink: the most solid pixel of the line
    juce::Colour solid;
    for (int y = 0; y < strip.getHeight(); ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            if (strip.getPixelAt(x, y).getAlpha() > solid.getAlpha())
                solid = strip.getPixelAt(x, y);
    EXPECT_GT(solid.getAlpha(), 200);
    EXPECT_NEAR(solid.getRed(), 140, 2);
    EXPECT_NEAR(solid.getGreen(), 140, 2);
    EXPECT_NEAR(solid.getBlue(), 140, 2);
}

TEST_P(AboutBox, CreditsRiseOnePixelPerTickAndReachTheTopAfterAHundredAndFifty)
{
    EXPECT_EQ(box->creditsBaseline(), static_cast<int>(150 * s));
    ticks(150);
    // trunc(150 s - 150): the box's top edge at scale 1, 75 at scale 1.5
    EXPECT_EQ(box->creditsBaseline(), s == 1.0f ? 0 : 75);

    const int creditsLeft = static_cast<int>(280 * s);
    const juce::Image at150 = snapshot(*box);
    writeSnapshot(at150, s == 1.0f ? "about-150-1.png" : "about-150-15.png");
    if (s != 1.0f)
    {
        // the first line ("ZEL3x", no descenders) sits on row 75; the next one starts lower
        const juce::Rectangle<int> firstLineFoot(creditsLeft, 70, box->getWidth() - creditsLeft, 6);
        const juce::Rectangle<int> gap(creditsLeft, 76, box->getWidth() - creditsLeft, 5);
        EXPECT_TRUE(anyInk(at150, firstLineFoot, 128));
        EXPECT_FALSE(anyInk(at150, gap, 0));
    }

    // one tick later everything of the credits is one pixel higher
    ticks(1);
    const juce::Image at151 = snapshot(*box);
    const juce::Rectangle<int> area(creditsLeft, 0, box->getWidth() - creditsLeft, box->getHeight() - 1);
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += at151.getPixelAt(x, y) != at150.getPixelAt(x, y + 1) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(anyInk(at151, area, 128));
    // credits colour
    bool found = false;
    for (int y = area.getY(); y < area.getBottom() && !found; ++y)
        for (int x = area.getX(); x < area.getRight() && !found; ++x)
            if (at151.getPixelAt(x, y).getAlpha() == 255)
            {
                EXPECT_EQ(at151.getPixelAt(x, y).getARGB(), 0xFFEBF5FFu);
                found = true;
            }
    EXPECT_TRUE(found);
}

TEST_P(AboutBox, DragMovesTheCreditsByAQuarterOfTheDistanceAtEveryEvent)
{
    ticks(40);
    box->mouseDown(mouseAt(*box, 300, 50));
    const juce::Point<float> down(300, 50);
    box->mouseDrag(mouseAt(*box, 300, 90, leftButton(), 1, down));
    EXPECT_EQ(box->creditsOffset, -10.0f);
    box->mouseDrag(mouseAt(*box, 300, 90, leftButton(), 1, down));
    EXPECT_EQ(box->creditsOffset, -20.0f);
    box->mouseDrag(mouseAt(*box, 300, 30, leftButton(), 1, down));
    EXPECT_EQ(box->creditsOffset, -15.0f);
    // trunc(150 s - 40 + 15)
    EXPECT_EQ(box->creditsBaseline(), static_cast<int>(150 * s) - 40 + 15);
    // it drifts back by 0.9 per tick
    box->tick(true);
    EXPECT_NEAR(box->creditsOffset, -13.5f, 1e-5f);
    box->tick(false);   // the box does not look at the flag
    EXPECT_NEAR(box->creditsOffset, -12.15f, 1e-5f);
    EXPECT_EQ(box->frameCounter, 42);
}

TEST_P(AboutBox, ClickClearsTheAboutFlag)
{
    editor->aboutFlag = 1;
    box->mouseDown(mouseAt(*box, 10, 10));
    EXPECT_EQ(editor->aboutFlag, 0);
}

TEST_P(AboutBox, WithoutALogoOnlyTheTextsAreDrawn)
{
    CSplashView bare(nullptr, editor.get());
    bare.setBounds(box->getBounds());
    bare.setScale(s);
    for (int i = 0; i < 60; ++i)
        bare.tick(true);
    const juce::Image image = snapshot(bare);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(50 * s), static_cast<int>(20 * s)).getAlpha(), 0);
    EXPECT_TRUE(anyInk(image, image.getBounds()));
}
}
