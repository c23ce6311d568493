#include "CAdvancedRandomView.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "RandomizerControl.h"
#include "RuntimeRandom.h"
#include "Synth303.h"
#include "ViewTypeface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
// Ids of the controls that have no RandomizerControl code: the density readouts and the
// previous-seed button.
constexpr int kReadoutFirst = 126;   // 126..129 show the densities of 101..104
constexpr int kPrevSeed = 125;

constexpr int kScaleNotes = 12;

struct ScaleKey
{
    int semitone;
    float x, y;
    const char* name;
};

// A one-octave keyboard: naturals on the lower row, sharps above between their neighbours.
constexpr ScaleKey kScaleKeys[kScaleNotes] = {
    { 0, 0.0f, 90.0f, "C" },   { 2, 20.0f, 90.0f, "D" },  { 4, 40.0f, 90.0f, "E" },   { 5, 60.0f, 90.0f, "F" },
    { 7, 80.0f, 90.0f, "G" },  { 9, 100.0f, 90.0f, "A" }, { 11, 120.0f, 90.0f, "B" }, { 1, 10.0f, 70.0f, "C#" },
    { 3, 30.0f, 70.0f, "D#" }, { 6, 70.0f, 70.0f, "F#" }, { 8, 90.0f, 70.0f, "G#" },  { 10, 110.0f, 70.0f, "A#" },
};

struct Caption
{
    const char* text;
    float x, y, w, h;
};

constexpr Caption kCaptions[] = {
    { "SCALE", 35.0f, 0.0f, 80.0f, 20.0f },  { "ROOT", 405.0f, 0.0f, 80.0f, 20.0f },
    { "NOTE", 138.0f, 0.0f, 60.0f, 20.0f },  { "GATE", 198.0f, 0.0f, 60.0f, 20.0f },
    { "SLIDE", 258.0f, 0.0f, 60.0f, 20.0f }, { "ACCENT", 318.0f, 0.0f, 60.0f, 20.0f },
};

// A stored flag is on when it is not 0, as the randomiser reads it.
float flagValue(int field)
{
    return field != 0 ? 1.0f : 0.0f;
}

int flagField(float value)
{
    return value > 0.0f ? 1 : 0;
}

int64_t systemSeconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}
}

CAdvancedRandomView::CAdvancedRandomView(juce::Image* image, PluginEditor* owner)
    : MyCustomDisplay(image, owner), secondsClock(systemSeconds)
{
    addControl(kRandomizerRoot, kControlNoteKnob, 420.0f, 50.0f, 50.0f, 50.0f, "Root", 0.0f);
    addControl(kRandomizerNoteDensity, kControlFader, 160.0f, 26.0f, 15.0f, 80.0f, "Note", 0.5f);
    addControl(kRandomizerGateDensity, kControlFader, 220.0f, 26.0f, 15.0f, 80.0f, "Gate", 0.0f);
    addControl(kRandomizerSlideDensity, kControlFader, 280.0f, 26.0f, 15.0f, 80.0f, "Slide", 1.0f);
    addControl(kRandomizerAccentDensity, kControlFader, 340.0f, 26.0f, 15.0f, 80.0f, "Accent", 0.5f);
    addControl(kReadoutFirst + 0, kControlCentredText, 128.0f, 110.0f, 80.0f, 20.0f, "100%", 0.5f);
    addControl(kReadoutFirst + 1, kControlCentredText, 188.0f, 110.0f, 80.0f, 20.0f, "100%", 0.0f);
    addControl(kReadoutFirst + 2, kControlCentredText, 248.0f, 110.0f, 80.0f, 20.0f, "100%", 1.0f);
    addControl(kReadoutFirst + 3, kControlCentredText, 308.0f, 110.0f, 80.0f, 20.0f, "100%", 0.5f);

    for (const ScaleKey& key : kScaleKeys)
        addControl(kRandomizerScaleNote + key.semitone, kControlToggle, key.x, key.y, 17.0f, 17.0f, key.name, 1.0f);

    addControl(kRandomizerLowerRange2, kControlToggle, 10.0f, 30.0f, 17.0f, 17.0f, "-2", 1.0f);
    addControl(kRandomizerLowerRange, kControlToggle, 30.0f, 30.0f, 17.0f, 17.0f, "-1", 1.0f);
    addControl(kRandomizerUpperRange, kControlToggle, 80.0f, 30.0f, 17.0f, 17.0f, "+1", 1.0f);
    addControl(kRandomizerUpperRange2, kControlToggle, 100.0f, 30.0f, 17.0f, 17.0f, "+2", 1.0f);

    auto button = [this](int id, float y, float h, const char* text, float corner) {
        if (DisplayControl* c = addControl(id, kControlToggle, 525.0f, y, 80.0f, h, text, 0.0f))
        {
            c->cornerRadius = corner;
            c->fontSize = 14.0f;
        }
    };
    button(kRandomizerFixedScale, 58.0f, 20.0f, "Fix Scale", 5.0f);
    button(kRandomizerApply, 85.0f, 40.0f, "Apply", 10.0f);
    button(kRandomizerNewSeed, 3.0f, 20.0f, "Next Seed", 5.0f);
    button(kPrevSeed, 30.0f, 20.0f, "Prev Seed", 5.0f);
}

