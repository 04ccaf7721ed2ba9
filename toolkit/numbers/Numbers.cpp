// Number rules of the general helpers.
#include "toolkit/numbers/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/text/TextConvert.h"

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

// 2^63: scaled values from here on do not fit the 64-bit rounding.
constexpr double kInt64Limit = 9223372036854775808.0;

// Adds one unit in the last place of a decimal digit text ("129" -> "130",
// "99" -> "100", "" -> "1").
void IncrementDigits(std::string& digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The whole part and exactly `decimals` fraction digits of a finite
// magnitude rounded half up at that many decimals, from its exact decimal
// expansion, so no digit is lost to double arithmetic or to 64 bits.
// Negative decimals round to tens, hundreds, ... and give no fraction digits.
void RoundExactly(double magnitude, int decimals, std::string& whole, std::string& fraction) {
  // A double has at most 309 whole digits and 1074 fraction digits, so this
  // precision writes every one of them exactly.
  constexpr int kAllFractionDigits = 1074;
  char buffer[std::numeric_limits<double>::max_exponent10 + 3 + kAllFractionDigits];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                                    kAllFractionDigits);
  (void)error;
  const std::string_view exact(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t point = exact.find('.');
  const std::string digits = std::string(exact.substr(0, point)) + std::string(exact.substr(point + 1));
  // The digits kept, counted from the first whole digit.
  const std::int64_t kept = static_cast<std::int64_t>(point) + decimals;
  std::string rounded = kept > 0 ? digits.substr(0, static_cast<std::size_t>(kept)) : std::string();
  const std::size_t next = kept > 0 ? static_cast<std::size_t>(kept) : 0;
  // Halves go up: the first digit dropped decides alone.
  if (kept >= 0 && next < digits.size() && digits[next] >= '5') IncrementDigits(rounded);

  fraction.clear();
  if (decimals >= 0) {
    const std::size_t fractionStart = rounded.size() - static_cast<std::size_t>(decimals);
    fraction = rounded.substr(fractionStart);
    whole = rounded.substr(0, fractionStart);
  } else {
    whole = rounded.empty() ? rounded : rounded + std::string(static_cast<std::size_t>(-decimals), '0');
  }
  const std::size_t firstDigit = whole.find_first_not_of('0');
  whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
}

}  // namespace

std::string FormatFloat(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Beyond 18 decimals the scaled value of every magnitude from 10 on leaves
  // the 64-bit range, and fraction digits below the 18th are noise.
  if (decimals > 18) decimals = 18;
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  const double scaled = magnitude * std::pow(10.0, decimals);

  std::string whole;
  std::string fraction;
  if (scaled >= kInt64Limit) {
    RoundExactly(magnitude, decimals, whole, fraction);
  } else if (decimals < 0) {
    // The rounded value is s * 10^-decimals: s followed by zeros, a whole
    // number that may lie far beyond what a double holds exactly.
    const std::int64_t s = RoundToLong(scaled);
    whole = s == 0 ? "0" : platform::IntToText(s) + std::string(static_cast<std::size_t>(-decimals), '0');
  } else {
    // Split in integers, so both parts are exact for every s (below 2^53
    // this is what division in double precision gives).
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const std::int64_t s = RoundToLong(scaled);
    whole = platform::IntToText(s / scale);
    if (s % scale != 0) {
      fraction = platform::IntToText(s % scale);
      fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    }
  }

  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = negative ? "-" : "";
  text += whole;
  if (!fraction.empty()) {
    text += '.';
    text += fraction;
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
