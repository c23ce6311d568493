#include "LadderGainTable.h"

namespace
{
// The curves are drawn as straight lines between these rows (index, feedback
// gain, output level). Both rise to a peak at index 272 (coefficient 1.0625),
// fall back, and stay flat from index 432 to the end.
struct Row
{
    int index;
    double feedback;
    double level;
};

constexpr Row kRows[] = {
    {0, 0.518644, 0.10859},    {16, 0.737712, 0.651683},  {48, 1.104228, 1.183574},
    {112, 1.552908, 1.551054}, {176, 2.157677, 1.95624},  {240, 3.006845, 2.956532},
    {272, 3.524432, 3.428151}, {336, 2.842811, 3.211543}, {400, 2.293782, 2.822524},
    {432, 2.282955, 2.830727}, {511, 2.282955, 2.830727},
};

struct Table
{
    float v[LadderGainTable::kSize];

    Table()
    {
        constexpr int rowCount = sizeof(kRows) / sizeof(kRows[0]);
        for (int r = 0; r + 1 < rowCount; ++r)
        {
            const Row& a = kRows[r];
            const Row& b = kRows[r + 1];
            for (int i = a.index; i <= b.index; ++i)
            {
                const double t = static_cast<double>(i - a.index) / (b.index - a.index);
                v[LadderGainTable::kFeedbackCurve + i] = static_cast<float>(a.feedback + (b.feedback - a.feedback) * t);
                v[LadderGainTable::kLevelCurve + i] = static_cast<float>(a.level + (b.level - a.level) * t);
            }
        }
    }
};
} // namespace

const float* LadderGainTable::values()
{
    static const Table table;
    return table.v;
}
