// The lenient JSON reader: what it accepts, what it refuses and what it logs.
#include "engine/json/JSONParser.h"

#include <gtest/gtest.h>

#include "tests/engine/json/DebugLogCapture.h"

namespace ornivel {
namespace {

// One accepted input; its name becomes the gtest parameter name through the instantiation's
// lambda, so it must be unique here and use only letters, digits and underscores.
struct ReadCase {
  const char* name;
  std::string text;
  // The value's ToSource at level 0.
  std::string source;
  // Where the parser stops.
  std::size_t index;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ParserReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ParserReads, ValueAndPosition) {
  const ReadCase& c = GetParam();
  // Collects debug-log lines written while it lives; an accepted input must write none.
  test::DebugLogCapture log;
  TJSONParser parser(c.text);
  TJSONValuePtr value = parser.Parse();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->ToSource(0), c.source);
  // Index is where reading stopped, not the text length: blanks_everywhere has 4 leading blanks
  // and a 10-character array, giving 14 and leaving "  tail" unread.
  EXPECT_EQ(parser.Index, c.index);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// The expected sources pin the writer too. In these cases two or more written entries go one per
// line with tab indent, and a single entry stays on one line. Slots left empty by commas are not
// written, so "[,]" becomes "[  ]". Bare keys come out quoted, and a repeated key keeps its first
// place with the last value.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParserReads,
    ::testing::Values(
        ReadCase{"two_numbers", "[1,2]", "[\n\t1,\n\t2\n]", 5},
        ReadCase{"empty_array", "[]", "[]", 2},
        ReadCase{"trailing_comma_leaves_an_empty_slot", "[1,]", "[ 1 ]", 4},
        ReadCase{"comma_only_gives_two_empty_slots", "[,]", "[  ]", 3},
        ReadCase{"element_without_comma_is_overwritten", "[1 2]", "[ 2 ]", 5},
        ReadCase{"long_comma_run_keeps_skipped_slots_empty", "[" + std::string(100, ',') + "1]", "[ 1 ]", 103},
        ReadCase{"blanks_everywhere", " \t\r\n[ 1 ,\n 2 ]  tail", "[\n\t1,\n\t2\n]", 14},
        ReadCase{"empty_object", "{}", "{}", 2},
        ReadCase{"unquoted_and_quoted_keys", "{a:1,\"b\":2}", "{\n\t\"a\": 1,\n\t\"b\": 2\n}", 11},
        ReadCase{"optional_and_repeated_commas", "{,,a:1 ,, b:2,}", "{\n\t\"a\": 1,\n\t\"b\": 2\n}", 15},
        ReadCase{"single_quoted_key_and_string", "{'k':'v'}", "{ \"k\": \"v\" }", 9},
        ReadCase{"bare_key_characters", "{a-b_C9:true}", "{ \"a-b_C9\": true }", 13},
        ReadCase{"repeated_key_keeps_first_place", "{a:1,b:2,a:3}", "{\n\t\"a\": 3,\n\t\"b\": 2\n}", 13},
        ReadCase{"quoted_empty_key", "{\"\":0}", "{ \"\": 0 }", 6},
        ReadCase{"single_quoted_string", "'it'", "\"it\"", 4},
        ReadCase{"escaped_backslash_then_n", "\"a\\\\nb\"", "\"a\\\\nb\"", 7},
        ReadCase{"all_escapes", "\"\\\"\\'\\t\\r\\n\\\\\\x\"", "\"\\\"'\\t\\r\\n\\\\\\\\x\"", 16},
        ReadCase{"other_quote_inside", "\"it's\"", "\"it's\"", 6},
        ReadCase{"unclosed_string_runs_to_the_end", "\"open", "\"open\"", 5},
        ReadCase{"fraction", "1.5", "1.5", 3},
        ReadCase{"integer", "42", "42", 2},
        ReadCase{"point_at_end", "7.", "7", 2},
        ReadCase{"number_stops_at_exponent", "1.5e3", "1.5", 3},
        ReadCase{"number_beyond_int64", "12345678901234567890", "12345678901234567168", 20},
        ReadCase{"number_beyond_double_is_null", std::string(400, '9'), "null", 400},
        ReadCase{"true", "true", "true", 4},
        ReadCase{"false", "false,", "false", 5},
        ReadCase{"null", "null", "null", 4},
        ReadCase{"utf8_string_bytes_kept", "\"\xC3\xA9\xF0\x9F\x99\x82\"", "\"\xC3\xA9\xF0\x9F\x99\x82\"", 8},
        // Read as they stand, written as one U+FFFD each.
        ReadCase{"invalid_utf8_string_bytes_written_as_replacements", "\"\xFF\xC3\"",
                 "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", 4},
        ReadCase{"nested", "{p:[{q:[]},'r'],s:{}}", "{\n\t\"p\": [\n\t\t{ \"q\": [] },\n\t\t\"r\"\n\t],\n\t\"s\": {}\n}",
                 21}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// One refused input: Parse must return null and write at most the single line given.
struct RefuseCase {
  const char* name;
  std::string text;
  // The one debug-log line, or "" when nothing is logged.
  std::string logged;
};

void PrintTo(const RefuseCase& c, std::ostream* out) { *out << c.name; }

class ParserRefuses : public ::testing::TestWithParam<RefuseCase> {};

// Index is only bounded: refusals stop at different places, but never past the end of the text.
TEST_P(ParserRefuses, WithNoneAndOneLogLine) {
  const RefuseCase& c = GetParam();
  test::DebugLogCapture log;
  TJSONParser parser(c.text);
  EXPECT_EQ(parser.Parse(), nullptr);
  EXPECT_LE(parser.Index, c.text.size());
  // Silent refusals run out of text: blanks only, an unclosed container, a missing value, or a
  // zero byte, which is treated like the end even with more text after it.
  if (c.logged.empty()) {
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  } else {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines.front(), c.logged);
  }
}

// Two message forms appear: "JSON-PARSER-ERROR[ index:N ]" with the position reached, and "unknown
// character: code => character" with none. In "nul" and "[1,x]", N is just past the letters read;
// in "[1e3]" the e is read as a word and refused at 3. A minus sign or a capital letter starts no
// value, and an unclosed quoted key runs to the end, so "{\"a:1}" misses its colon at index 6.
INSTANTIATE_TEST_SUITE_P(
    Refused, ParserRefuses,
    ::testing::Values(
        RefuseCase{"empty_text", "", ""},
        RefuseCase{"blanks_only", " \n\t ", ""},
        RefuseCase{"zero_byte", std::string("\0[1]", 4), ""},
        RefuseCase{"second_point", "1.2.3", "JSON-PARSER-ERROR[ index:3 ]: invalid floating point number"},
        RefuseCase{"minus_sign", "-1", "unknown character: 45 => -"},
        RefuseCase{"capitalised_word", "True", "unknown character: 84 => T"},
        RefuseCase{"unknown_word", "nul", "JSON-PARSER-ERROR[ index:3 ]: expected \"true\",\"false\" Or \"null\""},
        RefuseCase{"missing_colon", "{a 1}", "JSON-PARSER-ERROR[ index:3 ]: expected field seperator \":\""},
        RefuseCase{"key_at_the_end", "{abc", "JSON-PARSER-ERROR[ index:4 ]: expected field seperator \":\""},
        RefuseCase{"unclosed_quoted_key", "{\"a:1}", "JSON-PARSER-ERROR[ index:6 ]: expected field seperator \":\""},
        RefuseCase{"bad_member_value", "{a:-1}", "unknown character: 45 => -"},
        RefuseCase{"bad_element", "[1,x]", "JSON-PARSER-ERROR[ index:4 ]: expected \"true\",\"false\" Or \"null\""},
        RefuseCase{"object_not_closed", "{a:1", ""},
        RefuseCase{"object_not_closed_after_comma", "{a:1, ", ""},
        RefuseCase{"array_not_closed", "[1,2", ""},
        RefuseCase{"array_opened_only", "[", ""},
        RefuseCase{"value_missing_after_colon", "{a:", ""},
        RefuseCase{"zero_byte_inside_array", std::string("[1,\0]", 5), ""},
        RefuseCase{"stray_byte", "\xFF", "unknown character: 255 => \xFF"},
        RefuseCase{"stray_utf8_lead_byte_in_array", "[\xC3\xA9]", "unknown character: 195 => \xC3"},
        RefuseCase{"exponent_as_element", "[1e3]", "JSON-PARSER-ERROR[ index:3 ]: expected \"true\",\"false\" Or \"null\""}),
    [](const ::testing::TestParamInfo<RefuseCase>& info) { return std::string(info.param.name); });

TEST(TJSONParser, StartsAtTheBeginningAndKeepsCaseWhateverMakeLowerCaseHolds) {
  TJSONParser fresh;
  EXPECT_EQ(fresh.Source, "");
  EXPECT_EQ(fresh.Index, 0u);
  EXPECT_EQ(fresh.MakeLowerCase, 0);
  EXPECT_EQ(fresh.Parse(), nullptr);

  TJSONParser parser("{Key:'Text'}");
  // Set to 1, yet ToString below still shows both key and string with their capitals.
  parser.MakeLowerCase = 1;
  TJSONValuePtr value = parser.Parse();
  ASSERT_NE(value, nullptr);
  // ToString writes a bare key without quotes, while ToSource quotes every key.
  EXPECT_EQ(value->ToString(), "{ Key: \"Text\" }");
}

TEST(TJSONParser, KeepsTheKeyFormItRead) {
  TJSONParser parser("{a:1,\"b\":2,'c':3}");
  auto object = std::dynamic_pointer_cast<TJSONObject>(parser.Parse());
  ASSERT_NE(object, nullptr);
  // A single-quoted key counts as quoted and is written with double quotes; only the bare a stays
  // unquoted.
  EXPECT_EQ(object->ToString(), "{ a: 1, \"b\": 2, \"c\": 3 }");
  EXPECT_NE(object->LookupValue("a"), nullptr);
  EXPECT_NE(object->LookupValue(TJSONKey("b")), nullptr);
}

TEST(TJSONParser, ReadsNullAsTheSharedInstance) {
  TJSONParser parser("[null,null]");
  auto array = std::dynamic_pointer_cast<TJSONArray>(parser.Parse());
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->Items.size(), 2u);
  // Pointer equality: each null read is the one shared jsonNull() instance.
  EXPECT_EQ(array->Items[0], jsonNull());
  EXPECT_EQ(array->Items[1], jsonNull());
}

TEST(TJSONParser, CountsSlotsPastTheFirstGrowth) {
  // Builds "[0,1,...,69,70]": 71 slots holding 0 to 70 in order.
  std::string text = "[";
  for (int i = 0; i < 70; ++i) text += std::to_string(i) + ",";
  text += "70]";
  TJSONParser parser(text);
  auto array = std::dynamic_pointer_cast<TJSONArray>(parser.Parse());
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->Items.size(), 71u);
  for (int i = 0; i <= 70; ++i) EXPECT_EQ(array->Items[i]->ToString(), std::to_string(i));
}

