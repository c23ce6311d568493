#pragma once

// The vibrato oscillator record of the voice. The default engine rewrites the
// rate, the depth rate and the sample rate every sample; the depth fades in from
// 0 after each trigger.
struct VibratoOscillator
{
    double sampleRate = 44100.0;
    double phase = 0.0;
    double rate = 10.0;         // Hz
    double depth = 0.0;
    double depthRate = 1e-5;    // per sample, toward depth 1
};
