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
    double* history = nullptr;   // h[0] newest; kHistoryBytes / sizeof(double) slots, 33 used
};
