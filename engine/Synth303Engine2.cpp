// Render engine 2, the default voice: step clock, glide, vibrato, wavetable
// oscillator with drift and flutter, coupling network, envelopes, accent circuit,
// cutoff voltage, ladder filter, output tone stages, VCA and VCA noise, probes.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <cmath>

using enginefamily::kLn10;
using enginefamily::onePole;
using enginefamily::poleCoefficient;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// a smoothed knob value moves 0.005 of the way to its target (worked in double,
// kept as a float)
inline void moveToward(float& value, float target)
{
    value = static_cast<float>(value + (target - value) * 0.005);
}

// WavetableSet::read written out for the usual case (a key inside the map, a
// phase inside 0..1) so that it inlines; every other case goes to read itself
inline float readTable(const WavetableSet* set, int key, float phase)
{
    if (key >= 0 && key < set->mapSize)
    {
        const int table = set->map[key];
        const int length = set->lengths[table];
        const float x = phase * static_cast<float>(length);
        if (x >= 0.0f && x < static_cast<float>(length))
        {
            const float* cycle = set->samples + set->offsets[table];
            const int i = static_cast<int>(x);
            const float fraction = x - static_cast<float>(i);
            const int next = i + 1 < length ? i + 1 : 0;
            const double value = static_cast<double>(cycle[i]) * (1.0 - fraction)
                                 + static_cast<double>(fraction) * static_cast<double>(cycle[next]);
            return static_cast<float>(value);
        }
    }
    return set->read(key, phase);
}

// period key: truncated toward zero, held within the wavetable map (NaN and
// infinite periods read the longest table's key)
inline int periodKey(float product)
{
    if (!(product < static_cast<float>(WavetableSet::kMapSize - 1)))
        return product < 0.0f ? 0 : WavetableSet::kMapSize - 1;
    if (!(product > 0.0f))
        return 0;
    return static_cast<int>(product);
}

// keeps the oscillator phase inside 0..1 after the regular wrap, whatever the
// increment (a note far above the range with full bend, or a negative increment)
inline float containPhase(float phase)
{
    if (phase >= 0.0f && phase <= 1.0f)
        return phase;
    if (!std::isfinite(phase))
        return 0.0f;
    const float wrapped = phase - std::floor(phase);
    return wrapped < 1.0f ? wrapped : 0.0f;
}

// oscillator modes 0 and 2: the phase moves by drift x inc; at each wrap the
// drift ratio flips to its inverse; the result is held inside 0..1
inline float stepDriftPhase(float phase, double& drift, float inc)
{
    phase = static_cast<float>(drift * inc + phase);
    if (phase > 1.0f)
    {
        drift = 1.0 / drift;
        phase -= 1.0f;
    }
    return containPhase(phase);
}
} // namespace

