// Listening tool: renders a pattern through a chosen engine and the drive stage into a WAV file.
//   render_pattern out.wav [engine 0..8] [seconds] [sample rate] [busy|default]
// "busy" fills pattern 0 with a fixed line of gates, accents, slides and octave jumps.

#include "DriveStage.h"
#include "Pattern.h"
#include "RenderToWav.h"
#include "Synth303.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s out.wav [engine 0..8] [seconds] [rate] [busy|default]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int engine = argc > 2 ? std::atoi(argv[2]) : 2;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 4.0;
    const double rate = argc > 4 ? std::atof(argv[4]) : 44100.0;
    const bool busy = argc > 5 && std::strcmp(argv[5], "busy") == 0;
    if (seconds <= 0.0 || seconds > 600.0 || rate < 8000.0 || rate > 384000.0)
    {
        std::fprintf(stderr, "seconds must be in (0, 600], rate in [8000, 384000]\n");
        return 2;
    }

    auto synth = std::make_unique<Synth303>();
    DriveStage drive;
    prepareVoice(*synth, rate);
    if (busy)
    {
        static const int pitches[16] = { 0, 12, 3, 0, 7, 0, 10, 12, 0, 5, 0, 3, 15, 0, 7, 24 };
        Pattern& p = synth->patternBank[0];
        for (int i = 0; i < 16; ++i)
        {
            p.steps[i].pitch = (int8_t)pitches[i];
            p.steps[i].flags = kStepGate | (i % 3 == 0 ? kStepAccent : 0) | (i % 4 == 1 ? kStepSlide : 0)
                             | (i % 5 == 2 ? kStepUp : 0);
        }
    }
    synth->currentPattern = 0;
    synth->start();

    const int total = (int)(seconds * rate);
    const int block = 512;
    std::vector<float> out((size_t)total, 0.0f);
    for (int pos = 0; pos < total; pos += block)
    {
        const int n = total - pos < block ? total - pos : block;
        synth->sampleRate = rate;
        synth->rateRatio = (float)(44100.0 / rate);
        synth->renderEngine(engine, out.data() + pos, n);
        drive.process(out.data() + pos, n);
        const float volume = synth->knob[Synth303::kKnobVolume];
        for (int i = 0; i < n; ++i)
            out[(size_t)(pos + i)] *= volume * volume;
    }
    if (!writeWav(path, out, (int)rate))
    {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
