/*
 * Rewrites every back or forward slash to the separator, then trims spaces and whole copies of the
 * separator's first UTF-8 character from both ends, optionally putting one separator back in
 * front. FirstCharacterLength measures that first character from its lead byte, so a multi-byte
 * separator is matched as one unit. Trimming moves byte positions through the rewritten text,
 * forward from the start and backward from the end.
 */
#include "toolkit/helpers/Path.h"

namespace ornivel {

namespace {

// The length in bytes of the UTF-8 character that text begins with (1 for
// a stray byte), so a multi-byte separator trims as one character.
std::size_t FirstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A lead byte announcing more bytes than the separator holds counts as a single byte.
  return length <= text.size() ? length : 1;
}

}  // namespace

std::string NormalisePath(std::string_view path, std::string_view separator, int keepLeading) {
  if (path.empty()) return {};

  std::string text;
  text.reserve(path.size());
  for (const char c : path) {
    // Both slash kinds go straight to the separator in this single pass.
    if (c == '\\' || c == '/') {
      if (separator == "/") {
        text += '/';
      } else {
        text += separator;
      }
    } else {
      text += c;
    }
  }

  // Only the first character is trimmed: separator "::" trims ":" alone.
  const std::string_view trimmed = separator.substr(0, FirstCharacterLength(separator));
  const std::string_view view = text;
  auto trimmableAt = [&](std::size_t pos) -> std::size_t {
    if (view[pos] == ' ') return 1;
    if (!trimmed.empty() && view.substr(pos, trimmed.size()) == trimmed) return trimmed.size();
    return 0;
  };
  auto trimmableBefore = [&](std::size_t end) -> std::size_t {
    if (view[end - 1] == ' ') return 1;
    if (!trimmed.empty() && end >= trimmed.size() &&
        view.substr(end - trimmed.size(), trimmed.size()) == trimmed) {
      return trimmed.size();
    }
    return 0;
  };

  std::size_t begin = 0;
  while (begin < view.size()) {
    const std::size_t step = trimmableAt(begin);
    if (step == 0) break;
    begin += step;
  }
  std::size_t end = view.size();
  while (end > begin) {
    const std::size_t step = trimmableBefore(end);
    // The backward walk never crosses begin.
    if (step == 0 || end - step < begin) break;
    end -= step;
  }
  if (begin >= end) return {};

  std::string result;
  // The whole separator is restored, once, however many leading characters were removed.
  if (keepLeading && begin > 0) result = separator;
  result.append(view.substr(begin, end - begin));
  return result;
}

}  // namespace ornivel
