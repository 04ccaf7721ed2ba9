// Number rules of the general helpers: the power-of-two floor that page sizes
// use, rounding halves up, decimal texts with a set number of decimals, bit
// tests and folding a value back into a range. Stateless and locale-free.
#pragma once

#include <cstdint>
#include <string>

namespace ornivel {

// The largest power of two not above n; 0 for n <= 0 (5..7 give 4,
// 2147483647 gives 1073741824).
int PowerOfTwoFloor(int n);

// Ceil(x) when x - Floor(x) >= 0.5, else Floor(x): halves go up, so 2.5 gives
// 3 and -2.5 gives -2. Values beyond the 64-bit range saturate at its ends;
// NaN gives 0.
std::int64_t RoundToLong(double x);

// The value rounded (magnitude half up) to `decimals` decimals: the sign, the
// whole part, then "." and the decimals without trailing zeros; ".0" when the
// decimals all vanish and decimals > 0. 3.14159/2 -> "3.14", 2/2 -> "2.0",
// 10.5/0 -> "11", -0.001/2 -> "-0.0"; below 0 decimals it rounds to tens,
// hundreds, ... (123/-1 -> "120.0"). Decimals above 18 count as 18. The
// value is scaled by 10^decimals in double precision and rounded to an
// integer; where that scaled value leaves the 64-bit range the value's exact
// decimal expansion is rounded instead (1e17/2 -> "100000000000000000.0"),
// so every digit written is the value's own. NaN and the infinities give
// "nan", "inf" and "-inf".
std::string FormatFloat(double value, int decimals);

// 1 when value AND mask is not 0.
int HasBits(int value, int mask);
// value AND 1.
int IsOdd(int value);
// 1 - (value AND 1).
int IsEven(int value);

// The value folded back into min..max (both ends inside): below min gives
// max - fmod(min - value, max - min), above max gives
// min + fmod(value - max, max - min); min equal to max gives min.
double WrapValue(double value, double min, double max);

}  // namespace ornivel
