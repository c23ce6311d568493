#include "CPreferencesView.h"

#include "CustomKnob.h"
#include "CustomSlider.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"
#include "ViewTypeface.h"

#include <algorithm>
#include <cmath>

namespace
{
// The selector and check boxes; each label below shares its control's id.
enum SetupControl : int
{
    kSetupVcoMode = 99,
    kSetupVibrato = 100,
    kSetupVcaClicks = 101,
    kSetupVcaNoise = 102,
    kSetupHostSync = 103,
    kSetupNoteMode = 104,
    kSetupPhaseReset = 105,
    kSetupLimiter = 106,
    kSetupCaptionFirst = 200   // captions: ids no hook of the view acts on
};

struct KnobRow
{
    int x, y;
    const char* name;
};

// The parameter knobs, the two knobs the view serves, in creation order.
constexpr KnobRow kKnobs[] = {
    { 134, 8, "Reso Trim" }, { 134, 74, "Gate Trim" },    { 501, 8, "Detune" },       { 501, 74, "Bass Boost" },
    { 407, 74, "Noise Level" }, { 554, 8, "VCF Trim" },   { 554, 74, "Treble Boost" }, { 216, 8, "Drive" },
    { 324, 8, "Highpass" },  { 324, 74, "VCO Flutter" }, { 270, 8, "Distortion" },   { 216, 74, "shuffleKnob" },
    { 270, 74, "tempoKnob" },
};

struct OptionRow
{
    int id, kind;
    float y;
    const char* boxText;
    float labelY;
    const char* labelText;
};

constexpr OptionRow kOptions[] = {
    { kSetupVcoMode, kControlSelector, 8.0f, "VCO Mode", 5.0f, "VCO Mode" },
    { kSetupVibrato, kControlCheckbox, 24.0f, "Vibrato", 19.0f, "Vibrato" },
    { kSetupVcaClicks, kControlCheckbox, 40.0f, "VCA Clicks", 35.0f, "VCA Clicks" },
    { kSetupVcaNoise, kControlCheckbox, 56.0f, "VCA Noise", 51.0f, "VCA Noise" },
    { kSetupHostSync, kControlCheckbox, 72.0f, "Host Sync", 67.0f, "Host Sync" },
    { kSetupNoteMode, kControlCheckbox, 88.0f, "Midi Mode", 83.0f, "Note Mode" },
    { kSetupPhaseReset, kControlCheckbox, 104.0f, "VCO Phase Reset", 99.0f, "VCO Phase Reset" },
    { kSetupLimiter, kControlCheckbox, 120.0f, "Output Limiter", 115.0f, "Output Limiter" },
};

struct CaptionRow
{
    const char* text;
    float x, y, w, h;
};

// Each caption is centred above its slider.
constexpr CaptionRow kCaptions[] = {
    { "RESO TRIM", 134, -4, 64, 32 }, { "GATE TRIM", 134, 62, 64, 32 }, { "DETUNE", 501, -4, 64, 32 },
    { "BASS", 501, 62, 64, 32 },      { "VCA NOISE", 407, 62, 64, 32 }, { "VCF TRIM", 554, -4, 64, 32 },
    { "TREBLE", 554, 62, 64, 32 },    { "DRIVE", 184, -4, 128, 32 },    { "HIPASS", 292, -4, 128, 32 },
    { "DISTORT", 238, -4, 128, 32 },  { "DIST MODE", 373, -4, 128, 32 }, { "SHUFFLE", 184, 62, 128, 32 },
    { "TEMPO", 238, 62, 128, 32 },    { "VCO OFFS", 292, 62, 128, 32 },
};

constexpr double kMinimumTempo = 0.000001;
}

CPreferencesView::CPreferencesView(juce::Image* image, PluginEditor* owner) : MyCustomDisplay(image, owner)
{
    for (const KnobRow& row : kKnobs)
    {
        CustomKnob* knob = addKnob(row.x, row.y, row.name);
        if (juce::String(row.name) == "shuffleKnob")
            shuffleKnob = knob;
        else if (juce::String(row.name) == "tempoKnob")
            tempoKnob = knob;
    }
    addSwitch(405, 32, "Dist Mode");

    for (const OptionRow& row : kOptions)
        addControl(row.id, row.kind, row.kind == kControlSelector ? 5.0f : 25.0f, row.y,
                   row.kind == kControlSelector ? 32.0f : 8.0f, row.kind == kControlSelector ? 12.0f : 8.0f,
                   row.boxText, 0.0f);
    for (const OptionRow& row : kOptions)
        if (DisplayControl* label = addControl(row.id, kControlLeftText, 40.0f, row.labelY, 100.0f, 16.0f,
                                               row.labelText, 0.0f))
            label->fontSize = 14.0f;
    int captionId = kSetupCaptionFirst;
    for (const CaptionRow& row : kCaptions)
        addControl(captionId++, kControlCentredText, row.x, row.y, row.w, row.h, row.text, 0.0f);
}

