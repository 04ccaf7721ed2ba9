/*
 * Table-driven checks fix the exact results of the text helpers on edge inputs: empty text,
 * multi-byte UTF-8, overflowing digits, overlapping matches and trailing backslashes. Most tests
 * loop over a case table and stream the input, and sometimes the index or flags, into each failure
 * message, so a failing row names itself.
 */
#include "toolkit/text/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace ornivel {
namespace {

// The name checks widen step by step. Plain alphanumeric comes first, then underscore when the
// flag is set, then hyphen for safe names, then blank when that flag is set. The empty text passes
// every check, and any multi-byte character fails them all. StringIsTrue accepts only exactly
// "true" or "1", so "True" and "yes" are false.
TEST(TextTest, TruthAndNameTests) {
  const struct {
    const char* text;
    int isTrue;
    int alphaNumeric;
    int alphaNumericUnderscore;
    int safeName;
    int safeNameSpace;
  } cases[] = {
      {"", 0, 1, 1, 1, 1},
      {"true", 1, 1, 1, 1, 1},
      {"1", 1, 1, 1, 1, 1},
      {"True", 0, 1, 1, 1, 1},
      {"yes", 0, 1, 1, 1, 1},
      {"a_b", 0, 0, 1, 1, 1},
      {"a-b", 0, 0, 0, 1, 1},
      {"a b", 0, 0, 0, 0, 1},
      {"a.b", 0, 0, 0, 0, 0},
      {"d\xC3\xA9j\xC3\xA0", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringIsTrue(c.text), c.isTrue) << c.text;
    EXPECT_EQ(IsAlphaNumeric(c.text, 0), c.alphaNumeric) << c.text;
    EXPECT_EQ(IsAlphaNumeric(c.text, 1), c.alphaNumericUnderscore) << c.text;
    EXPECT_EQ(IsSafeName(c.text, 0), c.safeName) << c.text;
    EXPECT_EQ(IsSafeName(c.text, 1), c.safeNameSpace) << c.text;
  }
}

// Characters outside the name set, such as parentheses, dots and, with flag 0, blanks, are
// dropped. With flag 1 each blank becomes one copy of the replacement, so two blanks give
// "%20%20". In the third case the multi-byte characters vanish while the blank still becomes "_".
TEST(TextTest, MakeSafeNameKeepsNameCharactersAndMayReplaceBlanks) {
  EXPECT_EQ(MakeSafeName("my file-1_(copy).png", 0, "_"), "myfile-1_copypng");
  EXPECT_EQ(MakeSafeName("my file  x", 1, "%20"), "my%20file%20%20x");
  EXPECT_EQ(MakeSafeName("caf\xC3\xA9 \xE2\x82\xAC", 1, "_"), "caf_");
  EXPECT_EQ(MakeSafeName("", 1, "_"), "");
}

// The result is 1 only when an odd number of backslashes sits directly before the index. For
// example, "a\\\\${" at index 3 has two before it, giving 0. An index equal to the text's length
// still counts backwards; a negative or past-the-end index gives 0.
TEST(TextTest, IsEscapedCountsTheBackslashesBeforeTheIndex) {
  const struct {
    const char* text;
    int index;
    int expected;
  } cases[] = {
      {"a\\\\${", 3, 0},  // two backslashes before the "$"
      {"a\\${", 2, 1},    // one
      {"\\\\\\$", 3, 1},  // three
      {"$", 0, 0},
      {"\\$", -1, 0},
      {"a\\", 2, 1},      // the end of the text is a position too
      {"a\\", 3, 0},      // beyond it is none
  };
  for (const auto& c : cases) EXPECT_EQ(IsEscaped(c.text, c.index), c.expected) << c.text << " @" << c.index;
}

// The empty text and a lone "-" count as numeric. A minus is accepted only in first place, and at
// most one point is allowed, only when allowDecimal is set. Exponents, blanks and non-ASCII digits
// all fail.
TEST(TextTest, IsNumeric) {
  const struct {
    const char* text;
    int allowDecimal;
    int expected;
  } cases[] = {
      {"-12.5", 1, 1}, {"1-2", 1, 0},   {"1.2.3", 1, 0}, {"1.5", 0, 0}, {"", 0, 1},
      {"-", 0, 1},     {"--1", 0, 0},   {"12", 0, 1},    {"-.5", 1, 1}, {"1e5", 1, 0},
      {" 1", 0, 0},    {"\xD9\xA3", 0, 0},  // an Arabic-Indic digit is no digit here
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.text, c.allowDecimal), c.expected) << c.text;
}

// Leading ASCII digits accumulate in 32-bit unsigned arithmetic and are read back as int. So
// 2147483648 becomes INT_MIN, 4294967295 becomes -1, and 4294967297 = 2^32 + 1 wraps to 1. Parsing
// stops at the first non-digit, so a sign or leading blank yields 0.
TEST(TextTest, ParseLeadingIntWrapsInUnsignedArithmetic) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"123abc", 123},
      {"0042", 42},
      {"abc", 0},
      {"", 0},
      {" 5", 0},
      {"-5", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967295", -1},
      {"4294967297", 1},
      {"99999999999999999999", 1661992959},  // 10^20 - 1 modulo 2^32
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.expected) << c.text;
}

