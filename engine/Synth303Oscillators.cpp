// Oscillator models of the engine family: wavetable reads with their period
// keys, polarities and drift rules, the circuit oscillator (four sub-steps), its
// table-fed variant, the naive waveform and the legacy models of engines 0 and 8.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>

using namespace enginefamily;

namespace
{
// These are the drift ratios of the phase models. The inverse is the value a wrap sets for the
// first ratio.
constexpr double kDriftFast = 1.0015;
constexpr double kDriftSecond = 1.0007;
constexpr double kDriftFastInverse = 0.9985022466300548;   // 1 / 1.0015
} // namespace

// ------------------------------------------------------------------ drift rules

namespace
{
// The fixed drift rule with the phase step already formed: the constants drive
// the phase, the members are written (d1 inverted at a wrap).
void advanceFixedStep(Synth303& s, double step)
{
    // Each call rewrites the ratios to their starting values, so this rule never drifts itself. A
    // later switch to a drifting model starts from these values.
    s.driftRatio[0] = kDriftFast;
    s.driftRatio[1] = kDriftSecond;
    s.driftRatio[2] = 1.0;
    s.vcoPhase = static_cast<float>(s.vcoPhase + step);
    if (s.vcoPhase > 1.0f)
    {
        s.vcoPhase -= 1.0f;
        s.driftRatio[0] = kDriftFastInverse;
    }
}
} // namespace

// The phase step is inc × factor, so with 1.0015 every cycle runs 0.15% fast.
void Synth303::advancePhaseFixed(float inc, double factor)
{
    advanceFixedStep(*this, inc * factor);
}

// This makes the same writes as the fixed rule, but the phase step is inc unscaled.
void Synth303::advancePhaseNone(float inc)
{
    driftRatio[0] = kDriftFast;
    driftRatio[1] = kDriftSecond;
    driftRatio[2] = 1.0;
    vcoPhase = vcoPhase + inc;
    if (vcoPhase > 1.0f)
    {
        vcoPhase -= 1.0f;
        driftRatio[0] = kDriftFastInverse;
    }
}

// The step is scaled by the first ratio, which is inverted at each wrap, so cycles alternate fast
// and slow. Starting from 1.0015 with inc 0.01, one cycle steps 0.010015 and the next about
// 0.009985.
void Synth303::advancePhaseOneLevel(double inc)
{
    vcoPhase = static_cast<float>(vcoPhase + inc * driftRatio[0]);
    if (vcoPhase > 1.0f)
    {
        vcoPhase -= 1.0f;
        driftRatio[0] = 1.0 / driftRatio[0];
    }
}

// This works like a counter. Starting from the ratios the fixed rules write, the first ratio flips
// at every wrap, the second at every other wrap and the third at every fourth. With the third at
// 1, its flip leaves it at 1.
void Synth303::wrapDriftThreeLevel()
{
    driftRatio[0] = 1.0 / driftRatio[0];
    if (driftRatio[0] > 1.0)
    {
        driftRatio[1] = 1.0 / driftRatio[1];
        if (driftRatio[1] > 1.0)
            driftRatio[2] = 1.0 / driftRatio[2];
    }
}

// The step is scaled by the first two ratios. At a wrap, the second ratio flips whenever the first
// becomes greater than 1.
void Synth303::advancePhaseTwoLevel(float inc)
{
    vcoPhase = static_cast<float>(vcoPhase + inc * driftRatio[0] * driftRatio[1]);
    if (vcoPhase > 1.0f)
    {
        vcoPhase -= 1.0f;
        driftRatio[0] = 1.0 / driftRatio[0];
        if (driftRatio[0] > 1.0)
            driftRatio[1] = 1.0 / driftRatio[1];
    }
}

void Synth303::advancePhaseThreeLevel(float inc)
{
    vcoPhase = static_cast<float>(vcoPhase + inc * driftRatio[0] * driftRatio[1] * driftRatio[2]);
    if (vcoPhase > 1.0f)
    {
        vcoPhase -= 1.0f;
        wrapDriftThreeLevel();
    }
}

// The step is scaled by the first ratio squared, yet a wrap still flips all three ratios in the
// counter pattern.
void Synth303::advancePhaseSquared(float inc)
{
    vcoPhase = static_cast<float>(vcoPhase + inc * driftRatio[0] * driftRatio[0]);
    if (vcoPhase > 1.0f)
    {
        vcoPhase -= 1.0f;
        wrapDriftThreeLevel();
    }
}

// ------------------------------------------------------------------ circuit models

