#pragma once

#include <cstdint>

// A view of mono samples for the audio-to-pattern analyser, with the measurements the
// analysis uses. Every measurement treats positions outside 0..size-1 as silence.
class AnalysisBuffer
{
public:
    AnalysisBuffer() = default;
    // Allocates size samples (zeroed) that the buffer owns.
    AnalysisBuffer(int numSamples, int rate);
    ~AnalysisBuffer();
    AnalysisBuffer(const AnalysisBuffer&) = delete;
    AnalysisBuffer& operator=(const AnalysisBuffer&) = delete;

    // Sum of squares of data[start .. start+count-1], in index order, single precision;
    // (-1, -1) is the whole buffer; 0 when count <= 0.
    float energy(int start, int count) const;
    // Largest absolute sample value over the range; (-1, -1) is the whole buffer; -1e8 for an
    // empty range.
    float peakMagnitude(int start, int count) const;
    // Largest and smallest of data[0 .. count-1]; -1e8 and 1e8 when count < 1.
    float maxValue(int count) const;
    float minValue(int count) const;

    // Splits the buffer into steps equal parts and finds per step the MIDI note, gate, accent
    // and slide. False (nothing written) when steps <= 0.
    bool analyse(int notes[], int gates[], int accents[], int slides[], int steps) const;

    // The MIDI note of a period in samples at a rate, rounded to the nearest note.
    static int noteForPeriod(double rate, float period);

    float* data = nullptr;
    int size = 0;
    int sampleRate = 44100;
    uint8_t ownsData = 0;

private:
    float sampleAt(int64_t index) const { return (index >= 0 && index < size) ? data[index] : 0.0f; }
};
