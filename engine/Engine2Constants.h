#pragma once

#include <limits>

// Coefficients of the default engine that depend only on the sample rate (and a
// few block targets and the envelope times). renderSingleRate works them out when
// the rate changes and then reuses them, so every sample sees exactly the value it
// would compute itself.
struct Engine2Constants
{
    // a key that equals no value, so the first use always works the value out
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    static constexpr float kUnsetFloat = std::numeric_limits<float>::quiet_NaN();

    double sampleRate = -1.0;     // rate the values below belong to; -1 = not yet worked out
    float rateRatio = 0.0f;
    float envelopeTimes[3] = {0.0f, 0.0f, 0.0f};   // circuit constants 6..8 the decays were worked from

    double slide = 0.0;           // az = 1 - ln 10 / (0.0553 sample rate)
    double couplingA = 0.0;       // 1 - 0.98^rr
    double couplingB = 0.0;       // 1 - 0.5^rr
    double secondEnvelope[2] = {0.0, 0.0};   // 1 - (1 - rate2)^rr for shape 0 and 1
    double gateTimeOpen = 0.0;    // 1 - 0.9995^rr
    double gateTimeClosed = 0.0;  // 1 - 0.99988^rr
    double accentFollower = 0.0;  // 1 - 0.999757^rr
    double capacitorFast = 0.0;   // 1 - (1 - 6.5e-4)^rr
    double capacitorSlow = 0.0;   // 1 - (1 - 5.525e-4)^rr
    double vcaAccent = 0.0;       // 1 - 0.9925^rr
    double highpass = 0.0;        // 1 - 0.988^rr
    double post1 = 0.0;           // 1 - 0.25^rr
    double post2 = 0.0;           // 1 - 0.9^rr
    double accentDecay = 0.0;     // ln 10 / (0.2 sample rate)
    double decayShort = 0.0;      // ln 10 / (0.19 sample rate)
    double decayLong = 0.0;       // ln 10 / (2.6 sample rate)
    double vibratoStep = 0.0;     // 8 / sample rate

    // last values of the per-sample powers, reused while their inputs hold still
    double envelopeRate = kUnset;
    double envelopeCoefficient = 0.0;
    float tuningMirror = kUnsetFloat;
    double tuningFactor = 1.0;
    double vcaLevel = kUnset;
    float vcaShape = 0.0f;
    float envmodMirror = kUnsetFloat;
    float em = 0.0f;              // 39 / (130 - 100 Envmod mirror) - 0.3
};