CAdvancedRandomView::~CAdvancedRandomView() = default;

PluginProcessor* CAdvancedRandomView::processor() const
{
    return editor != nullptr ? &editor->getProcessor() : nullptr;
}

Pattern* CAdvancedRandomView::currentPattern() const
{
    if (sequencer == nullptr || sequencer->patternBank == nullptr)
        return nullptr;
    return &sequencer->getCurrentPattern();
}

// ---------------------------------------------------------------- value conversions

// Nearest whole percent: a position read from a stored density gives that density back
// exactly (truncating would lose one percent to the float's rounding for many values).
int CAdvancedRandomView::densityFromFader(float value)
{
    return static_cast<int>(std::lround(100.0 - 100.0 * static_cast<double>(value)));
}

// A stored density outside 0..100 (an old or damaged state) is shown at the nearer end of the
// fader; formed in double, as 100 - INT_MIN is beyond an int.
float CAdvancedRandomView::faderFromDensity(int density)
{
    return static_cast<float>(std::clamp(100.0 - static_cast<double>(density), 0.0, 100.0)) / 100.0f;
}

// The note the knob's pointer shows, in the same single precision as the pointer, so a
// position read from a stored root gives that root back.
int CAdvancedRandomView::rootFromKnob(float value)
{
    return std::clamp(static_cast<int>(value * 11.0f), 0, 11);
}

// A stored root outside 0..11 (an old or damaged state) is held to the nearer end.
float CAdvancedRandomView::knobFromRoot(int root)
{
    return static_cast<float>(std::clamp(root, 0, 11)) / 11.0f;
}

// ---------------------------------------------------------------- record <-> controls

void CAdvancedRandomView::syncFromSettings()
{
    PluginProcessor* p = processor();
    if (p == nullptr)
        return;
    const ::AdvancedRandom& r = p->AdvancedRandom;

    if (DisplayControl* c = findControl(kRandomizerNoteDensity))
        setValueFromMouse(*c, faderFromDensity(r.noteDensity));
    auto set = [this](int id, float value) {
        if (DisplayControl* c = findControl(id))
            c->value = value;
    };
    set(kRandomizerGateDensity, faderFromDensity(r.gateDensity));
    set(kRandomizerSlideDensity, faderFromDensity(r.slideDensity));
    set(kRandomizerAccentDensity, faderFromDensity(r.accentDensity));
    set(kRandomizerFixedScale, flagValue(r.fixedScale));
    for (int k = 0; k < kScaleNotes; ++k)
        set(kRandomizerScaleNote + k, flagValue(r.scale[k]));
    set(kRandomizerLowerRange2, flagValue(r.lowerRange2));
    set(kRandomizerLowerRange, flagValue(r.lowerRange));
    set(kRandomizerUpperRange, flagValue(r.upperRange));
    set(kRandomizerUpperRange2, flagValue(r.upperRange2));
    set(kRandomizerApply, flagValue(r.apply));
    set(kRandomizerRoot, knobFromRoot(r.root));

    for (int i = 0; i < 4; ++i)
    {
        const DisplayControl* fader = findControl(kRandomizerNoteDensity + i);
        DisplayControl* readout = findControl(kReadoutFirst + i);
        if (fader == nullptr || readout == nullptr)
            continue;
        char text[DisplayControl::kTextSize];
        std::snprintf(text, sizeof(text), "%d%%", densityFromFader(fader->value));
        readout->setText(text);
        readout->dirty = 1;
    }
}

