// Number text, escaping and the small text helpers of the JSON module.
#include "engine/json/JSONText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ornivel {
namespace {

TEST(NumberToString, WritesIntegersBareAndFractionsWithTrailingZerosCut) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3, "3"},
      {-1, "-1"},
      {1, "1"},
      {0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {1.5, "1.5"},
      {2.25, "2.25"},
      {-0.125, "-0.125"},
      {1.0000004, "1.0"},
      {0.0000001, "0.0"},
      {123456.789, "123456.789"},
      {0.1 + 0.2, "0.3"},
      {0.0000015, "0.000002"},
      {4503599627370495.5, "4503599627370495.5"},
      // Integral values at and beyond the 64-bit range keep all their digits.
      {9007199254740993.0, "9007199254740992"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "9223372036854775808"},
      {1e20, "100000000000000000000"},
      // Not finite: written as null so the file stays JSON.
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToString(c.value), c.text) << "value " << c.value;
}

TEST(RepeatString, RepeatsOrGivesNothing) {
  EXPECT_EQ(RepeatString("\t", 3), "\t\t\t");
  EXPECT_EQ(RepeatString("ab", 2), "abab");
  EXPECT_EQ(RepeatString("ab", 0), "");
  EXPECT_EQ(RepeatString("ab", -4), "");
}

TEST(IsAllDigits, AcceptsAsciiDigitsOnly) {
  EXPECT_EQ(IsAllDigits(""), 1);
  EXPECT_EQ(IsAllDigits("0123456789"), 1);
  EXPECT_EQ(IsAllDigits("12a"), 0);
  EXPECT_EQ(IsAllDigits("-1"), 0);
  EXPECT_EQ(IsAllDigits("1.0"), 0);
  EXPECT_EQ(IsAllDigits(" 1"), 0);
  // Non-ASCII characters never count as digits, whatever their low bits:
  // U+0660 ARABIC-INDIC DIGIT ZERO and U+0130 (0x130 = 0x30 + 256).
  EXPECT_EQ(IsAllDigits("\xD9\xA0"), 0);
  EXPECT_EQ(IsAllDigits("\xC4\xB0"), 0);
}

TEST(PopToken, SplitsOffTheFirstToken) {
  struct Case {
    const char* text;
    const char* separator;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {"a.b.c", ".", "a", "b.c"},
      {".b", ".", "", "b"},
      {"abc", ".", "abc", ""},
      {"a.", ".", "a", ""},
      {"..", ".", "", "."},
      {"", ".", "", ""},
      {"a.b", "", "", "a.b"},
      // Only one character is removed for the separator.
      {"a::b", "::", "a", ":b"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(PopToken(text, c.separator), c.token) << "text " << c.text;
    EXPECT_EQ(text, c.rest) << "text " << c.text;
  }
}

TEST(EscapeJSONText, EscapesQuotesBackslashesAndEveryControlCharacter) {
  EXPECT_EQ(EscapeJSONText("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(EscapeJSONText("\t\n\r"), "\\t\\n\\r");
  EXPECT_EQ(EscapeJSONText(std::string("\0\x01\x1f", 3)), "\\u0000\\u0001\\u001f");
  EXPECT_EQ(EscapeJSONText("\x1b[0m"), "\\u001b[0m");
  // Slash, DEL and UTF-8 bytes are kept as they are.
  EXPECT_EQ(EscapeJSONText("/\x7f\xC3\xA9'"), "/\x7f\xC3\xA9'");
}

TEST(EscapeJSONText, EachByteThatIsNoUtf8BecomesOneReplacementCharacter) {
  // A file name in Latin-1, a cut sequence before a quote, a surrogate.
  EXPECT_EQ(EscapeJSONText("caf\xE9.png"), "caf\xEF\xBF\xBD.png");
  EXPECT_EQ(EscapeJSONText("\xE2\x82\""), "\xEF\xBF\xBD\xEF\xBF\xBD\\\"");
  EXPECT_EQ(EscapeJSONText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UnescapeJSONText, ReadsTheSixEscapesAndKeepsOthersWhole) {
  EXPECT_EQ(UnescapeJSONText("\\\"\\'\\t\\r\\n\\\\"), "\"'\t\r\n\\");
  EXPECT_EQ(UnescapeJSONText("a\\\\nb"), "a\\nb");
  EXPECT_EQ(UnescapeJSONText("\\x\\u0041"), "\\x\\u0041");
  EXPECT_EQ(UnescapeJSONText("end\\"), "end\\");
}

TEST(ReadSlotIndex, ReadsDigitsWithoutWrapping) {
  EXPECT_EQ(ReadSlotIndex("0"), 0);
  EXPECT_EQ(ReadSlotIndex(""), 0);
  EXPECT_EQ(ReadSlotIndex("0042"), 42);
  EXPECT_EQ(ReadSlotIndex("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ReadSlotIndex("9223372036854775808"), std::nullopt);
  EXPECT_EQ(ReadSlotIndex("4294967296"), 4294967296);
  EXPECT_EQ(ReadSlotIndex("99999999999999999999999"), std::nullopt);
  EXPECT_EQ(ReadSlotIndex("1a"), std::nullopt);
}

}  // namespace
}  // namespace ornivel
