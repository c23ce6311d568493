// What a panel control's change does: learn target, view selection, pattern and sequencer edits,
// panel commands, tempo, the option menu, and the touched parameter's text on the status line.
#include "PluginEditor.h"

#include "CBitmapButton.h"
#include "PanelCommand.h"
#include "Synth303.h"
#include "ZEL2Display.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
const char* const kViewNames[5] = { "Classic Edit", "Pattern Edit", "Audio Analyzer", "Advanced Randomizer",
                                    "Preferences / Setup" };

// "button7" -> 7 for names "<prefix>1" .. "<prefix>13", else 0.
int numberedName(const juce::String& name, const char* prefix)
{
    // A name passes only with one or two characters after the prefix. For example, "button7" has
    // prefix length 6 and name length 7, which leaves the digits "7". A bare "button" or
    // "button123" gives 0.
    const int length = static_cast<int>(std::strlen(prefix));
    if (!name.startsWith(prefix) || name.length() <= length || name.length() > length + 2)
        return 0;
    const juce::String digits = name.substring(length);
    // A leading zero is refused, so "button07" gives 0 rather than 7. The range check then drops
    // 14 to 99.
    if (!digits.containsOnly("0123456789") || digits.startsWithChar('0'))
        return 0;
    const int k = digits.getIntValue();
    return k >= 1 && k <= 13 ? k : 0;
}
}

