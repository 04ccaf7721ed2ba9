// Locale-free conversions between text and numbers, as the platform's own
// text-to-integer reading does them, plus a few ASCII text helpers. Texts are
// UTF-8 bytes; only the ASCII letters change case and only "0"-"9" are digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ornivel::platform {

// Leading white space is skipped, then an optional "+" or "-", then binary
// digits after "%", hexadecimal digits after "$", or decimal digits, up to the
// first other character. No digits give 0. Computed in unsigned 32-bit
// arithmetic, so the value wraps at 32 bits ("4294967297" gives 1).
std::int32_t TextToInt(std::string_view text);

// The nearest double to a decimal text (std::from_chars, general format),
// after leading white space; 0 when the text does not start with a number.
// Stores in *consumed, when given, how many bytes were read.
double TextToDouble(std::string_view text, std::size_t* consumed = nullptr);

// Decimal text of an integer.
std::string IntToText(std::int64_t value);

// Shortest text that reads back as the same double ("0.5", "1e+100");
// locale-free.
std::string DoubleToText(double value);

std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// Byte comparison after folding A-Z to a-z; ties under the fold are broken by
// the bytes themselves, so the order is total ("B.png" before "b.png").
bool LessFoldedThenBytes(std::string_view a, std::string_view b);

}  // namespace ornivel::platform
