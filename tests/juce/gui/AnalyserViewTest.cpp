// The audio analyser page: markers, the Steps drag, step lines, the play cursor and Play Wave,
// Detect on square-wave files written here (WAV and AIFF), empty ranges, the help fade, the
// asynchronous file chooser (through a test double), dropped files, damaged files that change
// nothing, and the menu's Undo after every rewrite of a pattern by the analyser.
#include <gtest/gtest.h>

#include "CCustomDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternDisplay.h"
#include "CWaveformDisplay.h"
#include "MenuCommand.h"
#include "PluginEditor.h"
#include "Synth303.h"
#include "TestDataFolder.h"
#include "ViewMouseEvents.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using viewtest::mouseAt;

// A chooser that remembers the request and answers when the test says so.
struct FakeDialogs : FileDialogs
{
    void chooseFiles(const Request& request, ChooserCallback callback) override
    {
        lastRequest = request;
        pending = std::move(callback);
        ++calls;
    }
    void showMessageBox(const juce::String&, const juce::String&) override { ++messages; }

    Request lastRequest;
    ChooserCallback pending;
    int calls = 0;
    int messages = 0;
};

struct AnalyserRig
{
    explicit AnalyserRig(float s) : editor(processor), view(nullptr, &editor)
    {
        editor.setFileDialogs(&dialogs);
        view.setSequencer(processor.getSynth());
        view.setBounds(0, 0, static_cast<int>(622 * s), static_cast<int>(133 * s));
        view.setScale(s);
        pattern().setLength(16);
    }
    ~AnalyserRig() { editor.setFileDialogs(nullptr); }

    Pattern& pattern() { return processor.getSynth()->getCurrentPattern(); }

    void click(int x, int y)
    {
        view.mouseMove(mouseAt(view, x, y));
        view.mouseDown(mouseAt(view, x, y));
        view.mouseUp(mouseAt(view, x, y));
    }

    PluginProcessor processor;
    PluginEditor editor;
    FakeDialogs dialogs;
    CPatternAnalyzer view;
};

juce::File testFolder()
{
    static const juce::File folder = [] {
        auto f = testDocumentsFolder().getChildFile("analyser-audio");
        f.createDirectory();
        return f;
    }();
    return folder;
}

enum class Format
{
    wav,
    aiff
};

juce::File writeAudio(const juce::String& name, const std::vector<float>& samples, Format format = Format::wav,
                      double rate = 44100.0)
{
    const auto file = testFolder().getChildFile(name);
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (format == Format::wav)
        audioFormat = std::make_unique<juce::WavAudioFormat>();
    else
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    auto* stream = file.createOutputStream().release();
    std::unique_ptr<juce::AudioFormatWriter> writer(audioFormat->createWriterFor(stream, rate, 1, 16, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        ADD_FAILURE() << "no writer for " << name;
        return file;
    }
    const float* channels[1] = { samples.data() };
    writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size()));
    return file;
}

// A step of 11025 samples: a square wave of the period and amplitude (high half first) for
// soundLength samples, then silence.
void appendStep(std::vector<float>& out, int period, float amplitude, int soundLength)
{
    for (int j = 0; j < 11025; ++j)
        out.push_back(j < soundLength ? ((j % period) < period / 2 ? amplitude : -amplitude) : 0.0f);
}

// Six steps of 11025 samples (1.5 s at 44.1 kHz). Pitches: 44100 / period Hz as a MIDI note,
// truncated: 400 -> 110.25 Hz, 45.04 -> 45; 150 -> 294 Hz, 62.02 -> 62; 1000 -> 44.1 Hz,
// 29.18 -> 29; 250 -> 176.4 Hz, 53.18 -> 53; 600 -> 73.5 Hz, 38.02 -> 38.
// After normalising by the loudest (0.8) the 0.8 steps reach 1.0 (accented, above 0.5) and
// the 0.3 steps 0.375. Step 2 sounds through its last quarter: a slide.
std::vector<float> squareWavePattern()
{
    std::vector<float> samples;
    appendStep(samples, 400, 0.8f, 5600);    // 14 periods
    appendStep(samples, 400, 0.0f, 0);       // rest
    appendStep(samples, 150, 0.3f, 11025);   // the whole step
    appendStep(samples, 1000, 0.3f, 5000);   // 5 periods
    appendStep(samples, 250, 0.3f, 5500);    // 22 periods
    appendStep(samples, 600, 0.8f, 5400);    // 9 periods
    return samples;
}

struct StepExpectation
{
    int pitch;
    uint8_t flags;
};

void expectSteps(const Pattern& pattern, const std::vector<StepExpectation>& steps, const char* what)
{
    ASSERT_EQ(pattern.getLength(), static_cast<int>(steps.size())) << what;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ(pattern.steps[i].pitch, steps[i].pitch) << what << " step " << i;
        EXPECT_EQ(pattern.steps[i].flags, steps[i].flags) << what << " step " << i;
    }
}

// Pixels of the step-line colour (#96FFFFFF on black: grey 150) in one row.
std::vector<int> greyColumns(const juce::Image& image, int y, int fromX)
{
    std::vector<int> xs;
    for (int x = fromX; x < image.getWidth(); ++x)
    {
        const auto c = image.getPixelAt(x, y);
        if (std::abs(c.getRed() - 150) <= 3 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue())
            xs.push_back(x);
    }
    return xs;
}

bool isMarkerColour(juce::Colour c)
{
    return c.getRed() == 255 && c.getGreen() == 0x64 && c.getBlue() == 0;
}

int markerPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isMarkerColour(image.getPixelAt(x, y)))
                ++count;
    return count;
}

// Pixels of the page's text colour (red DC, green E6, blue FF, nearly opaque; bluer than the
// grey and white lines) in a rectangle.
int inkPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getBlue() > 200 && c.getRed() > 150 && c.getBlue() - c.getRed() >= 25)
                ++count;
        }
    return count;
}
}

// ---------------------------------------------------------------- layout and ticks

TEST(AnalyserView, ButtonsAndInitialState)
{
    AnalyserRig rig(1.0f);
    struct Expected
    {
        int id;
        const char* caption;
        float x, y;
    };
    const Expected expected[] = { { 100, "Play Wave", 4, 5 }, { 101, "Play Pattern", 4, 26 }, { 102, "Detect", 4, 47 },
                                  { 103, "Help", 4, 68 },      { 106, "Load", 4, 89 },          { 107, "Steps 16", 5, 110 } };
    ASSERT_EQ(rig.view.count, 6);
    for (int i = 0; i < 6; ++i)
    {
        const auto& c = rig.view.controls[i];
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_STREQ(c.text, expected[i].caption);
        EXPECT_EQ(c.kind, kControlButton);
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        EXPECT_EQ(c.width, 90.0f);
        EXPECT_EQ(c.height, 18.0f);
    }
    EXPECT_EQ(rig.view.leftMarker, 0.0f);
    EXPECT_EQ(rig.view.rightMarker, 1.0f);
    EXPECT_EQ(rig.view.helpShown, 0);
    EXPECT_EQ(rig.view.positionSet, 0);
    EXPECT_EQ(rig.view.folder, testDataFolder().getChildFile("Audio Patterns"));
}

