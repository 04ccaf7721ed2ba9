// Number rules of the general helpers.
#include "toolkit/helpers/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ornivel {

int PowerOfTwoFloor(int n) {
  if (n <= 0) return 0;
  unsigned power = 1;
  while (power <= static_cast<unsigned>(n) / 2) power *= 2;
  return static_cast<int>(power);
}

std::int64_t RoundToLong(double x) {
  if (std::isnan(x)) return 0;
  const double floor = std::floor(x);
  const double rounded = x - floor >= 0.5 ? std::ceil(x) : floor;
  // 2^63 is exactly representable; every double below it and at or above
  // -2^63 converts without overflow.
  constexpr double limit = 9223372036854775808.0;
  if (rounded >= limit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

namespace {

// Decimal text of a double that holds a finite whole number, printed from
// the double itself so no integer conversion can overflow.
std::string WholeNumberText(double whole) {
  char buffer[std::numeric_limits<double>::max_exponent10 + 3];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  (void)error;
  return std::string(buffer, end);
}

}  // namespace

std::string FormatFloat(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Beyond 18 decimals the scaled value no longer fits 64 bits; below -289
  // the whole part, s * 10^-decimals, may leave the double range.
  if (decimals < -289) decimals = -289;
  if (decimals > 18) decimals = 18;
  const bool negative = value < 0;
  const double scale = std::pow(10.0, decimals);
  const double scaled = static_cast<double>(RoundToLong(std::fabs(value) * scale));
  const double whole = std::trunc(scaled / scale);
  const double fraction = std::trunc(scaled - whole * scale);

  std::string text = negative ? "-" : "";
  text += WholeNumberText(whole);
  if (fraction != 0) {
    const std::string digits = WholeNumberText(fraction);
    text += '.';
    if (decimals > 0 && digits.size() < static_cast<std::size_t>(decimals)) {
      text.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    }
    text += digits;
    // fraction is not 0, so a digit other than 0 ends the stripping.
    while (text.back() == '0') text.pop_back();
  } else if (decimals != 0) {
    text += ".0";
  }
  return text;
}

int HasBits(int value, int mask) { return (value & mask) != 0 ? 1 : 0; }

int IsOdd(int value) { return value & 1; }

int IsEven(int value) { return 1 - (value & 1); }

double WrapValue(double value, double min, double max) {
  if (min == max) return min;
  if (value < min) return max - std::fmod(min - value, max - min);
  if (value > max) return min + std::fmod(value - max, max - min);
  return value;
}

}  // namespace ornivel
