// Character boundaries in UTF-8 texts.
#include "toolkit/text/Utf8.h"

#include "platform/text/Utf8Text.h"

namespace ornivel {

namespace {

// The sequence length a lead byte announces; 1 for ASCII and for bytes that
// lead no sequence (continuation bytes, 0xF8 and above).
std::size_t SequenceLength(unsigned char lead) {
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
  return length <= text.size() ? length : 1;
}

std::size_t Utf8LastCharLength(std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (!IsContinuation(byte)) return SequenceLength(byte) == back ? back : 1;
  }
  return 1;
}

bool IsOneUtf8Char(std::string_view text) {
  char32_t code = 0;
  return !text.empty() && platform::DecodeUtf8(text, 0, code) == text.size();
}

}  // namespace ornivel
