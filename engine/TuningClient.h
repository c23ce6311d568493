#pragma once

// What the voice asks of a microtuning source (the processor's MTS-ESP client
// implements it). Called on the audio thread and on the message thread.
class TuningClient
{
public:
    virtual ~TuningClient() = default;
    // Frequency in hertz of MIDI note 0..127 on the given MIDI channel (0..15).
    virtual double noteFrequency(int note, int midiChannel) const = 0;
};
