// Engine 4 (kEngineDefects), and engine 5 when run at twice the rate: the voice
// with the two component defects (slide capacitor C35, accent capacitor C13),
// random VCA clicks, the three-saturator scaled ladder run twice per sample and
// the table-fed circuit oscillator.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>

using namespace enginefamily;

namespace
{

// rand() mod 32767 scaled to 0..1, from the voice's own click stream (never the
// process-wide generator the panel commands draw from)
inline double drawUnit(RandomStream& stream)
{
    // Results lie in 0..32766/32767, so a draw of 32767 maps to 0.
    return static_cast<double>(stream.next() % 32767) / 32767.0;
}
} // namespace

void Synth303::renderDefects(float* out, int count)
{
    if (count < 1)
        return;
    float targets[kMirrorCount];
    readFamilyTargets(targets);
    const double P = knob[kKnobResonance];
    targets[kMirrorResonance] = static_cast<float>(P + 1e-4);
    targets[kMirrorDecay] = static_cast<float>(std::sqrt(static_cast<double>(knob[kKnobDecay])));
    // Accent target is scaled by 0.9801 before smoothing.
    targets[kMirrorAccent] = static_cast<float>(0.9801 * knob[kKnobAccent]);

    const float rr = rateRatio;
    const double sr = sampleRate;
    // The slide's rate per 44.1 kHz sample; the pole below is scaled to the rate once, by its
    // power rr, so the glide takes the same time at every sample rate (and in engine 5).
    double X = kLn10 / (0.0553 * 44100.0);
    const double rp = std::pow(P + 1e-4, 1.4);
    const double k99 = poleCoefficient(0.99, rr);
    const double k5 = poleCoefficient(0.5, rr);
    const double k9 = poleCoefficient(0.9, rr);
    const double k25 = poleCoefficient(0.25, rr);
    const double k999757 = poleCoefficient(0.999757, rr);
    const double k999975 = poleCoefficient(0.999975, rr);
    const double k99025 = poleCoefficient(0.99025, rr);
    const double kGateOpen = poleCoefficient(0.9995, rr);
    const double kGateClosed = poleCoefficient(0.99988, rr);
    const double kCapacitorFast = poleCoefficient(1.0 - 6.5e-4, rr);
    const double kCapacitorSlow = poleCoefficient(1.0 - 5.525e-4, rr);
    const double kCapacitorDefect = poleCoefficient(0.1, rr);
    const double kGlidePlain = poleCoefficient(0.9, rr);
    // -1 marks the slide pole as not yet computed; it is built on the first sample.
    double kGlideSlide = -1.0;
    const double bassBoost = knob[kKnobBassBoost];
    const double pregain = 1.0 + knob[kKnobPregain];
    const double treble = knob[kKnobTrebleBoost];
    const double highpassTarget = knob[kKnobHighpass];
    const float dcRate = static_cast<float>(0.012 * rr);
    // Cleared at the start of every call; their difference feeds the ladder input only when
    // vcaNoise is on.
    model1Square = 0.0f;
    model1Saw = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        probeIndex = i;
        tickSequencer();
        // Once defectSlide appears, X stays 0.1 for the rest of the call. The slide pole is
        // rebuilt on each sample that has defectSlide set, so the much faster slide persists until
        // the next call even if defectSlide clears.
        if (defectSlide != 0)
            X = 0.1;
        if (kGlideSlide < 0.0 || defectSlide != 0)
            kGlideSlide = poleCoefficient(1.0 - X, rr);

        const double co = knobMirror[kMirrorCutoff];
        const double r = knobMirror[kMirrorResonance];
        const double em = knobMirror[kMirrorEnvmod];
        const double accentMirror = knobMirror[kMirrorAccent];

        // glide (both poles scaled to the rate by their power rr), vibrato, increment
        onePole(glide, noteHz * bendTable[pitchBend], slideIn != 0 ? kGlideSlide : kGlidePlain);
        // Unlike engine 3, the vibrato rate is not scaled by rr, and no cents ratio enters the
        // increment.
        const float vibHz = familyVibratoHz(5e-5);
        const float inc = static_cast<float>(tuningFactor(knobMirror[kMirrorTuning]) * (vibHz + glide.state) / sr);
        const float period = static_cast<float>(1.0 / inc);

        const float sample = oscillatorEngine4(inc, period, rr, knobMirror[kMirrorWaveform]);

        // coupling
        const double cp = vcoGain * sample;
        const double l1 = onePole(familyPost1, cp, k99);
        // Bass boost is weighted by 1 - 1.2r, so above r = 0.833 it turns negative, reaching -0.2
        // times the boost at r = 1.
        const double a = static_cast<float>((1.0 - 1.2 * r) * (2.0 * bassBoost * l1) + cp);
        const double l2 = onePole(familyPost2, a, k5);
        double y = r * (a - l2) + a;

        // envelopes
        familyMainEnvelope(r, knobMirror[kMirrorDecay], 1.7e-5, 1.0, rr);
        familySecondEnvelope(2e-5, rr);
        const double env2s = onePole(secondEnvelopeSmoothed, secondEnvelope.state, k9);

        // VCA envelope: this engine uses the envelope itself
        if (gateOn != 0)
            vcaEnvelope = std::min(1.0, vcaEnvelope * (vcaClicks != 0 ? (1.0 - r) * 1.05 + r * 1.1 : 1.02) + 0.001 * rr);
        else
            vcaEnvelope = std::max(0.0, vcaEnvelope - (gateTrim * 0.0028 + 1e-4) * rr);
        const double vca = vcaEnvelope;
        const float nz1 = vcaNoise != 0 ? noiseGenerator[0].next() : 0.0f;
        const float nz2 = vcaNoise != 0 ? noiseGenerator[1].next() : 0.0f;
        y += nz1 * vca;

        const double b0 = gateTimeFactor(gateTime, gateOn != 0, kGateOpen, kGateClosed, circuitVcoConstants[4]);

        if (trigger != 0)
        {
            familyTriggerStart();
            envelopeShape = 1.0;
            triggerRamp1 = 1.0;
            triggerRamp2 = 1.0;
            // Here the ladder clears only when vcaNoise is off, not on engine 7's condition.
            if (vcaNoise == 0 && vcaAccentFollower.state < 0.05 && gateTrim > 0.1)
                clearLadderStates();
        }
        // The offset flips sign every sample, dithering the envelope copy that drives the cutoff.
        const double envCopy = mainEnvelope.state + envelopeCopyOffset;
        envelopeCopyOffset = -envelopeCopyOffset;
        envelopeShape = onePoleValue(envelopeShape, envelopeShapeDither, 0.0, k999975);

        // accent
        const double level = familyAccentLevel(accentMirror);
        const double p = accentPower(level, vca != 0.0 ? 0.75 : 0.8);
        familyAccentFollower(level, accentMirror, k999757);
        if (accentCarried != 0)
            gateTime.state = 0.0;
        {
            const double input = accentFollower.state + 0.2 * savedCharge;
            // The slow pole is used only without the accent defect and past 2500 samples into the
            // step. With the defect, a second pass using pole 0.1 pulls the capacitor almost to
            // the input at once.
            const double k = (defectAccent == 0 && stepSampleCounter > 2500) ? kCapacitorSlow : kCapacitorFast;
            onePole(accentCapacitor, input, k);
            if (defectAccent != 0)
                onePole(accentCapacitor, input, kCapacitorDefect);
            if (accentCapacitor.state < 0.0)
                accentCapacitor.state = 0.0;
        }
        savedCharge = static_cast<float>(savedCharge - 2.5e-5);
        triggerRamp1 = std::max(0.0, triggerRamp1 - 3.5e-5 * rr);
        triggerRamp2 = std::max(0.0, triggerRamp2 - 0.001 * rr);

        // cutoff
        const double c2 = co * co;
        const double nc = 1.0 - c2;
        const double cF = 0.08 * c2 + 0.18 * nc;
        const double cI = 0.3 * c2 + 0.22;
        const double sAcc = accentCapacitor.state;
        // With accentCarried at 1, the capacitor term drops from the low-resonance part, and
        // stepAccent adds a further 0.2.
        const double A = 0.4 * ((0.425 * c2 + 0.4675 * nc) * (0.58 * c2 + 0.9775 * nc) * (1.0 - 0.2 * em) * sAcc * rp
                                + ((0.3 * c2 + 0.364 * nc) * ((1 - accentCarried) * sAcc + p) + 0.2 * stepAccent) * (1.0 - rp));
        const double E = 1.5 * A * accentMirror + 2.0 * ((0.37 * c2 + 0.74 * nc - cF) * em * em + cF) * (envCopy - b0) + 0.5;
        // Unlike engines 3 and 7, resonance adds 0.025 * r, and cI plays the role of dp.
        double x = std::exp(E) * ((1.0 - cI) * 0.05 + cI * 0.686 - 0.065) + 0.025 * r + 0.0125 * triggerRamp2
                   + 0.025 * triggerRamp1 + 0.2 * (vcfTrim - 0.5);
        x = std::min(1.4, std::max(0.0, x));
        const double k = std::min(1.0, std::max(0.0, std::exp(5.0 * std::min(x, 0.912) + 5.0) / 22050.0 - 0.0105)) * 1.44;
        onePole(cutoffSmoother, k, 0.1);
        // pregain is 1 plus the knob, so a knob of 1 doubles the ladder input.
        const double xin = (y + (vcaNoise != 0 ? 0.005 * (model1Square - model1Saw) : 0.0)) * pregain;

        // The ladder gets the resonance mirror directly, not a shaped value like vr.
        double v = filterOversampled(true, static_cast<float>(xin), static_cast<float>(cutoffSmoother.state),
                                     static_cast<float>(r), rr);

        // VCA and tone
        const double J = (2.0 * em + 1.8 * (1.0 - em)) * co + 0.9 * (1.4 * (1.0 - em) + em) * (1.0 - co);
        const double G = p * r + J * p * (1.0 - r);
        familyVcaAccentFollower(G, k99025, 0.003, r, co, rr);
        const double g = onePole(vcaGain, static_cast<float>(accentMirror * vcaAccentFollower.state + vca), k99);
        // Each trigger sets a random click level that decays by k99. Noise in -1..1, with its
        // k5-smoothed part removed, is added at 0.005 times that level. The step after that adds
        // three times the part above the k25 smoothing.
        if (postStage != 0)
        {
            if (vcaClicks != 0)
            {
                if (trigger != 0)
                    clickLevel = drawUnit(clickRandom);
                clickLevel = onePoleValue(clickLevel, clickLevelDither, 0.0, k99);
                const double nw = (drawUnit(clickRandom) - 0.5) * 2.0;
                const double ln = onePole(clickNoiseLowpass, nw, k5);
                v = v + (nw - ln) * 0.005 * clickLevel;
            }
            const double lq = onePole(defectsPostLowpass, v, k25);
            v = 3.0 * (v - lq) + v;
        }
        // tanh limits each step to dcRate (0.012 * rr), so the DC tracker slews slowly after large
        // jumps instead of following them.
        dcTracker = dcTracker + dcRate * std::tanh(static_cast<float>(v) - dcTracker);
        double z = static_cast<float>(2.0 * (v - dcTracker) * g * env2s);
        z = (1.0 - co) * z + 0.8 * co * z;
        z += nz2 * vca;
        const double hs = onePole(highpassSmoothed, highpassTarget, k99);
        // pole 1 - (0.5 Hs^4 + 1e-4): coefficient 1 - (1 - a)^rr with a = 0.5 Hs^4 + 1e-4
        const double hsRate = 0.5 * hs * hs * hs * hs + 1e-4;
        z = z - onePole(defectsHighpass, z, envelopeCoefficient(defectsHighpassRate, hsRate, rr));
        // treble = 1 adds twice the part above the k9 smoothing.
        z = z + 2.0 * treble * (z - onePole(defectsTreble, z, k9));
        out[i] = static_cast<float>(0.75 * z);

        // Mirrors move ten times faster than in engine 3, with an offset whose sign flips every
        // sample.
        moveMirrors(targets, 0.005, mirrorOffset);
        mirrorOffset = -mirrorOffset;

        // All twelve probes are filled only while running is set.
        if (running != 0)
        {
            circuitProbes[0] = out[i];
            circuitProbes[1] = static_cast<float>(vca);
            circuitProbes[2] = static_cast<float>(slide);
            circuitProbes[3] = static_cast<float>(accentCarried);
            circuitProbes[4] = static_cast<float>(trigger);
            circuitProbes[5] = static_cast<float>(mainEnvelope.state);
            circuitProbes[6] = static_cast<float>(level);
            circuitProbes[7] = static_cast<float>(accentCapacitor.state);
            circuitProbes[8] = static_cast<float>(A);
            circuitProbes[9] = static_cast<float>(G);
            circuitProbes[10] = static_cast<float>(vcaAccentSecond);
            circuitProbes[11] = static_cast<float>(accentFollower.state);
            writeProbeSetB(i, circuitProbes);
        }
        probeIndex = i + 1;
        trigger = 0;
    }
    finishProbeCall(count);
}
