// Engine-specific parts of the voice's resets. Each engine group keeps its own
// section; fill in the states that group declares in Synth303.h.
#include "Synth303.h"

// ---- default engine (renderSingleRate) ----

void Synth303::resetDefaultEnginePlayState()
{
    // the VCA envelope closes with the play position
    vcaEnvelope = 0.0;
}

void Synth303::resetDefaultEngineVoice()
{
    // the eight ladder stages and the flutter phase back to 0
    for (RkOnePole& stage : ladderStage)
        stage.state = 0.0;
    ladderFeedbackSat = 0.0f;
    ladderFeedbackLin = 0.0;
    flutterPhase = 0.0;
    // a reset voice counts as turned up: no thump until the volume goes to 0
    vcaNoiseVolumeUp = 1;
}

// ---- engine family ----

void Synth303::resetFamilyEnginePlayState()
{
    // the two envelope states of engines 0 and 8: the VCA envelope and its
    // smoothed copy, so a started sequence opens from silence
    legacyVca.state = 0.0;
    legacyVcaSmoothed.state = 0.0;
}

void Synth303::resetFamilyEngineVoice()
{
    for (int i = 0; i < 6; ++i)
        circuitVcoConstants[i] = kCircuitVcoDefaults[i];
}

void Synth303::onPlayedNoteFamilyEngine()
{
    // the envelope state of engines 0 and 8 that a played note restarts: the VCA envelope
    legacyVca.state = 0.0;
}