void CAdvancedRandomView::writeSettings()
{
    PluginProcessor* p = processor();
    Pattern* pattern = currentPattern();
    if (p == nullptr || pattern == nullptr)
        return;
    ::AdvancedRandom& r = p->AdvancedRandom;
    auto valueOf = [this](int id) {
        const DisplayControl* c = findControl(id);
        return c != nullptr ? c->value : 0.0f;
    };

    r.patLength = pattern->getPlayLength();
    r.noteDensity = densityFromFader(valueOf(kRandomizerNoteDensity));
    r.gateDensity = densityFromFader(valueOf(kRandomizerGateDensity));
    r.slideDensity = densityFromFader(valueOf(kRandomizerSlideDensity));
    r.accentDensity = densityFromFader(valueOf(kRandomizerAccentDensity));
    r.randomizeNote = 1;
    r.randomizeGate = 1;
    r.randomizeSlide = 1;
    r.randomizeAccent = 1;
    r.fixedScale = flagField(valueOf(kRandomizerFixedScale));
    for (int k = 0; k < kScaleNotes; ++k)
        r.scale[k] = flagField(valueOf(kRandomizerScaleNote + k));
    r.root = rootFromKnob(valueOf(kRandomizerRoot));
    r.lowerRange2 = flagField(valueOf(kRandomizerLowerRange2));
    r.lowerRange = flagField(valueOf(kRandomizerLowerRange));
    r.upperRange = flagField(valueOf(kRandomizerUpperRange));
    r.upperRange2 = flagField(valueOf(kRandomizerUpperRange2));

    if (r.apply != 0)
    {
        p->randomizerState = static_cast<uint32_t>(r.seed);
        pattern->randomizeAdvanced(r, p->randomizerState);
    }
}

// ---------------------------------------------------------------- hooks and mouse

void CAdvancedRandomView::controlValueChanged(int id, float)
{
    // every control touched becomes the target of MIDI learn, whether learn is on or not
    if (PluginProcessor* p = processor())
        p->midiLearnTarget = id;
}

void CAdvancedRandomView::controlClicked(int id)
{
    PluginProcessor* p = processor();
    if (p == nullptr)
        return;
    ::AdvancedRandom& r = p->AdvancedRandom;

    if (id == kRandomizerApply)
    {
        if (Pattern* pattern = currentPattern())
            editor->storeUndo(*pattern, "Randomize Pattern");
        r.apply = PluginProcessor::flipped(r.apply);
    }
    else if (id == kRandomizerNewSeed)
    {
        // Re-seeding on every press would give the same seed for every press within one
        // second; the clock re-seeds the generator only once it has moved on.
        const int64_t now = secondsClock ? secondsClock() : systemSeconds();
        if (!reseeded || now != lastReseedSecond)
        {
            RuntimeRandom::seed(static_cast<uint32_t>(now));
            lastReseedSecond = now;
            reseeded = true;
        }
        seedHistory.push_back(static_cast<uint32_t>(r.seed));
        r.seed = RuntimeRandom::next();
        if (DisplayControl* c = findControl(kRandomizerNewSeed))
            c->toggleLevel = 1.0f;
    }
    else if (id == kPrevSeed)
    {
        if (!seedHistory.empty())
        {
            r.seed = static_cast<int>(seedHistory.back());
            seedHistory.pop_back();
        }
        if (DisplayControl* c = findControl(kPrevSeed))
            c->toggleLevel = 1.0f;
    }
}

void CAdvancedRandomView::mouseDown(const juce::MouseEvent& e)
{
    // Take the record's latest values first (a learned controller may have moved one since
    // the last tick), so that what goes back differs only where the press changed something.
    syncFromSettings();
    MyCustomDisplay::mouseDown(e);
    writeSettings();
}

void CAdvancedRandomView::mouseDrag(const juce::MouseEvent& e)
{
    syncFromSettings();
    MyCustomDisplay::mouseDrag(e);
    writeSettings();
}

void CAdvancedRandomView::tick(bool visible)
{
    if (!visible)
        return;
    syncFromSettings();
    frameCounter += 1;
    repaint();
    MyCustomDisplay::tick(visible);
    repaintDirtyControls();
}

// ---------------------------------------------------------------- drawing

void CAdvancedRandomView::paint(juce::Graphics& g)
{
    const float s = scale;
    g.fillAll(juce::Colour(0xFF000000u));

    g.setColour(juce::Colour(0xFFDCE6FFu));
    g.setFont(viewFont(12.0f * s));
    for (const Caption& c : kCaptions)
        drawWholeText(g, c.text, juce::Rectangle<float>(c.x * s, c.y * s, c.w * s, c.h * s),
                      juce::Justification::centred);

    // learn badges: which controller drives each control while MIDI learn is on
    const PluginProcessor* p = processor();
    const bool learning = p != nullptr && p->midiLearnActive != 0;
    for (int i = 0; i < count; ++i)
    {
        DisplayControl& c = controls[i];
        if (c.id < kRandomizerNoteDensity || c.id > kRandomizerNewSeed)
            continue;
        if (!learning)
        {
            c.showPopup = 0;
            continue;
        }
        c.showPopup = 1;
        const int controller = p->findCcForTarget(c.id);
        char text[32];
        if (controller >= 0)
            std::snprintf(text, sizeof(text), "#%d", controller);
        else
            std::snprintf(text, sizeof(text), "N/A");
        c.setPopupText(text);
    }

    MyCustomDisplay::paint(g);
}
