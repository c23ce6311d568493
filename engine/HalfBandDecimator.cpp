#include "HalfBandDecimator.h"

#include <cstring>

const double HalfBandDecimator::kCoefficients[kTaps] = {
    0.0, -0.00188787839582, 0.0, 0.003862478304199, 0.0, -0.008242466596548, 0.0,
    0.015947113970594, 0.0, -0.028676559233976, 0.0, 0.050718561562229, 0.0,
    -0.098015907472862, 0.0, 0.315941764435879, 0.500705786852609, 0.315941764435879, 0.0,
    -0.098015907472862, 0.0, 0.050718561562229, 0.0, -0.028676559233976, 0.0,
    0.015947113970594, 0.0, -0.008242466596548, 0.0, 0.003862478304199, 0.0,
    -0.00188787839582, 0.0};

HalfBandDecimator::HalfBandDecimator()
    : history(new double[kHistoryBytes / sizeof(double)])
{
    reset();
}

HalfBandDecimator::~HalfBandDecimator()
{
    delete[] history;
}

void HalfBandDecimator::reset()
{
    std::memset(history, 0, kHistoryBytes);
    position = kSlots - kTaps;
}

double HalfBandDecimator::process(double x)
{
    // the taps summed in order k = 0..32; only the odd taps and the centre tap are
    // non-zero, and skipping the zero ones leaves every partial sum as it is
    const double* h = history + position;
    double sum = 0.0;
    for (int k = 1; k < 16; k += 2)
        sum += kCoefficients[k] * h[k];
    sum += kCoefficients[16] * h[16];
    for (int k = 17; k < kTaps; k += 2)
        sum += kCoefficients[k] * h[k];
    if (position == 0)
    {
        // h[0..31] become h[1..32] at the top of the allocation; h[32] is dropped
        std::memmove(history + kSlots - (kTaps - 1), history, (kTaps - 1) * sizeof(double));
        position = kSlots - kTaps;
    }
    else
    {
        --position;
    }
    history[position] = x;
    return sum;
}
