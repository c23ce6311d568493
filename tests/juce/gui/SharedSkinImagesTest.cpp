// Skin pictures shared by every window of the process: decoded once per distinct file content,
// the same pixels as a fresh decode, read again when the file changes on disk, let go when no
// window shows them; and damaged pictures in a skin show as missing (black) pictures.
#include <gtest/gtest.h>

#include "DefaultSkinInstaller.h"
#include "EditorRig.h"
#include "PngTestSupport.h"
#include "SharedSkinImages.h"
#include "SkinImageReader.h"
#include "CBitmapSlider.h"

#include <zlib.h>

#include <cstring>

namespace
{
using editortest::EditorRig;

juce::File skinFolder()
{
    return testDataFolder().getChildFile(DefaultSkinInstaller::kSkinName);
}

// A clean data folder with the default skin, and no picture held by the process's cache.
void freshDefaultSkin(SharedSkinImages& shared)
{
    editortest::clearDataFolder();
    ASSERT_TRUE(DefaultSkinInstaller::install(testDataFolder()));
    shared.releaseAllUnused();
}

// Dates the skin's pictures far back, so that their time and size alone identify them.
void settleSkinFiles()
{
    for (const auto& name : DefaultSkinInstaller::imageFileNames())
        ASSERT_TRUE(skinFolder().getChildFile(name).setLastModificationTime(juce::Time(2001, 0, 1, 0, 0)));
}

const juce::ImagePixelData* pixelsOf(const EditorRig& rig, int row)
{
    return rig.editor->getPanelControl(row)->getImage()->getPixelData();
}

::testing::AssertionResult samePixels(const juce::Image& expected, const juce::Image& actual)
{
    if (!expected.isValid() || !actual.isValid())
        return ::testing::AssertionFailure() << "invalid image";
    if (expected.getFormat() != actual.getFormat() || expected.getBounds() != actual.getBounds())
        return ::testing::AssertionFailure() << "other format or size";
    const juce::Image::BitmapData a(expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(actual, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.getLinePointer(y), b.getLinePointer(y), static_cast<size_t>(a.width * a.pixelStride)) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// The framework's decode of a file the test itself wrote (trusted input).
juce::Image frameworkDecode(const juce::File& file)
{
    juce::FileInputStream in(file);
    return juce::PNGImageFormat().decodeImage(in);
}

// A ZEL3 skin "Plain" whose eighteen pictures are one 8 x 8 grey square, named by "Gui.ini".
void writePlainSkin()
{
    testDataFolder().getChildFile("Plain.zel3skin").replaceWithText("; plain\r\n");
    juce::Image square(juce::Image::RGB, 8, 8, true);
    square.clear(square.getBounds(), juce::Colour(0xFF606060u));
    for (const auto& name : DefaultSkinInstaller::imageFileNames())
        editortest::writePng(testDataFolder().getChildFile("Plain").getChildFile(name), square);
    testDataFolder().getChildFile("Gui.ini").replaceWithText("Skin = \"Plain.zel3skin\"\r\nBackground = \"\"\r\n");
}

// A 10 x 630 strip of one colour, its image data stored without compression: the file's size
// depends only on the picture's size.
void writeSolidStrip(const juce::File& file, int r, int g, int b)
{
    pngtest::Bytes raw;
    for (int y = 0; y < 630; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < 10; ++x)
        {
            raw.push_back(static_cast<unsigned char>(r));
            raw.push_back(static_cast<unsigned char>(g));
            raw.push_back(static_cast<unsigned char>(b));
        }
    }
    const pngtest::Bytes png = pngtest::pngOf(pngtest::header(10, 630, 8, 2), pngtest::deflated(raw, 0));
    file.deleteFile();
    file.replaceWithData(png.data(), png.size());
}

// The rows of the panel table whose strips are the same file content in the default skin.
constexpr int kBigKnobRows[] = { 2, 3, 4, 5, 6, 7 };      // kb02d .. kb07d
constexpr int kSmallKnobRows[] = { 11, 12, 13 };          // skb01 .. skb03
} // namespace

TEST(SharedSkinImages, TwoInstancesShareOneDecodeOfEachDistinctPicture)
{
    juce::SharedResourcePointer<SharedSkinImages> shared;
    freshDefaultSkin(*shared);
    const auto before = shared->getStatistics();

    EditorRig first(false);
    first.open();
    EditorRig second(false);
    second.open();

    // 18 files; kb02d..kb07d are one content and skb01..skb03 another: 18 - 5 - 2 = 11
    const auto after = shared->getStatistics();
    EXPECT_EQ(after.decodes - before.decodes, 11);
    EXPECT_EQ(after.pictures, 11);

    for (int row = 0; row < kPanelControlCount; ++row)
    {
        SCOPED_TRACE(kPanelControls[row].image);
        ASSERT_NE(pixelsOf(first, row), nullptr);
        EXPECT_EQ(pixelsOf(first, row), pixelsOf(second, row));
        // the shared picture is what a fresh decode of the file gives
        EXPECT_TRUE(samePixels(SkinImageReader::read(skinFolder().getChildFile(kPanelControls[row].image)),
                               *first.editor->getPanelControl(row)->getImage()));
    }
    for (int row : kBigKnobRows)
        EXPECT_EQ(pixelsOf(first, row), pixelsOf(first, kBigKnobRows[0])) << kPanelControls[row].image;
    for (int row : kSmallKnobRows)
        EXPECT_EQ(pixelsOf(first, row), pixelsOf(first, kSmallKnobRows[0])) << kPanelControls[row].image;
    EXPECT_NE(pixelsOf(first, 8), pixelsOf(first, 2)) << "kb08d is a picture of its own";
}

TEST(SharedSkinImages, AWindowOpenedAgainDecodesNothingAndReadsNoUnchangedFile)
{
    juce::SharedResourcePointer<SharedSkinImages> shared;
    freshDefaultSkin(*shared);
    settleSkinFiles();

    EditorRig rig(false);
    rig.open();
    const juce::ImagePixelData* cutoff = pixelsOf(rig, 3);
    rig.close();
    const auto closed = shared->getStatistics();
    EXPECT_EQ(closed.pictures, 11) << "the last window's pictures stay";

    rig.open();
    const auto reopened = shared->getStatistics();
    EXPECT_EQ(reopened.decodes, closed.decodes);
    EXPECT_EQ(reopened.fileReads, closed.fileReads);
    EXPECT_EQ(pixelsOf(rig, 3), cutoff);
}

TEST(SharedSkinImages, AFileChangedOnDiskIsReadAgainByTheNextWindow)
{
    enum Change
    {
        kSettledTimes,   // the old and the new file have distinct modification times from long ago
        kJustWritten,    // the file changes within moments of being read
        kSameSizeAndTime // rewritten within one tick of the file system's clock: same time, same size
    };
    for (const Change change : { kSettledTimes, kJustWritten, kSameSizeAndTime })
    {
        SCOPED_TRACE(change);
        juce::SharedResourcePointer<SharedSkinImages> shared;
        freshDefaultSkin(*shared);
        if (change == kSettledTimes)
            settleSkinFiles();
        const juce::File strip = skinFolder().getChildFile("kb03d.png");
        // a time not yet past: whatever the machine's speed, the file cannot have settled
        const juce::Time tick = juce::Time::getCurrentTime() + juce::RelativeTime::hours(1);
        if (change == kSameSizeAndTime)
        {
            writeSolidStrip(strip, 0xFF, 0x20, 0x20);
            ASSERT_TRUE(strip.setLastModificationTime(tick));
        }
        const juce::Image original = frameworkDecode(strip);

        EditorRig first(false);
        first.open();
        if (change == kSameSizeAndTime)
        {
            const auto size = strip.getSize();
            writeSolidStrip(strip, 0x20, 0x20, 0xFF);
            ASSERT_EQ(strip.getSize(), size);
            ASSERT_TRUE(strip.setLastModificationTime(tick));
        }
        else
        {
            editortest::writePng(strip, editortest::fixtureStrip(3, 100, 100, 63));
        }
        if (change == kSettledTimes)
        {
            ASSERT_TRUE(strip.setLastModificationTime(juce::Time(2002, 0, 1, 0, 0)));
        }

        EditorRig second(false);
        second.open();
        const juce::Image& changed = *second.editor->getPanelControl(3)->getImage();
        EXPECT_TRUE(samePixels(frameworkDecode(strip), changed));
        EXPECT_FALSE(samePixels(original, changed));
        // the open window keeps what it showed; the unchanged copies are still shared
        EXPECT_TRUE(samePixels(original, *first.editor->getPanelControl(3)->getImage()));
        EXPECT_EQ(pixelsOf(second, 2), pixelsOf(first, 2));
    }
}

TEST(SharedSkinImages, PrefetchedPicturesAreTheOnesGetGives)
{
    juce::SharedResourcePointer<SharedSkinImages> shared;
    freshDefaultSkin(*shared);
    const juce::File folder = testDataFolder().getChildFile("Loose");
    folder.createDirectory();
    const juce::File a = folder.getChildFile("a.png"), copy = folder.getChildFile("copy of a.png"),
                     b = folder.getChildFile("b.png"), damaged = folder.getChildFile("damaged.png"),
                     missing = folder.getChildFile("missing.png");
    editortest::writePng(a, editortest::fixtureStrip(1, 30, 20, 5));
    ASSERT_TRUE(a.copyFileTo(copy));
    editortest::writePng(b, editortest::fixtureStrip(2, 30, 20, 5));
    damaged.replaceWithText("not a picture");

    shared->beginWindow();
    const auto before = shared->getStatistics();
    shared->prefetch({ a, copy, b, damaged, missing, a });
    // a (and its copy), b and the damaged file: three decodes, side by side
    EXPECT_EQ(shared->getStatistics().decodes - before.decodes, 3);

    const auto prefetched = shared->getStatistics();
    const juce::Image fromA = shared->get(a), fromCopy = shared->get(copy), fromB = shared->get(b);
    EXPECT_EQ(shared->getStatistics().decodes, prefetched.decodes) << "nothing decoded again";
    EXPECT_EQ(fromA.getPixelData(), fromCopy.getPixelData());
    EXPECT_TRUE(samePixels(SkinImageReader::read(a), fromA));
    EXPECT_TRUE(samePixels(SkinImageReader::read(b), fromB));
    EXPECT_FALSE(shared->get(damaged).isValid());
    EXPECT_FALSE(shared->get(missing).isValid());
}

TEST(SharedSkinImages, PicturesNoWindowShowsAreLetGo)
{
    juce::SharedResourcePointer<SharedSkinImages> shared;
    freshDefaultSkin(*shared);

    // a picture changed on disk between two windows: the old one goes with the first window
    {
        EditorRig rig(false);
        rig.open();
        rig.close();
        editortest::writePng(skinFolder().getChildFile("kb08d.png"), editortest::fixtureStrip(8, 104, 104, 63));
        rig.open();
        EXPECT_EQ(shared->getStatistics().pictures, 11);
    }

    // the user moves to another skin: the default skin's pictures go when its last window closes
    EditorRig defaultWindow(false);
    defaultWindow.open();
    writePlainSkin();
    EditorRig plainWindow(false);
    plainWindow.open();
    EXPECT_EQ(shared->getStatistics().pictures, 11 + 1) << "both skins are shown";
    defaultWindow.close();
    EXPECT_EQ(shared->getStatistics().pictures, 1);
    plainWindow.close();
    EXPECT_EQ(shared->getStatistics().pictures, 1) << "the last window's pictures stay";
    shared->releaseAllUnused();
    EXPECT_EQ(shared->getStatistics().pictures, 0);
}

TEST(SharedSkinImages, NothingDrawsIntoTheSharedPictures)
{
    juce::SharedResourcePointer<SharedSkinImages> shared;
    freshDefaultSkin(*shared);
    EditorRig rig(false);
    auto& editor = rig.open();

    const int views[] = { 0, 1, 2, 3, 4, -1 };
    const juce::Point<int> sizes[] = { { 1131, 414 }, { 754, 276 }, { 1508, 552 }, { 1000, 366 }, { 377, 138 } };
    for (int view : views)
    {
        rig.processor->PatternKnob = static_cast<float>(view);
        for (const auto& size : sizes)
        {
            editor.setSize(size.x, size.y);
            editor.timerCallback();
            juce::Image target(juce::Image::RGB, size.x, size.y, true);
            juce::Graphics g(target);
            editor.paintEntireComponent(g, false);
        }
    }

    for (const auto& name : DefaultSkinInstaller::imageFileNames())
    {
        SCOPED_TRACE(name);
        const juce::File file = skinFolder().getChildFile(name);
        EXPECT_TRUE(samePixels(SkinImageReader::read(file), shared->get(file)));
    }
}

TEST(SharedSkinImages, DefaultSkinKnobsShowTheFrameworksDecodeOfTheirStrips)
{
    // At 1508 x 552 (two pixels per unit) a knob at a whole or half unit shows its 100 x 100 frame
    // pixel for pixel: where the strip is opaque, the window shows exactly the strip's pixel.
    juce::SharedResourcePointer<SharedSkinImages> shared;
    freshDefaultSkin(*shared);
    EditorRig rig(false, 1508, 552);
    auto& editor = rig.open();
    editor.timerCallback();
    const juce::Image window = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);