CPreferencesView::~CPreferencesView()
{
    sliders.clear(true);
}

CustomKnob* CPreferencesView::addKnob(int x, int y, const char* name)
{
    auto* knob = new CustomKnob(name);
    knob->setRange(0.0, 1.0, 0.0);
    knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob->addListener(this);
    knob->setComponentID(name);
    addAndMakeVisible(knob);
    sliders.add(knob);
    layout.add({ x, y, 64, 64 });
    return knob;
}

CustomSlider* CPreferencesView::addSwitch(int x, int y, const char* name)
{
    auto* modeSwitch = new CustomSlider(name);
    modeSwitch->setRange(0.0, 1.0, 1.0);
    modeSwitch->setSliderStyle(juce::Slider::LinearHorizontal);
    modeSwitch->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    modeSwitch->addListener(this);
    modeSwitch->setComponentID(name);
    addAndMakeVisible(modeSwitch);
    sliders.add(modeSwitch);
    layout.add({ x, y, 64, 16 });
    return modeSwitch;
}

// ---------------------------------------------------------------- tempo

float CPreferencesView::tempoKnobValue(double tempo)
{
    if (!std::isfinite(tempo))
        return 0.5f;   // a damaged tempo shows (and becomes) 120 BPM
    return static_cast<float>((tempo - 120.0) / 119.0 + 0.5);
}

double CPreferencesView::tempoFromKnob(float value)
{
    return (static_cast<double>(value) - 0.5) * 119.0 + 120.0;
}

// ---------------------------------------------------------------- refresh

void CPreferencesView::refreshFromProcessor()
{
    if (editor == nullptr)
        return;
    PluginProcessor& p = editor->getProcessor();
    const int settings[] = { p.VCOMode, p.UseVibrato, p.VCAClicks, p.VCANoise, p.SyncMode, p.MidiMode, p.VCOPhaseReset,
                             p.OutputClipping };
    for (int i = 0; i < 8; ++i)
        if (DisplayControl* c = findControl(kSetupVcoMode + i))
            setValueFromMouse(*c, static_cast<float>(settings[i]));

    if (sequencer != nullptr && sequencer->patternBank != nullptr && shuffleKnob != nullptr)
    {
        const RefreshEcho::Source shuffle = shuffleSource();
        shuffleEcho.show(*shuffleKnob, static_cast<float>(shuffle.value) / 127.0f, shuffle);
    }
    if (tempoKnob != nullptr)
    {
        const RefreshEcho::Source tempo = tempoSource();   // read once: a host's tempo may change it
        tempoEcho.show(*tempoKnob, tempoKnobValue(tempo.value), tempo);
    }
}

void CPreferencesView::followShuffleQuietly()
{
    if (sequencer == nullptr || sequencer->patternBank == nullptr || shuffleKnob == nullptr)
        return;
    const RefreshEcho::Source shuffle = shuffleSource();   // read once, and only read
    const double shown = static_cast<float>(shuffle.value) / 127.0f;   // as the refresh sets it
    // A synchronous notification is what cancels one still on its way; it is forced even when
    // the knob already shows the swing.
    followingShuffle = true;
    shuffleKnob->setValue(shown > shuffleKnob->getMinimum() ? shuffleKnob->getMinimum() : shuffleKnob->getMaximum(),
                          juce::dontSendNotification);
    shuffleKnob->setValue(shown, juce::sendNotificationSync);
    followingShuffle = false;
    shuffleEcho.shownQuietly(*shuffleKnob, shuffle);
}

RefreshEcho::Source CPreferencesView::shuffleSource() const
{
    // the current pattern's index read once: a MIDI pattern select may change it meanwhile
    const int index = juce::jlimit(0, Synth303::kAddressablePatterns - 1, sequencer->currentPattern);
    const Pattern& pattern = sequencer->patternBank[index];
    const int byte = static_cast<int>((pattern.header & Pattern::kShuffleMask) >> Pattern::kShuffleShift);
    return { index, static_cast<double>(byte) };
}

RefreshEcho::Source CPreferencesView::tempoSource() const
{
    return { 0, editor->getProcessor().Tempo };
}

