// Full Unicode upper-casing over ICU's string functions.
#include "platform/unicode/UnicodeCase.h"

#include <unicode/ustring.h>

#include <climits>
#include <vector>

namespace ornivel::platform {

namespace {

// Runs an ICU conversion twice: once to learn the length it needs, once into
// a buffer of that length. Nothing when it fails either time.
template <class Char, class Convert>
bool ConvertInto(std::vector<Char>& out, Convert convert) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed = convert(nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(needed));
  status = U_ZERO_ERROR;
  convert(out.data(), needed, &status);
  // A result that exactly fills the buffer lacks its terminating NUL, which
  // ICU reports as a warning; the length is known, so that is fine.
  return U_SUCCESS(status);
}

}  // namespace

std::string UpperCaseFull(std::string_view text) {
  if (text.empty() || text.size() > INT32_MAX / 2) return std::string(text);
  const auto length = static_cast<int32_t>(text.size());
  std::vector<UChar> wide;
  std::vector<UChar> upper;
  std::vector<char> utf8;
  const bool converted =
      ConvertInto(wide, [&](UChar* out, int32_t capacity, UErrorCode* status) {
        int32_t written = 0;
        u_strFromUTF8(out, capacity, &written, text.data(), length, status);
        return written;
      }) &&
      ConvertInto(upper, [&](UChar* out, int32_t capacity, UErrorCode* status) {
        return u_strToUpper(out, capacity, wide.data(), static_cast<int32_t>(wide.size()), "", status);
      }) &&
      ConvertInto(utf8, [&](char* out, int32_t capacity, UErrorCode* status) {
        int32_t written = 0;
        u_strToUTF8(out, capacity, &written, upper.data(), static_cast<int32_t>(upper.size()), status);
        return written;
      });
  return converted ? std::string(utf8.begin(), utf8.end()) : std::string(text);
}

}  // namespace ornivel::platform
