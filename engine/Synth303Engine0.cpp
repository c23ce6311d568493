// Engines 0 (kEngineLegacy) and 8 (kEngineLegacyNoFlutter): the older voice
// model. Coefficients stay at their 44.1 kHz values, envelopes are RK4 steps at
// fixed coefficients, the accent circuit is a chain of followers and the ladder
// runs once per sample inline. Engine 8 has no oscillator flutter and no probe.
// In the note MIDI mode neither engine runs the step clock.
#include "Synth303.h"

#include "EngineFamilyMath.h"
#include "LadderThreeSatCore.h"
#include "SoftClip.h"

#include <algorithm>
#include <cmath>

using namespace enginefamily;

namespace
{
// Once samplesSinceNote reaches this count (two seconds at 44.1 kHz), the voice block below is
// skipped and h stays 0, so a voice left idle adds silence.
constexpr int kSleepAfter = 88200;

// Envelope and accent states advance through rkStep, with the coefficient passed as given.
inline double rk(RkOnePole& s, double target, double k)
{
    return rkStep(s, target, k);
}

// Knob smoothers, gate time, cutoff smoothing and the DC block advance through onePole.
inline double fixedOnePole(RkOnePole& s, double target, double k)
{
    return onePole(s, target, k);
}
} // namespace

void Synth303::renderLegacy(float* out, int count)
{
    // Engines 0 and 8 share one body, which the flutter flag splits.
    renderLegacyVoice(true, out, count);
}

void Synth303::renderLegacyNoFlutter(float* out, int count)
{
    renderLegacyVoice(false, out, count);
}

// Runs two four-stage chains on the same input: a saturating chain (stages 0 to 3, the last three
// clipped at t) and a linear chain (stages 4 to 7). Each chain keeps its own one-sample feedback,
// and the two are blended by the square of res.
float Synth303::processLegacyLadder(float in, float ac, float res, int rateClass)
{
    // The coefficient e comes from the cutoff table at ac, scaled by 1.4; at rates of 95999 Hz and
    // above it is scaled by a further 0.6.
    float e = static_cast<float>(ladder3::cutoffAt(cutoffTable, ac) * 1.4);
    if (rateClass == 2)
        e = static_cast<float>(e * 0.6);
    // The gain tables are indexed by e times 256, so e = 0.5 reads position 128.
    const double position = e * 256.0f;
    const double v = LadderGainTable::lookup(kLadderGainTable, LadderGainTable::kFeedbackCurve, static_cast<float>(position)) * vcfFeedback;
    const float level = LadderGainTable::lookup(kLadderGainTable, LadderGainTable::kLevelCurve, static_cast<float>(position));
    // At res 0, u is 0.8 whatever the level; at res 1, it is 0.8 times the table level.
    const float u = static_cast<float>(level * 0.8 * res + (1.0f - res) * 0.8);
    float t = static_cast<float>(e * 2.3 + 0.01);
    // For example, e = 0.1 gives 0.24, which is held at 0.6, while e = 0.3 gives 0.70.
    t = t < 0.6f ? 0.6f : (t > 1.2f ? 1.2f : t);
    const double c = e;
    RkOnePole* st = ladderStage;

    // Feedback uses the saturating chain's output from the previous sample; resoTrim 0 scales it
    // by 1.0 and resoTrim 1 by 1.05.
    const float x = static_cast<float>(in - res * ladderFeedbackSat * v * (resoTrim * 0.05 + 1.0));
    const double s1 = rkStep(st[0], x, c);
    const double s2 = clippedRkStep(st[1], s1, t, c);
    const double s3 = clippedRkStep(st[2], s2, t, c);
    const double s4 = clippedRkStep(st[3], s3, t, c);
    ladderFeedbackSat = static_cast<float>(s4);

    // the linear chain's loop gain is held below the point where the loop would
    // grow without bound (full resonance with coefficients above about 1.33)
    const double loopLimit = LadderLoopLimit::limit(kLadderLoopLimit, c);
    // Once res times v passes loopLimit, loopLimit becomes the feedback gain.
    const double linearIn = static_cast<double>(res) * v > loopLimit ? in - loopLimit * ladderFeedbackLin
                                                                     : in - res * ladderFeedbackLin * v;
    const double t1 = rkStep(st[4], linearIn, c);
    const double t2 = rkStep(st[5], t1, c);
    const double t3 = rkStep(st[6], t2, c);
    const double t4 = rkStep(st[7], t3, c);
    ladderFeedbackLin = t4;

    const double r2 = static_cast<double>(res) * res;
    const double half = e / 2.0;
    // At res 0 only the third linear stage is heard. At res 1 the saturating stages are blended,
    // so e = 0.4 gives 0.8 of s4 plus 0.2 of s3.
    const double mix = ((1.0 - half) * s4 + half * s3) * r2 + (1.0 - r2) * t3;
    RkOnePole& q = ladderOutputGain;
    // The output gain moves a tenth of the way toward 1.1u plus a dither whose sign flips each
    // sample.
    q.state = q.state + 0.1 * (1.1 * u + q.dither - q.state);
    q.dither = -q.dither;
    return static_cast<float>(mix * q.state);
}

