// Every text the vector-drawn views put on the panel arrives whole at every window size: the
// glyphs that reach the renderer are recorded text by text and compared with the texts the
// views mean to show, the kit's captions must lie inside their boxes, and no single-line text
// runs over the edge of its view. A pixel check shows the randomiser's root dial at the large
// size with the sharps of its "D#" and "G#" labels drawn.

#include "CAdvancedRandomView.h"
#include "CBitmapSlider.h"
#include "CPatchDisplay.h"
#include "CPatternAnalyzer.h"
#include "CPatternDigits.h"
#include "CPatternGridView.h"
#include "CPreferencesView.h"
#include "CSplashView.h"
#include "CWaveformDisplay.h"
#include "EditorRig.h"
#include "MyCustomDisplay.h"
#include "ViewTypeface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace editortest;

namespace
{
// One text as it reached the renderer: the glyphs of one drawing call (whitespace is never
// drawn), the font they were drawn with and where each glyph's origin landed, in pixels of the
// painted component.
struct DrawnText
{
    juce::Font font;
    std::vector<int> glyphs;
    std::vector<juce::Point<float>> origins;
};

// A graphics context that keeps the state of a real renderer (origin, clip, font) but draws
// nothing; it writes down every glyph. A text drawing call asks the context for its font before
// it draws its glyphs, and nothing asks for it between the glyphs of one text: that request
// separates the texts.
class GlyphRecorder : public juce::LowLevelGraphicsContext
{
public:
    explicit GlyphRecorder(juce::Rectangle<int> area)
        : image(juce::Image::ARGB, std::max(area.getWidth(), 1), std::max(area.getHeight(), 1), true),
          state(image)
    {
    }

    std::vector<DrawnText> texts;

