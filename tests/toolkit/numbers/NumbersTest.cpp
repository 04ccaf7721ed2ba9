/*
 * Checks the numeric helpers against tables of inputs and expected outputs. They cover flooring to
 * a power of two, saturating rounding to 64 bits and formatting with a fixed number of decimals,
 * including negative and oversized decimal counts. They also cover bit and parity tests that
 * return 1 or 0, and wrapping a value into a range. Each table is checked in a loop that streams
 * the input into the failure message, so a failing row names its own input.
 */
#include "toolkit/numbers/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ornivel {
namespace {

// Zero, negatives and INT_MIN all give 0; otherwise the result is the largest power of two not
// above n, so 4097 gives 4096 and INT_MAX (2^31 - 1) gives 2^30 = 1073741824, the largest power of
// two an int holds.
TEST(NumbersTest, PowerOfTwoFloor) {
  const struct {
    int n;
    int expected;
  } cases[] = {{0, 0},       {-5, 0},         {std::numeric_limits<int>::min(), 0},
               {1, 1},       {2, 2},          {3, 2},
               {5, 4},       {7, 4},          {4095, 2048},
               {4096, 4096}, {4097, 4096},    {std::numeric_limits<int>::max(), 1073741824}};
  for (const auto& c : cases) EXPECT_EQ(PowerOfTwoFloor(c.n), c.expected) << c.n;
}

// Halves round toward positive infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2 and
// -0.5 gives 0. Values from 2^63 upward, including 1e300 and +inf, clamp to INT64_MAX, values from
// -2^63 downward clamp to INT64_MIN, and NaN gives 0.
TEST(NumbersTest, RoundToLongRoundsHalvesUpAndSaturates) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const struct {
    double x;
    std::int64_t expected;
  } cases[] = {{0.49999, 0},
               {0.5, 1},
               {-0.5, 0},
               {-0.51, -1},
               {2.5, 3},
               {-2.5, -2},
               {-3.0, -3},
               {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
               {9223372036854775808.0, most},
               {1e300, most},
               {-9223372036854775808.0, least},
               {-1e300, least},
               {std::numeric_limits<double>::infinity(), most},
               {-std::numeric_limits<double>::infinity(), least},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToLong(c.x), c.expected) << c.x;
}

// Trailing zeros after the point are dropped but one decimal digit stays, so 2 at 2 decimals is
// "2.0"; with 0 decimals no point is written. Unlike RoundToLong, exact halves here go away from
// zero: -1.25 gives "-1.3" and -150 at -2 gives "-200.0". A negative value that rounds to zero
// keeps its sign, as in "-0.0".
TEST(NumbersTest, FormatFloat) {
  const struct {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {3.14159, 2, "3.14"},
      {2.5, 2, "2.5"},
      {2, 2, "2.0"},
      {3.05, 2, "3.05"},
      {10.5, 0, "11"},
      {-1.25, 1, "-1.3"},
      {-0.001, 2, "-0.0"},
      {0, 0, "0"},
      {0, 3, "0.0"},
      {0.0625, 4, "0.0625"},
      {0.001, 3, "0.001"},
      {1234567.5, 1, "1234567.5"},
      // Below 0 decimals the value is rounded to tens, hundreds, ... and, as
      // decimals is not 0, written with ".0".
      {123, -1, "120.0"},
      {125, -1, "130.0"},
      {-150, -2, "-200.0"},
      {1.5, -2, "0.0"},
      {7, -1000, "0.0"},
      {1e300, -1000, "0.0"},
      {0.125, 25, "0.125"},    // and above 18 as 18
      // Scaled values at or beyond 2^63 are rounded from the exact value.
      {1e17, 2, "100000000000000000.0"},
      {-1e17, 2, "-100000000000000000.0"},
      {10.1, 18, "10.099999999999999645"},  // 10.09999999999999964472...
      {9.3, 18, "9.300000000000000711"},    // 9.30000000000000071054...
      // 922337204.00048828125 is exact: its half goes up.
      {922337204.00048828125, 10, "922337204.0004882813"},
      {18446744073709551616.0, 0, "18446744073709551616"},
      {18446744073709551616.0, -4, "18446744073709550000.0"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

// Whole parts beyond 64 bits are written with every digit of the exact double, not a shortest form
// that would read back the same.
TEST(NumbersTest, FormatFloatWritesHugeWholeNumbersDigitForDigit) {
  // The exact value of the double 1e300.
  const std::string exact1e300 =
      "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043"
      "7044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349"
      "70799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160";
  // Guards the literal itself: the exact value of 1e300 has 301 digits, so a mistyped constant
  // fails here instead of in the comparisons below.
  ASSERT_EQ(exact1e300.size(), 301u);
  EXPECT_EQ(FormatFloat(1e300, 0), exact1e300);
  // The zero fraction at 3 decimals collapses to one ".0", and the sign is put in front of the
  // same digits.
  EXPECT_EQ(FormatFloat(-1e300, 3), "-" + exact1e300 + ".0");
  // Rounded to 10^227: the last digit kept is a 9 and carries.
  EXPECT_EQ(FormatFloat(1e300, -227),
            "10000000000000000525047602552044202487044685811081591549158541155118024580" + std::string(227, '0') +
                ".0");
  // Within the 64-bit range for the scaled value 10^11, the whole part
  // 10^11 * 10^289 is written as such, not as the nearest double.
  EXPECT_EQ(FormatFloat(1e300, -289), "1" + std::string(300, '0') + ".0");
  // The largest double rounded to 10^289: its first 20 digits, rounded.
  EXPECT_EQ(FormatFloat(std::numeric_limits<double>::max(), -289),
            "17976931348623157081" + std::string(289, '0') + ".0");
  // DBL_MAX is about 1.8e308, so its whole part has 309 digits; the zero fraction adds ".0",
  // giving 311 characters.
  EXPECT_EQ(FormatFloat(std::numeric_limits<double>::max(), 2).size(), 311u);
}

// Results are compared with the int values 1 and 0, so any other nonzero value fails. IsOdd(-3)
// must give 1 although -3 % 2 is -1 in C++, and HasBits(-1, INT_MIN) covers the sign bit.
TEST(NumbersTest, BitTests) {
  EXPECT_EQ(HasBits(0b1010, 0b0010), 1);
  EXPECT_EQ(HasBits(0b1010, 0b0101), 0);
  EXPECT_EQ(HasBits(-1, std::numeric_limits<int>::min()), 1);
  EXPECT_EQ(IsOdd(3), 1);
  EXPECT_EQ(IsOdd(-3), 1);
  EXPECT_EQ(IsOdd(4), 0);
  EXPECT_EQ(IsEven(0), 1);
  EXPECT_EQ(IsEven(-3), 0);
  EXPECT_EQ(IsEven(-4), 1);
}

// Values outside the range move by whole spans of max - min: 12 in [0, 10] gives 2, -3 gives 7,
// and -25 in [-10, 10] gives -25 + 20 = -5. Both ends stay as they are, yet 20 lands on 0, not 10,
// and the empty range [3, 3] gives 3.
TEST(NumbersTest, WrapValue) {
  const struct {
    double value;
    double min;
    double max;
    double expected;
  } cases[] = {{12, 0, 10, 2},  {-3, 0, 10, 7}, {10, 0, 10, 10}, {0, 0, 10, 0},
               {20, 0, 10, 0},  {5, 3, 3, 3},   {-25, -10, 10, -5}, {7.5, 0, 10, 7.5}};
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so results need not match bit for bit.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(WrapValue(c.value, c.min, c.max), c.expected) << c.value;
}

}  // namespace
}  // namespace ornivel
