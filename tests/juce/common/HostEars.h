#pragma once

// Everything a host would hear of a processor and its parameters while this object lives:
// parameter changes and gestures, through the processor's listeners and each parameter's own.

#include <juce_audio_processors/juce_audio_processors.h>

struct HostEars : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
{
    explicit HostEars(juce::AudioProcessor& p) : processor(p)
    {
        processor.addListener(this);
        for (auto* parameter : processor.getParameters())
            parameter->addListener(this);
    }
    ~HostEars() override
    {
        processor.removeListener(this);
        for (auto* parameter : processor.getParameters())
            parameter->removeListener(this);
    }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestures; }
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool) override { ++gestures; }

    juce::AudioProcessor& processor;
    int changes = 0;
    int gestures = 0;

    JUCE_DECLARE_NON_COPYABLE(HostEars)
};
