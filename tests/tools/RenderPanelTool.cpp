// Renders the plug-in window as a host would open it to a PNG file.
//   render_panel out.png [width 150..1508] [view -1..4] [about]
// The data folder is the user's (run it with HOME pointed at an empty folder for a first start
// on the default skin). A few timer ticks run first, so that the views show their state.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Synth303.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s out.png [width] [view -1..4] [about]\n", argv[0]);
        return 2;
    }
    const int width = argc > 2 ? std::atoi(argv[2]) : 1131;
    const int view = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool about = argc > 4 && std::strcmp(argv[4], "about") == 0;
    if (width < 150 || width > 1508 || view < -1 || view > 4)
    {
        std::fprintf(stderr, "width 150..1508, view -1..4\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    int status = 0;
    {
        PluginProcessor processor;
        processor.setRateAndBufferSizeDetails(44100.0, 512);
        processor.prepareToPlay(44100.0, 512);
        processor.PatternKnob = static_cast<float>(view);
        processor.uiWidth = width;
        processor.uiHeight = static_cast<int>(width * 276.0 / 754.0 + 0.5);

        // a pattern with something on every row
        auto& synth = *processor.getSynth();
        Pattern& pattern = synth.getCurrentPattern();
        const int pitches[16] = { 0, 12, 3, 0, 7, 5, 12, 10, 0, 0, 15, 3, 7, 12, 5, 0 };
        for (int i = 0; i < 16; ++i)
        {
            pattern.steps[i].pitch = static_cast<int8_t>(pitches[i]);
            pattern.steps[i].flags = static_cast<uint8_t>(((i % 4 != 3) ? kStepGate : 0) | ((i % 3 == 0) ? kStepAccent : 0)
                                                          | ((i % 5 == 2) ? kStepSlide : 0) | ((i == 6) ? kStepUp : 0));
        }

        PluginEditor editor(processor);
        for (int i = 0; i < 100; ++i)
            editor.timerCallback();
        if (about)
        {
            editor.aboutFlag = 1;
            for (int i = 0; i < 30; ++i)
                editor.timerCallback();
        }
        const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
        out.deleteFile();
        juce::FileOutputStream stream(out);
        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
        {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            status = 1;
        }
        else
            std::printf("%s: %d x %d\n", out.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    }
    return status;
}
