// The advanced randomiser: Pattern::randomizeAdvanced.
//
// Every random number comes from a 32-bit linear congruential generator whose state the
// caller owns, so one seed always gives the same pattern:
//     x := x * 196314165 + 907633515 (mod 2^32)
// The order of the draws (octaves, note positions and notes, then gate, slide and accent
// positions) is part of the behaviour: a saved seed must reproduce the same pattern.

#include "AdvancedRandom.h"
#include "Pattern.h"

#include <algorithm>

namespace
{

class PatternLcg
{
public:
    explicit PatternLcg(uint32_t& stateRef) : state(stateRef) {}

    uint32_t draw()
    {
        state = state * 196314165u + 907633515u;
        return state;
    }

private:
    uint32_t& state;
};

bool isAllowed(const AdvancedRandom& settings, int semitone)
{
    return settings.scale[semitone] != 0;
}

// Picks `count` distinct positions in 0..range-1, each by drawing until a position not yet
// taken comes up, and calls mark(p) for each in the order found. count never exceeds
// range (both are limited by the caller), so the search always ends.
template <typename Mark>
void choosePositions(PatternLcg& lcg, int count, int range, Mark mark)
{
    bool taken[Pattern::kMaxSteps] = {};
    for (int i = 0; i < count; ++i)
    {
        int p;
        do
            p = static_cast<int>(lcg.draw() % static_cast<uint32_t>(range));
        while (taken[p]);
        taken[p] = true;
        mark(p);
    }
}

void addStep(PatternStep& step, int semitones)
{
    step.pitch = static_cast<int8_t>(step.pitch + semitones);
}

} // namespace

void Pattern::randomizeAdvanced(const AdvancedRandom& settings, uint32_t& state)
{
    if (settings.apply == 0)
        return;

    // A restored state may carry values the faders never produce: keep every position
    // inside the 64 steps and every density at most 100 percent, so that each position
    // search has enough free positions to end. A length of 0 or below still draws no
    // positions at all.
    const int length = std::clamp(settings.patLength, 1, kMaxSteps);
    const int range = std::min(settings.patLength, kMaxSteps);
    auto positionsFor = [range](int density) {
        if (range <= 0)
            return 0;
        return std::clamp(density, 0, 100) * range / 100;
    };

    header = (header & ~kLengthMask) | static_cast<uint32_t>(length);

    PatternLcg lcg(state);
    // a root outside one octave (an old or damaged state) is held to 0..11
    const int root = std::clamp(settings.root, 0, 11);

    if (settings.randomizeNote != 0)
    {
        for (int i = 0; i < length; ++i)
        {
            int octave = static_cast<int>(lcg.draw() % 5u) - 2;
            if ((octave == -2 && settings.lowerRange2 == 0) || (octave == -1 && settings.lowerRange == 0)
                || (octave == 1 && settings.upperRange == 0) || (octave == 2 && settings.upperRange2 == 0))
                octave = 0;
            steps[i].pitch = static_cast<int8_t>(octave * 12 + root);
            steps[i].flags = static_cast<uint8_t>(steps[i].flags & ~(kStepUp | kStepDown));
        }

        if (settings.fixedScale == 0)
        {
            choosePositions(lcg, positionsFor(settings.noteDensity), range, [&](int p) {
                // Up to 16 draws look for an allowed note; only one found within the
                // first 15 is used.
                for (int attempt = 0; attempt < 16; ++attempt)
                {
                    const int note = static_cast<int>(lcg.draw() % 12u);
                    if (isAllowed(settings, note))
                    {
                        if (attempt < 15)
                            addStep(steps[p], note);
                        break;
                    }
                }
            });
        }
        else
        {
            int note = 0;
            for (int i = 0; i < range; ++i)
            {
                for (int advances = 0; !isAllowed(settings, note) && advances < 64; ++advances)
                    note = (note + 1) % 12;
                if (isAllowed(settings, note))
                    addStep(steps[i], note);
                note = (note + 1) % 12;
            }
        }
    }

    auto randomizeFlag = [&](int enabled, int density, uint8_t flag) {
        if (enabled == 0)
            return;
        for (int i = 0; i < length; ++i)
            steps[i].flags = static_cast<uint8_t>(steps[i].flags & ~flag);
        choosePositions(lcg, positionsFor(density), range,
                        [&](int p) { steps[p].flags = static_cast<uint8_t>(steps[p].flags | flag); });
    };

    randomizeFlag(settings.randomizeGate, settings.gateDensity, kStepGate);
    randomizeFlag(settings.randomizeSlide, settings.slideDensity, kStepSlide);
    randomizeFlag(settings.randomizeAccent, settings.accentDensity, kStepAccent);
}