void Synth303::updateCircuitCoefficients(float rr)
{
    CircuitCoefficients& k = circuitCoefficients;
    const float* c = circuitVcoConstants;
    // Coefficients are recomputed only when rr or the first four constants change. Constant 5 is
    // read directly by the callers.
    if (k.rr == rr && k.c[0] == c[0] && k.c[1] == c[1] && k.c[2] == c[2] && k.c[3] == c[3])
        return;
    k.rr = rr;
    for (int i = 0; i < 4; ++i)
        k.c[i] = c[i];
    // There are four sub-steps per sample, so the sub-step coefficients use rr / 4. Each gain is
    // 2^(8(c − 0.5)): 1 at c = 0.5, 2 at c = 0.625, and from 1/16 to 16 over 0 to 1.
    const double quarter = rr / 4.0;
    k.gainA = std::exp2(8.0 * (c[1] - 0.5));
    k.gainB = std::exp2(8.0 * (c[0] - 0.5)) * 75.0;
    k.gainC = std::exp2(8.0 * (c[2] - 0.5));
    k.gainE = std::exp2(8.0 * (c[3] - 0.5));
    k.kA = 1.0 - std::pow(1.0 - 0.02 * k.gainA, quarter);
    k.kC = 1.0 - std::pow(1.0 - 0.00035 * k.gainC, quarter);
    k.kE = 1.0 - std::pow(1.0 - 0.001 * k.gainE, quarter);
    k.kSaw = 1.0 - std::pow(0.9975, quarter);
    // The table saw and naive coefficients use the whole rr.
    k.kTableSaw = 1.0 - std::pow(0.999375, static_cast<double>(rr));
    k.kNaive = 1.0 - std::pow(0.99965, static_cast<double>(rr));
}

float Synth303::oscillatorCircuitSquare(float inc, float rr)
{
    // Every call overwrites the shared constants with this set. The writes persist, so other
    // readers, such as engine 6's gate-time call, see them until a reset.
    static const float kSquareConstants[6] = {0.55f, 0.5604879856f, 0.4365040064f, 0.0f, 0.305f, 0.305f};
    for (int i = 0; i < 6; ++i)
        circuitVcoConstants[i] = kSquareConstants[i];
    updateCircuitCoefficients(rr);
    const CircuitCoefficients& k = circuitCoefficients;
    const double c5 = circuitVcoConstants[5];
    double sum = 0.0;
    for (int sub = 0; sub < 4; ++sub)
    {
        // A rising ramp 2p − 1 is clipped at constant 5, lowpassed and amplified by gainB. It is
        // then highpassed by subtracting a slow lowpass, squared up by tanh and highpassed once
        // more.
        const double x = std::min(c5, 2.0 * vcoPhase - 1.0);
        const double a = onePole(circuitStateA, x, k.kA);
        const double b = static_cast<float>(k.gainB * a);
        const double c = onePole(circuitStateC, b, k.kC);
        const double d = std::tanh(b - c);
        const double e = onePole(circuitStateE, d, k.kE);
        // Each sub-sample enters at 0.25 and the sum is scaled by 0.25 again, so the output is a
        // quarter of the four-sample mean.
        sum += static_cast<float>(d - e) * 0.25;
        advancePhaseOneLevel(inc * 0.25);
    }
    return static_cast<float>(sum * 0.25);
}

float Synth303::oscillatorCircuitSaw(float inc, float rr, bool tableFed)
{
    updateCircuitCoefficients(rr);
    const double k = tableFed ? circuitCoefficients.kTableSaw : circuitCoefficients.kSaw;
    double sum = 0.0;
    for (int sub = 0; sub < 4; ++sub)
    {
        // The saw is 0.4 × (2p − 1) minus its own lowpass, averaged over four sub-steps of a
        // quarter inc each.
        const double y = 0.4 * (2.0 * vcoPhase - 1.0);
        const double l = onePole(circuitSawState, y, k);
        sum += y - l;
        advancePhaseOneLevel(inc * 0.25);
    }
    return static_cast<float>(sum / 4.0);
}

float Synth303::oscillatorNaive(float inc, float rr, float waveform)
{
    // The phase is read before the advance, so the output uses this sample's starting phase.
    const double p = vcoPhase;
    advancePhaseThreeLevel(inc);
    double y = 2.0 * p - 1.0;
    if (waveform > 0.5f)
    {
        updateCircuitCoefficients(rr);
        const double lp = onePole(circuitStateC, y, circuitCoefficients.kNaive);
        // The square path uses a drive of 55 − 1000 × inc and an offset v that enters the tanh and
        // is subtracted after it. For example, inc 0.01 gives a drive of 45 and v = 2.4.
        const double v = 100.0 * inc + 1.4;
        y = std::tanh((55.0 - 1000.0 * inc) * (y - lp) + v) - v;
    }
    return static_cast<float>(0.25 * y);
}

