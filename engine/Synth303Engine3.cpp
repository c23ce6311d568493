// Engines 3 (kEngineCircuitVco) and 7 (kEngineCircuitVcoDefault): the circuit
// oscillator engines. Slow knob mirrors, a resonance-dependent envelope set, an
// exponential cutoff map into the two-saturator ladder run twice per sample, a
// shaped VCA accent and a tone chain with an optional sine fold. Both sleep two
// seconds (88200 samples) after the gate closes.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace enginefamily;

namespace
{
constexpr int kSleepAfter = 88200;
} // namespace

void Synth303::renderCircuitVco(float* out, int count)
{
    renderCircuit(false, out, count);
}

void Synth303::renderCircuitVcoDefault(float* out, int count)
{
    renderCircuit(true, out, count);
}

void Synth303::renderCircuit(bool engine7, float* out, int count)
{
    if (count < 1)
        return;
    // Steps per second are bpm / 60 * 4, so at 44.1 kHz and 120 bpm a step lasts 44100 / 8 =
    // 5512.5 samples. Only engine 3 rewrites samplesPerStep here.
    if (!engine7)
        samplesPerStep = sampleRate / (bpm / 60.0 * 4.0);
    float targets[kMirrorCount];
    readFamilyTargets(targets);
    const double P = knob[kKnobResonance];
    // Engine 7 clamps its resonance target to 0..1, so a knob of 1 gives exactly 1.0. Engine 3
    // only adds 1e-4 and gives 1.0001 unclamped.
    if (engine7)
        targets[kMirrorResonance] = static_cast<float>(std::min(1.0, std::max(0.0, P + 0.001)));
    else
        targets[kMirrorResonance] = static_cast<float>(P + 1e-4);
    targets[kMirrorDecay] = static_cast<float>(std::sqrt(static_cast<double>(knob[kKnobDecay])));

    const float rr = rateRatio;
    const double sr = sampleRate;
    // 1 - az = ln10 / (0.0553 * sr) is the slide's glide step. At 44.1 kHz this is 2.3026 /
    // 2438.7, about 0.000944 per sample, against 0.1 when slideIn is off.
    const double az = 1.0 - kLn10 / (0.0553 * sr);
    // Reads circuitConstants[15] as cents and turns it into a ratio on the phase increment: 100
    // gives a factor of about 1.0595 and 1200 doubles it.
    const double cents = std::exp2(circuitConstants[15] / 1200.0);
    // Cutoff mirror to the 16th power, taken once per call from the mirror at block start. 0.9
    // gives about 0.185 and 0.5 gives about 1.5e-5, so this only lifts the saved-charge term near
    // full cutoff.
    const double c16 = std::pow(static_cast<double>(knobMirror[kMirrorCutoff]), 16.0);
    // f is 1 at rr = 1 and 0 at rr = 0.459375. The accent capacitor's follower gain ((1 - f) * 1.1
    // + f) therefore moves from 1 to 1.1 between those ratios.
    const double f = static_cast<float>((rr - 0.459375) / 0.540625);
    const double k5 = poleCoefficient(0.5, rr);
    const double k99 = poleCoefficient(0.99, rr);
    const double k99925 = poleCoefficient(0.99925, rr);
    const double k99975 = poleCoefficient(0.99975, rr);
    const double k999757 = poleCoefficient(0.999757, rr);
    const double k988 = poleCoefficient(0.988, rr);
    const double k58 = poleCoefficient(0.58, rr);
    const double k98 = poleCoefficient(0.98, rr);
    const double k95 = poleCoefficient(0.95, rr);
    const double kGateOpen = poleCoefficient(0.9995, rr);
    const double kGateClosed = poleCoefficient(0.99988, rr);
    const double highpassTarget = knob[kKnobHighpass];
    // The pole is 1 - 0.5 h^4: h = 1 gives 0.5 and h = 0.5 gives 0.96875. It stays 0 and unused
    // when the highpass knob is off.
    const double kExtraHighpass = highpassTarget > 0.0
                                      ? poleCoefficient(1.0 - 0.5 * std::pow(highpassTarget, 4.0), rr)
                                      : 0.0;
    const double distort = knob[kKnobDistort];
    const double P2 = P * P;
    // saved charge decay of engine 7: 0.999975 per 44.1 kHz sample at every rate
    const double savedDecay = std::exp(rr * std::log(0.999975));
    // Frequency coefficient of the state variable filter in engine 7's clipped tone path.
    const double svfF = 0.02 * rr;

    for (int i = 0; i < count; ++i)
    {
        probeIndex = i;
        tickSequencer();

        // While the gate is open the counter stays 0. After it closes the counter counts up and
        // stops at kCounterIdle, so it cannot wrap. Sleep starts at kSleepAfter samples, which is
        // two seconds only at 44.1 kHz.
        if (gateOn != 0)
            samplesSinceNote = 0;
        else if (samplesSinceNote < kCounterIdle)
            ++samplesSinceNote;
        const bool asleep = samplesSinceNote >= kSleepAfter;

        const double r = knobMirror[kMirrorResonance];
        // engine 7 limits the mirror to 0..1 for rp and vr; the cache key tells the
        // engines apart (-r - 10 for engine 7)
        const double key = engine7 ? -r - 10.0 : r;
        if (key != cachedCircuitResonance)
        {
            const double rMirror = engine7 ? std::min(1.0, std::max(0.0, r)) : r;
            cachedCircuitResonance = key;
            // With r = 0.5, rp is about 0.379 and vr about 0.435. cachedResA and cachedResQuarter
            // read the mirror itself, not the clamped rMirror.
            cachedRp = std::pow(rMirror, 1.4);
            cachedVr = std::pow(rMirror + 1e-4, 1.2);
            cachedResA = std::pow(static_cast<double>(knobMirror[kMirrorResonance]) + 1e-7, 0.2);
            cachedResQuarter = std::pow(static_cast<double>(knobMirror[kMirrorResonance]), 0.25);
        }
        const double rp = cachedRp;
        const float vr = static_cast<float>(cachedVr);

        // Asleep, the voice outputs silence and zeroes only probe 0; the other probes keep their
        // last values. The sequencer, counters and knob mirrors still advance.
        if (asleep)
        {
            out[i] = 0.0f;
            circuitProbes[0] = 0.0f;
        }
        else
        {
            const double co = knobMirror[kMirrorCutoff];
            const double em = knobMirror[kMirrorEnvmod];
            const double accentMirror = knobMirror[kMirrorAccent];

            // glide, vibrato, increment
            const double glideTarget = noteHz * bendTable[pitchBend];
            onePole(glide, glideTarget, slideIn != 0 ? 1.0 - az : 1.0 - 0.9);
            const float vibHz = familyVibratoHz(5e-5 * rr);
            // Phase increment in cycles per sample; period is its inverse in samples. For example,
            // 110 Hz at 44.1 kHz with unity tuning and cents gives inc of about 0.002494 and
            // period of about 400.9.
            const float inc = static_cast<float>(tuningFactor(knobMirror[kMirrorTuning]) * (vibHz + glide.state) / sr * cents);
            const float period = 1.0f / inc;

            const float sample = engine7 ? oscillatorEngine7(inc, period, rr, knobMirror[kMirrorWaveform])
                                         : oscillatorEngine13(3, inc, period, rr, knobMirror[kMirrorWaveform]);

            // coupling
            const double cp = vcoGain * sample;
            double cy;
            // Engine 7 first adds a smoothed copy weighted by 1 - r, then adds the part above the
            // k5 smoothing weighted by r. Engine 3 keeps only the second step.
            if (engine7)
            {
                const double l1 = onePole(familyPost1, cp, k99);
                const double y1 = (1.0 - r) * l1 + cp;
                const double l2 = onePole(familyPost2, y1, k5);
                cy = (y1 - l2) * r + y1;
            }
            else
            {
                const double l = onePole(familyPost2, cp, k5);
                cy = (cp - l) * r + cp;
            }

            // envelopes
            familyMainEnvelope(r, knobMirror[kMirrorDecay], engine7 ? 1.7e-5 : 8.5e-6, envelopeShape, rr);
            familySecondEnvelope(1.2e-5, rr);

            float shapeF;
            if (engine7)
                shapeF = familyVcaEnvelope(rr, vcaClicks != 0 ? 1.1 : 1.02, false, true);
            else
                shapeF = familyVcaEnvelope(rr, static_cast<float>((1.0 - r) * 1.05 + r * 1.1), vcaClicks == 0, true);
            // Both noise values are drawn before either is used, so each generator advances once
            // per awake sample while vcaNoise is on. nz2 is added after the tone stage.
            const float nz1 = vcaNoise != 0 ? noiseGenerator[0].next() : 0.0f;
            const float nz2 = vcaNoise != 0 ? noiseGenerator[1].next() : 0.0f;
            cy += nz1 * shapeF;

            // b1 is subtracted from the main envelope in the cutoff exponent E.
            const double b1 = gateTimeFactor(gateTime, gateOn != 0, kGateOpen, kGateClosed, circuitVcoConstants[4]);

            // The envelopes for this sample have already run, so envelopeShape = 1 first takes
            // effect on the next sample. The ramps are reduced below before their first use.
            if (trigger != 0)
            {
                familyTriggerStart();
                envelopeShape = 1.0;
                triggerRamp1 = 1.0;
                triggerRamp2 = 1.0;
                // Ladder states are cleared on a new note only in engine 7, and only if the VCA
                // accent follower has nearly died (< 0.05) and gateTrim exceeds 0.1.
                if (engine7 && vcaAccentFollower.state < 0.05 && gateTrim > 0.1)
                    clearLadderStates();
            }

            // accent
            const double level = familyAccentLevel(accentMirror);
            double p;
            if (engine7)
                p = accentPower(level, shapeF != 0.0f ? 0.7 : 0.8);
            else
                p = accentPower(level, shapeF != 0.0f ? 0.75 : (1.0 - co) * 1.2 + co * 0.8);
            familyAccentFollower(level, accentMirror, k999757);
            // While an accent is carried, gateTime is held at zero every sample.
            if (accentCarried != 0)
                gateTime.state = 0.0;
            onePoleNonNegative(accentCapacitor,
                               ((1.0 - f) * 1.1 + f) * accentFollower.state + 0.2 * savedCharge * (1.0 + 0.5 * c16),
                               k99925);
            if (engine7)
                savedCharge = static_cast<float>(std::max(0.0, savedCharge * savedDecay));
            else
                savedCharge = static_cast<float>(std::max(0.0, savedCharge - 1.25e-5 * rr));
            // At rr = 1, triggerRamp1 falls from 1 to 0 in about 28571 samples and triggerRamp2 in
            // 1000.
            triggerRamp1 = std::max(0.0, triggerRamp1 - 3.5e-5 * rr);
            triggerRamp2 = std::max(0.0, triggerRamp2 - 0.001 * rr);

            // cutoff
            const double c2 = co * co;
            const double nc = 1.0 - c2;
            const double dl = 0.08 * c2 + 0.18 * nc;
            const double dp = 0.32 * c2 + 0.2;
            const double sAcc = accentCapacitor.state;
            double A;
            if (engine7)
                A = 0.4 * ((0.48 * c2 + 0.9 * nc) * (0.425 * c2 + 0.4675 * nc) * (1.0 - 0.2 * em) * sAcc * rp
                           + (0.3 * c2 + 0.364 * nc) * p * (1.0 - rp));
            else
                A = 0.4 * ((0.48 * c2 + 0.9 * nc) * (0.425 * c2 + 0.4675 * nc) * (1.0 - 0.2 * em) * sAcc * rp
                           + 1.2 * (0.3 * c2 + 0.364 * nc) * (0.3 * sAcc + p) * (1.0 - rp));
            // E is an exponent. Accent adds 1.5 * A * accentMirror, and envmod squared blends the
            // envelope depth from dl up to 0.37 c2 + 0.74 nc.
            const double E = 1.5 * A * accentMirror + 2.0 * ((0.37 * c2 + 0.74 * nc - dl) * em * em + dl) * (mainEnvelope.state - b1) + 0.5;
            // mapScale is about 0.112 at co = 0 and about 0.316 at co = 1.
            const double mapScale = (1.0 - dp) * 0.05 + dp * 0.686 - 0.065;

            float v;
            if (engine7)
            {
                // At 22.05 kHz or below, engine 7 skips the ladder and passes the coupled signal
                // through.
                if (sr <= 22050.0)
                    v = static_cast<float>(cy);
                else
                {
                    double x = std::exp(E) * mapScale + 0.025 + 0.0125 * triggerRamp2 + 0.025 * triggerRamp1
                               + (vcfTrim - 0.5) * 0.2;
                    x = std::min(1.4, std::max(0.0, x));
                    // x above 0.912 maps to the same k. x = 0.912 gives about 0.912. k stays 0
                    // until x exceeds about 0.089, where exp(5x + 5) / 22050 passes 0.0105.
                    const double k = std::min(1.0, std::max(0.0, std::exp(5.0 * std::min(x, 0.912) + 5.0) / 22050.0 - 0.0105)) * 1.44;
                    v = filterOversampled(false, static_cast<float>(cy), static_cast<float>(k), vr, rr);
                }
            }
            else
            {
                // u is rounded to float before it feeds both the bass-boost term and the cutoff.
                // Engine 3 scales vcfTrim by 0.1, half of engine 7's 0.2.
                const double u = static_cast<float>(std::exp(E) * mapScale + 0.025 + 0.0125 * triggerRamp2 + 0.025 * triggerRamp1);
                const double l1 = onePole(familyPost1, cy, k99975);
                // The bass boost grows as u falls and as resonance falls, through 1 - r^0.25. At r
                // = 0.0625 the boost is halved.
                const double xin = static_cast<float>(cy + (1.0 - u) * 320.0 * bassBoostSmoothed * l1 * (1.0 - cachedResQuarter));
                double x = u + (vcfTrim - 0.5) * 0.1;
                x = std::min(1.4, std::max(0.0, x));
                const double k = std::min(1.0, std::max(0.0, std::exp(5.0 * std::min(x, 0.912) + 5.0) / 22050.0 - 0.0105)) * 1.44;
                // Only engine 3 smooths the cutoff coefficient; engine 7 feeds k straight into the
                // ladder.
                onePole(cutoffSmoother, k, 0.1);
                v = filterOversampled(false, static_cast<float>(xin), static_cast<float>(cutoffSmoother.state), vr, rr);
            }

            // VCA and tone
            const double a = cachedResA;
            double G;
            if (engine7)
            {
                const double D = 1.92 * co + 0.8 * (1.4 * em + 1.8 * (1.0 - em)) * (1.0 - co);
                G = D * p * (1.0 - a) + p * a;
                // Engine 7 inlines a one-pole step with rate 0.0195 and adds a dither term whose
                // sign flips every sample.
                vcaAccentFollower.state += 0.0195 * (0.1 * sAcc + G + vcaAccentFollower.dither - vcaAccentFollower.state);
                vcaAccentFollower.dither = -vcaAccentFollower.dither;
            }
            else
            {
                const double D = 1.2 * co + 0.8 * (1.4 * em + 1.8 * (1.0 - em)) * (1.0 - co);
                G = p * a + p * D * (1.0 - a);
                // The rate runs from 0.0078 at a = 0 to 0.0039 at a = 1.
                onePole(vcaAccentFollower, G, 0.4 * (0.00975 * a + 0.0195 * (1.0 - a)));
            }
            vcaAccentSecond = onePoleValue(vcaAccentSecond, vcaAccentSecondDither, vcaAccentFollower.state, 0.1);
            double s3 = vcaAccentSecond;
            if (shapeF == 0.0f)
                s3 -= 0.025 * rr * r;
            if (stepGate == 0)
                s3 -= 0.05 * rr;
            // A constant leak plus a cutoff-scaled leak, with more when the VCA shape is zero or
            // the step gate is off. At co = 1, r = 0 and rr = 1 the leak is at least 0.053 per
            // sample before the floor at 0.
            s3 -= 0.0015 * rr + 0.0515 * rr * c2 * (1.0 - r);
            vcaAccentSecond = std::max(0.0, s3);

            double z;
            if (engine7)
            {
                onePole(vcaGain, static_cast<float>((1.0 + 0.1 * savedCharge) * shapeF + accentMirror * vcaAccentSecond), 0.1);
                double h = v - onePole(outputHighpass, v, k988);
                if (highpassTarget > 0.0)
                    h = h - onePole(familyPost3, h, kExtraHighpass);
                // The filter uses damping 1.4 and runs two half-steps per sample, reusing the high
                // output computed between them. Its low, band and high mix is faded out as
                // resonance rises.
                if (outputClipping != 0 && knobMirror[kMirrorWaveform] > 0.5f)
                {
                    svfBand = static_cast<float>(svfBand + svfF * (h - 1.4 * svfBand - svfLow));
                    svfLow = static_cast<float>(svfLow + svfF * svfBand);
                    const double high = h - 1.4 * svfBand - svfLow;
                    svfBand = static_cast<float>(svfBand + svfF * high);
                    svfLow = static_cast<float>(svfLow + svfF * svfBand);
                    h = (1.0 - r) * (0.7 * svfBand + svfLow + high) + r * h;
                }
                z = static_cast<float>(2.0 * h * vcaGain.state * secondEnvelope.state);
                // Cutoff scales the level by 0.7 at co = 0, falling to 0.56 at co = 1.
                z = static_cast<float>(((1.0 - co) * z + 0.8 * co * z) * 0.7);
            }
            else
            {
                const double fs = onePole(familyVcaShape, shapeF, vcaClicks != 0 ? k5 : k99);
                onePole(vcaGain, static_cast<float>(fs + accentMirror * accentMirror * vcaAccentSecond),
                        vcaClicks != 0 ? 0.2 : 0.02);
                const double h = v - onePole(outputHighpass, v, k988);
                // a2 doubles h and subtracts a k58-smoothed copy. b then removes a
                // resonance-scaled, k98-smoothed copy of a2, weighted by resoTrim.
                const double a2 = static_cast<float>(2.0 * h - onePole(familyPost3, h, k58));
                const double b = static_cast<float>(a2 - r * onePole(familyPost4, a2, k98) * resoTrim);
                const double e5 = onePole(familyPost5, b, k95);
                onePole(familyVcaGain2, vcaGain.state * secondEnvelope.state, 0.1);
                // P2 is the raw resonance knob squared, not the mirror. The smoothed e5 term
                // therefore fades out as the knob reaches 1.
                z = static_cast<float>(((1.0 - P2) * 0.2 * e5 + b) * 2.0) * familyVcaGain2.state;
                z = static_cast<float>(((1.0 - co) * z + 0.8 * co * z) * 0.7);
            }
            if (distort > 0.0)
                z = distort * std::sin(z) + (1.0 - distort) * z;
            z += nz2 * shapeF;
            if (engine7)
                z *= 0.6;
            else
            {
                z *= 0.35;
                if (outputClipping != 0)
                    z = std::min(0.8, std::max(-0.5, z));
            }
            out[i] = static_cast<float>(1.5 * z);

            // Probes are only written while awake; they reach probe set B only when running is
            // set.
            circuitProbes[0] = out[i];
            circuitProbes[1] = shapeF;
            circuitProbes[5] = static_cast<float>(mainEnvelope.state);
            circuitProbes[6] = static_cast<float>(level);
            circuitProbes[7] = static_cast<float>(accentCapacitor.state);
            circuitProbes[8] = static_cast<float>(A);
            circuitProbes[9] = static_cast<float>(G);
            circuitProbes[11] = static_cast<float>(accentFollower.state);
            circuitProbes[2] = static_cast<float>(slide);
            circuitProbes[3] = static_cast<float>(accentCarried);
            circuitProbes[4] = static_cast<float>(trigger);
            circuitProbes[10] = static_cast<float>(vcaAccentSecond);
        }

        // knob smoothing (also while asleep)
        moveMirrors(targets, 0.0005, 0.0);
        if (!engine7)
        {
            smoothedHighpass += (knob[kKnobHighpass] - smoothedHighpass) * 0.0005;
            bassBoostSmoothed += (knob[kKnobBassBoost] - bassBoostSmoothed) * 0.0005;
        }

        if (running != 0)
            writeProbeSetB(i, circuitProbes);
        probeIndex = i + 1;
        // trigger lasts one sample; it is cleared after each sample's use.
        trigger = 0;
    }
    finishProbeCall(count);
}
