// The step clock, played notes and their recording.
#include "Synth303.h"

#include <climits>
#include <cmath>

namespace
{
// Shuffle delay in samples: truncate((float)(shuffle / 127) x samplesPerStep).
// Held within 0..one billion before the conversion so that no tempo or rate can
// push it out of the int range.
int shuffleDelaySamples(int shuffle, double samplesPerStep)
{
    // The shuffle fraction is computed in double and then narrowed to float. For example, shuffle
    // 64 gives about 0.504, and with samplesPerStep 5512.5 that is a delay of about 2778 samples.
    const float fraction = static_cast<float>(shuffle / 127.0);
    const double delay = static_cast<double>(fraction) * samplesPerStep;
    // The negated test also returns 0 for a negative product or a NaN tempo.
    if (!(delay > 0.0))
        return 0;
    if (delay > 1.0e9)
        return 1000000000;
    return static_cast<int>(delay);
}

int wrapIndex(int value, int length)
{
    // C++ keeps the sign of the dividend in %, so -1 % 16 is -1, and adding the length gives 15.
    // The length must be non-zero.
    int index = value % length;
    return index < 0 ? index + length : index;
}
} // namespace

// Called once per sample. It reads a step when the counter stands at 0, then advances the phase in
// step units, moves to the next step when the phase passes the step's length, and closes the gate
// after half a step.
void Synth303::tickSequencer()
{
    double increment = 1.0;
    Pattern& pattern = getCurrentPattern();
    const int length = pattern.getPlayLength();

    // The counter reaches 0 in two ways: a boundary sets it to 0 directly, or, on odd steps, it
    // counts up from the negative shuffle delay. That delays the note start while stepPhase keeps
    // running.
    if (stepSampleCounter == 0 && running != 0)
    {
        // a pattern change may have left the index beyond the new length
        if (stepIndex < 0 || stepIndex >= length)
            stepIndex = 0;
        const PatternStep step = pattern.steps[stepIndex];
        const int gate = (step.flags & kStepGate) != 0 ? 1 : 0;
        const int previousSlide = slide;
        // Both values are taken before they are overwritten, because the accent carry depends on
        // the previous step.
        const int previousAccentCarried = accentCarried;

        slideIn = previousSlide;
        stepGate = gate;
        slide = (gate != 0 && (step.flags & kStepSlide) != 0) ? 1 : 0;
        if (gate != 0)
        {
            stepAccent = (step.flags & kStepAccent) != 0 ? 1 : 0;
            // A gated step carries accent if it is accented itself, or if the previous step slid
            // into it while carrying accent.
            accentCarried = ((previousSlide != 0 && previousAccentCarried != 0) || stepAccent != 0) ? 1 : 0;
        }
        tieCount = pattern.countTiedSteps(stepIndex);
        if (slideIn == 0)
            gateOn = gate;   // a slid-into step keeps the gate as it was
        if (gate != 0)
        {
            // Steps store pitch from 36 up. The Up and Down flags add or take away an octave, and
            // together they cancel.
            int note = step.pitch + 36;
            if (step.flags & kStepUp)
                note += 12;
            if (step.flags & kStepDown)
                note -= 12;
            // The unclamped note decides whether the note is published for MIDI output; the
            // clamped one sets the frequency.
            const int unlimited = note;
            if (note < 0)
                note = 0;
            if (note > 127)
                note = 127;
            const float ratio = static_cast<float>(
                useAltPitchTable == 0 ? 1.5 + detune : 1.5 + static_cast<double>(knob[kKnobTuning]));
            // For example, note 57 gives an exponent of 60 / 12 = 5.
            const float exponent = static_cast<float>(note + 3) / 12.0f;
            noteHz = static_cast<float>(6.875 * static_cast<double>(std::pow(ratio, exponent)));
            if (gateOn != 0 && unlimited >= 0 && unlimited <= 126)
            {
                // A carried accent publishes velocity 127. Otherwise it publishes one below
                // accentThreshold (99 at the default), which the played-note path would not treat
                // as an accent.
                midiOutVelocity[unlimited] = accentCarried != 0 ? 127 : accentThreshold - 1;
                midiOutSounding = true;
            }
        }
        else if ((step.flags & kStepTie) == 0)
        {
            // A rest without the tie flag lasts exactly one step.
            tieCount = 1;
        }
        // Only a gated step that was not slid into retriggers. A slid-into step keeps the running
        // envelopes and only changes noteHz.
        if (gateOn != 0 && slideIn == 0)
        {
            samplesSinceTrigger = 0;
            trigger = 1;
            if (vcoPhaseReset != 0)
                vcoPhase = 0.0f;
        }
    }

    // With the default factor of 0.75, each step lasts samplesPerStep / 0.75 samples, so a
    // 5512.5-sample step becomes 7350.
    if (pattern.isTriplet())
        increment *= tripletFactor;

    // Returning before the phase update holds the play position while stopped.
    if (running == 0)
    {
        // however the clock was stopped, no sequencer note stays published
        if (midiOutSounding)
            clearMidiOutVelocities();
        return;
    }

    if (stepSampleCounter != INT_MAX)
        ++stepSampleCounter;
    // At 120 bpm and 44100 Hz, the phase gains 1 / 5512.5, about 0.000181, per call.
    stepPhase += increment / samplesPerStep;

    // A tied step spans tieCount steps of phase before the boundary.
    const int stepLength = tieCount > 0 ? tieCount : 1;
    if (stepPhase >= stepLength)
    {
        ++stepIndex;
        stepSampleCounter = 0;
        // Subtracting rather than zeroing keeps the fractional overshoot, so the timing does not
        // drift.
        stepPhase -= stepLength;
        // odd steps wait for the shuffle delay (tested before the wrap, so an odd
        // length carries the delay into step 0 as well)
        if (stepIndex & 1)
            stepSampleCounter = -shuffleDelaySamples(pattern.getShuffle(), samplesPerStep);
        if (stepIndex >= length)
            stepIndex = 0;
    }

    // The phase counts from the start of the current (possibly tied) step, so a non-sliding step
    // releases its gate once the phase passes 0.5.
    if (slide == 0 && stepPhase > 0.5)
    {
        gateOn = 0;
        if (midiOutSounding)
            clearMidiOutVelocities();
    }
}