// Runs for every panel control's change, in this order: the ZEL2 echo check, the learn target, the
// view selector (which returns early), the action by name, the ZEL2 refresh, and the status text.
void PluginEditor::sliderValueChanged(juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    // the ZEL2 panel's refresh queued this change, and what it showed has changed since
    std::optional<RefreshEcho::Source> checked;
    // A change the ZEL2 display judges stale is dropped entirely. When checked is set, it carries
    // the place and value that display compared, and the step-count and pattern-digit branches
    // below use them.
    if (zel2Display != nullptr && !zel2Display->echoActs(*slider, checked))
        return;
    const juce::String name = slider->getName();
    const double value = slider->getValue();
    const float v = static_cast<float>(value);
    Pattern& pattern = synth->getCurrentPattern();

    // 1. the learn target follows the last touched parameter control
    for (const auto& entry : gControlParameterMap)
        if (name == entry.controlName)
            processor.midiLearnTarget = entry.parameterId;

    // 2. the view selector
    if (name == "patternKnob")
    {
        // The selector's 0..1 value becomes 0..4 of PatternKnob; for example, 0.5 gives 2.0. The
        // return skips the status text of the learn target, so the view's name stays on the status
        // line.
        processor.PatternKnob = v * 4.0f;
        const int view = processor.getCurrentView();
        setInfoText(view >= 0 && view <= 4 ? kViewNames[view] : "", 50);
        return;
    }

    auto tempo = [this](double bpm)
    {
        // The floor keeps the division below away from zero. Four steps go to a beat, so at 44100
        // Hz and 120 bpm a step is 44100 / (2 * 4) = 5512.5 samples.
        synth->bpm = std::max(bpm, 0.000001);
        synth->samplesPerStep = synth->sampleRate / (synth->bpm / 60.0 * 4.0);
    };
    auto command = [this](int code) { synth->handlePanelCommand(code); };
    auto toggleRun = [this] { synth->setRunning(synth->running == 0 ? 1 : 0); };
    auto setPattern = [this](int index) { synth->currentPattern = juce::jlimit(0, 127, index); };

    // 3. the action by name; refresh says whether a ZEL2 panel follows afterwards
    bool refresh = false;
    if (name == "shuffleknob")
    {
        // Only the shuffle field of the header changes. The value is scaled to 0..127 and masked
        // to a byte, so 0.5 stores 63. No ZEL2 refresh follows.
        pattern.header = (pattern.header & ~Pattern::kShuffleMask)
                         | ((static_cast<uint32_t>(static_cast<int>(v * 127.0f)) & 0xFFu) << Pattern::kShuffleShift);
    }
    else if (name == "tripletbutton")
    {
        if (value == 1.0)
            pattern.header ^= Pattern::kTripletBit;
    }
    else if (name == "func1")
    {
        if (value == 1.0)
            command(kCmdRandomize);
    }
    else if (name == "func2")
    {
        if (value == 1.0)
            command(kCmdShuffleSteps);
    }
    else if (name == "syncSwitch")
    {
        processor.SyncMode = static_cast<int>(value);
    }
    else if (name == "modeSwitch")
    {
        // the note mode stops the sequencer
        processor.setMidiMode(static_cast<int>(value));
    }
    else if (name == "stepsdigits")
    {
        // into the pattern whose length the check compared, even if another is current by now
        Pattern& target = checked ? synth->patternBank[checked->place] : pattern;
        // The inner clamp keeps the float within int range before the cast. The length then lies
        // in 1..64, so 70 becomes 64.
        target.setLength(juce::jlimit(1, 64, static_cast<int>(juce::jlimit(-1.0e9f, 1.0e9f, v))));
        processor.midiLearnTarget = 100;
        refresh = true;
    }
    else if (name == "stepdisplay")
    {
        // The display counts from one and the cursor from zero, so a shown 1 puts the cursor at 0.
        synth->setEditCursor(static_cast<int>(juce::jlimit(-1.0e9f, 1.0e9f, v - 1.0f)));
        refresh = true;
    }
    else if (name == "tempodigits")
    {
        tempo(v);
    }
    else if (name == "tempoKnob")
    {
        tempo(value);
    }
    else if (const int key = numberedName(name, "button"); key > 0)
    {
        if (value > 0.0)
        {
            // A value of 2 is the alternative press: the command runs with auto-advance forced on,
            // then the previous setting returns. Keys 1..13 give command codes 0..12.
            if (value == 2.0)
            {
                const int previous = synth->autoAdvance;
                synth->autoAdvance = 1;
                command(key - 1);
                synth->autoAdvance = previous;
            }
            else
                command(key - 1);
            refresh = true;
        }
    }
    else if (name == "down" || name == "up" || name == "accent")
    {
        if (value > 0.0)
        {
            // Value 2 chooses the alternative command and any other positive value the plain
            // toggle.
            const bool alternative = value == 2.0;
            if (name == "down")
                command(alternative ? kCmdCursorNextClamped : kCmdToggleDown);
            else if (name == "up")
                command(alternative ? kCmdInsertSlide : kCmdToggleUp);
            else
                command(alternative ? kCmdInsertRest : kCmdToggleAccent);
            refresh = true;
        }
    }
    else if (name == "slide" || name == "timemode" || name == "autoadv" || name == "patternclear" || name == "next"
             || name == "back")
    {
        if (value > 0.0)
        {
            const int code = name == "slide"        ? kCmdToggleSlide
                           : name == "timemode"     ? kCmdToggleGate
                           : name == "autoadv"      ? kCmdAutoAdvance
                           : name == "patternclear" ? kCmdClearPattern
                           : name == "next"         ? kCmdCursorNext
                                                    : kCmdCursorBack;
            command(code);
            refresh = true;
        }
    }
    else if (name == "runstop" || name == "b_runstop")
    {
        // Acts only when the control goes back to 0, so each press toggles the sequencer once.
        if (value == 0.0)
        {
            toggleRun();
            refresh = true;
        }
    }
    else if (name == "stepsrocker")
    {
        // The rocker's ends are 0 and 2; any other value does nothing. End 0 lengthens the pattern
        // and end 2 shortens it.
        if (value == 0.0 || value == 2.0)
        {
            command(value == 0.0 ? kCmdLengthUp : kCmdLengthDown);
            refresh = true;
        }
    }
    else if (name == "temporocker")
    {
        if (value == 0.0 || value == 2.0)
        {
            // One bpm up on end 0 and one down on end 2; the tempo helper keeps the result above
            // zero.
            tempo(synth->bpm + (value == 0.0 ? 1.0 : -1.0));
            refresh = true;
        }
    }
    else if (name == "patternrocker")
    {
        if (value == 0.0 || value == 2.0)
        {
            // setPattern clamps the index, so stepping up from 127 stays at 127 and stepping down
            // from 0 stays at 0.
            setPattern(synth->currentPattern + (value == 0.0 ? 1 : -1));
            refresh = true;
        }
    }
    else if (name == "patterndigits")
    {
        // The pattern the check found current is not selected again: that would undo a select
        // made since the check (a MIDI note on the audio thread).
        const int index = v < 0.0f ? 0 : static_cast<int>(std::min(v, 1.0e9f));
        // With no check, the index is always selected. Otherwise it is selected only when its
        // clamped value differs from the one the check saw.
        if (!checked || static_cast<double>(juce::jlimit(0, 127, index)) != checked->value)
            setPattern(index);
        refresh = true;
    }
    else if (name == "optionmenu" || name == "patternmenu" || name == "Menu")
    {
        if (value == 1.0)
        {
            // A toggle (the invisible corner) goes back to 0 at once, so that the next click
            // is a 1 again and opens the menu again.
            if (dynamic_cast<CBitmapButton*>(slider) != nullptr)
                slider->setValue(0.0, juce::dontSendNotification);
            showOptionMenu();
        }
    }
    else if (const int note = numberedName(name, "notebutton"); note > 0)
    {
        if (value == 1.0)
        {
            command(note - 1);
            refresh = true;
        }
    }
    else if (name.startsWith("b_"))
    {
        // Each name acts only on value 1; a "b_" name not listed here does nothing.
        static const struct { const char* name; int code; } kButtons[] = {
            { "b_down", kCmdToggleDown },         { "b_up", kCmdToggleUp },         { "b_accent", kCmdToggleAccent },
            { "b_slide", kCmdToggleSlide },       { "b_timemode", kCmdToggleGate }, { "b_autoadv", kCmdAutoAdvance },
            { "b_patternclear", kCmdClearPattern }, { "b_next", kCmdCursorNext },   { "b_back", kCmdCursorBack },
        };
        for (const auto& button : kButtons)
        {
            if (name == button.name)
            {
                if (value == 1.0)
                {
                    command(button.code);
                    refresh = true;
                }
            }
        }
    }

    // 4.
    if (refresh && zel2Display != nullptr)
        zel2Display->refreshControls();

    // 5. the touched parameter's text
    if (processor.midiLearnActive == 0 && processor.midiLearnTarget >= 0 && processor.midiLearnTarget <= 20)
        setInfoText(processor.getParameterDisplayText(processor.midiLearnTarget), 50);
}
