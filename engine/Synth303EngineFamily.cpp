// What the render engines of the family share: the engine dispatcher, the
// vibrato, the knob mirrors, the probe set of engines 3, 4, 5 and 7 and the
// probe write position.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace enginefamily;

namespace
{
// These labels are copied into probeName with every writeProbeSetB write, one label per probe
// channel.
const char* const kProbeNamesB[Synth303::kProbeChannels] = {
    "audio", "gate",  "bSlide",     "bAccent",      "bTrigger",      "Env",     "accent",  "s_accent",
    "env_accent", "vca_accent", "s_vca_accent2", "d24", "N/A 12", "N/A 13", "N/A 14", "N/A 15"};
} // namespace

// Resetting the write position makes each block's probe data start at slot 0. Later renders in the
// same block then append behind one another.
void Synth303::beginProbeBlock()
{
    probeWriteBase = 0;
}

// A count below 1 returns with out untouched. An unknown engine number writes silence.
void Synth303::renderEngine(int engine, float* out, int count)
{
    if (count < 1)
        return;
    switch (engine)
    {
    case kEngineLegacy: renderLegacy(out, count); break;
    case kEngineOversampledBasic: renderOversampledBasic(out, count); break;
    case kEngineSingleRate: renderSingleRateAtProbeBase(out, count); break;
    case kEngineCircuitVco: renderCircuitVco(out, count); break;
    case kEngineDefects: renderDefects(out, count); break;
    case kEngineDefectsDoubleRate: renderDefectsDoubleRate(out, count); break;
    case kEngineOversampledLite: renderOversampledLite(out, count); break;
    case kEngineCircuitVcoDefault: renderCircuitVcoDefault(out, count); break;
    case kEngineLegacyNoFlutter: renderLegacyNoFlutter(out, count); break;
    default: std::memset(out, 0, sizeof(float) * static_cast<size_t>(count)); break;
    }
}

void Synth303::renderSingleRateAtProbeBase(float* out, int count)
{
    // renderSingleRate records sample i of its call at probe index i. A later
    // segment of a block belongs behind the earlier ones: it is rendered in pieces,
    // each piece's channels are moved up to the block's write position and what
    // the piece overwrote at the start of the channels is put back.
    if (running == 0 || probeWriteBase == 0)
    {
        // When not running, or at the block's first segment, sample i already belongs at slot i,
        // so nothing needs moving.
        renderSingleRate(out, count);
        finishProbeCall(count);
        return;
    }
    for (int done = 0; done < count;)
    {
        const int n = std::min(count - done, kProbeMoveChunk);
        for (int k = 0; k < kProbeChannels; ++k)
            std::memcpy(probeSaved[k], probeBuffer[k], sizeof(float) * static_cast<size_t>(n));
        renderSingleRate(out + done, n);
        for (int k = 0; k < kProbeChannels; ++k)
        {
            std::memcpy(probeMoved[k], probeBuffer[k], sizeof(float) * static_cast<size_t>(n));
            std::memcpy(probeBuffer[k], probeSaved[k], sizeof(float) * static_cast<size_t>(n));
            // Scatters the piece behind the block position, wrapping at the end. For example, base
            // 100 puts piece sample 0 at slot 100 and sample 5 at slot 105.
            for (int i = 0; i < n; ++i)
                probeBuffer[k][(probeWriteBase + i) % kProbeLength] = probeMoved[k][i];
        }
        // Moving the base by n makes the next piece land directly after this one.
        finishProbeCall(n);
        done += n;
    }
}

void Synth303::renderDefectsDoubleRate(float* out, int count)
{
    // engine 4 at twice the rate: the clock ticks twice per output sample on a
    // step length counted in doubled-rate samples; each pair is averaged
    const double rate = sampleRate;
    const float ratio = rateRatio;
    const double stepLength = samplesPerStep;
    // The doubled rate halves rr (0.5 at 44.1 kHz) and doubles the step length, so tempo and
    // rate-scaled time constants stay the same.
    sampleRate = rate * 2.0;
    rateRatio = static_cast<float>(44100.0 / sampleRate);
    samplesPerStep = stepLength * 2.0;
    // With stride 2, only the second sample of each pair reaches the probes.
    probeStride = 2;
    int done = 0;
    while (done < count)
    {
        const int n = std::min(count - done, kDoubleRateChunk);
        renderDefects(doubleRateWork, 2 * n);
        for (int i = 0; i < n; ++i)
            out[done + i] = (doubleRateWork[2 * i] + doubleRateWork[2 * i + 1]) * 0.5f;
        done += n;
    }
    probeStride = 1;
    // The real rate, ratio and step length are restored so that later calls see them.
    sampleRate = rate;
    rateRatio = ratio;
    samplesPerStep = stepLength;
}