TEST(TJSONParser, ReadsOneValueAtIndexAndStopsAfterIt) {
  // Each Parse starts at Index and leaves it just past the value read, so three calls read the
  // three values in turn.
  TJSONParser parser("1 'two' [3]");
  EXPECT_EQ(parser.Parse()->ToSource(0), "1");
  EXPECT_EQ(parser.Parse()->ToSource(0), "\"two\"");
  EXPECT_EQ(parser.Parse()->ToSource(0), "[ 3 ]");
  // 11 is the full text length, so the next Parse finds nothing and returns null.
  EXPECT_EQ(parser.Index, 11u);
  EXPECT_EQ(parser.Parse(), nullptr);
}

// Nested(2, '[', ']', "1") gives "[[1]]".
std::string Nested(int depth, char open, char close, const std::string& inner) {
  return std::string(depth, open) + inner + std::string(depth, close);
}

TEST(TJSONParser, ReadsNestingUpToTheLimitAndRefusesDeeper) {
  const int limit = TJSONParser::kMaxDepth;
  TJSONParser arrays(Nested(limit, '[', ']', "1"));
  EXPECT_NE(arrays.Parse(), nullptr);

  std::string objects;
  for (int i = 0; i < limit; ++i) objects += "{a:";
  objects += "1" + std::string(limit, '}');
  TJSONParser deepObjects(objects);
  EXPECT_NE(deepObjects.Parse(), nullptr);

  test::DebugLogCapture log;
  // The expected line assumes kMaxDepth is 512: the 513th '[' sits at index 512, the index the
  // message reports.
  TJSONParser tooDeep(Nested(limit + 1, '[', ']', ""));
  EXPECT_EQ(tooDeep.Parse(), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines.front(), "JSON-PARSER-ERROR[ index:512 ]: nesting deeper than 512 levels");
}