TEST(AnalyserView, TickCaptions)
{
    AnalyserRig rig(1.0f);
    rig.pattern().setLength(23);
    rig.processor.analyserPlayback = 1;
    rig.processor.getSynth()->setRunning(1);
    rig.view.tick(false);   // hidden: nothing changes
    EXPECT_STREQ(rig.view.findControl(107)->text, "Steps 16");

    rig.view.tick(true);
    EXPECT_STREQ(rig.view.findControl(100)->text, "Stop Wave");
    EXPECT_STREQ(rig.view.findControl(101)->text, "Stop Pattern");
    EXPECT_STREQ(rig.view.findControl(107)->text, "Steps 23");
    EXPECT_EQ(rig.view.frameCounter, 1);

    rig.processor.analyserPlayback = 0;
    rig.processor.getSynth()->setRunning(0);
    rig.view.tick(true);
    EXPECT_STREQ(rig.view.findControl(100)->text, "Play Wave");
    EXPECT_STREQ(rig.view.findControl(101)->text, "Play Pattern");
}

// ---------------------------------------------------------------- markers and steps

TEST(AnalyserView, MarkerDrags)
{
    struct Case
    {
        float s;
        juce::Point<int> leftHandle, rightHandle, besideLeft;
        int xHalf;           // pixel whose fraction is worked out below
        float half;          // (xHalf - e) / f
        int xQuarter;
        float quarter;
        int xEnd;            // at or past the right end of the wave
    };
    // scale 1: e 105, f 622 - 105 - 5 = 512, H 133: left handle x 105..112, right handle
    // x 609..616 (617 - 8), bottom rows 125..132.
    // scale 1.5: e 157.5, f 933 - 157.5 - 5 = 770.5, H 199: left handle 157..164, right
    // handle 920..927 (trunc(928 - 8)), rows 191..198.
    const Case cases[] = {
        { 1.0f, { 108, 128 }, { 612, 128 }, { 113, 128 }, 361, 0.5f, 233, 0.25f, 617 },
        { 1.5f, { 160, 195 }, { 924, 195 }, { 166, 195 }, 543, 385.5f / 770.5f, 350, 192.5f / 770.5f, 928 },
    };
    for (const auto& c : cases)
    {
        AnalyserRig rig(c.s);
        auto& v = rig.view;

        v.mouseDown(mouseAt(v, c.besideLeft.x, c.besideLeft.y));
        EXPECT_EQ(v.pressedId, 203) << "beside the handle is a position press";
        v.mouseUp(mouseAt(v, c.besideLeft.x, c.besideLeft.y));

        // left marker to the middle: the right one stays
        v.mouseDown(mouseAt(v, c.leftHandle.x, c.leftHandle.y));
        ASSERT_EQ(v.pressedId, 200);
        v.mouseDrag(mouseAt(v, c.xHalf, c.leftHandle.y));
        EXPECT_FLOAT_EQ(v.leftMarker, c.half);
        EXPECT_EQ(v.rightMarker, 1.0f);
        v.mouseUp(mouseAt(v, c.xHalf, c.leftHandle.y));
        EXPECT_EQ(v.pressedId, -1);

        // the right marker cannot pass left of the left one
        v.mouseDown(mouseAt(v, c.rightHandle.x, c.rightHandle.y));
        ASSERT_EQ(v.pressedId, 201);
        v.mouseDrag(mouseAt(v, c.xQuarter, c.rightHandle.y));
        EXPECT_FLOAT_EQ(v.rightMarker, c.half);
        v.mouseDrag(mouseAt(v, c.xEnd + 300, c.rightHandle.y));
        EXPECT_EQ(v.rightMarker, 1.0f);
        v.mouseDrag(mouseAt(v, c.xHalf + (c.xEnd - c.xHalf) / 2, c.rightHandle.y));
        const float threeQuarters = v.rightMarker;
        EXPECT_GT(threeQuarters, c.half);
        EXPECT_LT(threeQuarters, 1.0f);
        v.mouseUp(mouseAt(v, 0, 0));

        // the left marker pushes the right one along
        v.leftMarker = 0.0f;
        v.mouseDown(mouseAt(v, c.leftHandle.x, c.leftHandle.y));
        ASSERT_EQ(v.pressedId, 200);
        v.mouseDrag(mouseAt(v, c.xEnd, c.leftHandle.y));
        EXPECT_FLOAT_EQ(v.leftMarker, 1.0f);
        EXPECT_FLOAT_EQ(v.rightMarker, 1.0f);
        v.mouseDrag(mouseAt(v, c.xEnd + 500, c.leftHandle.y));
        EXPECT_EQ(v.leftMarker, 1.0f);
        v.mouseDrag(mouseAt(v, c.xQuarter, c.leftHandle.y));
        EXPECT_FLOAT_EQ(v.leftMarker, c.quarter);
        EXPECT_FLOAT_EQ(v.rightMarker, 1.0f);
        v.mouseDrag(mouseAt(v, -40, c.leftHandle.y));
        EXPECT_EQ(v.leftMarker, 0.0f);
        v.mouseUp(mouseAt(v, 0, 0));
    }
}

TEST(AnalyserView, MarkersAtTheSamePlaceTakeTheLeftHandleFirst)
{
    AnalyserRig rig(1.0f);
    rig.view.leftMarker = 0.5f;
    rig.view.rightMarker = 0.5f;   // both at x 361
    rig.view.mouseDown(mouseAt(rig.view, 362, 128));
    EXPECT_EQ(rig.view.pressedId, 200);   // 361..368
    rig.view.mouseUp(mouseAt(rig.view, 362, 128));
    rig.view.mouseDown(mouseAt(rig.view, 355, 128));
    EXPECT_EQ(rig.view.pressedId, 201);   // 353..360
}

