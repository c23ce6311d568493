// The step editor's commands (keypad, panel buttons, menus, learned MIDI keys).
#include "Synth303.h"

// Clamps the cursor and stores the result back, so the member itself is corrected, not just the
// returned value.
int Synth303::boundedEditCursor()
{
    // a shortened pattern may have left the cursor beyond its end
    const int length = getCurrentPattern().getPlayLength();
    if (editCursor < 0)
        editCursor = 0;
    if (editCursor > length - 1)
        editCursor = length - 1;
    return editCursor;
}

void Synth303::handlePanelCommand(int code)
{
    // Every code is stored here, including those the switch ignores.
    lastPanelCommand = code;
    Pattern& pattern = getCurrentPattern();
    // The length is read once before any change, so the length commands step from the old value.
    const int length = pattern.getPlayLength();

    // Unlike kCmdCursorNext, this stops at the last step instead of wrapping to 0.
    auto cursorNextClamped = [this, length]() {
        const int cursor = boundedEditCursor() + 1;
        editCursor = cursor >= length ? length - 1 : cursor;
    };
    auto toggleFlag = [this, &pattern](uint8_t flag) {
        // XOR toggles just this flag and leaves the other flags of the step unchanged.
        pattern.steps[boundedEditCursor()].flags ^= flag;
    };

    if (code >= kCmdNoteC && code <= kCmdNoteHighC)
    {
        PatternStep& step = pattern.steps[boundedEditCursor()];
        if (autoAdvance != 0)
        {
            // With auto advance on, the key code is written as the pitch and the cursor wraps to 0
            // at the end.
            step.pitch = static_cast<int8_t>(code);
            editCursor = editCursor + 1 >= length ? 0 : editCursor + 1;
            return;
        }
        // Otherwise a key equal to the pitch mod 12 walks up an octave each press and wraps after
        // two. For example, pitch 5 with key 5 gives 17, then 29, then 5 again.
        const int x = step.pitch;
        const int octave = x / 12;
        int k = 0;
        if (code == kCmdNoteHighC)
            k = x == 12 ? 1 : (x == 24 ? 2 : 0);
        else if (code == x - 12 * octave)
            k = octave + 1 > 2 ? 0 : octave + 1;   // same key again walks the octaves
        step.pitch = static_cast<int8_t>(code + 12 * k);
        return;
    }

    switch (code)
    {
    case kCmdClearPattern:
        pattern.clear(defaultGate);
        editCursor = 0;
        break;
    case kCmdRunStop:
        // Starting goes through start(), which resets the play position. Stopping releases the
        // held note and the published velocities but keeps the step index.
        running = running != 0 ? 0 : 1;
        runRequest = running;
        if (running != 0)
        {
            start();
        }
        else
        {
            noteHeld = 0;
            gateOn = 0;
            slideIn = 0;
            clearMidiOutVelocities();
        }
        break;
    case kCmdAutoAdvance:
        autoAdvance = autoAdvance != 0 ? 0 : 1;
        // Turning auto advance off also sends the cursor home.
        if (autoAdvance == 0)
            editCursor = 0;
        break;
    case kCmdCursorHome:
        editCursor = 0;
        break;
    case kCmdToggleGate:
        toggleFlag(kStepGate);
        break;
    case kCmdToggleDown:
        toggleFlag(kStepDown);
        break;
    case kCmdToggleUp:
        toggleFlag(kStepUp);
        break;
    case kCmdToggleAccent:
        toggleFlag(kStepAccent);
        break;
    case kCmdToggleSlide:
        toggleFlag(kStepSlide);
        break;
    case kCmdCursorBack:
        editCursor = boundedEditCursor() - 1;
        // Stepping back from step 0 wraps to the last step.
        if (editCursor < 0)
            editCursor = length - 1;
        break;
    case kCmdCursorNext:
        editCursor = boundedEditCursor() + 1;
        if (editCursor >= length)
            editCursor = 0;
        break;
    case kCmdLengthUp:
        pattern.setLength(length + 1);
        break;
    case kCmdLengthDown:
        pattern.setLength(length - 1);
        break;
    case kCmdCursorNextClamped:
        cursorNextClamped();
        break;
    case kCmdInsertRest:
    case kCmdInsertSlide:
    {
        const int cursor = boundedEditCursor();
        // At cursor 0 nothing is inserted, but the cursor still moves on.
        if (cursor > 0)
        {
            if (code == kCmdInsertRest)
                pattern.insertRest(cursor);
            else
                pattern.insertTie(cursor);
        }
        cursorNextClamped();
        break;
    }
    case kCmdRandomize:
        pattern.randomize();
        break;
    case kCmdShuffleSteps:
        pattern.shuffleSteps();
        break;
    case kCmdRotateLeft:
        pattern.rotate(-1);
        break;
    case kCmdRotateRight:
        pattern.rotate(1);
        break;
    case kCmdTransposeUp:
        pattern.transpose(1);
        break;
    case kCmdTransposeDown:
        pattern.transpose(-1);
        break;
    case kCmdCopyPattern:
        gPatternClipboard.copyFrom(pattern);
        break;
    case kCmdPastePattern:
        pattern.copyFrom(gPatternClipboard);
        break;
    case kCmdRepeatToFill:
        pattern.repeatSteps();
        break;
    case kCmdToggleDrift:
        // This assumes driftEnabled holds 0 or 1. The drift ratio is set to match: 1.0015 when
        // drift is on, 1.0 when it is off.
        driftEnabled = 1 - driftEnabled;
        driftRatio[0] = driftEnabled != 0 ? 1.0015 : 1.0;
        break;
    default:
        break;   // recorded only
    }
}
