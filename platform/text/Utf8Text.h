// Well-formed UTF-8 for the texts the tool writes into files: a text
// rewritten so that every byte belongs to a well-formed sequence. Which
// characters a file format refuses besides is for the writer of that format
// to say.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ornivel::platform {

// The text with each byte that is not part of a well-formed sequence (the
// shortest form of a character up to U+10FFFF, no surrogate) written as one
// U+FFFD (a sequence cut after two of its three bytes gives two), and
// each character for which `refused` answers true written as one U+FFFD too.
// Without `refused` every well-formed character is kept.
std::string ReplaceMalformedUtf8(std::string_view text, bool (*refused)(char32_t code) = nullptr);

// The length of the well-formed UTF-8 sequence at text[at] (at below the
// text's size) and, through code, the character it encodes; 0 when the bytes
// there start none: a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF, a sequence cut short.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code);

}  // namespace ornivel::platform