TEST(TJSONParser, RefusesVeryDeepTextWithoutExhaustingTheStack) {
  // A million unclosed brackets, and 200000 copies of "{a:[" making 400000 levels, go far past
  // kMaxDepth; Parse must return null rather than crash.
  TJSONParser unclosed(std::string(1000000, '['));
  EXPECT_EQ(unclosed.Parse(), nullptr);
  std::string mixed;
  for (int i = 0; i < 200000; ++i) mixed += "{a:[";
  TJSONParser mixedParser(mixed);
  EXPECT_EQ(mixedParser.Parse(), nullptr);
}

TEST(TJSONParser, ReadsBackWhatTheWriterWrote) {
  // Each text is exactly what ToSource(0) writes for its value, so read-then-write must give it
  // back byte for byte.
  const char* texts[] = {
      "[\n\t1,\n\t2.5,\n\t\"a\\\"b\\\\c\\td\\ne\\rf\",\n\ttrue,\n\tfalse,\n\tnull\n]",
      "{\n\t\"file\": \"atlas_0.png\",\n\t\"items\": { \"walk\": {\n\t\t\t\"x\": 3,\n\t\t\t\"y\": 0\n\t\t} }\n}",
      "[ {} ]",
      "{ \"k\": [] }",
      "\"\xC3\xA9t\xC3\xA9\"",
  };
  for (const char* text : texts) {
    TJSONParser parser(text);
    TJSONValuePtr value = parser.Parse();
    ASSERT_NE(value, nullptr) << text;
    EXPECT_EQ(value->ToSource(0), text);
  }
}

}  // namespace
}  // namespace ornivel
