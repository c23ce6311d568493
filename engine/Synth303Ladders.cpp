// The two rate-scaled ladder filters of the oversampling engines:
// processLadderTwoSat (engines 1, 3, 6, 7) and processLadderThreeSatScaled
// (engines 4 and 5). Both run on the eight stages, the two feedback values and
// the output gain of the default ladder, so switching engines carries the
// filter over.
#include "Synth303.h"

#include "EngineFamilyMath.h"

#include <algorithm>
#include <cmath>

using namespace enginefamily;

namespace
{
// The resonance of the two-saturator ladder's feedback paths: pre-scaled above
// about 71.1 kHz, and taken before the (1 - b)^16 boost, which that ladder applies
// only after its two chains (level target, mixes and output use the boosted value).
// The three-saturator ladder boosts first and feeds back the boosted value.
inline float twoSatFeedbackResonance(float b, float res, float rr, bool twoSat)
{
    if (twoSat && rr < 0.62f)
        return static_cast<float>((1.05 - 0.15 * b) * res);
    return res;
}
} // namespace

void Synth303::updateScaledLadderFront(float bIn, float res, float rr, bool twoSat)
{
    // the stage coefficient 1 - (1 - b)^rr needs 1 - b > 0: coefficients of 1 and
    // above (engine 6's maps at some rates) are held just below 1 for everything
    const float b = std::min(bIn, kLadderMaxCoefficient);
    ScaledLadderFront& fe = scaledLadderFront;
    if (fe.valid && fe.b == bIn && fe.resIn == res && fe.rr == rr && fe.twoSat == twoSat
        && fe.feedback == vcfFeedback)
        return;
    fe.valid = true;
    fe.b = bIn;
    fe.resIn = res;
    fe.rr = rr;
    fe.twoSat = twoSat;
    fe.feedback = vcfFeedback;

    fe.bUsed = b;
    fe.stageCoefficient = poleCoefficient(1.0 - static_cast<double>(b), rr);

    float r = twoSatFeedbackResonance(b, res, rr, twoSat);
    const double feedbackRes = r;
    const float g = static_cast<float>((rr - 0.459375) / 0.540625);
    const double base = rr < 0.62f ? 0.6 : 0.64;
    const float h = static_cast<float>((1.0 - g) * base + g);
    const double bd = b;
    fe.w = LadderGainTable::lookup(kLadderGainTable, LadderGainTable::kFeedbackCurve, h * b * 256.0f) * vcfFeedback * ((1.0 - 2.0 * bd) * 1.05 + 2.0 * bd);
    // (1 - b)^16 and b^5 as products of squares
    const double m2 = (1.0 - bd) * (1.0 - bd);
    const double m4 = m2 * m2;
    const double m8 = m4 * m4;
    r = static_cast<float>(r + static_cast<double>(static_cast<float>(m8 * m8)) * 0.3);
    fe.res = r;
    const double rd = r;

    if (twoSat)
    {
        const double b2 = bd * bd;
        const double b3 = b2 * bd;
        const double b4 = b2 * b2;
        const double e = 23.599592 * b3 - 8.332024 * b4 - 20.239756 * b2 + 8.029783 * bd + 0.19710253;
        fe.levelTarget = static_cast<float>(
            (rd * (bd + 0.55 * e * (1.0 - bd)) + (1.0 - rd) * (0.45 * bd + 0.45 * e * (1.0 - bd)))
            * (rd * (1.5 * (1.0 - bd) + bd) + (1.0 - rd)));
    }
    else
    {
        fe.levelTarget = static_cast<float>(LadderGainTable::lookup(kLadderGainTable, LadderGainTable::kLevelCurve, b * 256.0f) * 0.8 * rd
                                            + (0.75 * bd + 0.25) * 0.8 * (1.0 - rd));
        fe.saturationGain = std::min(1.2f, std::max(0.6f, static_cast<float>(2.3 * bd + 0.01)));
    }
    if (rr != fe.outputRr)
    {
        fe.outputRr = rr;
        fe.outputCoefficient = poleCoefficient(0.9, rr);
    }
    const double bb = bd * bd;
    fe.boost = 1.0 + 0.5 * rd * (bb * bb * bd);
    // the linear chain's loop gain, held below the point where its loop would grow
    // without bound (full resonance at low rates); the saturating chain is bounded
    // by its clips. The two-saturator ladder feeds back the resonance before its boost.
    const double loopLimit = LadderLoopLimit::limit(kLadderLoopLimit, fe.stageCoefficient);
    fe.linearLimited = (twoSat ? feedbackRes : rd) * fe.w > loopLimit;
    fe.linearGain = loopLimit;
}