TEST(AnalyserView, StepsDragAndLimits)
{
    struct Case
    {
        float s;
        int startLength;
        int pressX, pressY;
        int dy;
        int length;
    };
    // Steps button: x 5..96, y 110..129 units; 4 pixels a step at any scale, upward
    // lengthening; truncate(start - round(dy) x 0.25), held to 1..64.
    const Case cases[] = {
        { 1.0f, 16, 50, 118, -40, 26 },  { 1.0f, 16, 50, 118, 3, 15 },     { 1.0f, 16, 50, 118, -1, 16 },
        { 1.0f, 16, 50, 118, -4, 17 },   { 1.0f, 16, 50, 118, 4, 15 },     { 1.0f, 16, 50, 118, 5, 14 },
        { 1.0f, 16, 50, 118, -1000, 64 }, { 1.0f, 16, 50, 118, 1000, 1 },  { 1.0f, 8, 50, 118, -40, 18 },
        { 1.0f, 64, 50, 118, -8, 64 },   { 1.0f, 1, 50, 118, 8, 1 },       { 1.5f, 16, 75, 177, -40, 26 },
        { 1.5f, 16, 75, 177, 60, 1 },    { 1.5f, 3, 75, 177, -12, 6 },
    };
    for (const auto& c : cases)
    {
        AnalyserRig rig(c.s);
        rig.pattern().setLength(c.startLength);
        rig.pattern().setShuffle(5);
        rig.pattern().setTriplet(true);
        rig.view.mouseDown(mouseAt(rig.view, c.pressX, c.pressY));
        ASSERT_EQ(rig.view.pressedId, 107);
        EXPECT_EQ(rig.view.dragStartLength, c.startLength);
        rig.view.mouseDrag(mouseAt(rig.view, c.pressX, c.pressY + c.dy));
        EXPECT_EQ(rig.pattern().getLength(), c.length) << "dy " << c.dy << " scale " << c.s;
        EXPECT_EQ(rig.pattern().getShuffle(), 5);
        EXPECT_TRUE(rig.pattern().isTriplet());
        rig.view.mouseUp(mouseAt(rig.view, c.pressX, c.pressY + c.dy));
    }
}

// ---------------------------------------------------------------- drawing

TEST(AnalyserView, NoWaveLoadedBeforeALoad)
{
    for (const float s : { 1.0f, 1.5f })
    {
        AnalyserRig rig(s);
        EXPECT_FALSE(rig.view.hasWave());
        const int h = rig.view.getHeight();
        const int e = static_cast<int>(105 * s);
        const juce::Rectangle<int> middle(e + 10, h / 2 - static_cast<int>(12 * s), rig.view.getWidth() - e - 20,
                                          static_cast<int>(24 * s));
        const auto before = viewtest::snapshot(rig.view);
        EXPECT_GT(inkPixels(before, middle), 40) << "scale " << s;
        // the text is centred: its ink lies on both sides of the wave area's middle
        const int centre = e + (rig.view.getWidth() - e - 5) / 2;
        EXPECT_GT(inkPixels(before, middle.withRight(centre)), 15);
        EXPECT_GT(inkPixels(before, middle.withLeft(centre)), 15);

        rig.view.loadAndDetect(writeAudio("silence.wav", std::vector<float>(44100, 0.0f)));
        EXPECT_TRUE(rig.view.hasWave());
        EXPECT_EQ(inkPixels(viewtest::snapshot(rig.view), middle), 0) << "scale " << s;
    }
}

TEST(AnalyserView, StepLinesForTheLength)
{
    struct Case
    {
        float s;
        int length;
        float left, right;
        int row;
        std::vector<int> grey;   // step lines not hidden under a marker
        int leftX, rightX;       // markers
    };
    // scale 1: e 105, f 512; lines at trunc(i (R - L) / len + L), rows 50..82.
    // scale 1.5: e 157.5, f 770.5; 16 lines from L 157.5 to R 928 at 48.15625 pixels:
    // 205.66, 253.81, 301.97, ... 879.84; rows 75..123 (row 90 clear of the centre line at 99.5).
    const Case cases[] = {
        { 1.0f, 16, 0.0f, 1.0f, 55,
          { 137, 169, 201, 233, 265, 297, 329, 361, 393, 425, 457, 489, 521, 553, 585 }, 105, 617 },
        { 1.0f, 5, 0.25f, 0.75f, 55, { 284, 335, 386, 437 }, 233, 489 },   // 51.2 apart from 233
        { 1.0f, 1, 0.0f, 1.0f, 55, {}, 105, 617 },
        { 1.5f, 16, 0.0f, 1.0f, 90,
          { 205, 253, 301, 350, 398, 446, 494, 542, 590, 639, 687, 735, 783, 831, 879 }, 157, 928 },
    };
    for (const auto& c : cases)
    {
        AnalyserRig rig(c.s);
        rig.view.loadAndDetect(writeAudio("silence-lines.wav", std::vector<float>(44100, 0.0f)));
        rig.pattern().setLength(c.length);
        rig.view.leftMarker = c.left;
        rig.view.rightMarker = c.right;
        const auto image = viewtest::snapshot(rig.view);
        EXPECT_EQ(greyColumns(image, c.row, static_cast<int>(105 * c.s)), c.grey)
            << "length " << c.length << " scale " << c.s;
        EXPECT_TRUE(isMarkerColour(image.getPixelAt(c.leftX, c.row)));
        EXPECT_TRUE(isMarkerColour(image.getPixelAt(c.rightX, c.row)));
        // the lines stop 50 units from the top and the bottom
        const int top = static_cast<int>(50 * c.s);
        const int bottom = rig.view.getHeight() - top;
        if (!c.grey.empty())
        {
            EXPECT_FALSE(greyColumns(image, top, c.grey[0]).empty());
            EXPECT_TRUE(greyColumns(image, top - 1, static_cast<int>(105 * c.s)).empty());
            EXPECT_FALSE(greyColumns(image, bottom - 1, c.grey[0]).empty());
            EXPECT_TRUE(greyColumns(image, bottom + 1, static_cast<int>(105 * c.s)).empty());
        }
        // handles: the left one right of its line, the right one left of it, in the bottom rows
        const int h = rig.view.getHeight();
        const int w = rig.view.getWidth();
        EXPECT_GT(markerPixels(image, { c.leftX + 1, h - 8, 7, 8 }), 20);
        EXPECT_EQ(markerPixels(image, { c.leftX - 8, h - 8, 8, 8 }), 0);
        EXPECT_GT(markerPixels(image, { c.rightX - 8, h - 8, 8, 8 }), 20);
        EXPECT_EQ(markerPixels(image, { c.rightX + 1, h - 8, std::min(8, w - c.rightX - 1), 8 }), 0);
    }
}

TEST(AnalyserView, ShortFileFillsTheWaveArea)
{
    // 100 samples of 0.5 over 512 columns: each column shows at least one sample; the bars
    // reach 0.5 x 50 = 25 pixels each side of the middle (66.5), rows 42..90.
    AnalyserRig rig(1.0f);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("short.wav", std::vector<float>(100, 0.5f))));
    const auto image = viewtest::snapshot(rig.view);
    for (const int x : { 106, 300, 616 })
    {
        EXPECT_EQ(image.getPixelAt(x, 45).getARGB(), 0xFF9AA2B4u) << "x " << x;
        EXPECT_EQ(image.getPixelAt(x, 95).getARGB(), 0xFF000000u) << "x " << x;
    }

    // a single sample too
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("one.wav", std::vector<float>(1, 0.5f))));
    const auto one = viewtest::snapshot(rig.view);
    EXPECT_EQ(one.getPixelAt(616, 45).getARGB(), 0xFF9AA2B4u);
}

