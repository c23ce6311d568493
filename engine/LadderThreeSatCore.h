#pragma once

// The default engine's ladder filter (Synth303::processLadderThreeSat) in pieces
// that inline: the set-up, which depends only on the cutoff voltage, the
// resonance and the voice's settings, and four steps that each move both chains
// by one stage. Synth303::processLadderThreeSat runs them in order; the default
// engine works the set-up ahead and runs the steps between its other stages, so
// that the ladder's long chain of dependent operations overlaps with them. The
// operations on every value are the same either way.

#include "LadderGainTable.h"
#include "LadderLoopLimit.h"
#include "RkOnePole.h"
#include "SoftClip.h"

#include <cmath>

namespace ladder3
{
// RkOnePole::process written out so that the stages inline. k/2 is taken as
// (target - y) x (c/2) instead of ((target - y) x c) / 2: halving is exact, so the
// value is the same, and one multiplication leaves the chain's critical path.
inline double rkStage(RkOnePole& s, double input, double c, double halfC)
{
    const double target = input + s.dither;
    s.dither = -s.dither;
    const double y = s.state;
    const double a1 = target - y;
    const double k1 = a1 * c;
    const double a2 = target - (y + a1 * halfC);
    const double k2 = a2 * c;
    const double a3 = target - (y + a2 * halfC);
    const double k3 = a3 * c;
    const double k4 = (target - (y + k3)) * c;
    s.state = y + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    return s.state;
}

// cutoffTable read linearly at position cv x 1024, held inside the table
inline float cutoffAt(const float* table, float cv)
{
    const float position = cv * 1024.0f;
    if (!(position > 0.0f))
        return table[0];
    if (position >= 2047.0f)
        return table[2047];
    const int i = static_cast<int>(position);
    const float f = position - static_cast<float>(i);
    return table[i] * (1.0f - f) + f * table[i + 1];
}

// What one sample of the ladder needs besides its input and its states.
struct Setup
{
    double c;          // stage coefficient e
    double halfC;      // e / 2 for the RK4 half steps
    double half;       // e / 2 for the mix
    double r2;         // res^2
    double kLimit;     // the linear chain's largest loop gain
    double gainTarget; // u x 1.1, the output gain's target
    float res;         // resonance (x 1.025 at 96 kHz and above)
    float v;           // feedback gain
    float t;           // saturation gain
};

// Settings the set-up reads from the voice.
struct Settings
{
    const float* cutoffTable;
    const float* gainTable;
    const double* loopLimit;
    float rateRatio;
    bool highRate;             // sample rate of 96 kHz and above
    float vcfFeedback;
    float maxCoefficient;      // the coefficient is held below this
};

inline Setup setup(const Settings& s, float cutoffCv, float resonance)
{
    float res = resonance;
    const float g = cutoffAt(s.cutoffTable, cutoffCv);
    float e = static_cast<float>(g * 1.4) * s.rateRatio;
    if (s.highRate)
    {
        res = static_cast<float>(res * 1.025);
        if (e > 0.999f)
            e = 0.999f;
    }
    // below about 22.9 kHz the coefficient would reach 2.785, where a single RK4
    // stage stops decaying and the filter runs away
    if (!(e < s.maxCoefficient))
        e = e > 0.0f ? s.maxCoefficient : 0.0f;

    Setup k;
    const float position = e * 256.0f;
    k.v = LadderGainTable::lookup(s.gainTable, LadderGainTable::kFeedbackCurve, position) * s.vcfFeedback;
    const float level = LadderGainTable::lookup(s.gainTable, LadderGainTable::kLevelCurve, position);
    const float u = static_cast<float>(level * 0.8 * res + (1.0f - res) * 0.8);
    k.gainTarget = u * 1.1;
    float t = static_cast<float>(e * 2.3 + 0.01);
    k.t = t < 0.6f ? 0.6f : (t > 1.2f ? 1.2f : t);
    k.c = e;
    k.halfC = k.c * 0.5;
    k.half = e / 2.0;
    k.r2 = static_cast<double>(res) * res;
    // the linear chain's loop gain is held below the point where the loop would
    // grow without bound (the saturating chain needs no such limit: its clips bound it)
    k.kLimit = LadderLoopLimit::limit(s.loopLimit, e);
    k.res = res;
    return k;
}

// The ladder's states, owned by the voice.
struct States
{
    RkOnePole* stage;          // 0..3 saturating, 4..7 linear
    float* feedbackSat;
    double* feedbackLin;
    RkOnePole* outputGain;
};

// Values of one sample between the steps.
struct Run
{
    double s[4];
    double l[4];
};

// Step 1: the chains' inputs and their first stages. resoGain = resoTrim x 0.05 + 1.
inline void step1(const States& st, const Setup& k, float input, double resoGain, Run& w)
{
    const float x = static_cast<float>(input - k.res * *st.feedbackSat * k.v * resoGain);
    w.s[0] = rkStage(st.stage[0], x, k.c, k.halfC);
    // in - res x fbLin x v, unless the loop gain res x v is held at its limit
    const double feedback = static_cast<double>(k.res) * k.v > k.kLimit ? k.kLimit * *st.feedbackLin
                                                                        : k.res * *st.feedbackLin * k.v;
    w.l[0] = rkStage(st.stage[4], input - feedback, k.c, k.halfC);
}

// Steps 2 and 3: the next stage of each chain, the saturating one through a clip.
inline void stepMiddle(const States& st, const Setup& k, int n, Run& w)
{
    w.s[n] = rkStage(st.stage[n], softClip(static_cast<float>(w.s[n - 1] * k.t)) / k.t, k.c, k.halfC);
    w.l[n] = rkStage(st.stage[4 + n], w.l[n - 1], k.c, k.halfC);
}

// Step 4: the last stages, the feedback values, the mix and the output gain.
inline float step4(const States& st, const Setup& k, Run& w)
{
    stepMiddle(st, k, 3, w);
    *st.feedbackSat = static_cast<float>(w.s[3]);
    *st.feedbackLin = w.l[3];

    const double mix = ((1.0 - k.half) * w.s[3] + k.half * w.s[2]) * k.r2 + (0.5 * w.l[3] + 0.5 * w.l[2]) * (1.0 - k.r2);

    RkOnePole& q = *st.outputGain;
    q.state = q.state + 0.1 * (k.gainTarget + q.dither - q.state);
    q.dither = -q.dither;
    const float out = static_cast<float>(mix * q.state);
    if (!std::isfinite(out))
    {
        // never reached with finite inputs; a non-finite state would stay for good
        for (int i = 0; i < 8; ++i)
            st.stage[i].state = 0.0;
        *st.feedbackSat = 0.0f;
        *st.feedbackLin = 0.0;
        q.state = 0.0;
        return 0.0f;
    }
    return out;
}
} // namespace ladder3