void CPreferencesView::sliderValueChanged(juce::Slider* slider)
{
    if (slider == nullptr || editor == nullptr)
        return;
    const juce::String name = slider->getName();
    const float v = static_cast<float>(slider->getValue());

    if (name == "shuffleKnob")
    {
        if (followingShuffle || sequencer == nullptr || sequencer->patternBank == nullptr)
            return;
        // the refresh's echo writes nothing into a pattern other than the one it showed, nor
        // over a swing set since; what is written goes to the pattern that was checked, even
        // when another one has been selected since the check
        const RefreshEcho::Source checked = shuffleSource();
        if (!shuffleEcho.acts(*slider, checked))
            return;
        Pattern& pattern = sequencer->patternBank[checked.place];
        const int shuffle = static_cast<int>(v * 127.0f) & 0xFF;
        pattern.header = (pattern.header & ~Pattern::kShuffleMask) | (static_cast<uint32_t>(shuffle) << Pattern::kShuffleShift);
        editor->setInfoText("Pattern Shuffle: " + juce::String(shuffle), 10);
    }
    else if (name == "tempoKnob")
    {
        // nor over a tempo set since (a restored state, a host's tempo); the tempo the check
        // read is the one compared and used below, whatever has been set since the check
        const RefreshEcho::Source checked = tempoSource();
        if (!tempoEcho.acts(*slider, checked))
            return;
        PluginProcessor& p = editor->getProcessor();
        // A knob that still shows the stored tempo (the refresh moved it there) leaves the
        // tempo as it is: converting back through the single-precision position would move
        // an integer tempo a hair below itself, and the status line would show one less.
        // A tempo outside the knob's travel shows at its end and comes back as that end.
        double tempo = checked.value;
        if (v != tempoKnobValue(tempo))
        {
            tempo = tempoFromKnob(v);
            p.Tempo = tempo;
        }
        if (sequencer != nullptr)
        {
            sequencer->bpm = std::max(tempo, kMinimumTempo);
            sequencer->samplesPerStep = sequencer->sampleRate / (sequencer->bpm / 60.0 * 4.0);
        }
    }
}

// ---------------------------------------------------------------- kit hooks

void CPreferencesView::controlClicked(int id)
{
    if (editor == nullptr)
        return;
    PluginProcessor& p = editor->getProcessor();
    switch (id)
    {
        case kSetupVibrato: p.UseVibrato = PluginProcessor::flipped(p.UseVibrato); break;
        case kSetupVcaClicks: p.VCAClicks = PluginProcessor::flipped(p.VCAClicks); break;
        case kSetupVcaNoise: p.VCANoise = PluginProcessor::flipped(p.VCANoise); break;
        case kSetupHostSync: p.SyncMode = PluginProcessor::flipped(p.SyncMode); break;
        case kSetupNoteMode: p.setMidiMode(PluginProcessor::flipped(p.MidiMode)); break;
        case kSetupPhaseReset: p.VCOPhaseReset = PluginProcessor::flipped(p.VCOPhaseReset); break;
        case kSetupLimiter:
            p.OutputClipping = PluginProcessor::flipped(p.OutputClipping);
            refreshFromProcessor();
            repaint();
            break;
        default: break;
    }
}

void CPreferencesView::controlValueChanged(int id, float value)
{
    if (id != kSetupVcoMode || editor == nullptr)
        return;
    // Only the selector picks the model; its label shares the id but has no positions.
    if (pressedIndex < 0 || pressedIndex >= count || controls[pressedIndex].kind != kControlSelector)
        return;
    // A press first reports the position held before, which a stored state may have put
    // beyond what an int holds once it is a float (2147483647 becomes 2147483648.0f).
    editor->getProcessor().VCOMode = static_cast<int>(std::clamp(value, -2147483648.0f, 2147483520.0f));
}

// ---------------------------------------------------------------- component

void CPreferencesView::tick(bool visible)
{
    // the controls follow the settings whether the page is shown or not
    refreshFromProcessor();
    MyCustomDisplay::tick(visible);
    repaintDirtyControls();
}

void CPreferencesView::mouseDrag(const juce::MouseEvent& e)
{
    MyCustomDisplay::mouseDrag(e);
}

void CPreferencesView::setScale(float newScale)
{
    MyCustomDisplay::setScale(newScale);
    resized();   // the children follow whether the scale comes before or after the bounds
}

void CPreferencesView::resized()
{
    const float s = scale;
    for (int i = 0; i < sliders.size(); ++i)
    {
        const juce::Rectangle<int> r = layout[i];
        sliders[i]->setBounds(static_cast<int>(static_cast<float>(r.getX()) * s), static_cast<int>(static_cast<float>(r.getY()) * s),
                              static_cast<int>(static_cast<float>(r.getWidth()) * s),
                              static_cast<int>(static_cast<float>(r.getHeight()) * s));
        sliders[i]->scale = s;
    }
}

void CPreferencesView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF000000u));
    // The kit changes only the height per control. Our face runs a few percent wider than the
    // one the layout was made for: narrowed by 5 %, "VCO Phase Reset" fits its 100-unit label.
    g.setFont(viewFont(16.0f).withHorizontalScale(0.95f));
    MyCustomDisplay::paint(g);
}
