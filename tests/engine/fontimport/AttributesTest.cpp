/*
 * Tests the attribute reader, which splits a line into key and value pairs, keeping the keys in
 * reading order in a list and the values in a map. Each table row is checked twice: once through
 * ParseAttributes and once through Parse on a fresh TAttributes, whose return is 1 on success and
 * 0 on failure. The ToString form lists every key in order, each with its value from the map.
 * Separate tests cover the case-sensitive Has and Get with a fallback, and show that a second
 * Parse drops what the first one read.
 */
#include "engine/fontimport/Attributes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ornivel {
namespace {

// order keeps repeated keys while values keeps only the last one, so the KeyTwice row prints a="2"
// twice.
struct ParseCase {
  const char* name;
  std::string text;
  int result;
  std::vector<std::string> order;
  std::map<std::string, std::string> values;
  std::string line;  // ToString
};

class AttributesParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AttributesParseTest, ReadsPairsInOrder) {
  const ParseCase& c = GetParam();
  const auto attributes = ParseAttributes(c.text);
  // ParseAttributes gives a result even for rows whose Parse returns 0, such as NoKey, so this
  // assertion holds for every row.
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->order, c.order);
  EXPECT_EQ(attributes->attributes, c.values);
  EXPECT_EQ(attributes->ToString(), c.line);

  TAttributes again;
  // After a failing Parse, order still holds the pairs read before the failure, as in
  // FailureKeepsEarlierPairs.
  EXPECT_EQ(again.Parse(c.text), c.result);
  EXPECT_EQ(again.order, c.order);
}

// The single character after a key, a space or '=', ends the key, and the value runs to the next
// space: "a b=c" gives a="b=c", and "a = b" gives a="=" and b="". A quote anywhere but at the
// start of a value fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributesParseTest,
    ::testing::Values(
        ParseCase{"Empty", "", 1, {}, {}, ""},
        ParseCase{"OnlySpaces", "   ", 1, {}, {}, ""},
        ParseCase{"TwoPairs", "a=1 b=2", 1, {"a", "b"}, {{"a", "1"}, {"b", "2"}}, "a=\"1\", b=\"2\""},
        ParseCase{"SpaceStartsValue", "a b=c", 1, {"a"}, {{"a", "b=c"}}, "a=\"b=c\""},
        ParseCase{"KeyAlone", "a", 1, {"a"}, {{"a", ""}}, "a=\"\""},
        ParseCase{"KeyWithEquals", "a=", 1, {"a"}, {{"a", ""}}, "a=\"\""},
        ParseCase{"KeyTwice", "a=1 a=2", 1, {"a", "a"}, {{"a", "2"}}, "a=\"2\", a=\"2\""},
        ParseCase{"NoKey", "=1", 0, {}, {}, ""},
        ParseCase{"SpacedEquals", "a = b", 1, {"a", "b"}, {{"a", "="}, {"b", ""}}, "a=\"=\", b=\"\""},
        ParseCase{"QuoteAfterValue", "a=x\"", 0, {}, {}, ""},
        ParseCase{"QuoteLeftOpen", "a=\"", 0, {}, {}, ""},
        ParseCase{"QuotedWithSpace", "a=\"x y\"", 1, {"a"}, {{"a", "x y"}}, "a=\"x y\""},
        // Beyond the table: the pairs read before a failure stay; a tab is
        // an ordinary character; extra spaces between pairs are skipped.
        ParseCase{"FailureKeepsEarlierPairs", "a=1 b=\"2", 0, {"a"}, {{"a", "1"}}, "a=\"1\""},
        ParseCase{"QuoteInKey", "a=1 k\"", 0, {"a"}, {{"a", "1"}}, "a=\"1\""},
        ParseCase{"TabIsOrdinary", "a=1\tb=2", 1, {"a"}, {{"a", "1\tb=2"}}, "a=\"1\tb=2\""},
        ParseCase{"FontLine", "char  id=65   x=\"3\" page=0 ", 1, {"char", "x", "page"},
                  {{"char", "id=65"}, {"x", "3"}, {"page", "0"}},
                  "char=\"id=65\", x=\"3\", page=\"0\""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(AttributesTest, HasAndGet) {
  const auto attributes = ParseAttributes("size=12 name=\"\"");
  // A key whose quoted value is empty still counts as present, so Get returns "" for it rather
  // than the fallback.
  EXPECT_EQ(attributes->Has("size"), 1);
  EXPECT_EQ(attributes->Has("name"), 1);
  EXPECT_EQ(attributes->Has("Size"), 0);
  EXPECT_EQ(attributes->Get("size", "0"), "12");
  EXPECT_EQ(attributes->Get("name", "none"), "");
  EXPECT_EQ(attributes->Get("missing", "fallback"), "fallback");
}

TEST(AttributesTest, ParseReplacesWhatWasHeld) {
  TAttributes attributes;
  ASSERT_EQ(attributes.Parse("a=1 b=2"), 1);
  ASSERT_EQ(attributes.Parse("c=3"), 1);
  // Only the second text's key remains, so Parse clears the old order and map before reading.
  EXPECT_EQ(attributes.order, std::vector<std::string>{"c"});
  EXPECT_EQ(attributes.Has("a"), 0);
}

}  // namespace
}  // namespace ornivel
