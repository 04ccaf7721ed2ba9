// Pattern tests of the general helpers over PCRE2: does a regular expression
// match anywhere in a text. Patterns are compiled for UTF-8, caseless,
// multi-line ("^" and "$" at every line) and any newline (CR, LF, CR LF and
// the Unicode line ends). Stateless; nothing is cached between calls.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

// Thrown by MatchesPattern and MatchesAnyPattern when a pattern does not
// compile; what() reads "Invalid pattern '<pattern>': <reason> at offset
// <n>". The one exception of the helpers: a caller that passes user text as
// a pattern catches it and shows the reason, any other caller passes valid
// patterns.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 1 when the pattern matches somewhere in the text, else 0. A text that is
// not valid UTF-8 matches nothing (0), and so does a match that PCRE2 gives
// up on at its match limits. Throws PatternError when the pattern does not
// compile (a pattern that is not valid UTF-8 included).
int MatchesPattern(std::string_view text, std::string_view pattern);

// 1 as soon as one of the patterns matches the text, tried in order; 0 for
// no patterns or when none matches. Throws PatternError for a pattern that
// does not compile, as soon as it is reached (the ones after a match are
// not compiled).
int MatchesAnyPattern(std::string_view text, const std::vector<std::string>& patterns);

}  // namespace ornivel