// This is the same chain as oscillatorCircuitSquare, fed by table C at 1.4×. Its coefficients are
// linear in q = rr / 4 rather than pow forms, and it keeps its own float states.
float Synth303::oscillatorTableCircuitSquare(float inc, float period, float rr)
{
    updateCircuitCoefficients(rr);
    const CircuitCoefficients& k = circuitCoefficients;
    // The key is the period in samples at 44.1 kHz, truncated. Since rr = 44100 / rate, a
    // 100-sample period at 88.2 kHz gives key 50.
    const int key = truncateKey(static_cast<float>(period * rr));
    const WavetableSet* set = wavetableSet[kWavetableC];
    const float c5 = circuitVcoConstants[5];
    const double q = 0.25 * rr;
    double sum = 0.0;
    for (int sub = 0; sub < 4; ++sub)
    {
        const double g = 1.4 * set->read(key, vcoPhase);
        tableCircuitO = static_cast<float>(tableCircuitO + (std::min(static_cast<double>(c5), g) - tableCircuitO) * 0.02 * k.gainA * q);
        const float s = static_cast<float>(k.gainB * tableCircuitO);
        tableCircuitT = static_cast<float>(tableCircuitT + k.gainC * (s - tableCircuitT) * 0.00035 * q);
        const double v = std::tanh(static_cast<double>(s - tableCircuitT));
        tableCircuitU = static_cast<float>(tableCircuitU + k.gainE * (v - tableCircuitU) * 0.001 * q);
        sum += (v - tableCircuitU) * 0.25;
        advancePhaseOneLevel(inc * 0.25);
    }
    return static_cast<float>(sum / 4.0);
}

// ------------------------------------------------------------------ per engine

float Synth303::oscillatorEngine13(int engine, float inc, float period, float rr, float waveform)
{
    // Modes 0 to 2 read table C for saw or D for square, with keys scaling the period by 0.8, 1
    // and 1.2. A period of 100 at rr 1 gives keys 80, 100 and 120. Mode 1 steps the phase plainly
    // and the others 0.15% fast. The saw is inverted, and the square is inverted at 1.5×.
    const bool square = waveform > 0.5f;
    switch (vcoMode)
    {
    case 0:
    case 1:
    case 2:
    {
        const WavetableSet* set = wavetableSet[square ? kWavetableD : kWavetableC];
        int key;
        if (vcoMode == 1)
            key = truncateKey(static_cast<float>(period * rr));
        else
            key = truncateKey(static_cast<double>(period) * rr * (vcoMode == 0 ? 0.8 : 1.2));
        const float s = set->read(key, vcoPhase);
        if (vcoMode == 1)
            advancePhaseNone(inc);
        else
            advancePhaseFixed(inc, kDriftFast);
        return square ? s * -1.5f : -s;
    }
    case 3:
        // Modes 3, 4 and the naive model sound only on engine 3; other engines get 0.
        if (engine != 3)
            return 0.0f;
        {
            const WavetableSet* set = wavetableSet[square ? kWavetableB : kWavetableA];
            const float s = set->read(truncateKey(static_cast<float>(period * rr)), vcoPhase);
            advancePhaseSquared(inc);
            return s * 0.75f;
        }
    case 4:
        if (engine != 3)
            return 0.0f;
        return square ? oscillatorCircuitSquare(inc, rr) : oscillatorCircuitSaw(inc, rr, false);
    case kVcoModelNaive:
        if (engine != 3)
            return 0.0f;
        return oscillatorNaive(inc, rr, waveform);
    default:
        return 0.0f;
    }
}

float Synth303::oscillatorEngine4(float inc, float period, float rr, float waveform)
{
    const bool square = waveform > 0.5f;
    switch (vcoMode)
    {
    case 0:
    {
        // The flutter phase advances 0.001 × rr radians per sample, about 7 Hz at any rate. The
        // key is period × 0.8 × (0.9 + 0.05 × flutter × sin), so a flutter of 0 and a period of
        // 100 at rr 1 give 72.
        const double s = std::sin(flutterPhase);
        flutterPhase += rr * 0.001;
        const float f = static_cast<float>(s * knob[kKnobVcoFlutter] * 0.05 + 0.9);
        const int key = truncateKey(f * (static_cast<double>(period) * rr * 0.8));
        const float v = wavetableSet[square ? kWavetableD : kWavetableC]->read(key, vcoPhase);
        advanceFixedStep(*this, inc * kDriftFast * kDriftSecond);   // (inc x 1.0015) x 1.0007
        return square ? v * -1.5f : -v;
    }
    case 1:
    {
        const int key = truncateKey(static_cast<float>(period * rr));
        const float sq = static_cast<float>(-1.1 * wavetableSet[kWavetableD]->read(key, vcoPhase));
        const float sw = -wavetableSet[kWavetableC]->read(key, vcoPhase);
        // Both waveforms are kept in members, and the selected one is returned.
        model1Square = sq;
        model1Saw = sw;
        advancePhaseOneLevel(inc);
        return square ? sq : sw;
    }
    case 2:
    {
        const int key = truncateKey(static_cast<float>(period * rr));
        const float v = wavetableSet[square ? kWavetableB : kWavetableA]->read(key, vcoPhase);
        advancePhaseSquared(inc);
        return v * 0.75f;
    }
    case kVcoModelCircuitTable:
        return square ? oscillatorTableCircuitSquare(inc, period, rr) : oscillatorCircuitSaw(inc, rr, true);
    default:
        return 0.0f;
    }
}