TEST(AnalyserView, EmptyAndSilentFilesDrawAndDetect)
{
    AnalyserRig rig(1.5f);
    // a file with no samples is a failed load: nothing to show, and the pattern stays
    Pattern before;
    before.copyFrom(rig.pattern());
    EXPECT_FALSE(rig.view.loadAndDetect(writeAudio("empty.wav", {})));
    EXPECT_FALSE(rig.view.hasWave());
    viewtest::snapshot(rig.view);
    EXPECT_EQ(std::memcmp(&before, &rig.pattern(), sizeof(Pattern)), 0);

    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("silence-1s.wav", std::vector<float>(44100, 0.0f))));
    rig.view.leftMarker = 0.3f;
    rig.view.rightMarker = 0.3f;
    viewtest::snapshot(rig.view);
    rig.view.detect();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(rig.pattern().steps[k].flags & kStepGate, 0);
}

// ---------------------------------------------------------------- detection

TEST(AnalyserView, DetectSquareWaveFile)
{
    struct Case
    {
        Format format;
        float left, right;
        int length;
        std::vector<StepExpectation> steps;
    };
    // setFromAnalysis: octave e = note / 12; e < 3 sets kStepDown, e > 3 kStepUp, e > 4 adds 12.
    // 45: e 3, pitch 9; 62: e 5, pitch 2 + 12, up; 29: e 2, pitch 5, down; 53: e 4, pitch 5,
    // up; 38: e 3, pitch 2; a rest is note 1: pitch 1, down, no gate.
    const std::vector<StepExpectation> whole = {
        { 9, kStepGate | kStepAccent }, { 1, kStepDown }, { 14, kStepGate | kStepUp | kStepSlide },
        { 5, kStepGate | kStepDown },   { 5, kStepGate | kStepUp }, { 2, kStepGate | kStepAccent },
    };
    // the second half (samples 33075..66149) as three steps: the same last three steps
    const std::vector<StepExpectation> secondHalf = {
        { 5, kStepGate | kStepDown }, { 5, kStepGate | kStepUp }, { 2, kStepGate | kStepAccent },
    };
    const Case cases[] = {
        { Format::wav, 0.0f, 1.0f, 6, whole },
        { Format::aiff, 0.0f, 1.0f, 6, whole },
        { Format::wav, 0.5f, 1.0f, 3, secondHalf },
    };
    for (const auto& c : cases)
    {
        AnalyserRig rig(1.0f);
        const auto file = writeAudio(c.format == Format::wav ? "square.wav" : "square.aif", squareWavePattern(), c.format);
        rig.pattern().setLength(c.length);
        rig.view.leftMarker = c.left;
        rig.view.rightMarker = c.right;
        ASSERT_TRUE(rig.view.loadAndDetect(file));
        EXPECT_EQ(rig.processor.analyserFileLength, 66150);
        expectSteps(rig.pattern(), c.steps, c.format == Format::wav ? "wav" : "aiff");
    }
}

// A test loop of sixteen sine tones in tune, at the MIDI notes 36 to 51, one per step of
// 8000 samples at 44.1 kHz (the same duration at other rates), each sounding for 5/8 of its
// step (its last quarter silent: no slide). Every tone reads back as its own note, whatever
// the file's sample rate: notes 36..47 are octave 3 (pitch 0..11, no octave flag), 48..51
// octave 4 (pitch 0..3 with kStepUp). Detect scales the loudest sample to 1, so the equally
// loud tones are all accented. (Measured against 44.1 kHz, a 48 kHz recording read about a
// semitone and a half sharp, a 96 kHz one an octave and a half.)
TEST(AnalyserView, TonesInTuneDetectAsTheirNotesAtTheFilesRate)
{
    const double pi = 3.14159265358979323846;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const int step = static_cast<int>(8000.0 * rate / 44100.0);
        const int sounding = step * 5 / 8;
        std::vector<float> samples(static_cast<size_t>(16 * step), 0.0f);
        for (int k = 0; k < 16; ++k)
        {
            const double hz = 8.175798915636872 * std::pow(2.0, (36 + k) / 12.0);
            for (int j = 0; j < sounding; ++j)
                samples[static_cast<size_t>(k * step + j)] = static_cast<float>(0.4 * std::sin(2.0 * pi * hz * j / rate));
        }
        AnalyserRig rig(1.0f);
        rig.pattern().setLength(16);
        ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("tones-in-tune.wav", samples, Format::wav, rate)));
        std::vector<StepExpectation> expected;
        for (int k = 0; k < 16; ++k)
            expected.push_back({ k % 12, static_cast<uint8_t>(kStepGate | kStepAccent | (k >= 12 ? kStepUp : 0)) });
        expectSteps(rig.pattern(), expected, "tones in tune");
    }
}

// A file over ten minutes at its own rate (600,001 samples at 1000 Hz) is refused: the
// loaded wave and the pattern stay, and the status line says why.
TEST(AnalyserView, FileOverTenMinutesIsRefusedWithAMessage)
{
    AnalyserRig rig(1.0f);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("square-before-long.wav", squareWavePattern())));
    const auto longFile = testFolder().getChildFile("long.wav");
    {
        longFile.deleteFile();
        auto* stream = longFile.createOutputStream().release();
        std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(stream, 1000.0, 1, 8, {}, 0));
        ASSERT_NE(writer, nullptr);
        const std::vector<float> silence(600001, 0.0f);
        const float* channels[1] = { silence.data() };
        writer->writeFromFloatArrays(channels, 1, 600001);
    }
    Pattern before;
    before.copyFrom(rig.pattern());

    EXPECT_FALSE(rig.view.loadAndDetect(longFile));
    EXPECT_EQ(rig.processor.analyserFileLength, 66150);
    EXPECT_TRUE(rig.view.hasWave());
    EXPECT_EQ(std::memcmp(&before, &rig.pattern(), sizeof(Pattern)), 0);
    EXPECT_EQ(rig.editor.getInfoText(), "Over 10 minutes: long.wav");
    EXPECT_EQ(rig.editor.infoTicks, 50);
}

// The file the audio thread played before a load is freed by the view's next tick once a
// block has taken the new one over, whether the view is shown or not.
TEST(AnalyserView, TickGivesBackTheFileNoLongerPlayed)
{
    AnalyserRig rig(1.0f);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("played-first.wav", squareWavePattern())));
    rig.processor.processBlock(buffer, midi);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("played-next.wav", std::vector<float>(44100, 0.25f))));
    EXPECT_EQ(rig.processor.analyserFiles.filesHeld(), 2u);
    rig.view.tick(false);
    EXPECT_EQ(rig.processor.analyserFiles.filesHeld(), 2u);   // the last block may still read it
    rig.processor.processBlock(buffer, midi);
    rig.view.tick(false);
    EXPECT_EQ(rig.processor.analyserFiles.filesHeld(), 1u);
}