    const int rows[] = { 2, 4, 5, 6, 7, 8, 11, 12 };   // x times 2 is whole for these
    int compared = 0;
    for (int row : rows)
    {
        SCOPED_TRACE(kPanelControls[row].image);
        auto* control = editor.getPanelControl(row);
        const juce::Image strip = frameworkDecode(skinFolder().getChildFile(kPanelControls[row].image));
        const int frameWidth = strip.getWidth();
        const int frameHeight = strip.getHeight() / kPanelControls[row].frames;
        ASSERT_EQ(control->getBounds(),
                  juce::Rectangle<int>(static_cast<int>(kPanelControls[row].x * 2.0f),
                                       static_cast<int>(kPanelControls[row].y * 2.0f), frameWidth, frameHeight));
        const int frame = control->currentFrame();
        ASSERT_GE(frame, 0);
        for (int y = 0; y < frameHeight; y += 3)
        {
            for (int x = 0; x < frameWidth; x += 3)
            {
                const juce::Colour expected = strip.getPixelAt(x, frame * frameHeight + y);
                if (expected.getAlpha() != 255)
                    continue;
                const juce::Colour shown = window.getPixelAt(control->getX() + x, control->getY() + y);
                ASSERT_EQ(shown.getARGB() | 0xFF000000u, expected.getARGB()) << "at (" << x << ", " << y << ")";
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(SharedSkinImages, DamagedPicturesInASkinShowAsMissing)
{
    juce::SharedResourcePointer<SharedSkinImages> shared;
    editortest::clearDataFolder();
    shared->releaseAllUnused();

    // an intact fixture skin first: the background shows grey left of the views
    EditorRig intact(true, 754, 276);
    intact.open();
    const juce::Colour intactBackground = intact.editor->createComponentSnapshot({ 30, 200, 1, 1 }, true, 1.0f).getPixelAt(0, 0);
    EXPECT_EQ(intactBackground.getARGB(), 0xFF808080u);
    intact.close();

    const juce::File folder = skinFolder();
    auto bytesOf = [](const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData(block);
        return block;
    };
    {
        // background: one flipped bit in the middle of the image data
        juce::MemoryBlock png = bytesOf(folder.getChildFile("background.png"));
        static_cast<char*>(png.getData())[png.getSize() / 2] ^= 0x10;
        folder.getChildFile("background.png").replaceWithData(png.getData(), png.getSize());
        // overlay: cut in half
        juce::MemoryBlock overlay = bytesOf(folder.getChildFile("overlay.png"));
        folder.getChildFile("overlay.png").replaceWithData(overlay.getData(), overlay.getSize() / 2);
    }
    // a GIF, an empty file, a header announcing 30000 x 30000 pixels, a JPEG, each named .png
    const unsigned char gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                  0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 14, 2, 0x44, 0x01, 0, 0x3B };
    folder.getChildFile("kb03d.png").replaceWithData(gif, sizeof gif);
    folder.getChildFile("kb04d.png").deleteFile();
    ASSERT_TRUE(folder.getChildFile("kb04d.png").create().wasOk());   // zero bytes
    {
        juce::MemoryBlock png = bytesOf(folder.getChildFile("kb05d.png"));
        auto* header = static_cast<unsigned char*>(png.getData()) + 16;
        const unsigned char huge[8] = { 0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30 };
        std::memcpy(header, huge, 8);
        // the header chunk's check sum covers its type and data
        const auto c = static_cast<juce::uint32>(crc32(0, header - 4, 17));
        const unsigned char sum[4] = { static_cast<unsigned char>(c >> 24), static_cast<unsigned char>(c >> 16),
                                       static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c) };
        std::memcpy(header + 13, sum, 4);
        folder.getChildFile("kb05d.png").replaceWithData(png.getData(), png.getSize());
    }
    {
        juce::MemoryOutputStream jpeg;
        juce::JPEGImageFormat().writeImageToStream(editortest::fixtureStrip(6, 100, 100, 63), jpeg);
        folder.getChildFile("kb06d.png").replaceWithData(jpeg.getData(), jpeg.getDataSize());
    }

    EditorRig damaged(false, 754, 276);
    auto& editor = damaged.open();
    editor.timerCallback();
    for (int row : { 3, 4, 5, 6 })
        EXPECT_FALSE(editor.getPanelControl(row)->getImage()->isValid()) << kPanelControls[row].image;
    for (int row : { 2, 7 })
        EXPECT_TRUE(editor.getPanelControl(row)->getImage()->isValid()) << kPanelControls[row].image;
    const juce::Colour missing = editor.createComponentSnapshot({ 30, 200, 1, 1 }, true, 1.0f).getPixelAt(0, 0);
    EXPECT_EQ(missing.getARGB(), 0xFF000000u);
}