// Only modes 1 and 2 sound. Mode 1 reads tables A/B and mode 2 reads C/D, the reverse of engine 7,
// and the output is inverted.
float Synth303::oscillatorEngine6(float inc, float period, float rr, float waveform)
{
    const bool square = waveform > 0.5f;
    if (vcoMode != 1 && vcoMode != 2)
        return 0.0f;
    const int key = truncateKey(static_cast<float>(period * rr));
    const WavetableSet* set = vcoMode == 1 ? wavetableSet[square ? kWavetableB : kWavetableA]
                                           : wavetableSet[square ? kWavetableD : kWavetableC];
    const float v = set->read(key, vcoPhase);
    advancePhaseOneLevel(inc);
    return -v;
}

float Synth303::oscillatorEngine7(float inc, float period, float rr, float waveform)
{
    const bool square = waveform > 0.5f;
    // Mode 0 is the circuit oscillator, mode 1 reads tables C/D with the three-level drift, mode 2
    // reads tables A/B with the squared drift, and the naive mode uses the naive model.
    switch (vcoMode)
    {
    case 0:
        return square ? oscillatorCircuitSquare(inc, rr) : oscillatorCircuitSaw(inc, rr, false);
    case 1:
    {
        const int key = truncateKey(static_cast<float>(period * rr));
        const float v = wavetableSet[square ? kWavetableD : kWavetableC]->read(key, vcoPhase);
        advancePhaseThreeLevel(inc);
        return -v;
    }
    case 2:
    {
        const int key = truncateKey(static_cast<float>(period * rr));
        const float v = wavetableSet[square ? kWavetableB : kWavetableA]->read(key, vcoPhase);
        advancePhaseSquared(inc);
        return v * 0.75f;
    }
    case kVcoModelNaive:
        return oscillatorNaive(inc, rr, waveform);
    default:
        return 0.0f;
    }
}

float Synth303::oscillatorLegacy(bool flutter, float inc, float waveform, int rateClass)
{
    // inc = frequency / sample rate; period in whole samples
    const int period = truncateKey(1.0f / inc);
    // The key factor depends on the rate class. Class 1 uses the period as it is, and any class
    // above 1 halves it (100 becomes 50).
    const double v = rateClass == 0 ? 1.0884354 : (rateClass == 1 ? 1.0 : 0.5);
    int key;
    const WavetableSet* saw;
    const WavetableSet* square;
    switch (vcoMode)
    {
    case 0:
        if (flutter)
        {
            const double s = std::sin(flutterPhase);
            flutterPhase += 0.001;
            // Flutter reaches up to ±2.5% at full knob. Its phase step of 0.001 is not scaled by
            // rr, so the flutter rate follows the sample rate.
            key = truncateKey(period * v * static_cast<float>(1.0 + 0.025 * knob[kKnobVcoFlutter] * s));
        }
        else
            key = truncateKey(period * v);
        saw = wavetableSet[kWavetableA];
        square = wavetableSet[kWavetableB];
        break;
    case 1:
        key = truncateKey(period * v);
        saw = wavetableSet[kWavetableA];
        square = wavetableSet[kWavetableB];
        break;
    case 2:
        // Mode 2 keys tables C/D by the unscaled period.
        key = period;
        saw = wavetableSet[kWavetableC];
        square = wavetableSet[kWavetableD];
        break;
    default:
        // Unknown modes are silent but still advance the phase and the drift.
        advancePhaseTwoLevel(inc);
        return 0.0f;
    }
    float out;
    if (waveform > 0.5f)
        out = square->read(key, vcoPhase);
    else
        out = static_cast<float>(1.3 * saw->read(key, vcoPhase));
    // The phase advances after the read.
    advancePhaseTwoLevel(inc);
    return out;
}
