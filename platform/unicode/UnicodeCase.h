// The platform's full Unicode case mapping for UTF-8 texts (over ICU), for
// the few helpers that change the case of more than the ASCII letters.
#pragma once

#include <string>
#include <string_view>

namespace ornivel::platform {

// The text upper-cased with the full, locale-independent Unicode mapping: a
// character may become several ("ß" gives "SS"). A text that is not valid
// UTF-8 is returned unchanged.
std::string UpperCaseFull(std::string_view text);

}  // namespace ornivel::platform
