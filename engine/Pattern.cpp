/*
 * Pattern edits: header fields go through masks that keep the other bits, and each step loop is
 * bounded by getPlayLength so a damaged length cannot reach past the 64 steps. rotate and
 * shuffleSteps read from a full copy taken first; the random edits draw from the process-wide
 * RuntimeRandom stream.
 */
#include "Pattern.h"

#include "RuntimeRandom.h"

#include <cstring>

namespace
{
constexpr uint8_t kAccentAndSlide = kStepAccent | kStepSlide;
}

Pattern::Pattern() : header(16u)
{
}

void Pattern::initEmpty()
{
    header = 0u;
    for (auto& step : steps)
        step = PatternStep();
}

void Pattern::copyFrom(const Pattern& source)
{
    // memcpy onto overlapping memory is undefined, hence the self check; the whole record, header
    // included, is copied.
    if (&source != this)
        std::memcpy(this, &source, sizeof(Pattern));
}

int Pattern::getPlayLength() const
{
    const int length = getLength();
    // A raw field of 0 plays one step; the 7-bit field holds up to 127, which plays 64.
    if (length < 1)
        return 1;
    return length > kMaxSteps ? kMaxSteps : length;
}

void Pattern::setLength(int length)
{
    if (length < 1)
        length = 1;
    if (length > kMaxSteps)
        length = kMaxSteps;
    header = (header & ~kLengthMask) | static_cast<uint32_t>(length);
}

void Pattern::setShuffle(int shuffle)
{
    if (shuffle < 0)
        shuffle = 0;
    if (shuffle > 127)
        shuffle = 127;
    header = (header & ~kShuffleMask) | (static_cast<uint32_t>(shuffle) << kShuffleShift);
}

void Pattern::setTriplet(bool flag)
{
    if (flag)
        header |= kTripletBit;
    else
        header &= ~kTripletBit;
}

void Pattern::clear(int gate)
{
    // Length and shuffle stay; steps past the length keep their contents.
    setTriplet(false);
    const int length = getPlayLength();
    for (int i = 0; i < length; ++i)
    {
        steps[i].pitch = 0;
        steps[i].flags = gate != 0 ? kStepGate : 0;
    }
}

void Pattern::resetSteps()
{
    clear(1);
}

void Pattern::transpose(int semitones)
{
    const int length = getPlayLength();
    for (int i = 0; i < length; ++i)
    {
        int c = steps[i].pitch + semitones;
        if (c < 0)
            c += 37;
        else if (c > 36)
            c = 0;
        steps[i].pitch = static_cast<int8_t>(c);
    }
}

void Pattern::rotate(int offset)
{
    const int length = getPlayLength();
    // any offset is brought into -length..length, so one correction lands in range
    offset %= length;
    // Sources are read from the copy because in place they may already be overwritten; length 16
    // with offset -1 puts old step 0 at step 15.
    const Pattern copy = *this;
    for (int k = 0; k < length; ++k)
    {
        int source = k - offset;
        if (source < 0)
            source += length;
        else if (source >= length)
            source -= length;
        steps[k] = copy.steps[source];
    }
}

void Pattern::repeatSteps()
{
    const int length = getPlayLength();
    // Forward order makes each step past the length read one that is already repeated: length 3
    // makes steps 3, 4, 5 copies of 0, 1, 2.
    for (int k = 1; k < kMaxSteps; ++k)
        steps[k] = steps[k % length];
}

void Pattern::normalizeFlags()
{
    const int length = getPlayLength();
    for (int i = 0; i < length; ++i)
        if ((steps[i].flags & kStepGate) == 0)
            steps[i].flags &= static_cast<uint8_t>(~kAccentAndSlide);

    // Example: step 2 has accent and slide, step 3 slide, step 4 neither; steps 3 and 4 gain the
    // accent.
    for (int k = 0; k < length - 1; ++k)
    {
        if ((steps[k].flags & kAccentAndSlide) != kAccentAndSlide)
            continue;
        // the accent runs on through the slide chain (gates are not looked at)
        for (int j = k + 1; j < length; ++j)
        {
            const bool slides = (steps[j].flags & kStepSlide) != 0;
            steps[j].flags |= kStepAccent;
            if (!slides)
                break;
        }
    }
}