// The depth creeps toward 1 by depthRate of its gap each sample, and a trigger resets it to 0.
// With 5e-5 it reaches half after about 13,900 samples (0.31 s at 44.1 kHz). The 8 Hz phase always
// runs, but a nonzero offset of up to ±5 Hz comes only when vcoVibrato is on and the current step
// is flagged both up and down.
float Synth303::familyVibratoHz(double depthRate)
{
    vibrato.depth += (1.0 - vibrato.depth) * depthRate;
    vibrato.phase += 8.0 / sampleRate;
    if (vibrato.phase >= 1.0)
        vibrato.phase -= 1.0;
    if (vcoVibrato == 0)
        return 0.0f;
    // stepIndex is clamped into the pattern's step range before the lookup.
    const PatternStep& step = getCurrentPattern().steps[std::min(std::max(stepIndex, 0), Pattern::kMaxSteps - 1)];
    if ((step.flags & (kStepUp | kStepDown)) != (kStepUp | kStepDown))
        return 0.0f;
    const float v = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * vibrato.phase) * vibrato.depth);
    return static_cast<float>(5.0 * v);
}

void Synth303::readFamilyTargets(float targets[kMirrorCount]) const
{
    targets[kMirrorTuning] = knob[kKnobTuning];
    targets[kMirrorCutoff] = knob[kKnobCutoff];
    targets[kMirrorResonance] = knob[kKnobResonance];
    targets[kMirrorEnvmod] = knob[kKnobEnvmod];
    targets[kMirrorDecay] = knob[kKnobDecay];
    targets[kMirrorAccent] = knob[kKnobAccent];
    targets[kMirrorWaveform] = knob[kKnobWaveform];
    targets[kMirrorVolume] = knob[kKnobVolume];
}

// Each mirror moves by step times its gap, plus offset. At step 0.005, half the gap closes in
// about 139 samples.
void Synth303::moveMirrors(const float targets[kMirrorCount], double step, double offset)
{
    for (int k = 0; k < kMirrorCount; ++k)
        knobMirror[k] = static_cast<float>(knobMirror[k] + (targets[k] - knobMirror[k]) * step + offset);
}

int Synth303::probeSlot(int i) const
{
    // one slot per output sample: engine 5 keeps the second sample of each pair
    return (probeWriteBase + i / probeStride) % kProbeLength;
}

// At stride 2 only odd i is written: i = 1 goes to base + 0 and i = 3 to base + 1.
void Synth303::writeProbeSetB(int i, const float values[kProbeChannels])
{
    if (probeStride > 1 && (i % probeStride) != probeStride - 1)
        return;
    const int slot = probeSlot(i);
    for (int k = 0; k < kProbeChannels; ++k)
    {
        probeBuffer[k][slot] = values[k];
        probeName[k] = kProbeNamesB[k];
    }
}

// The base advances by output samples, so 128 samples rendered at stride 2 move it by 64.
void Synth303::finishProbeCall(int count)
{
    probeWriteBase = (probeWriteBase + count / probeStride) % kProbeLength;
}

// exp2 is recomputed only when the mirror value changes. A mirror of 0 gives 0.5, 0.5 gives 1 and
// 1 gives 2.
double Synth303::tuningFactor(float tuningMirror)
{
    if (tuningMirror != cachedTuningMirror)
    {
        cachedTuningMirror = tuningMirror;
        cachedTuningFactor = std::exp2(2.0 * (tuningMirror - 0.5));
    }
    return cachedTuningFactor;
}

// The rate goes from 2.9e-4 at r = 0 to 2.7e-4 at r = 1. On an unaccented step the decay mirror
// blends it toward slowRate, fully at a mirror of 1. The envelope then decays toward 0 with a
// rate-scaled coefficient.
void Synth303::familyMainEnvelope(double r, double decayMirror, double slowRate, double shape, float rr)
{
    double rate = (1.0 - r) * 2.9e-4 + r * 2.7e-4;
    if (stepAccent == 0)
        rate = (1.0 - decayMirror) * rate + decayMirror * slowRate;
    const double k = envelopeCoefficient(envelopeRate, rate * shape, rr);
    onePoleNonNegative(mainEnvelope, 0.0, k);
}

void Synth303::familyTriggerStart()
{
    vibrato.depth = 0.0;
    // The accent capacitor is saved before the envelopes jump to 1.
    savedCharge = static_cast<float>(accentCapacitor.state);
    mainEnvelope.state = 1.0;
    secondEnvelope.state = 1.0;
}

