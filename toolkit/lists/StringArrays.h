// String-array helpers of the general helpers: membership, the index of a
// text, and the array without its empty texts. Texts compare exactly, byte
// for byte. Stateless.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

// 1 when an element equals the text, else 0.
int StringArrayContains(const std::vector<std::string>& array, std::string_view text);

// The index of the first element equal to the text; -1 when none is.
int StringArrayIndexOf(const std::vector<std::string>& array, std::string_view text);

// The non-empty elements in their order (an empty array when none is).
std::vector<std::string> StringArrayRemoveEmpty(const std::vector<std::string>& array);

}  // namespace ornivel
