// The default engine's ladder filter: a saturating chain of four RK4 stages (soft
// clips between them) and a linear chain of four more, mixed by the resonance.
// The pieces are in LadderThreeSatCore.h.
#include "Synth303.h"

float Synth303::processLadderThreeSat(float input, float cutoffCv, float resonance)
{
    const ladder3::Setup k = ladder3::setup(ladderSettings(), cutoffCv, resonance);
    const ladder3::States st = ladderStates();
    ladder3::Run w;
    ladder3::step1(st, k, input, resoTrim * 0.05 + 1.0, w);
    ladder3::stepMiddle(st, k, 1, w);
    ladder3::stepMiddle(st, k, 2, w);
    return ladder3::step4(st, k, w);
}

ladder3::Settings Synth303::ladderSettings() const
{
    return ladder3::Settings{cutoffTable, kLadderGainTable, kLadderLoopLimit, rateRatio, sampleRate >= 96000.0,
                             vcfFeedback, kLadderMaxStageCoefficient};
}

ladder3::States Synth303::ladderStates()
{
    return ladder3::States{ladderStage, &ladderFeedbackSat, &ladderFeedbackLin, &ladderOutputGain};
}