    bool isVectorDevice() const override { return false; }
    void setOrigin(juce::Point<int> o) override
    {
        transform = juce::AffineTransform::translation(static_cast<float>(o.x), static_cast<float>(o.y))
                        .followedBy(transform);
        state.setOrigin(o);
    }
    void addTransform(const juce::AffineTransform& t) override
    {
        transform = t.followedBy(transform);
        state.addTransform(t);
    }
    float getPhysicalPixelScaleFactor() override { return state.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle(const juce::Rectangle<int>& r) override { return state.clipToRectangle(r); }
    bool clipToRectangleList(const juce::RectangleList<int>& r) override { return state.clipToRectangleList(r); }
    void excludeClipRectangle(const juce::Rectangle<int>& r) override { state.excludeClipRectangle(r); }
    void clipToPath(const juce::Path& p, const juce::AffineTransform& t) override { state.clipToPath(p, t); }
    void clipToImageAlpha(const juce::Image& i, const juce::AffineTransform& t) override
    {
        state.clipToImageAlpha(i, t);
    }
    bool clipRegionIntersects(const juce::Rectangle<int>& r) override { return state.clipRegionIntersects(r); }
    juce::Rectangle<int> getClipBounds() const override { return state.getClipBounds(); }
    bool isClipEmpty() const override { return state.isClipEmpty(); }
    void saveState() override
    {
        saved.push_back(transform);
        state.saveState();
    }
    void restoreState() override
    {
        if (!saved.empty())
        {
            transform = saved.back();
            saved.pop_back();
        }
        state.restoreState();
    }
    void beginTransparencyLayer(float opacity) override { state.beginTransparencyLayer(opacity); }
    void endTransparencyLayer() override { state.endTransparencyLayer(); }
    void setFill(const juce::FillType& f) override { state.setFill(f); }
    void setOpacity(float o) override { state.setOpacity(o); }
    void setInterpolationQuality(juce::Graphics::ResamplingQuality q) override { state.setInterpolationQuality(q); }
    void fillAll() override {}
    void fillRect(const juce::Rectangle<int>&, bool) override {}
    void fillRect(const juce::Rectangle<float>&) override {}
    void fillRectList(const juce::RectangleList<float>&) override {}
    void fillPath(const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage(const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine(const juce::Line<float>&) override {}
    void setFont(const juce::Font& f) override { state.setFont(f); }
    const juce::Font& getFont() override
    {
        textOpen = false;
        return state.getFont();
    }
    void drawGlyph(int glyphNumber, const juce::AffineTransform& t) override
    {
        if (!textOpen)
        {
            texts.push_back({ state.getFont(), {}, {} });
            textOpen = true;
        }
        float x = 0.0f, y = 0.0f;
        t.followedBy(transform).transformPoint(x, y);
        texts.back().glyphs.push_back(glyphNumber);
        texts.back().origins.push_back({ x, y });
    }

private:
    juce::Image image;
    juce::LowLevelGraphicsSoftwareRenderer state;
    juce::AffineTransform transform;
    std::vector<juce::AffineTransform> saved;
    bool textOpen = false;
};

// Paints a component with its children, as the window would, and returns the texts drawn.
std::vector<DrawnText> textsDrawnBy(juce::Component& c)
{
    GlyphRecorder recorder(c.getLocalBounds());
    {
        juce::Graphics g(recorder);
        c.paintEntireComponent(g, true);
    }
    return recorder.texts;
}

// A text a view means to show; `box` is the rectangle (pixels of the view) it must lie in,
// when the view keeps one for it.
struct Intended
{
    Intended(juce::String t, std::optional<juce::Rectangle<float>> b = std::nullopt, bool lines = false)
        : text(std::move(t)), box(b), multiLine(lines)
    {
    }

    juce::String text;
    std::optional<juce::Rectangle<float>> box;
    bool multiLine;
};

// The glyphs the text is drawn with in that font, whitespace left out as drawing leaves it
// out; with the horizontal offsets of the first and the last drawn glyph's edges, and the
// rectangle the glyphs' ink covers, relative to the first drawn glyph's origin on the baseline.
struct Shaped
{
    std::vector<int> glyphs;
    float firstLeft = 0.0f;
    float lastRight = 0.0f;
    juce::Rectangle<float> ink;
};

Shaped shape(const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions(text, glyphs, offsets);
    Shaped out;
    bool first = true;
    auto t = text.getCharPointer();
    for (int i = 0; i < glyphs.size() && !t.isEmpty(); ++i)
    {
        const juce::juce_wchar ch = t.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace(ch))
            continue;
        out.glyphs.push_back(glyphs[i]);
        if (first)
            out.firstLeft = offsets[i];
        first = false;
        out.lastRight = offsets[i + 1];
    }
    juce::GlyphArrangement line;
    line.addLineOfText(font, text, 0.0f, 0.0f);
    juce::Path outline;
    line.createPath(outline);
    out.ink = outline.getBounds().translated(-out.firstLeft, 0.0f);
    return out;
}

std::string describe(const DrawnText& d)
{
    std::string s = "glyphs";
    for (int g : d.glyphs)
        s += " " + std::to_string(g);
    if (!d.origins.empty())
        s += " at (" + std::to_string(d.origins[0].x) + ", " + std::to_string(d.origins[0].y) + ")";
    return s;
}

// The captions the kit draws for a view's controls: a caption per label box, toggle, text and
// button, the twelve note names around a note knob, the position number of a selector, and the
// popup of every control that shows one. Boxes are the controls' rectangles at the view's scale;
// a note name's box is the square of side 15s + 2 centred at radius 50s on the name's angle.
std::vector<Intended> kitCaptions(const MyCustomDisplay& view)
{
    static const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const float s = view.scale;
    std::vector<Intended> out;
    for (int i = 0; i < view.count; ++i)
    {
        const DisplayControl& c = view.controls[i];
        const juce::Rectangle<float> r(c.x * s, c.y * s, c.width * s, c.height * s);
        switch (c.kind)
        {
            case kControlLabelBox:
            case kControlToggle:
            case kControlCentredText:
            case kControlLeftText:
            case kControlButton:
                if (c.text[0] != 0)
                    out.push_back({ juce::String::fromUTF8(c.text), r });
                break;
            case kControlNoteKnob:
                for (int k = 0; k < 12; ++k)
                {
                    const double theta = (240.0 - k / 11.0 * 300.0) * juce::MathConstants<double>::pi / 180.0;
                    const float cx = r.getCentreX() + static_cast<float>(50.0 * s * std::cos(theta));
                    const float cy = r.getCentreY() - static_cast<float>(50.0 * s * std::sin(theta));
                    const float side = 15.0f * s + 2.0f;
                    out.push_back({ noteNames[k], juce::Rectangle<float>(side, side).withCentre({ cx, cy }) });
                }
                break;
            case kControlSelector:
                // the number stands in the dot, a square of the control's height
                out.push_back({ juce::String(static_cast<int>(c.value) + 1),
                                juce::Rectangle<float>(r.getX() + (r.getWidth() - 2.0f) / 3.0f * c.value, r.getY(),
                                                       r.getHeight(), r.getHeight()) });
                break;
            default:
                break;
        }
        if (c.showPopup)
            out.push_back({ juce::String::fromUTF8(c.popupText), std::nullopt });
    }
    return out;
}

// Compares what a component drew with what it means to show. Every intended text must have been
// drawn whole, exactly once, by a drawing call of its own (inside its box when it has one), and
// nothing else may have been drawn: a text cut short or shortened with an ellipsis shows up
// as a missing text and an unexpected one. The ink of single-line texts must lie within the
// component.
void expectWholeTexts(juce::Component& c, const std::vector<Intended>& intended, const std::string& where)
{
    SCOPED_TRACE(where);
    auto drawn = textsDrawnBy(c);
    std::vector<bool> used(drawn.size(), false);
    const float width = static_cast<float>(c.getWidth());
    const float height = static_cast<float>(c.getHeight());
    constexpr float kTolerance = 0.01f;   // rounding of the glyph positions only

    // texts with boxes first, so that a text drawn twice is paired with the right box
    std::vector<const Intended*> order;
    for (const auto& t : intended)
        if (t.box)
            order.push_back(&t);
    for (const auto& t : intended)
        if (!t.box)
            order.push_back(&t);

    for (const Intended* t : order)
    {
        bool found = false;
        for (size_t i = 0; i < drawn.size() && !found; ++i)
        {
            if (used[i])
                continue;
            const auto shaped = shape(drawn[i].font, t->text);
            if (shaped.glyphs != drawn[i].glyphs || shaped.glyphs.empty())
                continue;
            const float left = drawn[i].origins.front().x;
            const float right = left + (shaped.lastRight - shaped.firstLeft);
            const float baseline = drawn[i].origins.front().y;
            if (t->box)
            {
                // the drawing that belongs to this box has its baseline in it
                const auto& b = *t->box;
                if (baseline < b.getY() || baseline > b.getBottom() + 1.0f || left < b.getX() - b.getWidth()
                    || left > b.getRight())
                    continue;
                EXPECT_GE(left, b.getX() - kTolerance) << "\"" << t->text << "\" starts left of its box";
                EXPECT_LE(right, b.getRight() + kTolerance) << "\"" << t->text << "\" ends right of its box, "
                                                            << (right - b.getRight()) << " px";
            }
            if (!t->multiLine)
            {
                const auto ink = shaped.ink.translated(left, baseline);
                EXPECT_GE(ink.getX(), -kTolerance) << "\"" << t->text << "\" runs over the view's left edge";
                EXPECT_LE(ink.getRight(), width + kTolerance)
                    << "\"" << t->text << "\" runs over the view's right edge";
                EXPECT_GE(ink.getY(), -kTolerance) << "\"" << t->text << "\" runs over the view's top edge";
                EXPECT_LE(ink.getBottom(), height + kTolerance)
                    << "\"" << t->text << "\" runs over the view's bottom edge";
            }
            used[i] = true;
            found = true;
        }
        EXPECT_TRUE(found) << "\"" << t->text << "\" was not drawn whole";
    }
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_TRUE(used[i]) << "a text nobody meant: " << describe(drawn[i]);
}

std::vector<Intended> operator+(std::vector<Intended> a, const std::vector<Intended>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The window sizes of the option menu (Small, default, Large, which is also the largest) and a
// spread of sizes between the smallest and the largest that a drag on the corner gives.
std::vector<int> windowWidths()
{
    std::vector<int> widths { 754, 1131, 1508 };
    for (int w = 150; w < 1508; w += 37)
        widths.push_back(w);
    return widths;
}

// A pattern whose pitch names are all sharps but the last: C#3 D#3 F#3 G#3 A#3, the same an
// octave and two octaves up, and C-6.
void setSharpPattern(Pattern& pattern)
{
    const int pitches[16] = { 1, 3, 6, 8, 10, 13, 15, 18, 20, 22, 25, 27, 30, 32, 34, 36 };
    for (int i = 0; i < 16; ++i)
        pattern.steps[i].pitch = static_cast<int8_t>(pitches[i]);
}

const std::vector<Intended> kGridTexts = {
    { "Step" }, { "Pitch" }, { "Gate" }, { "Down" }, { "Up" }, { "Accent" }, { "Slide" },
    { "01" }, { "02" }, { "03" }, { "04" }, { "05" }, { "06" }, { "07" }, { "08" },
    { "09" }, { "10" }, { "11" }, { "12" }, { "13" }, { "14" }, { "15" }, { "16" },
    { "C#3" }, { "D#3" }, { "F#3" }, { "G#3" }, { "A#3" }, { "C#4" }, { "D#4" }, { "F#4" },
    { "G#4" }, { "A#4" }, { "C#5" }, { "D#5" }, { "F#5" }, { "G#5" }, { "A#5" }, { "C-6" },
    { "16" },   // the length button
};

const std::vector<Intended> kRandomizerCaptions = {
    { "SCALE" }, { "ROOT" }, { "NOTE" }, { "GATE" }, { "SLIDE" }, { "ACCENT" },
};
} // namespace

class ViewText : public ::testing::Test
{
protected:
    void SetUp() override { clearDataFolder(); }
    void TearDown() override { clearDataFolder(); }
};

TEST_F(ViewText, EveryViewDrawsEveryTextWholeAtEveryWindowSize)
{
    EditorRig rig(true, 1131, 414);
    setSharpPattern(rig.synth().getCurrentPattern());
    auto& editor = rig.open();
    editor.stopTimer();
    for (int i = 0; i < 3; ++i)
        editor.timerCallback();

    for (const int w : windowWidths())
    {
        const int h = static_cast<int>(std::lround(w * 276.0 / 754.0));
        editor.setSize(w, h);
        const std::string size = std::to_string(w) + " x " + std::to_string(h);

        auto& random = *editor.getRandomizerView();
        random.tick(true);
        expectWholeTexts(random, kitCaptions(random) + kRandomizerCaptions, "randomiser at " + size);

        auto& grid = *editor.getPatternGridView();
        expectWholeTexts(grid, kGridTexts, "pattern grid at " + size);

        auto& setup = *editor.getSetupView();
        // the distortion mode switch shows its position, 1
        expectWholeTexts(setup, kitCaptions(setup) + std::vector<Intended> { { "1" } }, "setup at " + size);

        auto& analyser = *editor.getAnalyzerView();
        analyser.tick(true);
        expectWholeTexts(analyser, kitCaptions(analyser) + std::vector<Intended> { { "NO WAVE LOADED" } },
                         "analyser at " + size);

        auto& scope = *editor.getScopeView();
        expectWholeTexts(scope, kitCaptions(scope), "scope at " + size);

        auto& status = *editor.getPatchDisplay();
        ASSERT_TRUE(status.displayText.isNotEmpty());
        expectWholeTexts(status, { { status.displayText } }, "status line at " + size);

        auto& digits = *editor.getPatternDigits();
        expectWholeTexts(digits, { { "000" } }, "pattern digits at " + size);

        auto& about = *editor.getAboutBox();
        about.frameCounter = 100;
        expectWholeTexts(about,
                         { { "Version: 3.3.2.6  PC 64-bit" }, { CSplashView::kCreditsText, std::nullopt, true } },
                         "about box at " + size);
    }
}

TEST_F(ViewText, HelpAndLearnBadgesAreWholeAtTheMenuSizes)
{
    EditorRig rig(true, 1131, 414);
    auto& editor = rig.open();
    editor.stopTimer();
    auto& analyser = *editor.getAnalyzerView();
    analyser.helpShown = 1;
    auto& random = *editor.getRandomizerView();
    rig.processor->midiLearnActive = 1;

    std::vector<Intended> help;
    for (const char* text : { "Instructions\n\n",
                              "1. Sample one measure of a pattern with the 303 set to:\n  - Minimum Resonance\n"
                              "  - Maximum Cutoff, Envmod, Decay and Accent\n"
                              "  - Sawtooth waveform, Low tempo, Tuning at center and Volume so no clipping occurs\n",
                              "2. After Loading the audio adjust the number of steps you wish to detect and\n"
                              "\t   set the left and right markers so that the lines line up with the steps\n",
                              "3. Select Detect, ZEL3 will attempt to transcribe the pattern\n" })
        help.push_back({ text, std::nullopt, true });

    for (const int w : { 754, 1131, 1508 })
    {
        editor.setSize(w, static_cast<int>(std::lround(w * 276.0 / 754.0)));
        const std::string size = std::to_string(w);
        expectWholeTexts(analyser, kitCaptions(analyser) + help, "analyser help at " + size);
        // the badges are set while painting; the first paint sets them, the second is checked
        textsDrawnBy(random);
        random.tick(true);
        textsDrawnBy(random);
        expectWholeTexts(random, kitCaptions(random) + kRandomizerCaptions, "randomiser learning at " + size);
    }
}

// At the large size the root dial's sharps are drawn: in the randomiser view at scale 2 the dial
// is the control (420, 50, 50, 50) units, so its centre is (890, 150) pixels. The name boxes are
// squares of side 15 * 2 + 2 = 32 centred at radius 100 on the angles 240 - 300 k / 11 degrees:
// "D#" (k = 3, 158.18 degrees) is centred at (890 - 92.84, 150 - 37.17) = (797.16, 112.83), its
// box spans x 781.16 .. 813.16; "G#" (k = 8, 21.82 degrees) is centred at (982.84, 112.83), its
// box spans x 966.84 .. 998.84. In DejaVu Sans "D" takes 1577 and "#" 1716 of the 3293 units
// of "D#", so the "#" fills the box from x 796.5 on, with its strokes from about 798 to 811;
// "G" takes 1587 of 3303, so the "#" of "G#" starts at 982.2 with strokes from about 984 to 997.
// The letter alone, centred as it was drawn when the sharp was dropped, ends before 805
// ("D", 789.2 .. 805.1) and 991 ("G", 974.9 .. 990.8), and the box's outline starts at 812.4 and
// 998.1. The columns 806 .. 810 and 992 .. 996 are therefore ink only where a sharp is drawn;
// rows 106 .. 118 lie within the cap height of the text (baseline 120, caps 15 pixels high).
TEST(RootDialLabels, SharpsAreDrawnAtTheLargeSize)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    editor.stopTimer();
    gViewStrokeWidth = 1.5f;
    CAdvancedRandomView view(nullptr, &editor);
    view.setSequencer(processor.getSynth());
    view.setBounds(0, 0, 1244, 266);
    view.setScale(2.0f);
    const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);