TEST(AnalyserView, DetectWithBothMarkersAtZeroGivesRests)
{
    for (const bool loaded : { true, false })
    {
        AnalyserRig rig(1.0f);
        if (loaded)
        {
            ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("square-rests.wav", squareWavePattern())));
        }
        for (int k = 0; k < Pattern::kMaxSteps; ++k)
        {
            rig.pattern().steps[k].pitch = 12;
            rig.pattern().steps[k].flags = kStepGate | kStepAccent | kStepSlide | kStepUp;
        }
        rig.pattern().setLength(16);
        rig.view.leftMarker = 0.0f;
        rig.view.rightMarker = 0.0f;
        rig.view.helpShown = 1;
        rig.view.detect();
        for (int k = 0; k < 16; ++k)
        {
            EXPECT_EQ(rig.pattern().steps[k].pitch, 1) << k;
            EXPECT_EQ(rig.pattern().steps[k].flags, kStepDown) << k;
        }
        // steps past the length are not touched
        EXPECT_EQ(rig.pattern().steps[16].pitch, 12);
        EXPECT_EQ(rig.pattern().getLength(), 16);
        EXPECT_EQ(rig.view.helpShown, 0);
    }
}

TEST(AnalyserView, DetectButtonRunsDetect)
{
    AnalyserRig rig(1.5f);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("square-button.wav", squareWavePattern())));
    rig.pattern().setLength(6);
    for (auto& step : rig.pattern().steps)
        step = PatternStep();
    rig.click(static_cast<int>(49 * 1.5f), static_cast<int>(56 * 1.5f));   // "Detect"
    EXPECT_EQ(rig.pattern().steps[0].pitch, 9);
    EXPECT_EQ(rig.pattern().steps[2].flags, kStepGate | kStepUp | kStepSlide);
}

TEST(AnalyserView, UnreadableFileLeavesTheViewAsItWas)
{
    AnalyserRig rig(1.0f);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("square-kept.wav", squareWavePattern())));
    const auto garbage = testFolder().getChildFile("garbage.wav");
    garbage.replaceWithText("this is not audio at all, only some words");
    Pattern before;
    before.copyFrom(rig.pattern());

    EXPECT_FALSE(rig.view.loadAndDetect(garbage));
    EXPECT_EQ(rig.processor.analyserFileLength, 66150);
    EXPECT_TRUE(rig.view.hasWave());
    EXPECT_EQ(std::memcmp(&before, &rig.pattern(), sizeof(Pattern)), 0);

    // before any load the page still shows that no wave is loaded
    AnalyserRig fresh(1.0f);
    EXPECT_FALSE(fresh.view.loadAndDetect(garbage));
    EXPECT_FALSE(fresh.view.hasWave());
}

// ---------------------------------------------------------------- playing

TEST(AnalyserView, PlayWaveFromAClickedPosition)
{
    struct Case
    {
        float s;
        int clickX, clickY;
        int position;   // truncate((x - e) / f x 44100)
        juce::Point<int> playWave, reserved, belowReserved;
        int dragX;
        int dragPosition;
    };
    // scale 1: (361 - 105) / 512 = 0.5 -> 22050; the reserved strip is x 368..431, y 0..15.
    // scale 1.5: (543 - 157.5) / 770.5 = 0.50032 -> 22064; strip x 552..647, y 0..23;
    // (350 - 157.5) / 770.5 = 0.24984 -> 11017.8.
    const Case cases[] = {
        { 1.0f, 361, 60, 22050, { 49, 14 }, { 400, 8 }, { 400, 16 }, 233, 11025 },
        { 1.5f, 543, 90, 22064, { 73, 21 }, { 600, 23 }, { 600, 24 }, 350, 11017 },
    };
    for (const auto& c : cases)
    {
        AnalyserRig rig(c.s);
        ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("square-play.wav", std::vector<float>(44100, 0.25f))));

        rig.view.mouseDown(mouseAt(rig.view, c.clickX, c.clickY));
        EXPECT_EQ(rig.view.pressedId, 203);
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), c.position);
        EXPECT_EQ(rig.view.positionSet, 1);
        rig.view.mouseUp(mouseAt(rig.view, c.clickX, c.clickY));

        rig.click(c.playWave.x, c.playWave.y);
        EXPECT_EQ(rig.processor.analyserPlayback, 1);
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), c.position);   // starts where clicked
        EXPECT_EQ(rig.view.positionSet, 0);

        rig.click(c.playWave.x, c.playWave.y);
        EXPECT_EQ(rig.processor.analyserPlayback, 0);
        rig.processor.analyserPlayPosition.seek(1234.0);
        rig.click(c.playWave.x, c.playWave.y);
        EXPECT_EQ(rig.processor.analyserPlayback, 1);
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), 0.0);   // no click since the last press

        // the strip at the top takes no position
        rig.view.mouseDown(mouseAt(rig.view, c.reserved.x, c.reserved.y));
        EXPECT_EQ(rig.view.pressedId, 202);
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), 0.0);
        rig.view.mouseUp(mouseAt(rig.view, c.reserved.x, c.reserved.y));
        rig.view.mouseDown(mouseAt(rig.view, c.belowReserved.x, c.belowReserved.y));
        EXPECT_EQ(rig.view.pressedId, 203);

        // dragging moves the position, held to the file
        rig.view.mouseDrag(mouseAt(rig.view, c.dragX, c.clickY));
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), c.dragPosition);
        rig.view.mouseDrag(mouseAt(rig.view, -100, c.clickY));
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), 0.0);
        rig.view.mouseDrag(mouseAt(rig.view, 5000, c.clickY));
        EXPECT_EQ(rig.processor.analyserPlayPosition.get(), 44100.0);
        rig.view.mouseUp(mouseAt(rig.view, 5000, c.clickY));
        EXPECT_EQ(rig.view.pressedId, -1);
    }
}

TEST(AnalyserView, PlayCursorIsDrawnAtThePosition)
{
    // position 11025 of 44100 at scale 1: x = trunc(11025 x 512 / 44100 + 105) = 233
    AnalyserRig rig(1.0f);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("silence-cursor.wav", std::vector<float>(44100, 0.0f))));
    rig.pattern().setLength(1);
    rig.processor.analyserPlayPosition.seek(11025.0);
    const auto image = viewtest::snapshot(rig.view);
    EXPECT_EQ(image.getPixelAt(233, 20).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(233, 110).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(234, 20).getARGB(), 0xFF000000u);
}

TEST(AnalyserView, PlayPatternTogglesTheSequencer)
{
    AnalyserRig rig(1.0f);
    rig.processor.captureIndex = 123;
    rig.click(49, 35);
    EXPECT_EQ(rig.processor.getSynth()->running, 1);
    EXPECT_EQ(rig.processor.captureIndex, 0);
    rig.click(49, 35);
    EXPECT_EQ(rig.processor.getSynth()->running, 0);
}

// ---------------------------------------------------------------- help

