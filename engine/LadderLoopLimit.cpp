#include "LadderLoopLimit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

double LadderLoopLimit::stagePole(double e)
{
    // one RK4 step of y' = e (x - y) multiplies the distance to the target by this
    return 1.0 - e + e * e / 2.0 - e * e * e / 6.0 + e * e * e * e / 24.0;
}

bool LadderLoopLimit::isStable(double e, double k)
{
    const double r = stagePole(e);
    const double g = std::pow(1.0 - r, 4.0);
    // 1 + a1 z^-1 + a2 z^-2 + a3 z^-3 + a4 z^-4
    double a[5] = {1.0, -4.0 * r + k * g, 6.0 * r * r, -4.0 * r * r * r, r * r * r * r};
    // Schur-Cohn step-down: every reflection coefficient must lie inside (-1, 1)
    for (int m = 4; m >= 1; --m)
    {
        const double km = a[m];
        if (!(std::fabs(km) < 1.0))
            return false;
        double b[5];
        const double den = 1.0 - km * km;
        for (int i = 0; i < m; ++i)
            b[i] = (a[i] - km * a[m - i]) / den;
        for (int i = 0; i < m; ++i)
            a[i] = b[i];
    }
    return true;
}

namespace
{
struct Table
{
    double v[LadderLoopLimit::kEntries];

    Table()
    {
        for (int i = 0; i < LadderLoopLimit::kEntries; ++i)
        {
            const double e = LadderLoopLimit::kMaxCoefficient * i / (LadderLoopLimit::kEntries - 1);
            v[i] = largestStableGain(e);
        }
    }

    static double largestStableGain(double e)
    {
        if (!LadderLoopLimit::isStable(e, 0.0))
            return 0.0;
        // walk up to the first unstable gain, then close in on the boundary
        const double step = 0.05, top = 64.0;
        double lo = 0.0;
        double hi = -1.0;
        for (double k = step; k <= top; k += step)
        {
            if (!LadderLoopLimit::isStable(e, k))
            {
                hi = k;
                break;
            }
            lo = k;
        }
        if (hi < 0.0)
            return top;
        for (int n = 0; n < 40; ++n)
        {
            const double mid = 0.5 * (lo + hi);
            if (LadderLoopLimit::isStable(e, mid))
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }
};
} // namespace

void LadderLoopLimit::computeTable(double* out)
{
    const Table table;
    std::copy(std::begin(table.v), std::end(table.v), out);
}
