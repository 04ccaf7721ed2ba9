// Character boundaries in UTF-8 texts, for the helpers that trim or test
// whole characters rather than bytes. Stateless; a byte that starts no
// well-formed sequence counts as a character of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace ornivel {

// The length in bytes of the character that text begins with: the length of
// its UTF-8 sequence when the lead byte and enough bytes follow it, else 1
// (a stray byte). 0 for the empty text. Continuation bytes are not checked:
// callers compare whole sequences byte for byte.
std::size_t Utf8FirstCharLength(std::string_view text);

// The length in bytes of the character that text ends with: the bytes from
// the last lead byte (at most three continuation bytes back) when its
// sequence reaches exactly to the end, else 1. 0 for the empty text.
std::size_t Utf8LastCharLength(std::string_view text);

// True when text is exactly one well-formed UTF-8 character (no overlong
// form, no surrogate, nothing above U+10FFFF).
bool IsOneUtf8Char(std::string_view text);

}  // namespace ornivel