// Counter 0 makes the next running tick read step 0 at once, without any shuffle delay.
void Synth303::resetPlayPosition()
{
    stepIndex = 0;
    slide = 0;
    slideIn = 0;
    stepSampleCounter = 0;
    stepPhase = 0.0;
    gateOn = 0;
    stepGate = 0;
    samplesSinceNote = 0;
    resetDefaultEnginePlayState();
    resetFamilyEnginePlayState();
}

void Synth303::start()
{
    running = 1;
    runRequest = 1;
    resetPlayPosition();
}

// The position is reset only when the state changes, so repeating the same value leaves playback
// where it is.
void Synth303::setRunning(int run)
{
    const int previous = running;
    running = run;
    runRequest = run;
    if (run != previous)
    {
        resetPlayPosition();
        // the gate just closed: notes still published for MIDI output end too
        if (run == 0)
            clearMidiOutVelocities();
    }
}

// The table is used only for notes 0..127. A note outside that range keeps the previous noteHz
// unless MTS is on.
void Synth303::setPlayedNotePitch(int note)
{
    if (note >= 0 && note <= 127)
        noteHz = static_cast<float>(useAltPitchTable != 0 ? altPitchTable[note] : pitchTable[note]);
    if (mtsEnabled != 0)
    {
        // Under MTS the note wraps mod 128, so -1 becomes 127. Without a client, the fallback is
        // equal temperament with note 69 at 440 Hz; for example, 81 gives 880 Hz.
        const int n = wrapIndex(note, 128);
        if (mtsClient != nullptr)
            noteHz = static_cast<float>(mtsClient->noteFrequency(n, 0));
        else
            noteHz = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0));
    }
}

void Synth303::recordPlayedNote(int note, int velocity, bool clearSlide)
{
    // the step at the cursor mod length; the cursor itself moves on from where it was
    Pattern& pattern = getCurrentPattern();
    PatternStep& step = pattern.steps[wrapIndex(editCursor, pattern.getPlayLength())];

    // The stored pitch stays within 0..36, and an octave flag marks the excess. For example, note
    // 30 gives -6, then 6 with Down; note 80 gives 44, then 32 with Up; note 100 is clamped to 36.
    int pitch = note - 36;
    // The tie and slide flags of the existing step are kept. Only Up, Down and Accent are
    // recomputed.
    uint8_t flags = static_cast<uint8_t>(step.flags & ~(kStepUp | kStepDown | kStepAccent));
    if (pitch < 0)
    {
        pitch += 12;
        flags |= kStepDown;
        if (pitch < 0)
            pitch = 0;
    }
    else if (pitch > 36)
    {
        pitch -= 12;
        if (pitch > 36)
            pitch = 36;
        flags |= kStepUp;
    }
    // This test uses a fixed 100, not accentThreshold.
    if (velocity > 100)
        flags |= kStepAccent;
    flags |= kStepGate;
    if (clearSlide)
        flags = static_cast<uint8_t>(flags & ~kStepSlide);
    step.pitch = static_cast<int8_t>(pitch);
    step.flags = flags;
}