// TrailingNumberIndex gives the start of the final digit run ("frame12" gives 5, "a1b2" gives 3),
// but -1 when there is no run or the run is the whole text. CountOccurrences counts
// non-overlapping matches, so "aaaa" holds two "aa", not three, and an empty needle counts 0.
TEST(TextTest, TrailingNumberIndexAndCountOccurrences) {
  EXPECT_EQ(TrailingNumberIndex("frame12"), 5);
  EXPECT_EQ(TrailingNumberIndex("a1b2"), 3);
  EXPECT_EQ(TrailingNumberIndex("12"), -1);
  EXPECT_EQ(TrailingNumberIndex("frame"), -1);
  EXPECT_EQ(TrailingNumberIndex(""), -1);

  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("aaa", "aa"), 1);
  EXPECT_EQ(CountOccurrences("abcabc", "c"), 2);
  EXPECT_EQ(CountOccurrences("aaaa", ""), 0);
  EXPECT_EQ(CountOccurrences("", "a"), 0);
}

// chars is a set: any of its characters is removed repeatedly from each end asked for. That is why
// "&&&" empties even with only the right end set.
TEST(TextTest, TrimCharsTrimsWholeCharactersAtTheEndsAsked) {
  const struct {
    const char* text;
    const char* chars;
    int left;
    int right;
    const char* expected;
  } cases[] = {
      {"&&a&b&", "&", 1, 1, "a&b"},
      {"&&a&b&", "&", 0, 1, "&&a&b"},
      {"&&a&b&", "&", 1, 0, "a&b&"},
      {"&&a&b&", "&", 0, 0, "&&a&b&"},
      {"&&&", "&", 1, 1, ""},
      {"&&&", "&", 0, 1, ""},
      {" /a/b/ ", " /", 1, 1, "a/b"},
      {"abc", "", 1, 1, "abc"},
      {"", "&", 1, 1, ""},
      // A multi-byte character of chars trims as a whole and leaves others
      // that share its lead byte alone.
      {"\xC3\xA9" "a\xC3\xA9", "\xC3\xA9", 1, 1, "a"},
      {"\xC3\x83" "a\xC3\x83", "\xC3\xA9", 1, 1, "\xC3\x83" "a\xC3\x83"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimChars(c.text, c.chars, c.left, c.right), c.expected)
        << c.text << " [" << c.chars << "] " << c.left << c.right;
  }
}

// The match is case-sensitive, a suffix longer than the text leaves the text alone, and an empty
// suffix removes nothing.
TEST(TextTest, StripSuffix) {
  EXPECT_EQ(StripSuffix("atlas.xml", ".xml"), "atlas");
  EXPECT_EQ(StripSuffix("atlas.XML", ".xml"), "atlas.XML");
  EXPECT_EQ(StripSuffix("xml", "atlas.xml"), "xml");
  EXPECT_EQ(StripSuffix("atlas", ""), "atlas");
}

// The first letter of each blank-separated word is raised, even after leading digits ("1y" gives
// "1Y"). Every other letter keeps its case, so "ALREADY" and the inner "D" of "mcDonald" stay as
// they are. Runs of blanks are kept.
TEST(TextTest, TitleCase) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"hello big world", "Hello Big World"},
      {"a b", "A B"},
      {"x", "X"},
      {"x 1y", "X 1Y"},
      {"mcDonald", "McDonald"},
      {"  two  blanks", "  Two  Blanks"},
      {"", ""},
      {"ALREADY up", "ALREADY Up"},
      // One character alone takes the full case mapping; in longer texts
      // only ASCII letters change.
      {"\xC3\xA9", "\xC3\x89"},        // é -> É
      {"\xC3\x9F", "SS"},              // ß -> SS
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},
      {"\xFF", "\xFF"},                // a stray byte is no character
  };
  for (const auto& c : cases) EXPECT_EQ(TitleCase(c.text), c.expected) << c.text;
}

// EscapeString puts a backslash before each quote and backslash. UnescapeString drops a backslash
// and keeps the next byte verbatim, so "\\n" becomes "n" rather than a newline, and a lone
// trailing backslash is dropped.
TEST(TextTest, EscapeAndUnescape) {
  const struct {
    const char* plain;
    const char* escaped;
  } roundTrips[] = {
      {"\"", "\\\""},
      {"a\\b", "a\\\\b"},
      {"say \"\\\"", "say \\\"\\\\\\\""},
      {"", ""},
  };
  for (const auto& c : roundTrips) {
    EXPECT_EQ(EscapeString(c.plain), c.escaped) << c.plain;
    EXPECT_EQ(UnescapeString(c.escaped), c.plain) << c.escaped;
  }
  EXPECT_EQ(UnescapeString("a\\nb"), "anb");
  EXPECT_EQ(UnescapeString("\\\\\\"), "\\");
  EXPECT_EQ(UnescapeString("end\\"), "end");
}

}  // namespace
}  // namespace ornivel