    const struct
    {
        const char* label;
        int x0, x1;
    } sharps[] = { { "D#", 806, 810 }, { "G#", 992, 996 } };
    for (const auto& sharp : sharps)
    {
        SCOPED_TRACE(sharp.label);
        int ink = 0;
        for (int y = 106; y <= 118; ++y)
            for (int x = sharp.x0; x <= sharp.x1; ++x)
                ink += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GE(ink, 6) << "no \"#\" where the sharp goes";
    }

    // a letter alone does not reach that part of its box: "D" (k = 2, 185.45 degrees) is centred
    // at (890 - 99.55, 150 + 9.51) = (790.45, 159.51), so its box spans x 774.45 .. 806.45 and
    // the same part of it is x 799 .. 803, y 153 .. 165
    int plain = 0;
    for (int y = 153; y <= 165; ++y)
        for (int x = 799; x <= 803; ++x)
            plain += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_EQ(plain, 0);
}

// While controller learn is on the panel's knobs and switch show their controller over the
// bitmap in the context's font, which does not grow with the window: at the Small size the
// three small knobs on the default skin are 30 pixels wide, and a controller of three digits
// ("#120", 2.75 em at 14 pixels, about 33 pixels) lost its digits to "#...".
TEST_F(ViewText, PanelLearnCaptionsAreWholeAtTheMenuSizes)
{
    EditorRig rig(false, 754, 276);
    for (int& target : rig.processor->MidiCCMap)
        target = -1;
    const struct
    {
        int controller, parameter;
    } learned[] = { { 100, 7 }, { 127, 0 }, { 120, 9 }, { 121, 10 }, { 122, 8 } };
    for (const auto& l : learned)
        rig.processor->MidiCCMap[l.controller] = l.parameter;
    rig.processor->midiLearnActive = 1;
    auto& editor = rig.open();
    editor.stopTimer();
    for (const int w : { 754, 1131, 1508 })
    {
        editor.setSize(w, static_cast<int>(std::lround(w * 276.0 / 754.0)));
        editor.timerCallback();
        int shown = 0;
        for (int i = 0; i < editor.getPanelControlCount(); ++i)
        {
            auto& control = *editor.getPanelControl(i);
            if (!control.showCaption)
                continue;
            ++shown;
            expectWholeTexts(control, { { control.getCaption(), control.getLocalBounds().toFloat() } },
                             std::to_string(w) + " " + control.getName().toStdString() + " "
                                 + control.getCaption().toStdString());
        }
        // every control bound to a parameter: the waveform switch and the ten knobs
        EXPECT_EQ(shown, 11);
    }
}
