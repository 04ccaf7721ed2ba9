/*
 * Checks the PCRE2-based matchers. Matching is unanchored and caseless, and ^ and $ work per line,
 * with CR, LF and CR LF all ending a line and each UTF-8 character counting as one. A list of
 * patterns is tried in order, a pattern that does not compile throws PatternError with its reason,
 * and runaway backtracking ends as no match.
 */
#include "toolkit/pattern/Pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ornivel {
namespace {

// Text that is not valid UTF-8, whether a stray byte or a cut-off sequence, gives 0 rather than
// throwing, while an empty pattern matches any valid text.
TEST(PatternTest, MatchesAnywhereCaselessMultiLineAnyNewline) {
  const struct {
    const char* name;
    std::string text;
    std::string pattern;
    int expected;
  } cases[] = {
      {"anywhere", "sprites/hero_walk_01.png", "walk_\\d+", 1},
      {"no match", "sprites/hero.png", "walk", 0},
      {"caseless", "HERO.PNG", "\\.png$", 1},
      {"caseless beyond ASCII", "\xC3\x89T\xC3\x89", "^\xC3\xA9t\xC3\xA9$", 1},
      {"UTF-8 characters are one character", "\xE2\x82\xAC", "^.$", 1},
      {"multi-line start", "first\nsecond", "^second", 1},
      {"multi-line end", "first\nsecond", "first$", 1},
      {"CR is a newline", "first\rsecond", "^second", 1},
      {"CR LF is a newline", "first\r\nsecond", "first$", 1},
      {"empty pattern matches", "anything", "", 1},
      {"empty text", "", "^$", 1},
      {"invalid UTF-8 text matches nothing", "abc\xFF", "abc", 0},
      {"cut sequence matches nothing", "abc\xE2\x82", ".", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.text, c.pattern), c.expected) << c.name;
}

// An empty list gives 0. The invalid pattern "(" throws only when it is reached, after the
// non-matching "gif", and never after the matching "png".
TEST(PatternTest, AnyPatternTriesInOrderAndStopsAtTheFirstMatch) {
  EXPECT_EQ(MatchesAnyPattern("hero.png", {"\\.jpg$", "\\.png$"}), 1);
  EXPECT_EQ(MatchesAnyPattern("hero.gif", {"\\.jpg$", "\\.png$"}), 0);
  EXPECT_EQ(MatchesAnyPattern("hero.png", {}), 0);
  // The patterns after a match are not compiled.
  EXPECT_EQ(MatchesAnyPattern("hero.png", {"png", "("}), 1);
  EXPECT_THROW(MatchesAnyPattern("hero.png", {"gif", "("}), PatternError);
}

TEST(PatternTest, APatternThatDoesNotCompileThrowsItsReason) {
  const struct {
    const char* pattern;
    const char* reason;
  } cases[] = {
      {"(", "Invalid pattern '(': missing closing parenthesis at offset 1"},
      {"a{2,1}", "Invalid pattern 'a{2,1}': numbers out of order in {} quantifier at offset 5"},
      {"\xFF", "Invalid pattern '\xFF': UTF-8 error: illegal byte (0xfe or 0xff) at offset 0"},
  };
  // ADD_FAILURE flags any pattern that compiles. The expected text quotes the pattern and ends
  // with the compiler's message and offset, and it is compared in full.
  for (const auto& c : cases) {
    try {
      MatchesPattern("text", c.pattern);
      ADD_FAILURE() << c.pattern << " compiled";
    } catch (const PatternError& error) {
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
}

TEST(PatternTest, ABacktrackingBombGivesUpAsNoMatch) {
  // Nested quantifiers over a long text that ends in a mismatch exhaust
  // PCRE2's match limit instead of running for ages.
  EXPECT_EQ(MatchesPattern(std::string(40, 'a') + "!", "^(a+)+$"), 0);
}

}  // namespace
}  // namespace ornivel
