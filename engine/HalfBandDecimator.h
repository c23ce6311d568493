#pragma once

// 33-tap half-band FIR for 2:1 decimation. The caller feeds both samples of the
// doubled rate in order and keeps the result of the second call.
class HalfBandDecimator
{
public:
    static constexpr int kTaps = 33;
    static const double kCoefficients[kTaps];

    HalfBandDecimator();    // allocates and zeroes the history
    ~HalfBandDecimator();

    HalfBandDecimator(const HalfBandDecimator&) = delete;
    HalfBandDecimator& operator=(const HalfBandDecimator&) = delete;

    // Output from the history as it was before this call, then x becomes h[0].
    double process(double x);
    void reset();           // zeroes the history

private:
    static constexpr int kHistoryBytes = 2048;
    static constexpr int kSlots = kHistoryBytes / static_cast<int>(sizeof(double));
    // The history slides down the allocation: h[k] = history[position + k]. When the
    // window reaches the start, the newest 32 values move back to the end, so the
    // shift costs one copy every kSlots - kTaps samples instead of one per sample.
    double* history = nullptr;
    int position = kSlots - kTaps;
};