void Synth303::renderLegacyVoice(bool flutter, float* out, int count)
{
    // An empty request returns before any state changes.
    if (count < 1)
        return;
    const double sr = sampleRate;
    // A zero or negative rate leaves rateRatio as it was.
    if (sr > 0.0)
        rateRatio = 1.0f;
    // For example, 44100 Hz is class 0, 48000 Hz is class 1 and 96000 Hz is class 2.
    const int rateClass = sr < 47999.0 ? 0 : (sr < 95999.0 ? 1 : 2);
    // Below class 2, vcfFeedback keeps whatever value it already had.
    if (rateClass == 2)
        vcfFeedback = 4.1f;
    // ln10 / (T * sr) lets a decaying state fall about tenfold over T seconds; T = 0.2 s at 44.1
    // kHz gives about 2.61e-4.
    const double kMs = kLn10 / (circuitConstants[6] * sr);
    const double kMl = kLn10 / (circuitConstants[7] * sr);
    const double kA = kLn10 / (circuitConstants[8] * sr);
    const double kW = kLn10 / (circuitConstants[9] * sr);
    const double kG = kLn10 / (circuitConstants[11] * sr);
    const double P = knob[kKnobResonance];
    // q is 0 below half resonance, about 0.707 at 0.75 and 1 at full.
    const double q = P < 0.5 ? 0.0 : std::sqrt(2.0 * (P - 0.5));
    // The accent attack time moves from 0.52 ms at q = 0 to 63 ms at q = 1.
    const double kAe = kLn10 / ((0.063 * q + 0.00052 * (1.0 - q)) * sr);
    const double kU = kLn10 / ((0.003 * q + 0.00092 * (1.0 - q)) * sr);
    // The VCA attack coefficient is larger when VCA clicks are on.
    circuitConstants[12] = vcaClicks != 0 ? 0.08f : 0.014f;
    const double P2 = P * P;
    // The accent fall rate goes from 0.01 at P = 0 to 0.0002 at P = 1; kV goes from 0.05 to 0.01.
    const double kAeFall = (1.0 - P) * 0.01 + P * 0.0002;
    const double kV = (1.0 - P) * 0.05 + P * 0.01;
    const double accentTarget = knob[kKnobAccent];
    const double decayTarget = knob[kKnobDecay];
    const double kM0 = (1.0 - decayTarget) * kMs + decayTarget * kMl;
    // The cutoff range and accent weight follow resonance: P = 0 gives lo 0.22, hi 0.64 and bT
    // 0.27; P = 1 gives 0.32, 0.665 and 0.255.
    const double lo = 0.32 * P2 + 0.22 * (1.0 - P2);
    const double hi = 0.665 * P2 + 0.64 * (1.0 - P2);
    const double bT = 0.255 * P + 0.27 * (1.0 - P);
    const float waveform = knob[kKnobWaveform];
    const double smoothing = knobSmoothing;
    // The Decay and Accent smoothers are not advanced here, because those knobs are read
    // unsmoothed above.
    static const int kSmoothed[6] = {kSmoothTuning, kSmoothCutoff, kSmoothResonance, kSmoothEnvmod, kSmoothDistort,
                                     kSmoothSpare1};
    // This array is indexed by smoother number, so its order must match the kSmooth indices.
    const float smoothTargets[kSmootherCount] = {knob[kKnobTuning], knob[kKnobCutoff], knob[kKnobResonance],
                                                 knob[kKnobDecay],  knob[kKnobEnvmod], knob[kKnobAccent],
                                                 knob[kKnobDistort], knob[kKnobSpare1]};

    for (int i = 0; i < count; ++i)
    {
        // The step clock runs on every sample except when noteModeFlag is 1.
        if (noteModeFlag != 1)
            tickSequencer();

        // knob smoothers: Tuning, Cutoff, Resonance, Envmod, Distort, first spare
        for (int s : kSmoothed)
            knobSmoothed[s] = static_cast<float>(fixedOnePole(knobSmoother[s], smoothTargets[s], smoothing));
        const double tS = knobSmoothed[kSmoothTuning];
        const float rS = knobSmoothed[kSmoothResonance];
        const double eS = knobSmoothed[kSmoothEnvmod];
        const double cS2 = static_cast<double>(knobSmoothed[kSmoothCutoff]) * knobSmoothed[kSmoothCutoff];

        // gate time and sleep
        if (gateOn != 0)
        {
            samplesSinceNote = 0;
            // Gate time rises at 0.0005 while the gate is held and falls at 0.00012 after release.
            fixedOnePole(legacyGateTime, 1.0, 0.0005);
        }
        else
        {
            if (samplesSinceNote < kCounterIdle)
                ++samplesSinceNote;
            fixedOnePole(legacyGateTime, 0.0, 0.00012);
        }
        // b goes from 0.5 at gate time 0 down to 0.45 at gate time 1.
        const double b = 0.45 / static_cast<float>(legacyGateTime.state * 0.1 + 0.9);

        double h = 0.0;
        // When the voice is asleep or the volume is 0, no voice state advances, the trigger is not
        // cleared and h stays 0.
        if (samplesSinceNote < kSleepAfter && knob[kKnobVolume] > 0.0f)
        {
            // VCA envelope
            rk(legacyVca, gateOn != 0 ? 1.0 : 0.0, gateOn != 0 ? circuitConstants[12] : circuitConstants[13]);
            // With clicks on, the smoothed VCA copies the envelope exactly, keeping its edges.
            if (vcaClicks != 0)
                legacyVcaSmoothed.state = legacyVca.state;
            else
                fixedOnePole(legacyVcaSmoothed, legacyVca.state, 0.01);

            double kM = kM0;
            // A carried accent makes the modulation envelope decay at the accent rate and resets
            // gate time, which puts b back at 0.5.
            if (accentCarried != 0)
            {
                kM = kA;
                legacyGateTime.state = 0.0;
            }
            if (trigger != 0)
            {
                samplesSinceTrigger = 0;
                // On a trigger, the saved charge takes circuitConstants[10] times the current
                // accent envelope.
                savedCharge = static_cast<float>(circuitConstants[10] * legacyAccentEnvelope.state);
            }
            // Only on the first sample after a trigger with the gate on do both envelopes jump to
            // 1; after that they decay toward 0.
            if (gateOn != 0 && samplesSinceTrigger < 1)
            {
                legacyModEnvelope.state = 1.0;
                legacySlowEnvelope.state = 1.0;
            }
            else
            {
                rk(legacyModEnvelope, 0.0, kM);
                rk(legacySlowEnvelope, 0.0, kW);
            }
            if (samplesSinceTrigger < kCounterIdle)
                ++samplesSinceTrigger;
            const double M = legacyModEnvelope.state;
            const double W = legacySlowEnvelope.state;

            // accent chain
            const double Q = 0.92 * accentTarget * accentTarget * (savedCharge + M);
            // The saved charge leaks 0.07% per sample.
            savedCharge = static_cast<float>(savedCharge - 0.0007 * savedCharge);
            // The accent envelope rises toward Q only while an accent is carried and Q is above
            // it; otherwise it falls at kAeFall.
            if (accentCarried != 0 && Q > legacyAccentEnvelope.state)
                rk(legacyAccentEnvelope, Q, kAe);
            else
                rk(legacyAccentEnvelope, 0.0, kAeFall);
            rk(legacyAccentSmoothed, legacyAccentEnvelope.state, 0.07);
            // With the gate off, any positive U falls slowly; otherwise U rises toward stepAccent
            // times Q until it passes W.
            if (legacyAccentU.state > gateOn * W)
                rk(legacyAccentU, 0.0, 0.0006);
            else
                rk(legacyAccentU, stepAccent * Q, kU);
            fixedOnePole(legacyAccentV, legacyAccentU.state, kV);

            // pitch
            if (slideIn != 0)
                rk(legacyGlide, noteHz, kG);
            else
                legacyGlide.state = noteHz;
            // the smoothed tuning settles into two alternating values (its dither):
            // two cached powers
            if (tS != legacyTuning[0] && tS != legacyTuning[1])
            {
                legacyTuningNext = 1 - legacyTuningNext;
                legacyTuning[legacyTuningNext] = tS;
                legacyTuningPower[legacyTuningNext] = static_cast<float>(std::exp2(2.0 * tS - 1.0));
            }
            const float tuningPower = tS == legacyTuning[0] ? legacyTuningPower[0] : legacyTuningPower[1];
            const float freq = static_cast<float>(tuningPower * legacyGlide.state);
            const float inc = freq / static_cast<float>(sr);
            const float osc = oscillatorLegacy(flutter, inc, waveform, rateClass) * vcoGain;

            // cutoff voltage
            const double em = 39.0 / (130.0 - 100.0 * eS) - 0.3;
            circuitConstants[0] = static_cast<float>(lo);
            circuitConstants[1] = static_cast<float>(hi);
            circuitConstants[4] = static_cast<float>(bT);
            circuitConstants[5] = 2.4f;
            // The cutoff is the sum of a knob term, an envelope term (M minus b), an accent term
            // and an Envmod term that grows as Cutoff falls; vcfTrim 0.5 leaves the knob term
            // unscaled.
            double ac = (lo + (hi - lo) * cS2) * (1.0 + 0.5 * (vcfTrim - 0.5))
                        + (circuitConstants[2] + (circuitConstants[3] - circuitConstants[2]) * em) * (M - b - 0.05)
                        + (accentCarried * Q * (1.0 - P) + P * legacyAccentSmoothed.state) * bT + (1.0 - cS2) * 0.1 * em;
            // Only the top of ac is bounded here, at 1.4.
            ac = std::min(1.4, ac);
            // Without clicks, two 0.1 one-poles in series soften cutoff jumps.
            if (vcaClicks == 0)
            {
                fixedOnePole(legacyCutoff1, ac, 0.1);
                ac = fixedOnePole(legacyCutoff2, legacyCutoff1.state, 0.1);
            }

            const double y = processLegacyLadder(osc, static_cast<float>(ac), rS, rateClass);

            // The VCA level is the envelope times W, plus 2.4 times the accent follower.
            double a = legacyVcaSmoothed.state * W + 2.4 * legacyAccentV.state;
            if (vcaClicks == 0)
                a = fixedOnePole(legacyVcaOut, a, 0.1);
            trigger = 0;
            h = a * y;
            if (outputClipping != 0)
            {
                // The signal is halved before the soft clip and doubled after it; subtracting a
                // 0.001 lowpass then removes the DC offset the clip adds.
                h = 2.0 * softClip(static_cast<float>(0.5 * h));
                h = h - fixedOnePole(legacyDcBlock, h, 0.001);
            }
        }

        if (flutter)
        {
            // The flutter engine writes its audio probe only while the sequencer is running; the
            // no-flutter engine only moves the probe index.
            if (running != 0)
            {
                probeIndex = i;
                probeBuffer[0][probeSlot(i)] = static_cast<float>(h);
                probeName[0] = "audio";
                probeIndex = i + 1;
            }
        }
        else
            advanceProbeIndex();
        // The voice adds into out rather than overwriting it.
        out[i] += static_cast<float>(2.5 * h);
    }
    finishProbeCall(count);
}