void Synth303::renderSingleRate(float* out, int count)
{
    if (!(sampleRate > 0.0))
    {
        // no rate, no sound: nothing may divide by it
        for (int i = 0; out != nullptr && i < count; ++i)
            out[i] = 0.0f;
        return;
    }
    const double sr = sampleRate;
    samplesPerStep = sr / (bpm / 60.0 * 4.0);
    const float targetTuning = knob[kKnobTuning];
    const float targetCutoff = knob[kKnobCutoff];
    const float targetResonance = knob[kKnobResonance];
    const float targetEnvmod = knob[kKnobEnvmod];
    const float targetDecay = knob[kKnobDecay];
    const float targetAccent = knob[kKnobAccent];
    const float targetWaveform = knob[kKnobWaveform];
    const float targetVolume = knob[kKnobVolume];
    rateRatio = static_cast<float>(44100.0 / sr);
    const float rr = rateRatio;
    if (count < 1 || out == nullptr)
        return;

    Engine2Constants& kc = engine2Constants;
    if (kc.sampleRate != sr || kc.rateRatio != rr || kc.envelopeTimes[0] != circuitConstants[6]
        || kc.envelopeTimes[1] != circuitConstants[7] || kc.envelopeTimes[2] != circuitConstants[8])
    {
        kc = Engine2Constants();
        kc.sampleRate = sr;
        kc.rateRatio = rr;
        for (int t = 0; t < 3; ++t)
            kc.envelopeTimes[t] = circuitConstants[6 + t];
        kc.slide = 1.0 - kLn10 / (0.0553 * sr);
        kc.couplingA = poleCoefficient(0.98, rr);
        kc.couplingB = poleCoefficient(0.5, rr);
        kc.secondEnvelope[0] = poleCoefficient(1.0 - (0.1 * 0.0 + 0.9) * 2e-5, rr);
        kc.secondEnvelope[1] = poleCoefficient(1.0 - (0.1 * 1.0 + 0.9) * 2e-5, rr);
        kc.gateTimeOpen = poleCoefficient(0.9995, rr);
        kc.gateTimeClosed = poleCoefficient(0.99988, rr);
        kc.accentFollower = poleCoefficient(0.999757, rr);
        kc.capacitorFast = poleCoefficient(1.0 - 6.5e-4, rr);
        kc.capacitorSlow = poleCoefficient(1.0 - 5.525e-4, rr);
        kc.vcaAccent = poleCoefficient(0.9925, rr);
        kc.highpass = poleCoefficient(0.988, rr);
        kc.post1 = poleCoefficient(0.25, rr);
        kc.post2 = poleCoefficient(0.9, rr);
        kc.accentDecay = kLn10 / (static_cast<double>(circuitConstants[8]) * sr);
        kc.decayShort = kLn10 / (static_cast<double>(circuitConstants[6]) * sr);
        kc.decayLong = kLn10 / (static_cast<double>(circuitConstants[7]) * sr);
        kc.vibratoStep = 8.0 / sr;
    }
    // the filter-modulation decay of unaccented steps follows the Decay target
    const double decayRate = kc.decayShort * (1.0 - targetDecay) + kc.decayLong * targetDecay;
    const double decayRateHalf = decayRate * 0.5;
    const double accentDecayHalf = kc.accentDecay * 0.5;
    // stage 15's terms that follow the Resonance target alone
    const float P = targetResonance;
    const float q = static_cast<float>(P * P);
    const double P2 = static_cast<double>(P) * P;
    const float cq = static_cast<float>((1.0f - P) * 0.57 + P * 0.255);
    const float lower = static_cast<float>(0.32 * P2 + 0.22 * (1.0f - q));
    const float upper = static_cast<float>(0.665 * P2 + 0.64 * (1.0f - q));
    const double resonanceOffset = (1.0f - P) * 0.05;
    const double az = kc.slide;
    const double rrd = rr;
    static const char* const kProbeNames[kProbeChannels] = {
        "audio", "gate", "bSlide", "bAccent", "bTrigger", "Env", "accent", "s_accent",
        "accent_sum", "vca_accent", "s_vca_accent2", "d24", "Accent CV", "N/A 13", "N/A 14", "N/A 15"};
    static constexpr int kSmoothedKnob[kSmootherCount] = {kKnobTuning, kKnobCutoff, kKnobResonance, kKnobDecay,
                                                          kKnobEnvmod, kKnobAccent, kKnobDistort, kKnobSpare1};

    // The samples are worked in chunks of kChunk. For each sample, stages 1 to 15 and
    // the knob smoothing of 18 (none of which depends on the filter's output) are
    // worked first and their results kept; the ladder (16) follows; the output
    // stages and the probes (17, 19) come last. Every state still sees the same
    // operations in the same order as in a plain per-sample loop, so the samples are
    // the same. The ladder of one chunk runs interleaved with the early stages of the
    // next: the ladder is one long serial chain of dependent operations, and the
    // independent work of the early stages fills the processor while it waits.
    constexpr int kChunk = 64;
    struct Chunk
    {
        float ladderIn[kChunk], res[kChunk], cutoffs[kChunk], accents[kChunk], shapes[kChunk], levels[kChunk];
        ladder3::Setup ladder[kChunk];   // the ladder's set-up for each sample
        double ps[kChunk], env2s[kChunk], envs[kChunk], sAccents[kChunk], sums[kChunk], d24s[kChunk], ys[kChunk];
        float slides[kChunk], carried[kChunk], triggers[kChunk];
        bool recording[kChunk];
    };
    Chunk chunks[2];
    // the ladder (stage 16, processLadderThreeSat) in its inlined pieces
    const ladder3::Settings ladderSetting = ladderSettings();
    const ladder3::States ladderState = ladderStates();
    const double resoGain = resoTrim * 0.05 + 1.0;

    // stages 1 to 15, 18 and 20 of a sample in two parts, so that the ladder's steps
    // can run between them: stages 1 to 9 of sample i first
    struct Early
    {
        float co, r, accentMirror, x2, F;
    };
    const auto prepareEarly = [&](const int i) -> Early {
        // 1. clock
        probeIndex = i;
        tickSequencer();

        // 2. mirrors follow the 0.002 smoothers
        knobMirror[kMirrorCutoff] = static_cast<float>(knobSmoother[kSmoothCutoff].state);
        knobMirror[kMirrorResonance] = static_cast<float>(knobSmoother[kSmoothResonance].state);
        knobMirror[kMirrorEnvmod] = static_cast<float>(knobSmoother[kSmoothEnvmod].state);
        knobMirror[kMirrorDecay] = static_cast<float>(knobSmoother[kSmoothDecay].state);
        knobMirror[kMirrorAccent] = static_cast<float>(knobSmoother[kSmoothAccent].state);
        const float co = knobMirror[kMirrorCutoff];
        const float r = knobMirror[kMirrorResonance];
        const float accentMirror = knobMirror[kMirrorAccent];

        // 3. glide (the 0.9 pole is not rate-scaled)
        const int bend = pitchBend < 0 ? 0 : (pitchBend > 16383 ? 16383 : pitchBend);
        const double glideC = slideIn ? az : 0.9;
        const double glideHz = onePole(glide, noteHz * bendTable[bend], 1.0 - glideC);

        // 4. vibrato, fading in after each trigger
        VibratoOscillator& vib = vibrato;
        vib.sampleRate = sr;
        vib.rate = 8.0;
        vib.depthRate = 5e-5;
        vib.depth = vib.depth + (1.0 - vib.depth) * vib.depthRate;
        vib.phase += kc.vibratoStep;
        if (vib.phase >= 1.0)
            vib.phase -= 1.0;
        double deviation = 0.0;
        if (vcoVibrato)
        {
            // the current pattern and its step, read afresh every sample
            const uint8_t flags = getCurrentPattern().steps[stepIndex & (Pattern::kMaxSteps - 1)].flags;
            if ((flags & kStepUp) && (flags & kStepDown))
                deviation = 5.0;
        }
        float vibratoHz = 0.0f;
        if (deviation != 0.0)
        {
            const float v = static_cast<float>(std::sin(2.0 * kPi * vib.phase) * vib.depth);
            vibratoHz = static_cast<float>(deviation * v);
        }

        // 5. increment
        const float tuningMirror = knobMirror[kMirrorTuning];
        if (tuningMirror != kc.tuningMirror)
        {
            kc.tuningMirror = tuningMirror;
            kc.tuningFactor = std::pow(2.0, 2.0 * (tuningMirror - 0.5));
        }
        const float inc = static_cast<float>(kc.tuningFactor * (vibratoHz + glideHz) / sr);
        const float period = static_cast<float>(1.0 / inc);

        // 6. oscillator
        const bool square = knobMirror[kMirrorWaveform] > 0.5f;
        float sample = 0.0f;
        switch (vcoMode)
        {
            case 0:
            {
                const double s = std::sin(flutterPhase);
                flutterPhase += rrd * 0.001;
                const float wobble = static_cast<float>(s * knob[kKnobVcoFlutter] * 0.025 + 0.9);
                const int key = periodKey(wobble * (rr * period));
                sample = readTable(wavetableSet[square ? kWavetableB : kWavetableA], key, vcoPhase);
                vcoPhase = stepDriftPhase(vcoPhase, driftRatio[0], inc);
                break;
            }
            case 1:
            {
                flutterPhase += rrd * 5e-5;
                const int key = periodKey(rr * period);
                sample = readTable(wavetableSet[square ? kWavetableD : kWavetableC], key, vcoPhase);
                vcoPhase = static_cast<float>(driftRatio[0] * inc * driftRatio[1] + vcoPhase);
                if (vcoPhase > 1.0f)
                {
                    driftRatio[0] = 1.0 / driftRatio[0];
                    vcoPhase -= 1.0f;
                    if (driftRatio[0] > 1.0)
                        driftRatio[1] = 1.0 / driftRatio[1];
                }
                vcoPhase = containPhase(vcoPhase);
                break;
            }
            case 2:
            {
                flutterPhase += rrd * 0.001;
                const int key = periodKey(rr * period);
                sample = readTable(wavetableSet[square ? kWavetableB : kWavetableA], key, vcoPhase);
                vcoPhase = stepDriftPhase(vcoPhase, driftRatio[0], inc);
                break;
            }
            default:
                break;   // no oscillator: silence, the phase stays
        }
        sample = -sample;

        // 7. coupling network
        const float vco = static_cast<float>(vcoGain * sample);
        const double lpA = onePole(couplingLowA, vco, kc.couplingA);
        const float x1 = static_cast<float>(vco + (1.0f - r) * 0.5 * (2.0 * bassBoostSmoothed) * lpA);
        const double lpB = onePole(couplingLowB, x1, kc.couplingB);
        float x2 = static_cast<float>(((1.0 + 2.0 * r) * (x1 - lpB) + x1) * (1.0f - r + 0.9 * r));

        // 8. main and second envelopes
        double rate = (1.0 - r) * 2.9e-4 + r * 2.7e-4;
        if (stepAccent == 0)
        {
            const double decayMirror = knobMirror[kMirrorDecay];
            rate = (1.0 - decayMirror) * rate + decayMirror * 1.7e-5;
        }
        if (rate != kc.envelopeRate)
        {
            kc.envelopeRate = rate;
            kc.envelopeCoefficient = poleCoefficient(1.0 - rate, rr);
        }
        double env = onePole(mainEnvelope, 0.0, kc.envelopeCoefficient);
        if (env < 0.0)
            env = mainEnvelope.state = 0.0;
        if (envelopeShape != 0.0 && envelopeShape != 1.0)
        {
            // a shape left between 0 and 1 by another engine
            const double rate2 = (0.1 * envelopeShape + 0.9) * 2e-5;
            secondEnvelope.state +=
                poleCoefficient(1.0 - rate2, rr) * (secondEnvelope.dither - secondEnvelope.state);
        }
        else
        {
            secondEnvelope.state += kc.secondEnvelope[envelopeShape == 1.0 ? 1 : 0]
                                    * (secondEnvelope.dither - secondEnvelope.state);
        }
        secondEnvelope.dither = -secondEnvelope.dither;
        secondEnvelope.state -= 1e-7 * rrd;
        if (secondEnvelope.state < 0.0)
            secondEnvelope.state = 0.0;
        envelopeShape = 1.0;

        // 9. VCA envelope and its shape
        if (gateOn)
        {
            const double growth = vcaClicks ? (1.0 - r) * 1.05 + r * 1.08 : 1.02;
            vcaEnvelope = vcaEnvelope * growth + 0.001 * rrd;
            if (vcaEnvelope > 1.0)
                vcaEnvelope = 1.0;
        }
        else
        {
            vcaEnvelope = vcaEnvelope - (gateTrim * 0.0028 + 1e-4) * rrd;
            if (vcaEnvelope < 0.0)
                vcaEnvelope = 0.0;
        }
        if (vcaEnvelope != kc.vcaLevel)
        {
            kc.vcaLevel = vcaEnvelope;
            kc.vcaShape = static_cast<float>((1.0 - std::exp(-vcaEnvelope)) / (1.0 - 1.0 / 2.718281828459045));
        }
        const float F = kc.vcaShape;
        return Early{co, r, accentMirror, x2, F};
    };

    // then stages 10 to 15, 18 and 20, the results kept in slot j of ch
    const auto prepareLate = [&](const Early& early, Chunk& ch, const int j) {
        const float co = early.co;
        const float r = early.r;
        const float accentMirror = early.accentMirror;
        float x2 = early.x2;
        const float F = early.F;
        double env;

        // 10. first VCA noise
        if (vcaNoise)
            x2 += noiseGenerator[0].next() * F;

        // 11. gate time
        const double gt = onePole(gateTime, gateOn ? 1.0 : 0.0, gateOn ? kc.gateTimeOpen : kc.gateTimeClosed);
        const double b = 0.45 / static_cast<float>(gt * 0.1 + 0.9);

        // 12. trigger
        if (trigger)
        {
            vibrato.depth = 0.0;
            savedCharge = static_cast<float>(accentCapacitor.state);
            mainEnvelope.state = 1.0;
            secondEnvelope.state = 1.0;
            filterModEnvelope.state = 1.0;
        }
        env = mainEnvelope.state;
        const double env2 = secondEnvelope.state;

        // 13. filter-modulation envelope
        double M;
        if (stepAccent)
        {
            M = ladder3::rkStage(filterModEnvelope, 0.0, kc.accentDecay, accentDecayHalf);
            gateTime.state = 0.0;
        }
        else
        {
            M = ladder3::rkStage(filterModEnvelope, 0.0, decayRate, decayRateHalf);
        }

        // 14. accent
        float a = static_cast<float>(env * 2.3);
        if (a > 1.15)
            a = static_cast<float>((a - 1.15) * 2.0 + 1.15);
        float level = static_cast<float>(stepAccent) * a * accentMirror;
        if (level < 0.0f)
            level = 0.0f;
        const double p = level > 0.0f ? std::pow(static_cast<double>(level), F == 0.0f ? 0.8 : 0.7) : 0.0;
        double d24;
        if (level > 0.0f)
        {
            const float lift = accentMirror - 0.5f;
            d24 = (lift > 0.0f ? lift : 0.0f) * 2.0 * level;
            accentFollower.state = d24;
        }
        else
        {
            d24 = onePole(accentFollower, 0.0, kc.accentFollower);
        }
        if (d24 < 0.0)
            d24 = accentFollower.state = 0.0;
        if (accentCarried)
            gateTime.state = 0.0;
        const double am = (defectAccent == 0 && stepSampleCounter > 1000) ? kc.capacitorSlow : kc.capacitorFast;
        const double capIn = (defectAccent ? 0.0 : stepAccent * 0.25) + d24 * 1.2
                             + savedCharge * (defectAccent ? 0.2 : 0.04);
        double sAccent = onePole(accentCapacitor, capIn, am);
        if (sAccent < 0.0)
            sAccent = accentCapacitor.state = 0.0;

        // 15. cutoff voltage
        // (P, q, cq, lower and upper follow the Resonance target: worked once per call)
        circuitConstants[4] = cq;
        circuitConstants[5] = 2.4f;
        const float envmodMirror = knobMirror[kMirrorEnvmod];
        if (envmodMirror != kc.envmodMirror)
        {
            kc.envmodMirror = envmodMirror;
            kc.em = static_cast<float>(39.0 / (130.0 - 100.0 * envmodMirror) - 0.3);
        }
        const float em = kc.em;
        const double A =
            static_cast<float>(((1 - accentCarried) * sAccent + p) * (1.0f - q) + sAccent * q) * cq * 0.32;
        const double cv0 = lower + (upper - lower) * co - resonanceOffset
                           + static_cast<float>(M - b - 0.05) * (em * 0.51 + 0.14) + A
                           + (1.0f - targetCutoff) * em * 0.1 + (vcfTrim - 0.5) * 0.2;
        double held = cv0 > 0.0 ? cv0 : 0.0;
        if (held > 1.4)
            held = 1.4;
        const double cv = (held - r * 0.12) * 1.2;

        // the filter's arguments and what the output stages and probes need
        ch.ladderIn[j] = static_cast<float>(x2 * (knob[kKnobPregain] + 1.0f));
        ch.ladder[j] = ladder3::setup(ladderSetting, static_cast<float>(cv), r);
        ch.res[j] = r;
        ch.cutoffs[j] = co;
        ch.accents[j] = accentMirror;
        ch.shapes[j] = F;
        ch.levels[j] = level;
        ch.ps[j] = p;
        ch.env2s[j] = env2;
        ch.envs[j] = env;
        ch.sAccents[j] = sAccent;
        ch.sums[j] = A;
        ch.d24s[j] = d24;
        ch.slides[j] = static_cast<float>(slide);
        ch.carried[j] = static_cast<float>(accentCarried);
        ch.triggers[j] = static_cast<float>(trigger);
        ch.recording[j] = running != 0;

        // 18. knob smoothing
        moveToward(knobMirror[kMirrorTuning], targetTuning);
        moveToward(knobMirror[kMirrorCutoff], targetCutoff);
        moveToward(knobMirror[kMirrorResonance], targetResonance);
        moveToward(knobMirror[kMirrorEnvmod], targetEnvmod);
        moveToward(knobMirror[kMirrorDecay], targetDecay);
        moveToward(knobMirror[kMirrorAccent], targetAccent);
        moveToward(knobMirror[kMirrorWaveform], targetWaveform);
        moveToward(knobMirror[kMirrorVolume], targetVolume);
        moveToward(bassBoostSmoothed, knob[kKnobBassBoost]);
        for (int k = 0; k < kSmootherCount; ++k)
            knobSmoothed[k] = static_cast<float>(onePole(knobSmoother[k], knob[kSmoothedKnob[k]], knobSmoothing));

        // 20.
        trigger = 0;
    };

    // stages 17 and 19 of sample i from slot j of ch
    const auto finish = [&](const int i, const Chunk& ch, const int j) {
        const double y = ch.ys[j];
        const float co = ch.cutoffs[j];
        const float r = ch.res[j];
        const float F = ch.shapes[j];
        const double p = ch.ps[j];

        // 17. output
        const float cy = static_cast<float>(2.0f * co + 0.9 * (1.0f - co));
        const float cz = co + (1.0f - co);
        const double G = p * cy * (1.0f - r) + p * cz * r;
        double S2 = vcaAccentFollower.state
                    + kc.vcaAccent * (G + vcaAccentFollower.dither - vcaAccentFollower.state) - 0.0015 * rrd
                    - 0.0045 * rrd * (1.0f - r) * co;
        vcaAccentFollower.dither = -vcaAccentFollower.dither;
        if (S2 < 0.0)
            S2 = 0.0;
        vcaAccentFollower.state = S2;
        const float gain = static_cast<float>(static_cast<float>(ch.accents[j] * S2 + F) * ch.env2s[j]);
        const double g = onePole(vcaGain, gain, vcaClicks ? 0.2 : 0.05);
        const double h = onePole(outputHighpass, y, kc.highpass);
        double s = y - h;
        if (postStage)
        {
            const double lp1 = onePole(postLowpass1, s, kc.post1);
            s = (s - lp1) * 2.0 + s;
            const double lp2 = onePole(postLowpass2, s, kc.post2);
            s = s + (s - lp2) * 2.0 * (knob[kKnobTrebleBoost] - 0.5);
        }
        s = s * 2.0;
        float u = static_cast<float>(s * g);
        u = (1.0f - co) * u + u * 0.8 * co;
        double w = (1.0f - r) * u * 0.5 + r * u;
        if (vcaNoise)
            w += noiseGenerator[1].next() * F;
        float result = static_cast<float>(w * 1.5);
        if (!std::isfinite(result))
            result = 0.0f;
        out[i] = result;

        // 19. probes
        if (ch.recording[j] && probeBuffer != nullptr)
        {
            const int at = i % kProbeLength;
            const float values[kProbeChannels] = {
                result, F, ch.slides[j], ch.carried[j], ch.triggers[j], static_cast<float>(ch.envs[j]), ch.levels[j],
                static_cast<float>(ch.sAccents[j]), static_cast<float>(ch.sums[j]), static_cast<float>(G),
                static_cast<float>(vcaAccentSecond), static_cast<float>(ch.d24s[j]),
                static_cast<float>(ch.carried[j] * ch.envs[j]), 0.0f, 0.0f, 0.0f};
            for (int k = 0; k < kProbeChannels; ++k)
            {
                probeBuffer[k][at] = values[k];
                probeName[k] = kProbeNames[k];
            }
        }
        probeIndex = i + 1;
    };

    const int first = count < kChunk ? count : kChunk;
    for (int j = 0; j < first; ++j)
        prepareLate(prepareEarly(j), chunks[0], j);
    int current = 0;
    for (int base = 0; base < count; base += kChunk)
    {
        const int n = count - base < kChunk ? count - base : kChunk;
        Chunk& now = chunks[current];
        Chunk& next = chunks[current ^ 1];
        const int nextBase = base + kChunk;
        const int nextCount = count - nextBase < kChunk ? count - nextBase : kChunk;   // <= 0 after the last

        // stage 16 of this chunk, its steps interleaved with stages 1 to 15 of the
        // next chunk's samples and with stages 17 and 19 of the sample before
        int j = 0;
        for (; j < nextCount; ++j)
        {
            ladder3::Run w;
            const ladder3::Setup& k = now.ladder[j];
            ladder3::step1(ladderState, k, now.ladderIn[j], resoGain, w);
            const Early early = prepareEarly(nextBase + j);
            ladder3::stepMiddle(ladderState, k, 1, w);
            if (j > 0)
                finish(base + j - 1, now, j - 1);
            ladder3::stepMiddle(ladderState, k, 2, w);
            prepareLate(early, next, j);
            now.ys[j] = ladder3::step4(ladderState, k, w);
        }
        for (; j < n; ++j)
        {
            ladder3::Run w;
            const ladder3::Setup& k = now.ladder[j];
            ladder3::step1(ladderState, k, now.ladderIn[j], resoGain, w);
            ladder3::stepMiddle(ladderState, k, 1, w);
            if (j > 0)
                finish(base + j - 1, now, j - 1);
            ladder3::stepMiddle(ladderState, k, 2, w);
            now.ys[j] = ladder3::step4(ladderState, k, w);
        }
        finish(base + n - 1, now, n - 1);
        current ^= 1;
    }
}
