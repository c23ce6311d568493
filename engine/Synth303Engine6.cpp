// Engine 6 (kEngineOversampledLite): a lighter oversampled voice with its own
// coupling network, trigger ramps in the cutoff, ladder resets on quiet triggers
// and a second cutoff map at high sample rates.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>

using namespace enginefamily;

void Synth303::renderOversampledLite(float* out, int count)
{
    if (count < 1)
        return;
    float targets[kMirrorCount];
    readFamilyTargets(targets);
    const float rr = rateRatio;
    const double sr = sampleRate;
    const double az = 1.0 - kLn10 / (0.0553 * sr);
    // rp reads the raw resonance knob, not its mirror. A knob at 0.5 gives about 0.66.
    const double rp = static_cast<float>(std::pow(static_cast<double>(knob[kKnobResonance]), 0.6));
    // The rate-scaled pole coefficients are formed once per call, because rr does not change
    // within a call.
    const double k99 = poleCoefficient(0.99, rr);
    const double k5 = poleCoefficient(0.5, rr);
    const double k9925 = poleCoefficient(0.9925, rr);
    const double k988 = poleCoefficient(0.988, rr);
    const double k999757 = poleCoefficient(0.999757, rr);
    const double k99915 = poleCoefficient(0.99915, rr);
    const double kGateOpen = poleCoefficient(0.9995, rr);
    const double kGateClosed = poleCoefficient(0.99988, rr);
    // the saved charge decays by 0.999975 per 44.1 kHz sample at every rate
    // (a factor of 0.999975 x rr would grow without bound below 44.1 kHz)
    const double savedDecay = std::exp(rr * std::log(0.999975));

    for (int i = 0; i < count; ++i)
    {
        // The sequencer runs first so that the trigger, gate and slide flags are current for this
        // sample. The trigger is cleared at the end of the sample.
        tickSequencer();
        const double co = knobMirror[kMirrorCutoff];
        const double r = knobMirror[kMirrorResonance];
        const double em = knobMirror[kMirrorEnvmod];
        const double accentMirror = knobMirror[kMirrorAccent];

        const double glideTarget = noteHz * bendTable[pitchBend];
        // While sliding, 1 − az is ln10 / (0.0553 × sr), about 0.000944 at 44.1 kHz, so the glide
        // closes roughly 0.09% of its gap per sample. Without slide it closes 10% per sample.
        onePole(glide, glideTarget, slideIn != 0 ? 1.0 - az : 1.0 - 0.9);
        const float vibHz = familyVibratoHz(5e-5);
        // inc is cycles per sample. The tuning factor spans 0.5 to 2 over the mirror range, and
        // period = 1 / inc keys the wavetable.
        const float inc = static_cast<float>(tuningFactor(knobMirror[kMirrorTuning]) * (vibHz + glide.state) / sr);
        const float period = static_cast<float>(1.0 / inc);

        const float sample = oscillatorEngine6(inc, period, rr, knobMirror[kMirrorWaveform]);

        // coupling
        const double a = vcoGain * sample;
        // The coupling network adds (1 − r) times a lowpass of a to a, so low resonance thickens
        // the low end. Resonance then adds r times the highpassed part, a7 − l2.
        const double l1 = onePole(familyPost1, a, k99);
        const double a7 = static_cast<float>((1.0 - r) * l1 + a);
        const double l2 = onePole(familyPost2, a7, k5);
        double w = r * (a7 - l2) + a7;

        familyMainEnvelope(r, knobMirror[kMirrorDecay], 1.7e-5, 1.0, rr);
        familySecondEnvelope(2e-5, rr);
        // familySecondEnvelope above read the previous sample's envelopeShape. Holding it at 1
        // keeps that envelope's rate at the plain 2e-5 base.
        envelopeShape = 1.0;

        // With the gate on, the VCA opens multiplicatively by this factor. With clicks on it runs
        // from 1.05 at r = 0 to 1.08 at r = 1, otherwise it is 1.02.
        const float shapeF = familyVcaEnvelope(rr, vcaClicks != 0 ? (1.0 - r) * 1.05 + r * 1.08 : 1.02, false, false);
        // Both noise values are drawn only when vcaNoise is on. nz1 goes into the filter input and
        // nz2 into the output, each scaled by the VCA shape.
        const float nz1 = vcaNoise != 0 ? noiseGenerator[0].next() : 0.0f;
        const float nz2 = vcaNoise != 0 ? noiseGenerator[1].next() : 0.0f;
        w += nz1 * shapeF;

        const double b1 = gateTimeFactor(gateTime, gateOn != 0, kGateOpen, kGateClosed, circuitVcoConstants[4]);

        // A trigger restarts both envelopes and both ramps at 1. The ladder states are cleared
        // only when the VCA accent follower is below 0.05, so a loud sounding note keeps its
        // filter state.
        if (trigger != 0)
        {
            familyTriggerStart();
            triggerRamp1 = 1.0;
            triggerRamp2 = 1.0;
            if (vcaAccentFollower.state < 0.05)
                clearLadderStates();
        }

        const double level = familyAccentLevel(accentMirror);
        const double p = accentPower(level, shapeF != 0.0f ? 0.7 : 0.8);
        familyAccentFollower(level, accentMirror, k999757);
        if (accentCarried != 0)
            gateTime.state = 0.0;
        // The accent capacitor charges toward the follower plus a fifth of the charge saved at the
        // last trigger. That saved charge then decays every sample.
        onePoleNonNegative(accentCapacitor, 0.2 * savedCharge + accentFollower.state, k99915);
        savedCharge = static_cast<float>(std::max(0.0, savedCharge * savedDecay));
        // rr is 44100 / rate, so the ramps fall over fixed times. At 44.1 kHz ramp1 takes about
        // 28,600 samples (0.65 s) and ramp2 takes 1,000 samples (about 23 ms).
        triggerRamp1 = std::max(0.0, triggerRamp1 - 3.5e-5 * rr);
        triggerRamp2 = std::max(0.0, triggerRamp2 - 0.001 * rr);

        // cutoff
        const double c2 = co * co;
        const double nc = 1.0 - c2;
        const double bF = 0.08 * c2 + 0.18 * nc;
        // bF runs from 0.18 at cutoff 0 down to 0.08 at cutoff 1. bI runs from 0.22 up to 0.52.
        const double bI = 0.3 * c2 + 0.22;
        const double E = 1.5 * accentMirror
                             * static_cast<float>(0.4 * ((0.425 * c2 + 0.4675 * nc) * (0.48 * c2 + 0.85 * nc) * (1.0 - 0.2 * em)
                                                             * accentCapacitor.state * rp
                                                         + (0.3 * c2 + 0.546 * nc) * p * (1.0 - rp)))
                         + 2.0 * ((0.37 * c2 + 0.74 * nc - bF) * em * em + bF) * (mainEnvelope.state - b1) + 0.5;
        // Worked case: no accent and mainEnvelope equal to b1 give E = 0.5, so exp(E) ≈ 1.649. At
        // cutoff 0 the bracket is 0.039 + 0.151 − 0.065 ≈ 0.125, so cx ≈ 0.206 plus the resonance
        // and ramp offsets.
        double cx = std::exp(E) * ((1.0 - bI) * 0.05 + bI * 0.686 - 0.065) + 0.025 * r + 0.0125 * triggerRamp2
                    + 0.025 * triggerRamp1;
        cx = std::min(1.4, std::max(0.0, cx));

        float v;
        // At 22.05 kHz or below, the coupled signal w goes to the output stage without passing
        // through the ladder.
        if (sr <= 22050.0)
            v = static_cast<float>(w);
        else
        {
            double k;
            // Below 88.2 kHz the map is relative to half the rate, with cx capped at 0.912. At
            // 44.1 kHz and cx = 0.5: exp(7.5) ≈ 1808, divided by 22050 ≈ 0.082, minus 0.0105,
            // times 1.44 ≈ 0.103. At 88.2 kHz and above the divisor stays 22050 and the clamp is
            // 2, so values above 1 reach the ladder, which holds them just below 1.
            if (sr < 88200.0)
                k = std::min(1.0, std::max(0.0, std::exp(5.0 * std::min(cx, 0.912) + 5.0) / (0.5 * sr) - 0.0105)) * 1.44;
            else
                k = std::min(2.0, std::max(0.0, std::exp(5.0 * cx + 5.0) / 22050.0 - 0.0105)) * 1.4;
            // filterOversampled runs the two-saturator ladder twice per sample and decimates the
            // pair.
            v = filterOversampled(false, static_cast<float>(w), static_cast<float>(k), static_cast<float>(r), rr);
        }

        // output
        const double J = static_cast<float>((2.0 * em + 1.8 * (1.0 - em)) * co)
                         + static_cast<float>((1.4 * (1.0 - em) + em) * 0.9 * (1.0 - co));
        // The accent drive blends p × J at zero resonance with plain p at full resonance.
        const double G = p * J * (1.0 - r) + p * r;
        familyVcaAccentFollower(G, k9925, 0.0015, r, co, rr);
        const double g = static_cast<float>(accentMirror * vcaAccentFollower.state + shapeF);
        const double h = onePole(outputHighpass, v, k988);
        // The output is twice the highpassed filter signal, times the VCA gain g and the second
        // envelope.
        double z = static_cast<float>(2.0 * (v - h) * g * secondEnvelope.state);
        // Full cutoff lowers the level to 0.8 of its value.
        z = (1.0 - co) * z + 0.8 * co * z;
        z += nz2 * shapeF;
        out[i] = static_cast<float>(z);

        // Each mirror closes 0.5% of its gap per sample, which covers about half the gap in 139
        // samples.
        moveMirrors(targets, 0.005, 0.0);
        if (running != 0)
            advanceProbeIndex();
        trigger = 0;
    }
    finishProbeCall(count);
}
