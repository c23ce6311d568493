#pragma once

// A processor, a fixture skin in the test data folder and an editor built on it, as a host
// would open the window; plus mouse events built in the test.

#include "FixtureSkinPictures.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"
#include "TestDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace editortest
{
// The colour that marks frame k of fixture strip number `strip`.
inline juce::Colour frameColour(int strip, int k)
{
    return juce::Colour(static_cast<juce::uint8>(20 + strip * 15), static_cast<juce::uint8>(k * 4),
                        static_cast<juce::uint8>(255 - k * 4), static_cast<juce::uint8>(255));
}

// Writes a PNG.
inline void writePng(const juce::File& file, const juce::Image& image)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// A strip of `frames` frames of w x h pixels, frame k filled with frameColour(strip, k).
inline juce::Image fixtureStrip(int strip, int w, int h, int frames)
{
    juce::Image image(juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g(image);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour(frameColour(strip, k));
        g.fillRect(0, k * h, w, h);
    }
    return image;
}

// Frame sizes (pixels) of the fixture strips, by row of the built-in panel table.
struct FixtureSize
{
    int w, h;
};
inline FixtureSize fixtureFrameSize(int row)
{
    switch (row)
    {
        case 0: return { 48, 28 };     // waveform switch
        case 1: return { 100, 100 };   // view selector
        case 8: return { 120, 120 };   // volume
        case 9: return { 40, 48 };     // rocker
        case 10: return { 120, 80 };   // sticker
        case 11:
        case 12:
        case 13: return { 60, 60 };    // small knobs
        default: return { 100, 100 };  // the 63-frame knobs: 100 x 6300 pixels
    }
}

// Writes a ZEL3 skin "ZEL3-DevuvaZad-2" of fixture images (and optionally a "Gui.ini").
inline void writeFixtureSkin(const juce::File& dataFolder)
{
    dataFolder.createDirectory();
    dataFolder.getChildFile("ZEL3-DevuvaZad-2.zel3skin").replaceWithText("; fixture skin\r\n");
    const auto folder = dataFolder.getChildFile("ZEL3-DevuvaZad-2");
    folder.createDirectory();
    for (int i = 0; i < kPanelControlCount; ++i)
    {
        const auto size = fixtureFrameSize(i);
        writePng(folder.getChildFile(kPanelControls[i].image),
                 fixtureStrip(i, size.w, size.h, kPanelControls[i].frames));
    }
    juce::Image background(juce::Image::ARGB, 1508, 552, true);
    background.clear(background.getBounds(), juce::Colour(0xFF808080u));
    writePng(folder.getChildFile("background.png"), background);
    writePng(folder.getChildFile("overlay.png"), juce::Image(juce::Image::ARGB, 1508, 552, true));
    juce::Image keypad(juce::Image::ARGB, 2488, 532, true);
    keypad.clear(keypad.getBounds(), juce::Colour(0xFF202020u));
    writePng(folder.getChildFile("Switchboard_Back_x4.png"), keypad);
    juce::Image logo(juce::Image::ARGB, 200, 80, true);
    logo.clear(logo.getBounds(), juce::Colour(0xFFFFFFFFu));
    writePng(folder.getChildFile("ZEL3-Logo-White.png"), logo);
}

#ifdef ZEL3X_TEST_FIXTURES
// Puts the project's small ZEL2 token skin ("Fixture.skn", every kind of control) and its
// fixture pictures into the test data folder, with a "Gui.ini" that names it. False when the
// fixture is missing.
inline bool installZel2FixtureSkin(const juce::File& dataFolder)
{
    const juce::File fixture = juce::File(ZEL3X_TEST_FIXTURES).getChildFile("skins/Fixture.skn");
    if (!fixture.existsAsFile() || !fixture.copyFileTo(dataFolder.getChildFile("Fixture.skn")))
        return false;
    const auto images = dataFolder.getChildFile("fixture");
    int index = 0;
    for (const auto& picture : kFixtureSkinPictures)
        writePng(images.getChildFile(picture.name), fixtureStrip(index++, picture.w, picture.h, picture.frames));
    return dataFolder.getChildFile("Gui.ini").replaceWithText("Skin = \"Fixture.skn\"\r\n");
}
#endif

// Empties the test data folder (every test starts from a clean first start).
inline void clearDataFolder()
{
    testDataFolder().deleteRecursively();
    testDataFolder().createDirectory();
}

struct EditorRig
{
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;

    explicit EditorRig(bool fixtureSkin = true, int width = 0, int height = 0)
    {
        processor = std::make_unique<PluginProcessor>();
        processor->setRateAndBufferSizeDetails(44100.0, 512);
        processor->prepareToPlay(44100.0, 512);
        processor->uiWidth = width;
        processor->uiHeight = height;
        if (fixtureSkin)
            writeFixtureSkin(testDataFolder());
    }

    PluginEditor& open()
    {
        editor = std::make_unique<PluginEditor>(*processor);
        return *editor;
    }

    void close() { editor.reset(); }

    ~EditorRig()
    {
        editor.reset();
        processor.reset();
    }

    Synth303& synth() { return *processor->getSynth(); }
};

inline juce::MouseEvent mouseAt(juce::Component& c, float x, float y, juce::ModifierKeys mods, int clicks = 1,
                                bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, { x, y }, mods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                            { x, y }, now, clicks, dragged);
}

// One notch of the mouse wheel over the middle of a control, as the framework hands it on under
// X11 (50/256 per notch, up positive), with no button held. Every notch gets an event time of its
// own: a slider takes a second wheel event of the same time for a duplicate and ignores it.
inline void wheelNotch(juce::Component& c, bool up = true)
{
    static juce::int64 notches = 0;
    const juce::Time when(1000000 + 100 * ++notches);
    const juce::Point<float> middle(c.getWidth() * 0.5f, c.getHeight() * 0.5f);
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), middle, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, when, middle, when, 0, false);
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = (up ? 50.0f : -50.0f) / 256.0f;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    c.mouseWheelMove(e, wheel);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
}