void Synth303::advanceRecordCursors()
{
    const int length = getCurrentPattern().getPlayLength();
    // a cursor left beyond a shortened pattern comes back to 0
    editCursor = editCursor + 1 > length - 1 || editCursor < 0 ? 0 : editCursor + 1;
    recordCursor = recordCursor + 1 > length - 1 || recordCursor < 0 ? 0 : recordCursor + 1;
}

void Synth303::noteOn(int note, int velocity)
{
    if (noteHeld != 0)
    {
        legatoNote(note, velocity);
        return;
    }
    startPlayedNote(note, velocity);
    if (stepRecord != 0)
        recordNote(note, velocity);
}

void Synth303::legatoNote(int note, int velocity)
{
    glidePlayedNote(note, velocity);
    // Only a change of pitch is recorded. The previous step then gets a slide into this one, and
    // the written step's own slide is cleared.
    if (stepRecord != 0 && note != lastNote)
    {
        Pattern& pattern = getCurrentPattern();
        const int length = pattern.getPlayLength();
        const int written = wrapIndex(editCursor, length);
        recordPlayedNote(note, velocity, false);
        // Writing at step 0 marks the last step, so the slide wraps around the pattern.
        const int previous = written == 0 ? length - 1 : written - 1;
        pattern.steps[previous].flags |= kStepSlide;
        pattern.steps[written].flags =
            static_cast<uint8_t>((pattern.steps[written].flags & ~kStepSlide) | kStepGate);
        advanceRecordCursors();
    }
    lastNote = note;
    lastVelocity = velocity;
}

void Synth303::soundNote(int note, int velocity)
{
    if (noteHeld != 0)
    {
        glidePlayedNote(note, velocity);
        lastNote = note;
        lastVelocity = velocity;
        return;
    }
    startPlayedNote(note, velocity);
}

void Synth303::recordNote(int note, int velocity)
{
    recordPlayedNote(note, velocity, true);
    advanceRecordCursors();
}

// With velocity 0, only the pitch, the last note and the held flag change; no gate or trigger
// starts.
void Synth303::startPlayedNote(int note, int velocity)
{
    lastNote = note;
    lastVelocity = velocity;
    noteHeld = 1;
    setPlayedNotePitch(note);
    if (velocity > 0)
    {
        slide = 0;
        slideIn = 0;
        gateOn = 1;
        // Velocities above accentThreshold (100 by default) count as accented.
        accentCarried = velocity > accentThreshold ? 1 : 0;
        stepAccent = accentCarried;
        stepGate = 1;
        trigger = 1;
        samplesSinceNote = 0;
        onPlayedNoteFamilyEngine();
        if (vcoPhaseReset != 0)
            vcoPhase = 0.0f;
    }
}

void Synth303::glidePlayedNote(int note, int velocity)
{
    setPlayedNotePitch(note);
    if (velocity > 0)
    {
        samplesSinceNote = 0;
        accentCarried = velocity > accentThreshold ? 1 : 0;
        stepAccent = accentCarried;
    }
    // slideIn is set even for velocity 0, so a later sequencer tick will not retrigger from it.
    slideIn = 1;
}

void Synth303::setEditCursor(int step)
{
    // Unlike the record cursors, this clamps to the last step rather than wrapping.
    const int length = getCurrentPattern().getPlayLength();
    editCursor = step;
    if (editCursor < 0)
        editCursor = 0;
    if (editCursor > length - 1)
        editCursor = length - 1;
}

void Synth303::setTuningTable(const double frequencies[128])
{
    for (int n = 0; n < 128; ++n)
        altPitchTable[n] = frequencies[n];
}

void Synth303::setTempo(double tempo)
{
    // The negated test also rejects zero, negative and NaN tempos, leaving the tempo unchanged.
    if (!(tempo >= 1e-6))
        return;
    bpm = tempo;
    // Four steps per beat: 120 bpm is 8 steps per second, which gives 44100 / 8 = 5512.5 samples
    // per step.
    samplesPerStep = sampleRate / (tempo / 60.0 * 4.0);
}

void Synth303::allNotesOff()
{
    // This releases the played note only; the clock and the published MIDI velocities stay as they
    // are.
    noteHeld = 0;
    gateOn = 0;
    slideIn = 0;
}
