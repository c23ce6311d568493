#pragma once

// Rational tanh approximation: -1 below -3, +1 above 3,
// else (x^2 + 27) x / (9 x^2 + 27), numerator in float, denominator in double.
float softClip(float x);
