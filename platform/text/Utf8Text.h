// Well-formed UTF-8 for the texts the tool writes into files: a text
// rewritten so that every byte belongs to a well-formed sequence. Which
// characters a file format refuses besides is for the writer of that format
// to say.
#pragma once

#include <string>
#include <string_view>

namespace ornivel::platform {

// The text with each byte that is not part of a well-formed sequence (the
// shortest form of a character up to U+10FFFF, no surrogate) written as one
// U+FFFD (a sequence cut after two of its three bytes gives two), and
// each character for which `refused` answers true written as one U+FFFD too.
// Without `refused` every well-formed character is kept.
std::string ReplaceMalformedUtf8(std::string_view text, bool (*refused)(char32_t code) = nullptr);

}  // namespace ornivel::platform