TEST(AnalyserView, HelpFadesIn)
{
    // Text k shows at h = clamp((counter - 5k) / 5, 0, 1); the counter is 0 on the first
    // paint after the switch and rises by one per paint. The first text ("Instructions") has
    // its baseline at 14 units; the others start at 2.5 x 14 units.
    for (const float s : { 1.0f, 1.5f })
    {
        AnalyserRig rig(s);
        const int e = static_cast<int>(105 * s);
        const int w = rig.view.getWidth();
        const int h = rig.view.getHeight();
        const juce::Rectangle<int> helpArea(e, 0, w - e, h);
        const juce::Rectangle<int> firstText(e, 0, w - e, static_cast<int>(20 * s));
        const juce::Rectangle<int> belowFirst(e, static_cast<int>(20 * s), w - e, h - static_cast<int>(20 * s));
        const auto paintWithCounter = [&rig](int counter)
        {
            while (rig.view.fadeCounter < counter)
                viewtest::snapshot(rig.view);
            EXPECT_EQ(rig.view.fadeCounter, counter);
            return viewtest::snapshot(rig.view);
        };

        rig.click(static_cast<int>(49 * s), static_cast<int>(77 * s));   // "Help"
        EXPECT_EQ(rig.view.helpShown, 1);
        const auto first = viewtest::snapshot(rig.view);
        EXPECT_EQ(rig.view.fadeCounter, 1);
        EXPECT_EQ(inkPixels(first, helpArea), 0) << "nothing shows on the first paint";

        const auto atFive = paintWithCounter(5);   // text 0 in place, the others not begun
        EXPECT_GT(inkPixels(atFive, firstText), 30) << "scale " << s;
        EXPECT_EQ(inkPixels(atFive, belowFirst), 0) << "scale " << s;

        const auto atTen = paintWithCounter(10);   // texts 0 and 1
        const auto atTwenty = paintWithCounter(20);   // all four
        EXPECT_GT(inkPixels(atTen, belowFirst), 30);
        EXPECT_GT(inkPixels(atTwenty, helpArea), inkPixels(atTen, helpArea) + 30);
        EXPECT_EQ(inkPixels(atTwenty, firstText), inkPixels(atFive, firstText));

        // switching it off and on starts the fade again
        rig.click(static_cast<int>(49 * s), static_cast<int>(77 * s));
        EXPECT_EQ(rig.view.helpShown, 0);
        viewtest::snapshot(rig.view);
        rig.click(static_cast<int>(49 * s), static_cast<int>(77 * s));
        viewtest::snapshot(rig.view);
        EXPECT_EQ(rig.view.fadeCounter, 1);
    }
}

// ---------------------------------------------------------------- files

TEST(AnalyserView, LoadThroughTheChooser)
{
    AnalyserRig rig(1.0f);
    const auto file = writeAudio("square-chosen.wav", squareWavePattern());
    rig.pattern().setLength(6);

    rig.click(49, 98);   // "Load"
    ASSERT_EQ(rig.dialogs.calls, 1);
    EXPECT_EQ(rig.dialogs.lastRequest.title, "Select Audio File...");
    EXPECT_EQ(rig.dialogs.lastRequest.filters, "*.wav;*.aif;*.mp3");
    EXPECT_EQ(rig.dialogs.lastRequest.mode, FileDialogs::Mode::openOne);
    EXPECT_EQ(rig.dialogs.lastRequest.startLocation, testDataFolder().getChildFile("Audio Patterns"));
    // nothing happens until the chooser answers
    EXPECT_FALSE(rig.view.hasWave());

    rig.dialogs.pending({ file });
    EXPECT_TRUE(rig.view.hasWave());
    EXPECT_EQ(rig.processor.analyserFileLength, 66150);
    EXPECT_EQ(rig.view.folder, file);
    EXPECT_EQ(rig.editor.lastChosenFile, file);
    EXPECT_EQ(rig.pattern().steps[0].pitch, 9);
    EXPECT_EQ(rig.pattern().steps[2].flags, kStepGate | kStepUp | kStepSlide);

    // the next chooser opens at the chosen file
    rig.click(49, 98);
    EXPECT_EQ(rig.dialogs.lastRequest.startLocation, file);
}

TEST(AnalyserView, CancelledChooserChangesNothing)
{
    AnalyserRig rig(1.0f);
    const auto folderBefore = rig.view.folder;
    rig.pattern().steps[0].pitch = 7;
    rig.click(49, 98);
    ASSERT_EQ(rig.dialogs.calls, 1);
    rig.dialogs.pending({});
    EXPECT_FALSE(rig.view.hasWave());
    EXPECT_EQ(rig.view.folder, folderBefore);
    EXPECT_EQ(rig.pattern().steps[0].pitch, 7);
}

TEST(AnalyserView, ChooserAnsweringAfterTheViewClosed)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    FakeDialogs dialogs;
    editor.setFileDialogs(&dialogs);
    {
        CPatternAnalyzer view(nullptr, &editor);
        view.setSequencer(processor.getSynth());
        view.setBounds(0, 0, 622, 133);
        view.mouseDown(mouseAt(view, 49, 98));
        view.mouseUp(mouseAt(view, 49, 98));
    }
    ASSERT_EQ(dialogs.calls, 1);
    dialogs.pending({ writeAudio("square-late.wav", squareWavePattern()) });
    EXPECT_EQ(processor.analyserFileLength, 0);
    editor.setFileDialogs(nullptr);
}

TEST(AnalyserView, DroppedFiles)
{
    AnalyserRig rig(1.0f);
    EXPECT_TRUE(rig.view.isInterestedInFileDrag({ "anything.txt" }));
    rig.pattern().setLength(6);
    rig.view.helpShown = 1;
    const auto file = writeAudio("square-dropped.wav", squareWavePattern());
    rig.view.filesDropped({ file.getFullPathName(), "/no/such/file.wav" }, 300, 60);
    EXPECT_EQ(rig.processor.analyserFileLength, 66150);
    EXPECT_EQ(rig.view.helpShown, 0);
    EXPECT_EQ(rig.pattern().steps[3].pitch, 5);
    EXPECT_EQ(rig.pattern().steps[3].flags, kStepGate | kStepDown);

    // nothing dropped, or a missing file: nothing changes
    rig.view.filesDropped({}, 0, 0);
    rig.view.filesDropped({ "/no/such/file.wav" }, 0, 0);
    EXPECT_EQ(rig.processor.analyserFileLength, 66150);
}

