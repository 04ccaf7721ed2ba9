// The JSON value classes: members, slots, path steps and the writer.
#include "engine/json/JSONValue.h"

#include <gtest/gtest.h>

#include "tests/support/Golden.h"

namespace ornivel {
namespace {

TJSONValuePtr Num(double value) { return TJSONNumber::Create(value); }
TJSONValuePtr Str(std::string value) { return TJSONString::Create(std::move(value)); }

// Sets members in list order through SetByName with plain-text keys, so an empty key or a null
// value is dropped, as a test below shows.
std::shared_ptr<TJSONObject> Object(std::initializer_list<std::pair<const char*, TJSONValuePtr>> members) {
  auto object = std::make_shared<TJSONObject>();
  for (const auto& [key, value] : members) object->SetByName(key, value);
  return object;
}

// Replaces Items with the list as given, bypassing SetByIndex, so nullptr entries stay empty slots
// instead of becoming the shared null.
std::shared_ptr<TJSONArray> Array(std::initializer_list<TJSONValuePtr> slots) {
  auto array = TJSONArray::Create(0);
  array->Items = slots;
  return array;
}

TEST(TJSONValueWriter, WritesTheWorkedExamples) {
  // SetByIndex(3) on a one-slot array fills slots 1 and 2 with jsonNull, which the writer shows as
  // null; the nullptr slots that Array keeps are left out.
  auto grown = Array({Num(1)});
  grown->SetByIndex(3, Num(2));
  struct Case {
    const char* name;
    TJSONValuePtr value;
    int level;
    std::string source;
  };
  // level sets indent: at level 2 the members get 3 tabs and the closing brace 2, while the first
  // line gets none. Any nonzero value given to TJSONBoolean::Create reads as true.
  const Case cases[] = {
      {"empty object", std::make_shared<TJSONObject>(), 0, "{}"},
      {"empty array", TJSONArray::Create(0), 0, "[]"},
      {"two empty slots", TJSONArray::Create(2), 0, "[  ]"},
      {"one member", Object({{"a", Num(1)}}), 0, "{ \"a\": 1 }"},
      {"two members at level 2", Object({{"x", Num(3)}, {"y", Num(4)}}), 2,
       "{\n\t\t\t\"x\": 3,\n\t\t\t\"y\": 4\n\t\t}"},
      {"grown array shows its null slots", grown, 0, "[\n\t1,\n\tnull,\n\tnull,\n\t2\n]"},
      {"empty slots of Create are left out", Array({nullptr, Num(7), nullptr}), 1, "[ 7 ]"},
      {"nested containers", Array({Object({{"k", Array({Str("v"), jsonNull()})}}), TJSONBoolean::Create(1)}), 0,
       "[\n\t{ \"k\": [\n\t\t\t\"v\",\n\t\t\tnull\n\t\t] },\n\ttrue\n]"},
      {"string escapes on one line", Str("q\"b\\n\nx"), 0, "\"q\\\"b\\\\n\\nx\""},
      {"other control characters", Str("\x01\x1f\t\r"), 0, "\"\\u0001\\u001f\\t\\r\""},
      {"escaped key", Object({{"a\"b\x02", Num(0.5)}}), 0, "{ \"a\\\"b\\u0002\": 0.5 }"},
      {"booleans", Array({TJSONBoolean::Create(0), TJSONBoolean::Create(5)}), 0, "[\n\tfalse,\n\ttrue\n]"},
      {"null", jsonNull(), 3, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value->ToSource(c.level), c.source) << c.name;
}

TEST(TJSONValueWriter, WritesTheOneLineForms) {
  auto object = std::make_shared<TJSONObject>();
  object->SetByName("plain", Str("s"));
  object->SetByName(TJSONKey("quoted"), Num(2.5));
  // Keys set from plain text are written bare by ToString and TJSONKey keys quoted; the nullptr
  // slot is left out while jsonNull shows as null.
  object->SetByName("list", Array({nullptr, Str("t"), TJSONBoolean::Create(0), jsonNull()}));
  object->SetByName("inner", Object({{"z", Num(-3)}}));
  struct Case {
    const char* name;
    TJSONValuePtr value;
    std::string text;
  };
  // A string is written bare and unescaped only at the top of ToString, and quoted inside
  // containers. Create(3) gives "[  ]" like Create(2), since empty slots write nothing.
  const Case cases[] = {
      {"object", object, "{ plain: \"s\", \"quoted\": 2.5, list: [ \"t\", false, null ], inner: { z: -3 } }"},
      {"empty object", std::make_shared<TJSONObject>(), "{}"},
      {"empty array", TJSONArray::Create(0), "[]"},
      {"array of empty slots", TJSONArray::Create(3), "[  ]"},
      {"bare string", Str("a \"b\""), "a \"b\""},
      {"number", Num(0.25), "0.25"},
      {"boolean", TJSONBoolean::Create(1), "true"},
      {"null", jsonNull(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value->ToString(), c.text) << c.name;
}

// The description the JSON exporter builds: pages with file names and items
// with their geometry, trimmed items with frame members.
std::shared_ptr<TJSONObject> Page(const char* file, std::shared_ptr<TJSONObject> items) {
  // The file member is set before items; objects keep the order in which members were first set,
  // and the golden text depends on that order.
  auto page = std::make_shared<TJSONObject>();
  page->SetByName("file", Str(file));
  page->SetByName("items", items);
  return page;
}

std::shared_ptr<TJSONObject> Geometry(std::initializer_list<std::pair<const char*, double>> members) {
  auto item = std::make_shared<TJSONObject>();
  for (const auto& [key, value] : members) item->SetByName(key, Num(value));
  return item;
}

// Each ToSource(0) must match the committed golden file named beside it. The second page's key
// holds quotes, so key escaping is pinned as well.
TEST(TJSONValueWriter, WritesExporterDescriptionsAsCommitted) {
  auto items = std::make_shared<TJSONObject>();
  items->SetByName("a", Geometry({{"x", 6}, {"y", 6}, {"width", 10}, {"height", 10}}));
  items->SetByName("b", Geometry({{"x", -1}, {"y", -1}, {"width", 0}, {"height", 0}}));
  auto onePage = TJSONArray::Create(1);
  // Create(1) already has slot 0, so this set fills that slot rather than growing the array.
  onePage->SetByIndex(0, Page("atlas_0.png", items));
  EXPECT_TRUE(test::MatchesGolden(onePage->ToSource(0), "json/one-page.json"));

  auto trimmed = std::make_shared<TJSONObject>();
  trimmed->SetByName("walk \"1\"", Geometry({{"x", 3}, {"y", 3}, {"width", 20}, {"height", 18}, {"frameX", -2},
                                              {"frameY", -1}, {"frameWidth", 24}, {"frameHeight", 20}}));
  auto twoPages = TJSONArray::Create(2);
  twoPages->SetByIndex(0, Page("atlas_0.png", std::make_shared<TJSONObject>()));
  twoPages->SetByIndex(1, Page("atlas_1.png", trimmed));
  EXPECT_TRUE(test::MatchesGolden(twoPages->ToSource(0), "json/two-pages.json"));
}

TEST(TJSONObject, KeepsOneMemberPerKeyAtItsFirstPlace) {
  auto object = std::make_shared<TJSONObject>();
  object->SetByName("a", Num(1));
  object->SetByName("b", Num(2));
  // Setting a key again replaces its value in place, so a keeps position 0; Items() maps the key
  // text to that position.
  object->SetByName("a", Num(3));
  // A TJSONKey and a plain text of equal text name the same member; the
  // member keeps the form it was first set with.
  object->SetByName(TJSONKey("b"), Num(4));
  ASSERT_EQ(object->List().size(), 2u);
  // b was set again through TJSONKey yet still writes bare, the form of its first set.
  EXPECT_EQ(object->ToString(), "{ a: 3, b: 4 }");
  EXPECT_EQ(object->Items().size(), 2u);
  EXPECT_EQ(object->Items().at("b"), 1u);
}

// A plain empty key and a null value are both ignored without error.
TEST(TJSONObject, IgnoresTheEmptyPlainKeyAndMissingValues) {
  auto object = std::make_shared<TJSONObject>();
  object->SetByName("", Num(1));
  object->SetByName("a", nullptr);
  EXPECT_TRUE(object->List().empty());
  // A quoted key may be empty.
  object->SetByName(TJSONKey(""), Num(2));
  ASSERT_EQ(object->List().size(), 1u);
  EXPECT_EQ(object->ToSource(0), "{ \"\": 2 }");
  EXPECT_EQ(object->ToString(), "{ \"\": 2 }");
}

// Growth pads with the shared null. A negative index, an index past kMaxGrowIndex, or any growth
// while AutoGrow is 0 leaves the array unchanged, yet an existing slot can still be set.
TEST(TJSONArray, GrowsWithTheSharedNullOnlyWhereAllowed) {
  auto array = Array({Num(1)});
  array->SetByIndex(3, Num(2));
  ASSERT_EQ(array->Items.size(), 4u);
  EXPECT_EQ(array->Items[1], jsonNull());
  EXPECT_EQ(array->Items[2], jsonNull());

  array->SetByIndex(0, Str("x"));
  EXPECT_EQ(array->GetByIndex(0)->ToString(), "x");

  array->SetByIndex(-1, Num(9));
  EXPECT_EQ(array->Items.size(), 4u);

  array->SetByIndex(TJSONArray::kMaxGrowIndex + 1, Num(9));
  EXPECT_EQ(array->Items.size(), 4u);

  array->AutoGrow = 0;
  array->SetByIndex(4, Num(9));
  EXPECT_EQ(array->Items.size(), 4u);
  array->SetByIndex(3, Num(8));
  EXPECT_EQ(array->GetByIndex(3)->ToString(), "8");

  EXPECT_EQ(array->GetByIndex(4), nullptr);
  EXPECT_EQ(array->GetByIndex(-1), nullptr);
}

TEST(TJSONArray, GrowsUpToTheBound) {
  auto array = TJSONArray::Create(0);
  // kMaxGrowIndex itself is allowed, giving kMaxGrowIndex + 1 slots.
  array->SetByIndex(TJSONArray::kMaxGrowIndex, Num(1));
  EXPECT_EQ(array->Items.size(), static_cast<std::size_t>(TJSONArray::kMaxGrowIndex + 1));
}

// An object looks up plain text by name unless the text is empty or all digits; then the answer is
// null, even though a quoted "12" member exists. A TJSONKey finds any member. An array takes
// digits in either form and reads an empty TJSONKey as slot 0. It gives null for empty text, an
// empty slot, a slot past the end, non-digits or a number too large. Strings and null return
// themselves.
TEST(TJSONValue, AnswersPathStepsByKind) {
  auto object = std::make_shared<TJSONObject>();
  object->SetByName("name", Str("n"));
  object->SetByName(TJSONKey("12"), Str("twelve"));
  object->SetByName(TJSONKey(""), Str("empty"));
  auto array = Array({Str("zero"), nullptr, Str("two")});
  auto string = Str("s");
  struct Case {
    const char* name;
    TJSONValuePtr found;
    TJSONValuePtr expected;
  };
  const Case cases[] = {
      {"object, TJSONKey", object->LookupValue(TJSONKey("name")), object->GetByName("name")},
      {"object, text", object->LookupValue("name"), object->GetByName("name")},
      {"object, TJSONKey of digits", object->LookupValue(TJSONKey("12")), object->GetByName("12")},
      {"object, text of digits", object->LookupValue("12"), nullptr},
      {"object, empty TJSONKey", object->LookupValue(TJSONKey("")), object->GetByName("")},
      {"object, empty text", object->LookupValue(""), nullptr},
      {"object, missing", object->LookupValue("nope"), nullptr},
      {"array, TJSONKey", array->LookupValue(TJSONKey("2")), array->Items[2]},
      {"array, text", array->LookupValue("2"), array->Items[2]},
      {"array, empty TJSONKey is slot 0", array->LookupValue(TJSONKey("")), array->Items[0]},
      {"array, empty text", array->LookupValue(""), nullptr},
      {"array, empty slot", array->LookupValue("1"), nullptr},
      {"array, beyond the end", array->LookupValue("3"), nullptr},
      {"array, not digits", array->LookupValue(TJSONKey("1x")), nullptr},
      {"array, too many digits", array->LookupValue("18446744073709551616"), nullptr},
      {"string answers itself", string->LookupValue(TJSONKey("anything")), string},
      {"null answers itself", jsonNull()->LookupValue("x"), jsonNull()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, c.expected) << c.name;
  }
  // GetByName has no digit rule: it finds the "12" member that LookupValue("12") missed.
  EXPECT_NE(object->GetByName("12"), nullptr);
  EXPECT_EQ(string->GetByName("x"), nullptr);
  EXPECT_EQ(string->GetByIndex(0), nullptr);
}

// Compare gives -1, 0 or 1 by text order. An empty plain text ranks below every key, even an empty
// one, while two empty TJSONKeys are equal.
TEST(TJSONKey, ComparesTextsAndRanksTheEmptyTextBelow) {
  TJSONKey b("b");
  EXPECT_EQ(b.ToString(), "\"b\"");
  EXPECT_EQ(b.Compare(TJSONKey("b")), 0);
  EXPECT_EQ(b.Compare(TJSONKey("a")), 1);
  EXPECT_EQ(b.Compare(TJSONKey("ba")), -1);
  EXPECT_EQ(b.Compare("c"), -1);
  EXPECT_EQ(b.Compare("b"), 0);
  EXPECT_EQ(b.Compare(""), 1);
  EXPECT_EQ(TJSONKey("").Compare(""), 1);
  EXPECT_EQ(TJSONKey("").Compare(TJSONKey("")), 0);
}

TEST(TJSONValue, CarriesItsClassCode) {
  // Codes run 1 to 6 in the order null, object, array, string, number, boolean.
  EXPECT_EQ(jsonNull()->Class, 1);
  EXPECT_EQ(std::make_shared<TJSONObject>()->Class, 2);
  EXPECT_EQ(TJSONArray::Create(0)->Class, 3);
  EXPECT_EQ(Str("")->Class, 4);
  EXPECT_EQ(Num(0)->Class, 5);
  EXPECT_EQ(TJSONBoolean::Create(0)->Class, 6);
  // jsonNull returns the same pointer on every call.
  EXPECT_EQ(jsonNull(), jsonNull());
}

}  // namespace
}  // namespace ornivel
