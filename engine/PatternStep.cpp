/*
 * Builds three-character note names: two name characters per pitch class from kNoteNames, then one
 * octave digit.
 */
#include "PatternStep.h"

namespace
{
const char kNoteNames[] = "C-C#D-D#E-F-F#G-G#A-A#B-";

// Floor division: -1 and -12 give -1, -13 gives -2.
int floorDiv12(int value)
{
    return value >= 0 ? value / 12 : -((-value + 11) / 12);
}

void writeName(int pitch, int octave, char out[4])
{
    int pitchClass = pitch % 12;
    if (pitchClass < 0)
        pitchClass += 12;
    out[0] = kNoteNames[pitchClass * 2];
    out[1] = kNoteNames[pitchClass * 2 + 1];
    out[2] = static_cast<char>('0' + octave);
    out[3] = '\0';
}
} // namespace

void PatternStep::noteName(const PatternStep& step, char out[4])
{
    // Pitch -1 gives octave 2 and "B-2"; with the up flag it gives "B-3".
    int octave = 3 + floorDiv12(step.pitch);
    if (step.flags & kStepUp)
        ++octave;
    if (step.flags & kStepDown)
        --octave;
    writeName(step.pitch, octave, out);
}

void PatternStep::pitchName(const PatternStep& step, char out[4])
{
    // only this name holds its octave digit within 0..9
    int octave = (step.pitch + 36) / 12;
    // Pitch 14 gives (14 + 36) / 12 = 4, so "D-4".
    if (octave < 0)
        octave = 0;
    if (octave > 9)
        octave = 9;
    writeName(step.pitch, octave, out);
}
