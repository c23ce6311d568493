#pragma once

// One multiply followed by one add, written the way the engines' one-pole updates are
// (y + k (x + d - y)), compiled in the engine library with the engine's flags. The engines'
// samples rely on every product and every sum being rounded on its own; a build that fuses
// the two into one multiply-add (floating-point contraction) rounds once instead of twice,
// and the engine tests notice it through these functions.
namespace contractionprobe
{
double multiplyAdd(double a, double b, double c);   // a x b + c
float multiplyAdd(float a, float b, float c);
} // namespace contractionprobe
