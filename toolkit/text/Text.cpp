// Text tests and conversions of the general helpers.
#include "toolkit/text/Text.h"

#include <cstdint>

#include "platform/unicode/UnicodeCase.h"
#include "toolkit/text/Utf8.h"

namespace ornivel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiAlphaNumeric(char c) { return IsDigit(c) || IsLower(c) || IsUpper(c); }
bool IsSafeNameChar(char c) { return IsAsciiAlphaNumeric(c) || c == '-' || c == '_'; }

// True when the whole UTF-8 character ch is one of the characters of set.
bool SetHoldsChar(std::string_view set, std::string_view ch) {
  while (!set.empty()) {
    const std::size_t length = Utf8FirstCharLength(set);
    if (set.substr(0, length) == ch) return true;
    set.remove_prefix(length);
  }
  return false;
}

}  // namespace

// Case-sensitive: "True" and "yes" give 0.
int StringIsTrue(std::string_view text) { return text == "true" || text == "1" ? 1 : 0; }

int IsEscaped(std::string_view text, int index) {
  if (index <= 0 || static_cast<std::size_t>(index) > text.size()) return 0;
  std::size_t run = 0;
  // Counts the backslashes directly before index, walking back until another byte or the start.
  // For the bytes x, \, \, y and index 3 the run is 2, so 0.
  for (std::size_t at = static_cast<std::size_t>(index); at > 0 && text[at - 1] == '\\'; --at) ++run;
  return run % 2 == 1 ? 1 : 0;
}

int IsAlphaNumeric(std::string_view text, int allowUnderscore) {
  for (const char c : text) {
    if (!IsAsciiAlphaNumeric(c) && !(allowUnderscore && c == '_')) return 0;
  }
  return 1;
}

int IsSafeName(std::string_view text, int allowSpace) {
  for (const char c : text) {
    if (!IsSafeNameChar(c) && !(allowSpace && c == ' ')) return 0;
  }
  return 1;
}

std::string MakeSafeName(std::string_view text, int replaceSpaces, std::string_view spaceText) {
  std::string safe;
  for (const char c : text) {
    if (IsSafeNameChar(c)) {
      safe += c;
    } else if (c == ' ' && replaceSpaces) {
      safe += spaceText;
    }
  }
  return safe;
}

int IsNumeric(std::string_view text, int allowDecimal) {
  bool digitSeen = false;
  bool minusSeen = false;
  bool pointSeen = false;
  for (const char c : text) {
    if (IsDigit(c)) {
      digitSeen = true;
    } else if (c == '.') {
      if (!allowDecimal || pointSeen) return 0;
      pointSeen = true;
    } else if (c == '-') {
      // A minus is refused once a digit or another minus has been seen: "-12" passes, "1-2" and
      // "--1" fail.
      if (digitSeen || minusSeen) return 0;
      minusSeen = true;
    } else {
      return 0;
    }
  }
  return 1;
}

int ParseLeadingInt(std::string_view text) {
  std::uint32_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) break;
    // Unsigned arithmetic wraps instead of overflowing; the cast below keeps the low 32 bits.
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<int>(value);
}

int TrailingNumberIndex(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && IsDigit(text[start - 1])) --start;
  // start equal to the size means no trailing digit, the empty text included; start 0 means all
  // digits. "v2" gives 1.
  if (start == text.size() || start == 0) return -1;
  return static_cast<int>(start);
}

int CountOccurrences(std::string_view text, std::string_view sub) {
  // An empty sub would be found at the same index again and again, so it counts as none.
  if (sub.empty()) return 0;
  int count = 0;
  // Resuming after the whole match keeps occurrences apart: "aaaa" with "aa" finds them at 0 and
  // 2.
  for (std::size_t at = text.find(sub); at != std::string_view::npos; at = text.find(sub, at + sub.size())) {
    ++count;
  }
  return count;
}

std::string TrimChars(std::string_view text, std::string_view chars, int left, int right) {
  if (chars.empty()) return std::string(text);
  if (left) {
    while (!text.empty()) {
      const std::size_t length = Utf8FirstCharLength(text);
      if (!SetHoldsChar(chars, text.substr(0, length))) break;
      text.remove_prefix(length);
    }
  }
  if (right) {
    while (!text.empty()) {
      // Measured from the end so that a multi-byte character there is compared whole.
      const std::size_t length = Utf8LastCharLength(text);
      if (!SetHoldsChar(chars, text.substr(text.size() - length))) break;
      text.remove_suffix(length);
    }
  }
  return std::string(text);
}

std::string StripSuffix(std::string_view text, std::string_view suffix) {
  if (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return std::string(text);
}

std::string TitleCase(std::string_view text) {
  // One character takes the full Unicode mapping, which may change the length; longer texts only
  // touch ASCII bytes and keep it.
  if (IsOneUtf8Char(text)) return platform::UpperCaseFull(text);
  std::string titled(text);
  bool wordStart = true;
  // wordStart stays set over digits, punctuation and non-ASCII bytes until an ASCII letter is met,
  // so "éa" gives "éA". Only the space character starts a new word, not a tab.
  for (char& c : titled) {
    if (wordStart) {
      if (IsLower(c)) {
        c = static_cast<char>(c - 'a' + 'A');
        wordStart = false;
      } else if (IsUpper(c)) {
        wordStart = false;
      }
    } else if (c == ' ') {
      wordStart = true;
    }
  }
  return titled;
}

std::string EscapeWithBackslash(std::string_view text, std::string_view toEscape) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Each byte is looked up on its own, so a multi-byte character in toEscape would match its
    // bytes separately.
    if (toEscape.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string EscapeString(std::string_view text) { return EscapeWithBackslash(text, "\\\""); }

std::string UnescapeString(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      plain += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '\\') {
      plain += '\\';
      ++at;
    }
  }
  return plain;
}

}  // namespace ornivel
