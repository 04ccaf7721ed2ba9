// Locale-free text and number conversions.
#include "platform/text/TextConvert.h"

#include <charconv>
#include <cmath>

namespace ornivel::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of c as a digit of the given base, or -1.
int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

std::int32_t TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  } else if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i], base);
    if (digit < 0) break;
    value = value * base + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

double TextToDouble(std::string_view text, std::size_t* consumed) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // from_chars takes no leading "+"; a "+" before a number is accepted here.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (error == std::errc::invalid_argument) {
    if (consumed) *consumed = 0;
    return 0;
  }
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when it is out of range: give the
    // nearest double, an infinity for overflow and zero for underflow.
    bool negative = text[i] == '-';
    std::string_view number(text.data() + i, static_cast<std::size_t>(end - (text.data() + i)));
    std::size_t exponent = number.find_first_of("eE");
    bool underflow = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                     number[exponent + 1] == '-';
    double magnitude = underflow ? 0.0 : HUGE_VAL;
    value = negative ? -magnitude : magnitude;
  }
  if (consumed) *consumed = static_cast<std::size_t>(end - text.data());
  return value;
}

std::string IntToText(std::int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  return std::string(buffer, end);
}

std::string DoubleToText(double value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  return std::string(buffer, end);
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool LessFoldedThenBytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto fa = static_cast<unsigned char>(FoldAscii(a[i]));
    auto fb = static_cast<unsigned char>(FoldAscii(b[i]));
    if (fa != fb) return fa < fb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace ornivel::platform
