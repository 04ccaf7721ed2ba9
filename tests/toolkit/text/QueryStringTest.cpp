/*
 * Checks reading and writing of &-separated key=value pairs with backslash escapes, joining two
 * query strings, and replacing ${key} tokens from a query. The token cases follow the parsing
 * rules shown first: the first pair of a key wins, a bare key is its own value, and a pair with an
 * empty key is dropped.
 */
#include "toolkit/text/QueryString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ornivel {
namespace {

using Pairs = std::vector<QueryPair>;

TEST(QueryStringTest, ParseReadsPairsBareKeysAndEscapes) {
  const struct {
    const char* text;
    Pairs expected;
  } cases[] = {
      {"a=1&b&c\\&d=x\\=y", {{"a", "1"}, {"b", "b"}, {"c&d", "x=y"}}},
      {"=v&&", {}},
      {"a=", {{"a", ""}}},
      {"", {}},
      {"a\\\\=b", {{"a\\=b", "a\\=b"}}},
      {"a=1=2", {{"a", "12"}}},
      {"path=c:\\dir", {{"path", "c:\\dir"}}},
      {"end\\", {{"end\\", "end\\"}}},
      {"k=v\\", {{"k", "v\\"}}},
      {"&&x&", {{"x", "x"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseQueryString(c.text, 1), c.expected) << c.text;
}

TEST(QueryStringTest, WithoutDuplicatesTheFirstPairOfAKeyWins) {
  // With 0, only the first pair of each key is kept; with 1, every pair is kept in its order.
  EXPECT_EQ(ParseQueryString("a=1&b=1&a=2&b", 0), (Pairs{{"a", "1"}, {"b", "1"}}));
  EXPECT_EQ(ParseQueryString("a=1&b=1&a=2&b", 1), (Pairs{{"a", "1"}, {"b", "1"}, {"a", "2"}, {"b", "b"}}));
}

TEST(QueryStringTest, WritingEscapesAndReadsBack) {
  const Pairs pairs = {{"a", "1"}, {"b", "b"}, {"c&d", "x=y"}, {"e", ""}};
  const std::string query = PairsToQueryString(pairs);
  // A value equal to its key is written as a bare key, and an empty value keeps its "=", so the
  // text reads back as the same pairs.
  EXPECT_EQ(query, "a=1&b&c\\&d=x\\=y&e=");
  EXPECT_EQ(ParseQueryString(query, 1), pairs);
  EXPECT_EQ(PairsToQueryString({}), "");

  // The map writer goes in key order, writes an empty value as a bare key, and writes an empty key
  // as an empty segment ("&b=2").
  EXPECT_EQ(MapToQueryString({{"b", "2"}, {"a", "x&y"}, {"c", ""}}), "a=x\\&y&b=2&c");
  EXPECT_EQ(MapToQueryString({}), "");
  EXPECT_EQ(MapToQueryString({{"", ""}, {"b", "2"}}), "&b=2");
  EXPECT_EQ(EscapeQueryText("a=b&c"), "a\\=b\\&c");
}

TEST(QueryStringTest, JoinQueryStrings) {
  const struct {
    const char* first;
    const char* second;
    const char* expected;
  } cases[] = {
      {"a=1&", "&b=2", "a=1&b=2"},
      {"a=1", "&", "a=1"},
      {"&", " b=2 ", "b=2"},
      {"", " b=2 ", "b=2"},
      {" a=1 ", "", "a=1"},
      {"a=1", "b=2", "a=1&b=2"},
      {"&&", "&", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinQueryStrings(c.first, c.second), c.expected) << "[" << c.first << "] [" << c.second << "]";
  }
}

TEST(QueryStringTest, ReplaceTokens) {
  const struct {
    const char* name;
    const char* text;
    const char* query;
    const char* expected;
  } cases[] = {
      {"keys match in any case", "Hello ${Name}!", "name=World", "Hello World!"},
      {"query keys too", "Hello ${name}!", "NAME=World", "Hello World!"},
      {"key without a pair stays as written", "${Who} and ${name}", "name=x", "${Who} and x"},
      {"escaped start stays with its backslash", "\\${name} ${name}", "name=x", "\\${name} x"},
      {"even backslashes do not escape", "\\\\${name}", "name=x", "\\\\x"},
      {"escaped end is passed over", "${a\\}b}", "a\\}b=x", "x"},
      {"start without end", "a ${name", "name=x", "a ${name"},
      {"later start without end", "${name} ${name", "name=x", "x ${name"},
      {"value is not searched again", "${a}", "a=${b}&b=no", "${b}"},
      {"first pair of a key wins", "${a}", "a=1&a=2", "1"},
      {"bare key is its own value", "${flag}", "flag", "flag"},
      {"empty query", "${a}", "", "${a}"},
      {"query without pairs", "${a}", "=1&&", "${a}"},
      {"no token", "plain", "a=1", "plain"},
      {"adjacent tokens", "${a}${b}", "a=1&b=2", "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceTokens(c.text, c.query), c.expected) << c.name;
}

}  // namespace
}  // namespace ornivel
