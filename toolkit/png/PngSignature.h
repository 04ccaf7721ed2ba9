// The eight bytes every PNG file begins with: written by the encoder, told
// by the image readers.
#pragma once

#include <string_view>

namespace ornivel {

inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace ornivel
