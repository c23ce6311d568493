// The panel's two skin layers drawn at the window's size. The window used to draw them in two
// steps: each layer resampled with the framework's high quality to twice the window size, then
// both drawn halved over black (or, on a denser display, the twice-size layers drawn as they
// are). The one-pass composite must look the same: every pixel is compared with the two-step
// drawing, made here the old way, allowing a few levels per channel: the two steps round to
// bytes twice (colour and alpha apart), the one pass once, and the framework's sample positions
// drift by up to 2/256 of a pixel towards the end of a row.

#include "DefaultSkinInstaller.h"
#include "EditorRig.h"
#include "PanelLayerScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

using namespace editortest;

namespace
{
constexpr int kTolerance = 4;             // levels per channel
constexpr double kMeanTolerance = 0.5;    // levels per channel, on average

const juce::Colour kBlack(0xFF000000u);

// The panel drawn the old way, at the window's size.
juce::Image twoStepDrawing(const juce::Image& background, const juce::Image& overlay, int w, int h)
{
    juce::Image out(juce::Image::RGB, w, h, true);
    juce::Graphics g(out);
    g.fillAll(kBlack);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (const juce::Image* layer : { &background, &overlay })
        if (layer->isValid())
        {
            const juce::Image twice = layer->rescaled(2 * w, 2 * h, juce::Graphics::highResamplingQuality);
            g.drawImage(twice, 0, 0, w, h, 0, 0, twice.getWidth(), twice.getHeight());
        }
    return out;
}

// The panel drawn the old way for a display of twice the density: the twice-size layers as
// they are, at twice the window's size in physical pixels.
juce::Image twoStepDenseDrawing(const juce::Image& background, const juce::Image& overlay, int w, int h)
{
    juce::Image out(juce::Image::RGB, 2 * w, 2 * h, true);
    juce::Graphics g(out);
    g.fillAll(kBlack);
    for (const juce::Image* layer : { &background, &overlay })
        if (layer->isValid())
            g.drawImageAt(layer->rescaled(2 * w, 2 * h, juce::Graphics::highResamplingQuality), 0, 0);
    return out;
}

struct Difference
{
    int largest = 0;     // the largest difference of one channel, in levels
    double mean = 0.0;   // the mean difference of a channel, in levels
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y);
            const juce::Colour q = b.getPixelAt(x, y);
            const int most = std::max({ std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                        std::abs(p.getBlue() - q.getBlue()) });
            d.largest = std::max(d.largest, most);
            d.mean += std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen())
                      + std::abs(p.getBlue() - q.getBlue());
        }
    d.mean /= 3.0 * std::max(1, a.getWidth() * a.getHeight());
    return d;
}

// Checks size and pixels against the two-step drawing.
void expectLooksAsBefore(const juce::Image& composite, const juce::Image& before, int tolerance = kTolerance)
{
    ASSERT_TRUE(composite.isValid());
    ASSERT_EQ(composite.getWidth(), before.getWidth());
    ASSERT_EQ(composite.getHeight(), before.getHeight());
    const Difference d = compare(composite, before);
    EXPECT_LE(d.largest, tolerance);
    // and no drift: most pixels are equal or one level apart (a sample half a pixel off puts
    // the mean of the noise layers at tens of levels)
    if (before.getWidth() * before.getHeight() >= 100)
    {
        EXPECT_LE(d.mean, kMeanTolerance);
    }
}

// Noise: neighbouring pixels far apart, so that any misplaced sample or weight shows.
juce::Image noise(juce::Image::PixelFormat format, int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    juce::Image image(format, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto r = static_cast<juce::uint8>(random() & 255);
            const auto g = static_cast<juce::uint8>(random() & 255);
            const auto b = static_cast<juce::uint8>(random() & 255);
            // a quarter clear, a quarter opaque, the rest in between
            const unsigned pick = random() & 3;
            const auto a = static_cast<juce::uint8>(pick == 0 ? 0 : pick == 1 ? 255 : random() & 255);
            image.setPixelAt(x, y, juce::Colour(r, g, b, format == juce::Image::ARGB ? a : juce::uint8(255)));
        }
    return image;
}

struct Size
{
    int w, h;
};

// The window sizes of the option menu, the smallest, odd sizes a corner drag passes through,
// and 1507 x 551, where the twice-size layers are within 0.2 % of the default layers' size, so
// that the framework copied them instead of resampling (cut at the right and bottom).
const Size kWindowSizes[] = { { 1131, 414 }, { 754, 276 }, { 1508, 552 }, { 150, 55 },  { 150, 50 },
                              { 999, 366 },  { 1333, 488 }, { 1507, 551 }, { 377, 138 }, { 1000, 100 } };
} // namespace

