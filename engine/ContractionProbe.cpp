/*
 * Both overloads compute a times b plus c, rounded twice unless the build fuses them.
 */
#include "ContractionProbe.h"

namespace contractionprobe
{
double multiplyAdd(double a, double b, double c)
{
    return a * b + c;
}

float multiplyAdd(float a, float b, float c)
{
    return a * b + c;
}
} // namespace contractionprobe