void Synth303::familySecondEnvelope(double baseRate, float rr)
{
    // With a shape of 1 the rate is baseRate; with 0 it is 0.9 × baseRate.
    const double rate2 = (0.1 * envelopeShape + 0.9) * baseRate;
    const double k = envelopeCoefficient(envelope2Rate, rate2, rr);
    // The target flips sign every sample through the dither. The extra 1e-7 × rr pull lets the
    // state actually reach 0, where it is clamped.
    secondEnvelope.state += k * (0.0 + secondEnvelope.dither - secondEnvelope.state) - 1e-7 * rr;
    secondEnvelope.dither = -secondEnvelope.dither;
    if (secondEnvelope.state < 0.0)
        secondEnvelope.state = 0.0;
}

// With the gate on, the envelope either opens at once or grows by openFactor plus 0.001 × rr,
// capped at 1. With the gate off it falls linearly, by 0.0015 × rr or by a gateTrim-scaled step.
float Synth303::familyVcaEnvelope(float rr, double openFactor, bool openAtOnce, bool gateTrimRelease)
{
    if (gateOn != 0)
    {
        if (openAtOnce)
            vcaEnvelope = 1.0;
        else
            vcaEnvelope = std::min(1.0, vcaEnvelope * openFactor + 0.001 * rr);
    }
    else if (gateTrimRelease)
        vcaEnvelope = std::max(0.0, vcaEnvelope - (gateTrim * 0.0028 + 1e-4) * rr);
    else
        vcaEnvelope = std::max(0.0, vcaEnvelope - 0.0015 * rr);
    if (vcaEnvelope != cachedVcaEnv)
    {
        cachedVcaEnv = vcaEnvelope;
        // (1 − e^−x) / (1 − 1/e) maps 0 to 0 and 1 to 1 along a concave curve. The cache skips the
        // exp while the envelope holds still.
        cachedVcaShape = static_cast<float>((1.0 - std::exp(-vcaEnvelope)) / (1.0 - 1.0 / 2.718281828459045));
    }
    return cachedVcaShape;
}

double Synth303::familyAccentLevel(double accentMirror) const
{
    // An envelope of 1 gives 2.3. Above 1.15 the slope doubles, so 2.3 becomes 1.15 + 2 × 1.15 =
    // 3.45, which is then scaled by stepAccent and the mirror and never falls below 0.
    double a = static_cast<float>(mainEnvelope.state * 2.3);
    if (a > 1.15)
        a = (a - 1.15) * 2.0 + 1.15;
    return std::max(0.0, stepAccent * a * accentMirror);
}

void Synth303::familyAccentFollower(double level, double accentMirror, double k)
{
    // While level is positive the follower is set outright, and it is zero for an accent mirror at
    // 0.5 or less. Otherwise it decays toward 0 with k.
    if (level > 0.0)
        accentFollower.state = std::max(0.0, accentMirror - 0.5) * 2.0 * level;
    else
        onePole(accentFollower, 0.0, k);
    if (accentFollower.state < 0.0)
        accentFollower.state = 0.0;
}

void Synth303::familyVcaAccentFollower(double g, double k, double fall, double r, double co, float rr)
{
    // The state moves toward g plus an alternating dither, minus a fixed fall and a further 0.0045
    // × rr × (1 − r) × cutoff. It never goes below 0.
    vcaAccentFollower.state += k * (g + vcaAccentFollower.dither - vcaAccentFollower.state) - fall * rr - 0.0045 * rr * (1.0 - r) * co;
    vcaAccentFollower.dither = -vcaAccentFollower.dither;
    if (vcaAccentFollower.state < 0.0)
        vcaAccentFollower.state = 0.0;
}

double Synth303::envelopeCoefficient(CachedCoefficient& cache, double rate, float rr)
{
    // 1 - (1 - rate)^rr, worked out again only for a rate or ratio not seen in
    // the last two calls
    for (int e = 0; e < 2; ++e)
        if (rate == cache.key[e] && rr == cache.key2[e])
            return cache.value[e];
    // The two slots are filled in turn, so a new key replaces the older entry.
    const int e = cache.next;
    cache.next = 1 - e;
    cache.key[e] = rate;
    cache.key2[e] = rr;
    cache.value[e] = poleCoefficient(1.0 - rate, rr);
    return cache.value[e];
}

// Only the stage states are zeroed; the feedback values and output gain keep their values.
void Synth303::clearLadderStates()
{
    for (RkOnePole& stage : ladderStage)
        stage.state = 0.0;
}