TEST(PanelLayers, DefaultSkinLooksAsBeforeAtEverySize)
{
    const juce::Image background = DefaultSkinInstaller::loadDefaultImage("background.png");
    const juce::Image overlay = DefaultSkinInstaller::loadDefaultImage("overlay.png");
    ASSERT_TRUE(background.isValid());
    ASSERT_TRUE(overlay.isValid());
    for (const Size& s : kWindowSizes)
    {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        expectLooksAsBefore(PanelLayerScaler::compose(background, overlay, s.w, s.h, 2),
                            twoStepDrawing(background, overlay, s.w, s.h));
    }
}

TEST(PanelLayers, NoisyLayersOfEitherFormatAndAnySizeLookAsBefore)
{
    // layers of other sizes than the window's fine size, smaller (enlarged) and larger
    // (reduced), of different sizes from each other, with and without alpha; layers one
    // pixel wide or high (clamped at both ends); and layers that the windows of 500 and 501 x
    // 250 copy instead of resampling (within 0.2 % of the fine size), cut or with an empty
    // fine column left over (the old drawing left that column unset in a layer without alpha,
    // so the layers of that case have alpha)
    struct LayerCase
    {
        juce::Image::PixelFormat backFormat;
        Size back;
        juce::Image::PixelFormat frontFormat;
        Size front;
    };
    const LayerCase layers[] = {
        { juce::Image::RGB, { 301, 113 }, juce::Image::ARGB, { 211, 97 } },
        { juce::Image::ARGB, { 640, 240 }, juce::Image::ARGB, { 640, 240 } },
        { juce::Image::ARGB, { 97, 31 }, juce::Image::RGB, { 50, 17 } },
        { juce::Image::RGB, { 1, 40 }, juce::Image::ARGB, { 60, 1 } },
        { juce::Image::ARGB, { 1001, 500 }, juce::Image::ARGB, { 1001, 500 } },
    };
    const Size windows[] = { { 150, 55 }, { 160, 60 }, { 301, 113 }, { 320, 120 }, { 77, 23 },
                             { 1, 1 },    { 3, 2 },    { 500, 250 }, { 501, 250 } };
    unsigned seed = 1;
    for (const LayerCase& c : layers)
    {
        const juce::Image background = noise(c.backFormat, c.back.w, c.back.h, seed++);
        const juce::Image overlay = noise(c.frontFormat, c.front.w, c.front.h, seed++);
        for (const Size& s : windows)
        {
            SCOPED_TRACE(testing::Message() << "layers " << c.back.w << " x " << c.back.h << " and " << c.front.w
                                            << " x " << c.front.h << ", window " << s.w << " x " << s.h);
            // one level more: noise under noise of random alpha, where the two steps' rounding
            // of colour and alpha apart adds up
            expectLooksAsBefore(PanelLayerScaler::compose(background, overlay, s.w, s.h, 2),
                                twoStepDrawing(background, overlay, s.w, s.h), kTolerance + 1);
        }
    }
}

TEST(PanelLayers, EitherLayerAloneOrNoneLooksAsBefore)
{
    const juce::Image background = noise(juce::Image::RGB, 120, 44, 7);
    const juce::Image overlay = noise(juce::Image::ARGB, 120, 44, 8);
    expectLooksAsBefore(PanelLayerScaler::compose(background, {}, 75, 28, 2), twoStepDrawing(background, {}, 75, 28));
    expectLooksAsBefore(PanelLayerScaler::compose({}, overlay, 75, 28, 2), twoStepDrawing({}, overlay, 75, 28));
    // nothing to draw, or no room: no picture (the window stays black)
    EXPECT_FALSE(PanelLayerScaler::compose({}, {}, 75, 28, 2).isValid());
    EXPECT_FALSE(PanelLayerScaler::compose(background, overlay, 0, 28, 2).isValid());
    EXPECT_FALSE(PanelLayerScaler::compose(background, overlay, 75, -1, 2).isValid());
}

TEST(PanelLayers, TwiceTheSizeForDenseDisplaysLooksAsBefore)
{
    // oversample 1: the layers resampled once, to the size given
    const juce::Image background = DefaultSkinInstaller::loadDefaultImage("background.png");
    const juce::Image overlay = DefaultSkinInstaller::loadDefaultImage("overlay.png");
    for (const Size& s : { Size { 1131, 414 }, Size { 754, 276 }, Size { 1508, 552 }, Size { 999, 366 } })
    {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        expectLooksAsBefore(PanelLayerScaler::compose(background, overlay, 2 * s.w, 2 * s.h, 1),
                            twoStepDenseDrawing(background, overlay, s.w, s.h));
    }
}