void Pattern::setFromAnalysis(int count, const int notes[], const int gates[], const int accents[],
                              const int slides[])
{
    // The header length is limited to 1..64; a count of 0 or below writes no steps.
    setLength(count);
    if (count > kMaxSteps)
        count = kMaxSteps;
    for (int i = 0; i < count; ++i)
    {
        const int note = notes[i];
        // Floor division: note 50 gives octave 4, pitch 2, Up set; note 62 gives octave 5, pitch
        // 14; note -5 gives octave -1, pitch 7, Down set.
        const int octave = note >= 0 ? note / 12 : -((-note + 11) / 12);
        int pitch = note % 12;
        uint8_t flags = steps[i].flags;
        flags = static_cast<uint8_t>(octave < 3 ? (flags | kStepDown) : (flags & ~kStepDown));
        flags = static_cast<uint8_t>(octave > 3 ? (flags | kStepUp) : (flags & ~kStepUp));
        if (octave > 4)
            pitch += 12;
        while (pitch < 0)
            pitch += 12;
        flags = static_cast<uint8_t>(accents[i] ? (flags | kStepAccent) : (flags & ~kStepAccent));
        flags = static_cast<uint8_t>(gates[i] ? (flags | kStepGate) : (flags & ~kStepGate));
        flags = static_cast<uint8_t>(slides[i] ? (flags | kStepSlide) : (flags & ~kStepSlide));
        steps[i].pitch = static_cast<int8_t>(pitch);
        steps[i].flags = flags;
    }
}

void Pattern::shiftStepsRight(int index)
{
    if (index < 0 || index >= kMaxSteps)
        return;
    const int length = getPlayLength();
    // The last step in the length is dropped and step index keeps its value, so it appears twice.
    for (int j = length - 2; j >= index; --j)
        steps[j + 1] = steps[j];
}

void Pattern::insertRest(int index)
{
    if (index <= 0 || index >= kMaxSteps)
        return;
    // Step index becomes a copy of step index - 1 without its gate.
    shiftStepsRight(index - 1);
    steps[index].flags &= static_cast<uint8_t>(~kStepGate);
}

void Pattern::insertTie(int index)
{
    if (index <= 0 || index >= kMaxSteps)
        return;
    shiftStepsRight(index - 1);
    steps[index - 1].flags |= kStepSlide;
}

void Pattern::insertSlideCopy()
{
    const int length = getPlayLength();
    if (length < 2)
        return;
    const int r = RuntimeRandom::next() % (length - 1);
    shiftStepsRight(r);   // step r + 1 becomes a copy of step r
    steps[r].flags |= kStepSlide;
}

int Pattern::countTiedSteps(int index) const
{
    const int length = getPlayLength();
    int count = 1;
    // Counts the step itself plus each directly following step with the tie flag; a negative index
    // returns 1.
    for (int j = index + 1; j < length && j >= 1; ++j)
    {
        if ((steps[j].flags & kStepTie) == 0)
            break;
        ++count;
    }
    return count;
}

void Pattern::shuffleSteps()
{
    const int length = getPlayLength();
    const Pattern copy = *this;
    bool used[kMaxSteps] = {};
    for (int i = 0; i < length; ++i)
    {
        int p;
        do
            p = RuntimeRandom::next() % length;
        while (used[p]);
        used[p] = true;
        steps[i] = copy.steps[p];
    }
}

void Pattern::randomize()
{
    const int length = getPlayLength();
    for (int i = 0; i < length; ++i)
    {
        const int a = RuntimeRandom::next();
        const int b = RuntimeRandom::next();
        const int c = RuntimeRandom::next();
        const int d = RuntimeRandom::next();
        const int e = RuntimeRandom::next();
        const int f = RuntimeRandom::next();
        // Six draws per step in fixed order: gate set about three times in four, slide about one
        // in three, up and down independently, pitch 0..13.
        uint8_t flags = 0;
        if (a % 2 == 1)
            flags |= kStepAccent;
        if (b % 4 != 0)
            flags |= kStepGate;
        if (c % 3 == 0)
            flags |= kStepSlide;
        if (d % 2 == 1)
            flags |= kStepUp;
        if (e % 2 == 1)
            flags |= kStepDown;
        steps[i].flags = flags;
        steps[i].pitch = static_cast<int8_t>(f % 14);
    }
    // Ungated steps then lose accent and slide.
    normalizeFlags();
}
