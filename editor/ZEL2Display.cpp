/*
 * Paints the skin background stretched over the panel and pushes sequencer and processor state
 * into child controls looked up by component ID, skipping any ID the skin lacks. Seven controls go
 * through a RefreshEcho each: refreshControls shows a value together with the source it came from.
 * When the queued change comes back, echoActs finds the same record by ID and lets it compare that
 * source with one read afresh by echoSource. Both need setSequencer and a non-null editor; until
 * then refreshControls does nothing and echoActs lets every change act.
 */
#include "ZEL2Display.h"

#include "CBitmapSlider.h"
#include "CIlluButton.h"
#include "PluginEditor.h"
#include "Synth303.h"

// Indexed by the Echoed enum, so the order here must follow the enum's order.
const char* const ZEL2Display::kEchoedIds[kEchoedCount] = { "syncSwitch",    "modeSwitch",  "stepdisplay", "patterndigits",
                                                             "tempodigits",   "stepsdigits", "tempoKnob" };

ZEL2Display::ZEL2Display(juce::Image* image, PluginEditor* owner) : background(image), editor(owner)
{
}

ZEL2Display::~ZEL2Display() = default;

void ZEL2Display::setSequencer(Synth303* synth)
{
    sequencer = synth;
}

void ZEL2Display::setBackground(juce::Image* image)
{
    background = image;
    repaint();
}

void ZEL2Display::paint(juce::Graphics& g)
{
    // Opaque black goes down first, so a missing or invalid background still paints every pixel.
    g.fillAll(juce::Colour(0xFF000000u));
    if (background != nullptr && background->isValid())
        g.drawImage(*background, 0, 0, getWidth(), getHeight(), 0, 0, background->getWidth(), background->getHeight());
}

void ZEL2Display::refreshControls()
{
    if (sequencer == nullptr || editor == nullptr)
        return;
    auto& processor = editor->getProcessor();
    const Pattern& pattern = sequencer->getCurrentPattern();
    // Clamped so that an out-of-range cursor from the sequencer never indexes past the step array.
    const int cursor = juce::jlimit(0, Pattern::kMaxSteps - 1, sequencer->editCursor);
    const PatternStep& step = pattern.steps[cursor];
    // Pitch 0 to 12 picks one of the thirteen note buttons: pitch 12 lights button13 and
    // noteled13, and out-of-range pitches are held at the ends.
    const int q = juce::jlimit(0, 12, static_cast<int>(step.pitch));

    // A missing child or one of another type gives null, and each helper then skips that control
    // silently.
    auto slider = [this](const char* id) { return dynamic_cast<juce::Slider*>(findChildWithID(id)); };
    auto light = [this](const char* id, bool lit)
    {
        if (auto* button = dynamic_cast<CIlluButton*>(findChildWithID(id)))
            button->setIlluminated(lit);
    };
    auto set = [&slider](const char* id, double value)
    {
        // The notification is asynchronous: listeners hear the change later from the message
        // queue, which is why the echoed values go through the check in echoActs.
        if (auto* s = slider(id))
            s->setValue(value, juce::sendNotificationAsync);
    };
    auto flag = [&step](uint8_t bit) { return (step.flags & bit) != 0; };

    light("runstop", sequencer->running != 0);
    for (int k = 1; k <= 13; ++k)
        light(("button" + juce::String(k)).toRawUTF8(), q == k - 1);
    light("timemode", flag(kStepGate));
    light("down", flag(kStepDown));
    light("up", flag(kStepUp));
    light("accent", flag(kStepAccent));
    light("slide", flag(kStepSlide));
    light("autoadv", sequencer->autoAdvance != 0);
    light("tripletbutton", pattern.isTriplet());

    // The values the dispatch writes back. Each is shown as its source holds it, read once (the
    // audio thread may change it meanwhile), and its echo remembers that source.
    auto show = [this, &slider](int echoed)
    {
        if (auto* s = slider(kEchoedIds[echoed]))
        {
            const RefreshEcho::Source source = echoSource(echoed);
            // The step display is one-based: cursor 0 shows 1, and the cursor is clamped first, so
            // the display shows at most kMaxSteps.
            const double shown = echoed == kEchoStepDisplay
                                     ? juce::jlimit(0, Pattern::kMaxSteps - 1, static_cast<int>(source.value)) + 1
                                     : source.value;
            echoes[echoed].show(*s, shown, source);
        }
    };
    show(kEchoSyncSwitch);
    show(kEchoModeSwitch);
    show(kEchoStepDisplay);
    show(kEchoPatternDigits);
    show(kEchoTempoDigits);
    show(kEchoStepsDigits);
    // The shuffle knob is set without notification: converting the shown value back would lower
    // the stored amount for about half of the amounts, a little more at every refresh.
    if (auto* s = slider("shuffleknob"))
        s->setValue(static_cast<float>(pattern.getShuffle()) / 127.0f, juce::dontSendNotification);
    show(kEchoTempoKnob);
    // Thirteen note LEDs mirror the note buttons: the LED for the current pitch gets 1.0 and the
    // others 0.0.
    for (int k = 1; k <= 13; ++k)
        set(("noteled" + juce::String(k)).toRawUTF8(), q == k - 1 ? 1.0 : 0.0);
    set("timemodeled", flag(kStepGate) ? 1.0 : 0.0);
    set("downled", flag(kStepDown) ? 1.0 : 0.0);
    set("upled", flag(kStepUp) ? 1.0 : 0.0);
    set("accentled", flag(kStepAccent) ? 1.0 : 0.0);
    set("slideled", flag(kStepSlide) ? 1.0 : 0.0);
    set("autoadvled", sequencer->autoAdvance);
    set("runstopled", sequencer->running);
    // The MIDI LED is set without notification; any midiActivity above zero turns it on.
    if (auto* s = slider("midiled"))
        s->setValue(processor.midiActivity > 0 ? 1.0 : 0.0, juce::dontSendNotification);
}

RefreshEcho::Source ZEL2Display::echoSource(int echoed) const
{
    const auto& processor = editor->getProcessor();
    switch (echoed)
    {
        case kEchoSyncSwitch: return { 0, static_cast<double>(processor.SyncMode) };
        case kEchoModeSwitch: return { 0, static_cast<double>(processor.MidiMode) };
        case kEchoStepDisplay: return { 0, static_cast<double>(sequencer->editCursor) };
        case kEchoPatternDigits: return { 0, static_cast<double>(sequencer->currentPattern) };
        case kEchoStepsDigits:
        {
            // The pattern index is clamped and returned together with the length, so the dispatch
            // writes a length back to this pattern even if the current pattern has changed since.
            const int index = juce::jlimit(0, Synth303::kAddressablePatterns - 1, sequencer->currentPattern);
            return { index, static_cast<double>(sequencer->patternBank[index].getLength()) };
        }
        case kEchoTempoDigits:
        case kEchoTempoKnob:
        // Both tempo controls, and any unknown index, read bpm.
        default: return { 0, sequencer->bpm };
    }
}

bool ZEL2Display::echoActs(const juce::Slider& slider, std::optional<RefreshEcho::Source>& checked)
{
    // Cleared first, so a slider that is not refreshed leaves checked empty.
    checked.reset();
    if (sequencer == nullptr || editor == nullptr)
        return true;
    for (int echoed = 0; echoed < kEchoedCount; ++echoed)
    {
        if (slider.getComponentID() == kEchoedIds[echoed])
        {
            checked = echoSource(echoed);
            // The source is read once here, and that same copy is both compared and handed back to
            // the caller.
            return echoes[echoed].acts(slider, *checked);
        }
    }
    return true;
}