TEST(AnalyserView, Snapshot)
{
    // a recorded-looking bar: 16 steps of a decaying sawtooth at a few pitches
    std::vector<float> samples;
    const int periods[16] = { 400, 400, 300, 0, 400, 200, 267, 400, 400, 0, 300, 400, 225, 400, 0, 300 };
    for (int k = 0; k < 16; ++k)
        for (int j = 0; j < 5512; ++j)
        {
            if (periods[k] == 0 || j > 4000)
            {
                samples.push_back(0.0f);
                continue;
            }
            const float saw = 1.0f - 2.0f * static_cast<float>(j % periods[k]) / static_cast<float>(periods[k]);
            const float level = (k % 4 == 0 ? 0.8f : 0.5f) * std::exp(-static_cast<float>(j) / 1500.0f);
            samples.push_back(saw * level);
        }
    AnalyserRig rig(1.5f);
    ASSERT_TRUE(rig.view.loadAndDetect(writeAudio("snapshot.wav", samples)));
    rig.view.leftMarker = 0.05f;
    rig.view.rightMarker = 0.95f;
    rig.processor.analyserPlayPosition.seek(30000.0);
    rig.view.mouseMove(mouseAt(rig.view, 70, 60));
    rig.view.tick(true);
    rig.view.tick(true);
    viewtest::keepSnapshot(viewtest::snapshot(rig.view), "analyser");

    rig.view.helpShown = 1;
    for (int i = 0; i < 30; ++i)
        viewtest::snapshot(rig.view);
    viewtest::keepSnapshot(viewtest::snapshot(rig.view), "analyser-help");

    AnalyserRig empty(1.5f);
    viewtest::keepSnapshot(viewtest::snapshot(empty.view), "analyser-empty");
}

TEST(AnalyserView, InTheWindow)
{
    // the editor places the page at (66, 130, 622, 133) x scale and shows it for view 2
    PluginProcessor processor;
    PluginEditor editor(processor);
    editor.setSize(1131, 414);   // scale 1.5
    processor.PatternKnob = 2.0f;
    editor.timerCallback();
    auto* view = editor.getAnalyzerView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(99, 195, 933, 199));
    ASSERT_TRUE(view->loadAndDetect(writeAudio("square-window.wav", squareWavePattern())));
    editor.timerCallback();
    viewtest::keepSnapshot(viewtest::snapshot(editor), "window-analyser");

    processor.PatternKnob = -1.0f;
    editor.timerCallback();
    EXPECT_TRUE(editor.getPitchRollView()->isVisible());
    EXPECT_TRUE(editor.getScopeView()->isVisible());
    viewtest::keepSnapshot(viewtest::snapshot(editor), "window-pitch-roll");
}

// ---------------------------------------------------------------- failed loads and undo

namespace
{
// A mono 16-bit WAV file written byte by byte: a 44-byte header whose data chunk claims
// claimedSamples, then the samples the file really holds (fewer when it was cut short).
juce::File writeWavBytes(const juce::String& name, const std::vector<float>& held, uint32_t claimedSamples)
{
    juce::MemoryOutputStream out;
    const uint32_t dataBytes = claimedSamples * 2;
    out.write("RIFF", 4);
    out.writeInt(static_cast<int>(36 + dataBytes));
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    out.writeInt(16);
    out.writeShort(1);       // PCM
    out.writeShort(1);       // mono
    out.writeInt(44100);
    out.writeInt(88200);     // bytes a second
    out.writeShort(2);       // bytes a frame
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(static_cast<int>(dataBytes));
    for (const float v : held)
        out.writeShort(static_cast<short>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    const auto file = testFolder().getChildFile(name);
    EXPECT_TRUE(file.replaceWithData(out.getData(), out.getDataSize()));
    return file;
}

// One step of 8000 samples at 44.1 kHz per MIDI note: a sine tone of that note, amplitude
// 0.4, for the first 5000 samples, then silence (so no step slides).
std::vector<float> sineSteps(std::initializer_list<int> notes)
{
    const double pi = 3.14159265358979323846;
    std::vector<float> samples;
    for (const int note : notes)
    {
        const double hz = 8.175798915636872 * std::pow(2.0, note / 12.0);
        for (int j = 0; j < 8000; ++j)
            samples.push_back(j < 5000 ? static_cast<float>(0.4 * std::sin(2.0 * pi * hz * j / 44100.0)) : 0.0f);
    }
    return samples;
}

// A pattern that no detection gives back: every step different (flags the analyser never
// writes included), length 11, shuffle 37 and triplet on.
Pattern distinctPattern()
{
    Pattern p;
    p.initEmpty();
    for (int i = 0; i < Pattern::kMaxSteps; ++i)
    {
        p.steps[i].pitch = static_cast<int8_t>((7 * i) % 49 - 12);
        p.steps[i].flags = static_cast<uint8_t>((11 * i + 5) & 0x3F);
    }
    p.setLength(11);
    p.setShuffle(37);
    p.setTriplet(true);
    return p;
}

bool samePattern(const Pattern& a, const Pattern& b)
{
    return std::memcmp(&a, &b, sizeof(Pattern)) == 0;
}

// The editor with its own views at scale 1.5 (window 1131 x 414), the analyser page shown,
// pattern 37 current and set to distinctPattern(); choosers answered by the test.
struct WindowRig
{
    WindowRig() : editor(processor)
    {
        editor.setFileDialogs(&dialogs);
        editor.setSize(1131, 414);
        processor.PatternKnob = 2.0f;
        editor.timerCallback();
        synth().currentPattern = 37;
        synth().patternBank[37] = distinctPattern();
    }
    ~WindowRig() { editor.setFileDialogs(nullptr); }

    Synth303& synth() { return *processor.getSynth(); }
    CPatternAnalyzer& analyser() { return *editor.getAnalyzerView(); }
    CCustomDisplay& keypad() { return *editor.getClassicView(); }

    // A click on one of the analyser's buttons (layout units, x 49).
    void clickAnalyserButton(float unitsY)
    {
        auto& v = analyser();
        const int x = static_cast<int>(49 * 1.5f);
        const int y = static_cast<int>(unitsY * 1.5f);
        v.mouseMove(mouseAt(v, x, y));
        v.mouseDown(mouseAt(v, x, y));
        v.mouseUp(mouseAt(v, x, y));
    }
    void clickLoad() { clickAnalyserButton(98.0f); }
    void clickDetect() { clickAnalyserButton(56.0f); }

    // The Undo item of the option menu: its text and whether it can be chosen.
    std::pair<juce::String, bool> undoItem()
    {
        const auto menu = editor.buildOptionMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().itemID == kMenuUndo && it.getItem().subMenu == nullptr)
                return { it.getItem().text, it.getItem().isEnabled };
        return { "(none)", false };
    }

    PluginProcessor processor;
    PluginEditor editor;
    FakeDialogs dialogs;
};
}

