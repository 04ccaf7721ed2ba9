// Number text, escaping and the small text helpers of the JSON module.
#include "engine/json/JSONText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/Utf8Text.h"

namespace ornivel {

std::string NumberToString(double x) {
  if (!std::isfinite(x)) return "null";
  double integral = 0;
  double fraction = std::modf(x, &integral);
  // 400 bytes hold the widest text written here: the largest finite double has 309 integral
  // digits, which the fixed branch writes in full; e.g. 1e20 lies past 2^63 and gives all 21
  // digits.
  char buffer[400];
  std::to_chars_result written{};
  if (fraction == 0) {
    // Integral values beyond the 64-bit range keep all their digits instead
    // of being squeezed into an integer.
    constexpr double kInt64Limit = 9223372036854775808.0;
    if (std::fabs(integral) < kInt64Limit) {
      written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(integral));
    } else {
      written = std::to_chars(buffer, buffer + sizeof buffer, integral, std::chars_format::fixed, 0);
    }
    return std::string(buffer, written.ptr);
  }
  // A value with a fractional part lies below 2^53, so fixed notation with
  // six decimals is short.
  written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
  std::string text(buffer, written.ptr);
  while (text.size() >= 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

std::string RepeatString(std::string_view text, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

int IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  return 1;
}

std::string PopToken(std::string& text, std::string_view separator) {
  // With no separator left, the swap hands back the whole text and leaves it empty, so repeated
  // calls on "a.b.c" give a, b, c and then stop on the empty text.
  if (text.empty() || separator.empty()) return "";
  std::size_t at = text.find(separator);
  if (at == std::string::npos) {
    std::string token;
    token.swap(text);
    return token;
  }
  std::string token = text.substr(0, at);
  text.erase(0, at + 1);
  return token;
}

std::string EscapeJSONText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // Bytes from 0x80 on are never escaped, so cleaning first keeps every
  // written string valid UTF-8.
  for (char c : platform::ReplaceMalformedUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 32) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string UnescapeJSONText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that is the last character has nothing after it to escape and is copied as it
    // stands.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[i + 1];
    switch (next) {
      case '"': case '\'': case '\\': out += next; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default:
        out += '\\';
        out += next;
    }
    // Skips the character after the backslash, which the switch has already written, so a pair of
    // backslashes is consumed whole and cannot start a second escape.
    ++i;
  }
  return out;
}

std::optional<std::int64_t> ReadSlotIndex(std::string_view text) {
  if (!IsAllDigits(text)) return std::nullopt;
  constexpr std::int64_t maxIndex = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (char c : text) {
    int digit = c - '0';
    // Tests value * 10 + digit > max without overflowing: for 9223372036854775808 the last step
    // has value 922337203685477580 against (max - 8) / 10 = 922337203685477579, so it fails, while
    // a final 7 is accepted.
    if (value > (maxIndex - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace ornivel
