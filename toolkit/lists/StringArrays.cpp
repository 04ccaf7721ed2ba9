// String-array helpers of the general helpers.
#include "toolkit/lists/StringArrays.h"

#include <algorithm>
#include <iterator>

namespace ornivel {

// Goes through StringArrayIndexOf, so membership and the index always agree on which element
// matches.
int StringArrayContains(const std::vector<std::string>& array, std::string_view text) {
  return StringArrayIndexOf(array, text) >= 0 ? 1 : 0;
}

int StringArrayIndexOf(const std::vector<std::string>& array, std::string_view text) {
  // Each std::string compares with the string_view by ==, byte for byte.
  const auto found = std::find(array.begin(), array.end(), text);
  // The first match wins when the text repeats.
  return found == array.end() ? -1 : static_cast<int>(found - array.begin());
}

std::vector<std::string> StringArrayRemoveEmpty(const std::vector<std::string>& array) {
  std::vector<std::string> kept;
  // copy_if keeps the order; an empty input gives an empty vector.
  std::copy_if(array.begin(), array.end(), std::back_inserter(kept),
               [](const std::string& element) { return !element.empty(); });
  return kept;
}

}  // namespace ornivel
