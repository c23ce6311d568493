#pragma once

// The ladder filter's gain table: 1024 floats, entries 0..511 the feedback curve
// and 512..1023 the output-level curve, both piecewise linear in the index and
// indexed by the filter coefficient x 256. Built once, the first time a voice is
// constructed (see LadderGainTable.cpp for how the curves are drawn).
class LadderGainTable
{
public:
    static constexpr int kSize = 1024;
    static constexpr int kCurveLength = 512;
    static constexpr int kFeedbackCurve = 0;
    static constexpr int kLevelCurve = 512;

    // The 1024 values (static storage, filled on the first call).
    static const float* values();

    // Linear interpolation of one curve (kFeedbackCurve or kLevelCurve) at a
    // position in entries; positions are held within 0..kCurveLength - 1.
    static float lookup(const float* table, int curve, float position)
    {
        const float* c = table + curve;
        if (!(position > 0.0f))        // negative and NaN positions read the first entry
            return c[0];
        if (position >= static_cast<float>(kCurveLength - 1))
            return c[kCurveLength - 1];
        const int i = static_cast<int>(position);
        const float f = position - static_cast<float>(i);
        return c[i] * (1.0f - f) + f * c[i + 1];
    }
};
