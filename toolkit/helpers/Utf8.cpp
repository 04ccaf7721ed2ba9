// Character boundaries in UTF-8 texts.
#include "toolkit/helpers/Utf8.h"

namespace ornivel {

namespace {

// The sequence length a lead byte announces; 1 for ASCII and for bytes that
// lead no sequence (continuation bytes, 0xF8 and above).
std::size_t SequenceLength(unsigned char lead) {
  // 0xC0, 0xC1 and 0xF5 to 0xF7 still announce lengths; IsOneUtf8Char rejects what they decode to
  // through the smallest and 0x10FFFF checks.
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 1;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8FirstCharLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t length = SequenceLength(static_cast<unsigned char>(text[0]));
  // A sequence cut short by the text's end counts as one byte.
  return length <= text.size() ? length : 1;
}

std::size_t Utf8LastCharLength(std::string_view text) {
  if (text.empty()) return 0;
  // For "é" (C3 A9): back 1 finds a continuation byte, back 2 finds C3, whose length 2 matches,
  // giving 2.
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (!IsContinuation(byte)) return SequenceLength(byte) == back ? back : 1;
  }
  // Four trailing continuation bytes, or a text of only continuation bytes, count as one byte.
  return 1;
}

bool IsOneUtf8Char(std::string_view text) {
  if (text.empty() || Utf8FirstCharLength(text) != text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (text.size() == 1) return lead < 0x80;
  // 0x7F >> size keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
  char32_t code = lead & (0x7F >> text.size());
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(byte)) return false;
    code = code << 6 | (byte & 0x3F);
  }
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past 0x10FFFF and UTF-16 surrogates.
  return code >= smallest[text.size()] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace ornivel
