#pragma once

// How much feedback the ladder's linear (unsaturated) chain can take before its
// loop turns unstable, as a function of the stage coefficient e. The chain is four
// RK4 one-pole steps, each a pole at R(e) = 1 - e + e^2/2 - e^3/6 + e^4/24, closed by
// the previous sample's output: its poles are the roots of
//   (z - R)^4 + k (1 - R)^4 z^3 = 0.
// The table holds, for e from 0 to kMaxCoefficient, the largest k for which every
// root stays inside the unit circle (a Schur-Cohn test and a bisection per entry),
// computed when the program is built and carried in it (EngineTables.h).
class LadderLoopLimit
{
public:
    static constexpr int kEntries = 1024;
    static constexpr double kMaxCoefficient = 2.8;
    // The chain keeps this share of the limit, so a loop held back still decays.
    static constexpr double kMargin = 0.98;

    // The table (constant data of the program).
    static const double* values();

    // Computes the table into out (kEntries values), as the build does.
    static void computeTable(double* out);

    // Largest usable feedback gain at coefficient e (the smaller of the two
    // neighbouring entries, times kMargin); 0 where even k = 0 is unstable.
    static double limit(const double* table, double e)
    {
        if (!(e > 0.0))
            return table[0] * kMargin;
        const double position = e * (kEntries - 1) / kMaxCoefficient;
        if (position >= kEntries - 1)
            return table[kEntries - 1] * kMargin;
        const int i = static_cast<int>(position);
        const double lower = table[i] < table[i + 1] ? table[i] : table[i + 1];
        return lower * kMargin;
    }

    // Exact test used to build the table: all roots inside the unit circle.
    static bool isStable(double e, double k);
    static double stagePole(double e);
};