// A file that cannot be read changes nothing, whichever way it comes in: the pattern and the
// loaded wave stay, no undo is stored (the menu's Undo stays greyed), and the status line
// says why for 50 ticks.
TEST(AnalyserView, DamagedFilesChangeNothingOnEveryPath)
{
    enum class Path { chooser, analyserDrop, keypadDrop };
    const struct { Path path; const char* name; } paths[] = {
        { Path::chooser, "chooser" }, { Path::analyserDrop, "drop on the analyser" }, { Path::keypadDrop, "drop on the keypad" },
    };
    const auto garbage = testFolder().getChildFile("damaged-garbage.wav");
    garbage.replaceWithText("RIFF but then only some words, no audio at all");
    const juce::File damaged[] = {
        garbage,
        writeWavBytes("damaged-no-samples.wav", {}, 0),          // a header and an empty data chunk
        writeWavBytes("damaged-cut-off.wav", {}, 44100),         // promises a second, holds nothing
    };
    const auto tones = writeAudio("tones-before-damage.wav", sineSteps({ 40, 45, 50, 43 }));
    for (const auto& path : paths)
        for (const auto& file : damaged)
        {
            SCOPED_TRACE(testing::Message() << path.name << ", " << file.getFileName());
            WindowRig rig;
            ASSERT_EQ(rig.processor.loadAnalyserAudioFile(tones.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
            ASSERT_EQ(rig.processor.analyserFileLength, 32000);
            const Pattern before = distinctPattern();

            switch (path.path)
            {
                case Path::chooser:
                    rig.clickLoad();
                    ASSERT_EQ(rig.dialogs.calls, 1);
                    rig.dialogs.pending({ file });
                    break;
                case Path::analyserDrop: rig.analyser().filesDropped({ file.getFullPathName() }, 300, 60); break;
                case Path::keypadDrop: rig.keypad().filesDropped({ file.getFullPathName() }, 10, 10); break;
            }

            EXPECT_TRUE(samePattern(rig.synth().patternBank[37], before));
            EXPECT_EQ(rig.processor.analyserFileLength, 32000);
            EXPECT_TRUE(rig.analyser().hasWave());
            EXPECT_EQ(rig.editor.getInfoText(), "Cannot read " + file.getFileName());
            EXPECT_EQ(rig.editor.infoTicks, 50);
            EXPECT_TRUE(rig.editor.getUndoActionName().isEmpty());
            EXPECT_EQ(rig.undoItem(), std::make_pair(juce::String("Undo"), false));
        }
}

// A file cut short (its header promises eight steps of tones, it holds four) is transcribed
// from the samples it holds: four steps at length 4, not rests. Notes 40, 45, 50, 43:
// 40 and 43 are octave 3 (pitch 4 and 7), 45 pitch 9, 50 octave 4 (pitch 2, up); the equally
// loud tones are all accented after Detect scales the loudest sample to 1.
TEST(AnalyserView, FileCutShortIsTranscribedFromTheSamplesItHolds)
{
    AnalyserRig rig(1.0f);
    rig.pattern().setLength(4);
    const auto file = writeWavBytes("tones-cut-short.wav", sineSteps({ 40, 45, 50, 43 }), 64000);
    rig.click(49, 98);   // "Load"
    ASSERT_EQ(rig.dialogs.calls, 1);
    rig.dialogs.pending({ file });
    EXPECT_EQ(rig.processor.analyserFileLength, 32000);
    EXPECT_TRUE(rig.view.hasWave());
    const uint8_t lit = kStepGate | kStepAccent;
    expectSteps(rig.pattern(), { { 4, lit }, { 9, lit }, { 2, static_cast<uint8_t>(lit | kStepUp) }, { 7, lit } }, "cut short");
    EXPECT_EQ(rig.editor.getUndoActionName(), "Detect Pattern");
}

// Every rewrite by the analyser stores undo first, and the menu's Undo gives back the pattern
// exactly: all 64 steps, length 11, shuffle 37 and triplet, in the slot it came from.
TEST(AnalyserView, UndoAfterEveryAnalyserRewriteBringsThePatternBack)
{
    enum class Rewrite { load, detect, analyserDrop, keypadDrop, keypadDropOfTwo, keypadDropAfterAPattern };
    const struct { Rewrite rewrite; const char* name; } cases[] = {
        { Rewrite::load, "Load" },
        { Rewrite::detect, "Detect" },
        { Rewrite::analyserDrop, "drop on the analyser" },
        { Rewrite::keypadDrop, "drop on the keypad" },
        { Rewrite::keypadDropOfTwo, "two audio files dropped on the keypad" },
        { Rewrite::keypadDropAfterAPattern, "a pattern file and then audio dropped on the keypad" },
    };
    const auto tones = writeAudio("tones-undo.wav", sineSteps({ 40, 45, 50, 43 }));
    const auto otherTones = writeAudio("tones-undo-other.wav", sineSteps({ 36, 48, 38, 41, 47 }));
    Pattern filePattern;
    filePattern.initEmpty();
    filePattern.setLength(3);
    const auto patternFile = testFolder().getChildFile("undo-first.pat");
    ASSERT_TRUE(filePattern.writeTextFile(patternFile.getFullPathName().toRawUTF8()));

    // the pattern set up: length 11 (bits 0..6), shuffle 37 (bits 8..15), triplet (bit 31)
    ASSERT_EQ(distinctPattern().header, 0x8000250Bu);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        const Pattern original = distinctPattern();
        const Pattern neighbour = rig.synth().patternBank[38];
        ASSERT_EQ(rig.undoItem(), std::make_pair(juce::String("Undo"), false));

        switch (c.rewrite)
        {
            case Rewrite::load:
                rig.clickLoad();
                ASSERT_EQ(rig.dialogs.calls, 1);
                rig.dialogs.pending({ tones });
                break;
            case Rewrite::detect:
                ASSERT_EQ(rig.processor.loadAnalyserAudioFile(tones.getFullPathName()), PluginProcessor::AnalyserLoad::loaded);
                ASSERT_TRUE(samePattern(rig.synth().patternBank[37], original));
                rig.clickDetect();
                break;
            case Rewrite::analyserDrop: rig.analyser().filesDropped({ tones.getFullPathName() }, 300, 60); break;
            case Rewrite::keypadDrop: rig.keypad().filesDropped({ tones.getFullPathName() }, 10, 10); break;
            case Rewrite::keypadDropOfTwo:
                rig.keypad().filesDropped({ tones.getFullPathName(), otherTones.getFullPathName() }, 10, 10);
                break;
            case Rewrite::keypadDropAfterAPattern:
                rig.keypad().filesDropped({ patternFile.getFullPathName(), tones.getFullPathName() }, 10, 10);
                break;
        }

        ASSERT_FALSE(samePattern(rig.synth().patternBank[37], original)) << "the analyser rewrote the pattern";
        EXPECT_EQ(rig.processor.analyserFileLength, c.rewrite == Rewrite::keypadDropOfTwo ? 40000 : 32000);
        EXPECT_EQ(rig.undoItem(), std::make_pair(juce::String("Undo Detect Pattern"), true));

        // another pattern is current when the user picks Undo: it goes back to slot 37
        rig.synth().currentPattern = 5;
        rig.editor.optionMenuClosed(kMenuUndo);
        EXPECT_TRUE(samePattern(rig.synth().patternBank[37], original));
        EXPECT_EQ(rig.synth().patternBank[37].header, 0x8000250Bu);
        EXPECT_TRUE(samePattern(rig.synth().patternBank[38], neighbour));
        EXPECT_EQ(rig.undoItem(), std::make_pair(juce::String("Undo"), false));
    }
}
