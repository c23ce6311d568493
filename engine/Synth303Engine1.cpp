// Engine 1 (kEngineOversampledBasic): the voice with the two-saturator ladder run
// twice per output sample, no coupling network before the filter, an
// exponential cutoff map and a bass and presence stage after the filter.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>

using namespace enginefamily;

void Synth303::renderOversampledBasic(float* out, int count)
{
    if (count < 1)
        return;
    // One sequencer step is a sixteenth note: 120 bpm at 44.1 kHz gives 5512.5 samples.
    samplesPerStep = sampleRate / (bpm / 60.0 * 4.0);
    float targets[kMirrorCount];
    readFamilyTargets(targets);
    const float rr = rateRatio;
    const double sr = sampleRate;
    // With slide, glide moves by 1 - az, which is ln10 / (0.0553 * sr).
    const double az = 1.0 - kLn10 / (0.0553 * sr);
    const double kPlain = 1.0 - 0.9;   // 0.9 is not rate-scaled
    // poleCoefficient takes pole values as they would be at 44.1 kHz and applies the rate ratio
    // rr.
    const double k995 = poleCoefficient(0.995, rr);
    const double k25 = poleCoefficient(0.25, rr);
    const double k9925 = poleCoefficient(0.9925, rr);
    const double k9 = poleCoefficient(0.9, rr);
    const double k5 = poleCoefficient(0.5, rr);
    const double k988 = poleCoefficient(0.988, rr);
    const double k99998 = poleCoefficient(0.99998, rr);
    const double k999757 = poleCoefficient(0.999757, rr);
    const double k99935 = poleCoefficient(0.99935, rr);
    const double kGateOpen = poleCoefficient(0.9995, rr);
    const double kGateClosed = poleCoefficient(0.99988, rr);
    const float resonanceTarget = knob[kKnobResonance];

    for (int i = 0; i < count; ++i)
    {
        tickSequencer();
        const double co = knobMirror[kMirrorCutoff];
        const double r = knobMirror[kMirrorResonance];
        const double em = knobMirror[kMirrorEnvmod];
        const double accentMirror = knobMirror[kMirrorAccent];

        // glide, vibrato, increment
        const double glideTarget = noteHz * bendTable[pitchBend];
        onePole(glide, glideTarget, slideIn != 0 ? 1.0 - az : kPlain);
        const float vibHz = familyVibratoHz(5e-5);
        const float inc = static_cast<float>(tuningFactor(knobMirror[kMirrorTuning]) * (vibHz + glide.state) / sr);
        const float period = static_cast<float>(1.0 / inc);

        const float sample = oscillatorEngine13(1, inc, period, rr, knobMirror[kMirrorWaveform]);

        // envelopes
        familyMainEnvelope(r, knobMirror[kMirrorDecay], 1.7e-5, 1.0, rr);
        onePole(secondEnvelope, 0.0, k99998);
        // The second envelope also drops linearly by 1e-7 * rr per sample and stops at 0.
        secondEnvelope.state -= 1e-7 * rr;
        if (secondEnvelope.state < 0.0)
            secondEnvelope.state = 0.0;

        const float shapeF = familyVcaEnvelope(rr, vcaClicks != 0 ? (1.0 - r) * 1.05 + r * 1.08 : 1.02, false, true);
        const float nz1 = vcaNoise != 0 ? noiseGenerator[0].next() : 0.0f;
        const float nz2 = vcaNoise != 0 ? noiseGenerator[1].next() : 0.0f;
        // VCA noise is added before the filter, scaled by the VCA shape; a second noise value is
        // added at the output.
        const float x = static_cast<float>(vcoGain * sample) + nz1 * shapeF;

        // gate time
        const double b1 = gateTimeFactor(gateTime, gateOn != 0, kGateOpen, kGateClosed, circuitVcoConstants[4]);

        if (trigger != 0)
            familyTriggerStart();

        // accent
        const double level = familyAccentLevel(accentMirror);
        // The accent exponent is 0.75 while the VCA shape is nonzero; otherwise it goes from 1.2
        // at cutoff 0 to 0.8 at cutoff 1.
        const double p = accentPower(level, shapeF != 0.0f ? 0.75 : (1.0 - co) * 1.2 + co * 0.8);
        familyAccentFollower(level, accentMirror, k999757);
        if (accentCarried != 0)
            gateTime.state = 0.0;
        {
            // A defective accent drops the step-accent input and raises the saved-charge weight
            // from 0.04 to 0.2.
            const double input = (defectAccent != 0 ? 0.0 : stepAccent * 0.25) + accentFollower.state * 1.2
                                 + savedCharge * (defectAccent != 0 ? 0.2 : 0.04);
            onePoleNonNegative(accentCapacitor, input, k99935);
            // The saved charge decays by 0.0025% per sample and never goes below 0.
            savedCharge = static_cast<float>(std::max(0.0, savedCharge * 0.999975));
        }

        // cutoff
        const double c2 = co * co;
        const double nc = 1.0 - c2;
        const double P = resonanceTarget;
        // Cutoff 0 gives bF 0.18 and bI 0.22; cutoff 1 gives 0.08 and 0.52.
        const double bF = 0.08 * c2 + 0.18 * nc;
        const double bI = 0.3 * c2 + 0.22;
        const double E = 1.5 * accentMirror
                             * static_cast<float>(0.4 * ((0.425 * c2 + 0.4675 * nc) * (0.48 * c2 + 0.85 * nc) * (1.0 - 0.2 * em)
                                                             * accentCapacitor.state * P
                                                         + (0.3 * c2 + 0.546 * nc)
                                                               * (0.75 * savedCharge * (1 - accentCarried) + p) * (1.0 - P)))
                         + 2.0 * ((0.37 * c2 + 0.74 * nc - bF) * em * em + bF) * (mainEnvelope.state - b1) + 0.5;
        double cx = std::exp(E) * ((1.0 - bI) * 0.05 + bI * 0.686 - 0.065) + 0.025 * r;
        // cx ends within 0 to 0.912.
        cx = std::min(0.912, std::min(1.4, std::max(0.0, cx)));
        // cx = 0 maps to 0, cx = 0.5 to about 0.103 and cx = 0.912 to about 0.911, so the range
        // has a dead zone at the bottom.
        const double kc = std::min(1.0, std::max(0.0, std::exp(5.0 * cx + 5.0) / 22050.0 - 0.0105)) * 1.44;
        onePole(cutoffSmoother, kc, 0.1);
        const float cut = static_cast<float>(cutoffSmoother.state);

        const float v = filterOversampled(false, x, cut, static_cast<float>(r), rr);

        // output
        const double l1 = onePole(familyPost1, v, k995);
        // Bass boost adds an eightfold low-passed copy of the signal, weakened by resonance and by
        // cutoff.
        const double b2 = static_cast<float>((1.0 - 0.5 * r) * (1.0 - cut) * bassBoostSmoothed * 8.0 * l1 + v);
        const double l2 = onePole(familyPost2, b2, k25);
        // Presence adds the part above the 0.25 lowpass, scaled by 12 times the cutoff.
        const double b4 = static_cast<float>(12.0 * cut * (b2 - l2) + b2);
        const double J = static_cast<float>((2.0 * em + 1.8 * (1.0 - em)) * co)
                         + static_cast<float>((1.4 * (1.0 - em) + em) * 0.9 * (1.0 - co));
        const double s = std::sqrt(r);
        // G moves from J * p at resonance 0 to p at resonance 1, following the square root of
        // resonance.
        const double G = J * p * (1.0 - s) + p * s;
        familyVcaAccentFollower(G, k9925, 0.0015, r, co, rr);
        vcaAccentSecond = onePoleValue(vcaAccentSecond, vcaAccentSecondDither, vcaAccentFollower.state, k9);
        const double fs = onePole(familyVcaShape, shapeF, vcaClicks != 0 ? k5 : k9);
        // The VCA gain settles ten times faster with clicks on (0.2 against 0.02).
        onePole(vcaGain, static_cast<float>((accentMirror * vcaAccentSecond + fs) * secondEnvelope.state),
                vcaClicks != 0 ? 0.2 : 0.02);
        const double h = onePole(outputHighpass, b4, k988);
        double z = static_cast<float>(2.0 * (b4 - h) * vcaGain.state);
        // A fully open cutoff lowers the level by 20%.
        z = (1.0 - co) * z + 0.8 * co * z;
        z += nz2 * shapeF;
        // Unlike engine 0, this engine overwrites out.
        out[i] = static_cast<float>(z * 0.25);

        // knob smoothing
        moveMirrors(targets, 0.005, 0.0);
        smoothedHighpass += (knob[kKnobHighpass] - smoothedHighpass) * 0.005;
        bassBoostSmoothed += (knob[kKnobBassBoost] - bassBoostSmoothed) * 0.005;

        if (running != 0)
            advanceProbeIndex();
        // The trigger is cleared after its sample, so the trigger start runs once.
        trigger = 0;
    }
    finishProbeCall(count);
}