float Synth303::processLadderTwoSat(float in, float b, float res, float rr)
{
    updateScaledLadderFront(b, res, rr, true);
    const ScaledLadderFront& fe = scaledLadderFront;
    const double c = fe.stageCoefficient;
    const double r = fe.res;
    const double rf = twoSatFeedbackResonance(fe.bUsed, fe.resIn, fe.rr, true);
    const double w = fe.w;
    RkOnePole* st = ladderStage;

    const float x = static_cast<float>(in - rf * ladderFeedbackSat * w * (resoTrim * 0.05 + 1.0));
    const double s1 = rkStep(st[0], x, c);
    const double s2 = rkStep(st[1], softClip(static_cast<float>(0.6 * s1)) / 0.6, c);
    const double s3 = rkStep(st[2], softClip(static_cast<float>(0.6 * s2)) / 0.6, c);
    const double s4 = rkStep(st[3], s3, c);
    ladderFeedbackSat = static_cast<float>(s4);

    const double t1 = rkStep(st[4], fe.linearLimited ? in - fe.linearGain * ladderFeedbackLin : in - rf * ladderFeedbackLin * w, c);
    const double t2 = rkStep(st[5], t1, c);
    const double t3 = rkStep(st[6], t2, c);
    const double t4 = rkStep(st[7], t3, c);
    ladderFeedbackLin = t4;

    const double bd = fe.bUsed;
    const double sMix = static_cast<float>((0.25 * s3 + 0.75 * s4) * bd) + s4 * (1.0 - bd);
    const double lMix = 0.25 * t2 + 0.75 * t3;
    const double q = onePole(ladderOutputGain, 2.0 * fe.levelTarget, fe.outputCoefficient);
    const double r2 = r * r;
    return static_cast<float>(fe.boost * static_cast<float>((lMix * (1.0 - r2) + r2 * sMix) * q));
}

float Synth303::processLadderThreeSatScaled(float in, float b, float res, float rr)
{
    updateScaledLadderFront(b, res, rr, false);
    const ScaledLadderFront& fe = scaledLadderFront;
    const double c = fe.stageCoefficient;
    const double r = fe.res;
    const double w = fe.w;
    const float t = fe.saturationGain;
    RkOnePole* st = ladderStage;

    const float x = static_cast<float>(in - r * ladderFeedbackSat * w * (resoTrim * 0.05 + 1.0));
    const double s1 = rkStep(st[0], x, c);
    const double s2 = clippedRkStep(st[1], s1, t, c);
    const double s3 = clippedRkStep(st[2], s2, t, c);
    const double s4 = clippedRkStep(st[3], s3, t, c);
    ladderFeedbackSat = static_cast<float>(s4);

    const double t1 = rkStep(st[4], fe.linearLimited ? in - fe.linearGain * ladderFeedbackLin : in - r * ladderFeedbackLin * w, c);
    const double t2 = rkStep(st[5], t1, c);
    const double t3 = rkStep(st[6], t2, c);
    const double t4 = rkStep(st[7], t3, c);
    ladderFeedbackLin = t4;

    const double bd = fe.bUsed;
    const double oMix = static_cast<float>((0.8 * s3 + 0.2 * s4) * bd) + (1.0 - bd) * s4;
    const double lMix = 0.7 * t3 + 0.3 * t4;
    const double q = onePole(ladderOutputGain, 2.0 * fe.levelTarget, fe.outputCoefficient);
    const double r2 = r * r;
    (void)t2;
    return static_cast<float>(fe.boost * static_cast<float>((lMix * (1.0 - r2) + r2 * oMix) * q));
}

float Synth303::filterOversampled(bool threeSat, float in, float b, float res, float rr)
{
    float y1, y2;
    if (threeSat)
    {
        y1 = processLadderThreeSatScaled(in, b, res, rr);
        y2 = processLadderThreeSatScaled(in, b, res, rr);
    }
    else
    {
        y1 = processLadderTwoSat(in, b, res, rr);
        y2 = processLadderTwoSat(in, b, res, rr);
    }
    decimator.process(y1);
    return static_cast<float>(decimator.process(y2));
}