TEST(PanelLayers, VectorAndPortablePathsGiveTheSamePixels)
{
    if (!PanelLayerScaler::hasVectorPath())
        GTEST_SKIP() << "this build has only the portable path";
    const juce::Image background = noise(juce::Image::RGB, 301, 113, 21);
    const juce::Image overlay = noise(juce::Image::ARGB, 211, 97, 22);
    for (const Size& s : { Size { 150, 55 }, Size { 301, 113 }, Size { 77, 23 } })
        for (int oversample : { 1, 2 })
        {
            SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << ", oversample " << oversample);
            const auto fast = PanelLayerScaler::compose(background, overlay, s.w, s.h, oversample);
            const auto plain = PanelLayerScaler::compose(background, overlay, s.w, s.h, oversample,
                                                         PanelLayerScaler::Path::portable);
            EXPECT_EQ(compare(fast, plain).largest, 0);
        }
}

TEST(PanelLayers, SourceLayersAreNotChanged)
{
    // the layers may be shared with other windows: the composite is made beside them
    const juce::Image background = noise(juce::Image::ARGB, 64, 24, 31);
    const juce::Image overlay = noise(juce::Image::ARGB, 64, 24, 32);
    const juce::Image backCopy = background.createCopy();
    const juce::Image frontCopy = overlay.createCopy();
    PanelLayerScaler::compose(background, overlay, 40, 15, 2);
    PanelLayerScaler::compose(background, overlay, 64, 24, 1);
    EXPECT_EQ(compare(background, backCopy).largest, 0);
    EXPECT_EQ(compare(overlay, frontCopy).largest, 0);
}

namespace
{
class SettledWindow : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }

    // What the editor itself paints (its children left out), at the given density.
    static juce::Image paintedPanel(PluginEditor& editor, int density)
    {
        juce::Image out(juce::Image::RGB, density * editor.getWidth(), density * editor.getHeight(), true);
        juce::Graphics g(out);
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(density)));
        editor.paint(g);
        return out;
    }
};
} // namespace

TEST_F(SettledWindow, LooksAsBeforeAfterACornerDrag)
{
    // the first start installs the default skin; the window is dragged through several sizes
    // and left at each of the option menu's sizes
    EditorRig rig(false, 1131, 414);
    auto& editor = rig.open();
    const juce::Image background = DefaultSkinInstaller::loadDefaultImage("background.png");
    const juce::Image overlay = DefaultSkinInstaller::loadDefaultImage("overlay.png");
    expectLooksAsBefore(paintedPanel(editor, 1), twoStepDrawing(background, overlay, 1131, 414));
    for (const Size& settled : { Size { 754, 276 }, Size { 1508, 552 }, Size { 1131, 414 } })
    {
        SCOPED_TRACE(testing::Message() << settled.w << " x " << settled.h);
        for (const Size& passing : { Size { 1200, 439 }, Size { 901, 330 }, Size { 333, 122 } })
        {
            editor.setSize(passing.w, passing.h);
            paintedPanel(editor, 1);
        }
        editor.setSize(settled.w, settled.h);
        expectLooksAsBefore(paintedPanel(editor, 1), twoStepDrawing(background, overlay, settled.w, settled.h));
    }
}

TEST_F(SettledWindow, LooksAsBeforeOnADenserDisplay)
{
    // painted at twice the density; then resized while on that display, and back on an
    // ordinary one
    EditorRig rig(false, 754, 276);
    auto& editor = rig.open();
    const juce::Image background = DefaultSkinInstaller::loadDefaultImage("background.png");
    const juce::Image overlay = DefaultSkinInstaller::loadDefaultImage("overlay.png");
    expectLooksAsBefore(paintedPanel(editor, 2), twoStepDenseDrawing(background, overlay, 754, 276));
    editor.setSize(999, 366);
    expectLooksAsBefore(paintedPanel(editor, 2), twoStepDenseDrawing(background, overlay, 999, 366));
    expectLooksAsBefore(paintedPanel(editor, 1), twoStepDrawing(background, overlay, 999, 366));
    editor.setSize(1131, 414);
    expectLooksAsBefore(paintedPanel(editor, 1), twoStepDrawing(background, overlay, 1131, 414));
}
