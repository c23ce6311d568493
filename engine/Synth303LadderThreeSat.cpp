// The default engine's ladder filter: a saturating chain of four RK4 stages (soft
// clips between them) and a linear chain of four more, mixed by the resonance.
#include "Synth303.h"

#include <cmath>

namespace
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

// softClip (SoftClip.cpp) written out so that the three clips inline; the same
// operations in the same order
inline float clip(float x)
{
    if (x < -3.0f)
        return -1.0f;
    if (x > 3.0f)
        return 1.0f;
    const float numerator = (x * x + 27.0f) * x;
    const double xd = static_cast<double>(x);
    const double denominator = 9.0 * xd * xd + 27.0;
    return static_cast<float>(static_cast<double>(numerator) / denominator);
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
} // namespace

float Synth303::processLadderThreeSat(float input, float cutoffCv, float resonance)
{
    float res = resonance;
    const float g = cutoffAt(cutoffTable, cutoffCv);
    float e = static_cast<float>(g * 1.4) * rateRatio;
    if (sampleRate >= 96000.0)
    {
        res = static_cast<float>(res * 1.025);
        if (e > 0.999f)
            e = 0.999f;
    }
    // below about 22.9 kHz the coefficient would reach 2.785, where a single RK4
    // stage stops decaying and the filter runs away
    if (!(e < kLadderMaxStageCoefficient))
        e = e > 0.0f ? kLadderMaxStageCoefficient : 0.0f;

    const float position = e * 256.0f;
    const float v = LadderGainTable::lookup(kLadderGainTable, LadderGainTable::kFeedbackCurve, position) * vcfFeedback;
    const float level = LadderGainTable::lookup(kLadderGainTable, LadderGainTable::kLevelCurve, position);
    const float u = static_cast<float>(level * 0.8 * res + (1.0f - res) * 0.8);
    float t = static_cast<float>(e * 2.3 + 0.01);
    t = t < 0.6f ? 0.6f : (t > 1.2f ? 1.2f : t);

    const double c = e;
    const double halfC = c * 0.5;
    RkOnePole* st = ladderStage;

    // saturating chain
    const float x = static_cast<float>(input - res * ladderFeedbackSat * v * (resoTrim * 0.05 + 1.0));
    const double s1 = rkStage(st[0], x, c, halfC);
    const double s2 = rkStage(st[1], clip(static_cast<float>(s1 * t)) / t, c, halfC);
    const double s3 = rkStage(st[2], clip(static_cast<float>(s2 * t)) / t, c, halfC);
    const double s4 = rkStage(st[3], clip(static_cast<float>(s3 * t)) / t, c, halfC);
    ladderFeedbackSat = static_cast<float>(s4);

    // linear chain; its loop gain is held below the point where the loop would
    // grow without bound (the saturating chain needs no such limit: its clips
    // bound it)
    const double kLimit = LadderLoopLimit::limit(kLadderLoopLimit, e);
    const double feedback = static_cast<double>(res) * v > kLimit ? kLimit * ladderFeedbackLin
                                                                   : res * ladderFeedbackLin * v;
    const double l1 = rkStage(st[4], input - feedback, c, halfC);
    const double l2 = rkStage(st[5], l1, c, halfC);
    const double l3 = rkStage(st[6], l2, c, halfC);
    const double l4 = rkStage(st[7], l3, c, halfC);
    ladderFeedbackLin = l4;
    (void)l2;

    const double r2 = static_cast<double>(res) * res;
    const double half = e / 2.0;
    const double mix = ((1.0 - half) * s4 + half * s3) * r2 + (0.5 * l4 + 0.5 * l3) * (1.0 - r2);

    RkOnePole& q = ladderOutputGain;
    q.state = q.state + 0.1 * (u * 1.1 + q.dither - q.state);
    q.dither = -q.dither;
    const float out = static_cast<float>(mix * q.state);
    if (!std::isfinite(out))
    {
        // never reached with finite inputs; a non-finite state would stay for good
        for (RkOnePole& stage : ladderStage)
            stage.state = 0.0;
        ladderFeedbackSat = 0.0f;
        ladderFeedbackLin = 0.0;
        q.state = 0.0;
        return 0.0f;
    }
    return out;
}
