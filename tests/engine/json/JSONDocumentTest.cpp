// The JSON document: reading from texts, streams and values, writing, dotted
// paths, typed getters and the setter.
#include "engine/json/JSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/filesystem/FileSystem.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

// Two pages that mix quoted and bare keys and quotes; "12" is a member name, so a digit step can
// also name an object member.
const char kPages[] =
    "[{\"file\": \"atlas_0.png\", \"items\": {\"a\": {\"x\": 6, \"y\": 7}, \"12\": {\"x\": 0}}},"
    " {file: 'atlas_1.png', items: {}}]";

TEST(TJSONRead, ReadsALenientFileThroughAStream) {
  auto stream = platform::ReadLocalStream(ORNIVEL_TEST_DATA_DIR "/json/lenient.json");
  ASSERT_NE(stream, nullptr);
  TJSON document = TJSON::Create(*stream);
  // Eof shows that Create read the stream to its end.
  EXPECT_TRUE(stream->Eof());
  EXPECT_EQ(document.Root->Class, TJSONValue::kObject);
  EXPECT_EQ(document.GetString("name"), "hero");
  EXPECT_EQ(document.GetString("note"), "two\nlines");
  EXPECT_EQ(document.GetNumber("size.w"), 64);
  EXPECT_EQ(document.GetNumber("size.h"), 32);
  // Numbers truncate toward zero (2.5 gives 2), the boolean gives 1, and the slots whose string
  // form is "", "{}" or "[]" give 0.
  EXPECT_EQ(document.GetArrayInt("frames"), (std::vector<std::int32_t>{1, 2, 3, 1, 0, 0, 0}));
  EXPECT_EQ(document.GetArrayDouble("frames"), (std::vector<double>{1, 2.5, 3, 1, 0, 0, 0}));
  EXPECT_EQ(document.GetArrayString("frames"), (std::vector<std::string>{"1", "2.5", "3", "true", "", "{}", "[]"}));
  // 'a' has no comma after it, so 'b' takes its slot; the trailing comma
  // leaves an empty second slot.
  EXPECT_EQ(document.GetArrayString("tags"), (std::vector<std::string>{"b", ""}));
}

TEST(TJSONRead, ReplacesTheRootOrFallsBackToNull) {
  TJSON document = TJSON::Create(std::string_view("[1]"));
  auto value = std::make_shared<TJSONObject>();
  // Read given a value installs that same pointer as the root and returns it.
  EXPECT_EQ(document.Read(value), value);
  EXPECT_EQ(document.Root, value);

  struct Case {
    const char* name;
    std::string text;
  };
  const Case failing[] = {{"empty text", ""}, {"malformed", "-1"}, {"cut short", "{a:[1,2"}, {"zero byte", std::string(1, '\0')}};
  for (const Case& c : failing) {
    // Each case resets the root to a real value first; otherwise the root would still be null from
    // the previous case and the null check would prove nothing.
    document.Read(value);
    EXPECT_EQ(document.Read(std::string_view(c.text)), nullptr) << c.name;
    EXPECT_EQ(document.Root, jsonNull()) << c.name;
  }

  document.Read(value);
  // Reading a null pointer also leaves the shared null as the root and returns nullptr.
  EXPECT_EQ(document.Read(TJSONValuePtr()), nullptr);
  EXPECT_EQ(document.Root, jsonNull());

  platform::MemoryStream empty;
  EXPECT_EQ(document.Read(empty), nullptr);
  EXPECT_EQ(document.Root, jsonNull());
  // A default-built document starts at the same shared null object.
  EXPECT_EQ(TJSON().Root, jsonNull());
}

TEST(TJSONRead, JoinsStreamLinesWithLineFeeds) {
  // The stream is read line by line and joined with "\n", so "\r\n" and a lone "\r" inside a
  // string both become "\n".
  const std::string text = "['a\r\nb',\r'c\nd']";
  platform::MemoryStream stream(std::vector<std::uint8_t>(text.begin(), text.end()));
  TJSON document = TJSON::Create(stream);
  EXPECT_EQ(document.GetArrayString(""), (std::vector<std::string>{"a\nb", "c\nd"}));
}

TEST(TJSONParseString, KeepsValuesAndParsesTexts) {
  auto value = TJSONNumber::Create(2);
  // A value passed in comes back as the same pointer, while a null pointer, empty text and a bare
  // word all give the shared null.
  EXPECT_EQ(TJSON::ParseString(value), value);
  EXPECT_EQ(TJSON::ParseString(TJSONValuePtr()), jsonNull());
  EXPECT_EQ(TJSON::ParseString(""), jsonNull());
  EXPECT_EQ(TJSON::ParseString("hello"), jsonNull());
  EXPECT_EQ(TJSON::ParseString("'hello'")->ToSource(0), "\"hello\"");
  EXPECT_EQ(TJSON::ParseString("[1, 2]")->ToString(), "[ 1, 2 ]");
}

TEST(TJSONLookup, FollowsDottedPaths) {
  TJSON document = TJSON::Create(kPages);
  auto pages = std::dynamic_pointer_cast<TJSONArray>(document.Root);
  ASSERT_NE(pages, nullptr);
  auto page0 = pages->Items[0];
  auto items0 = page0->GetByName("items");
  struct Case {
    const char* path;
    TJSONValuePtr expected;
  };
  // An empty path and "root" in any letter case name the root. An empty step indexes slot 0 of an
  // array, so ".items" reaches page 0. A trailing empty step leaves the value already reached.
  // Scalars answer further steps with themselves (number x in "0.items.a.x.z"). Out-of-range,
  // negative and overflowing indices, a name step into an array, and a missing member give
  // nullptr.
  const Case cases[] = {
      {"", document.Root},
      {"root", document.Root},
      {"ROOT", document.Root},
      {"RoOt", document.Root},
      {"0", page0},
      {"0.", page0},
      {".items", items0},
      {"0.items", items0},
      {"0.items.a", items0->GetByName("a")},
      {"0.items.12.x", items0->GetByName("12")->GetByName("x")},
      // A string answers every further step with itself.
      {"0.file.x", page0->GetByName("file")},
      {"0.file.x.y.0", page0->GetByName("file")},
      {"0.items.a.x.z", items0->GetByName("a")->GetByName("x")},
      {"1.items", pages->Items[1]->GetByName("items")},
      {"2", nullptr},
      {"file", nullptr},
      {"0.nope.x", nullptr},
      {"0.items.b", nullptr},
      {"-1", nullptr},
      {"18446744073709551616", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(document.Lookup(c.path), c.expected) << "path '" << c.path << "'";
  // GetValue turns a path that leads nowhere into the shared null instead of nullptr.
  EXPECT_EQ(document.GetValue("2"), jsonNull());
  EXPECT_EQ(document.GetValue("0.file"), page0->GetByName("file"));
}

TEST(TJSONGetters, GiveTheValueOrTheirDefault) {
  TJSON document = TJSON::Create("{n: 2.5, s: 'text', t: true, f: false, o: {k: 1}, a: [1], z: null}");
  EXPECT_EQ(document.GetNumber("n"), 2.5);
  EXPECT_EQ(document.GetString("s"), "text");
  EXPECT_EQ(document.GetBoolean("t"), 1);
  EXPECT_EQ(document.GetBoolean("f"), 0);
  EXPECT_EQ(document.GetObject("o"), document.Lookup("o"));
  EXPECT_EQ(document.GetArray("a"), document.Lookup("a"));

  // Every getter gives its default for the paths that lead to another kind
  // of value or to nothing.
  const std::vector<std::string> others = {"z", "missing", "o.missing", "a.5"};
  // For a getter's own kind, without builds the paths that lead elsewhere: for example,
  // without({"n"}) gives z, missing, o.missing, a.5, s, t, o and a.
  auto without = [&](std::initializer_list<const char*> found) {
    std::vector<std::string> paths = others;
    for (const char* path : {"n", "s", "t", "o", "a"}) {
      if (std::find(found.begin(), found.end(), std::string_view(path)) == found.end()) paths.push_back(path);
    }
    return paths;
  };
  for (const std::string& path : without({"n"})) EXPECT_EQ(document.GetNumber(path), 0) << path;
  for (const std::string& path : without({"s"})) EXPECT_EQ(document.GetString(path), "") << path;
  for (const std::string& path : without({"t"})) EXPECT_EQ(document.GetBoolean(path), 0) << path;
  for (const std::string& path : without({"o"})) EXPECT_EQ(document.GetObject(path), nullptr) << path;
  for (const std::string& path : without({"a"})) {
    EXPECT_EQ(document.GetArray(path), nullptr) << path;
    EXPECT_TRUE(document.GetArrayInt(path).empty()) << path;
    EXPECT_TRUE(document.GetArrayDouble(path).empty()) << path;
    EXPECT_TRUE(document.GetArrayString(path).empty()) << path;
  }
  // An empty array gives an empty vector, not a default.
  EXPECT_TRUE(TJSON::Create("[]").GetArrayInt("").empty());
}

TEST(TJSONGetters, ConvertArraySlotsAndSaturateIntegers) {
  auto array = TJSONArray::Create(0);
  array->Items = {TJSONNumber::Create(1.9),
                  TJSONNumber::Create(-1.9),
                  TJSONNumber::Create(3e9),
                  TJSONNumber::Create(-3e9),
                  TJSONNumber::Create(std::nan("")),
                  TJSONNumber::Create(std::numeric_limits<double>::infinity()),
                  TJSONString::Create("  -$ff"),
                  TJSONString::Create("%101"),
                  TJSONString::Create("12abc"),
                  TJSONString::Create(" 1e3"),
                  TJSONBoolean::Create(1),
                  jsonNull(),
                  nullptr,
                  std::make_shared<TJSONObject>(),
                  TJSONArray::Create(0)};
  TJSON document = TJSON::Create(array);
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The values 1.9 and -1.9 truncate to 1 and -1. The values 3e9 and infinity saturate to the
  // int32 maximum, -3e9 to the minimum, and NaN to 0. The string "  -$ff" skips spaces and reads a
  // sign and hex to give -255, "%101" reads binary to give 5, and "12abc" keeps its leading
  // digits. Null, a null pointer and the containers give 0.
  EXPECT_EQ(document.GetArrayInt("root"),
            (std::vector<std::int32_t>{1, -1, kMax, kMin, 0, kMax, -255, 5, 12, 1, 1, 0, 0, 0, 0}));
  std::vector<double> doubles = document.GetArrayDouble("root");
  ASSERT_EQ(doubles.size(), 15u);
  EXPECT_EQ(doubles[0], 1.9);
  EXPECT_EQ(doubles[3], -3e9);
  EXPECT_TRUE(std::isnan(doubles[4]));
  // As doubles, "  -$ff" gives 0 and " 1e3" gives 1000, whereas the integer reading gives -255 and
  // 1.
  EXPECT_EQ(doubles[6], 0);
  EXPECT_EQ(doubles[8], 12);
  EXPECT_EQ(doubles[9], 1000);
  EXPECT_EQ(doubles[10], 1);
  EXPECT_EQ(std::vector<double>(doubles.begin() + 11, doubles.end()), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(document.GetArrayString("root"),
            (std::vector<std::string>{"1.9", "-1.9", "3000000000", "-3000000000", "null", "null", "  -$ff", "%101",
                                      "12abc", " 1e3", "true", "null", "", "{}", "[]"}));
}

TEST(TJSONSetValue, StoresWhereThePathLeads) {
  struct Case {
    const char* name;
    const char* document;
    const char* path;
    const char* source;
    std::string after;  // the root's one-line form afterwards
  };
  // The source text is read as JSON, so a plain word stores null. Setting past an array's end
  // fills the gap with null. At the first missing member the value is stored under that name and
  // later steps are dropped. A step must match its container (digits for arrays, names for
  // objects); otherwise nothing changes. A member read with quotes keeps them when written.
  const Case cases[] = {
      {"grows a root array with null", "[1]", "2", "'x'", "[ 1, null, \"x\" ]"},
      {"replaces a slot", "[1,2]", "0", "true", "[ true, 2 ]"},
      {"adds a member", "{a:1}", "b", "2", "{ a: 1, b: 2 }"},
      {"replaces a member in place", "{a:1,b:2}", "a", "3", "{ a: 3, b: 2 }"},
      {"replaces a quoted member keeping its form", "{\"a\":1}", "a", "[]", "{ \"a\": [] }"},
      {"drops steps after the first missing one", "{a:{}}", "a.b.c", "5", "{ a: { b: 5 } }"},
      {"reaches into nested containers", "{a:[{},{}]}", "a.1.k", "'v'", "{ a: [ {}, { k: \"v\" } ] }"},
      {"a plain word stores null", "{}", "w", "hello", "{ w: null }"},
      {"an empty source stores null", "{}", "w", "", "{ w: null }"},
      {"an empty step is slot 0 of an array", "[1]", "", "2", "[ 1 ]"},
      {"a trailing dot is slot 0", "[1]", "0.", "2", "[ 2 ]"},
      {"no digit step into an object", "{a:1}", "7", "2", "{ a: 1 }"},
      {"no name step into an array", "[1]", "a", "2", "[ 1 ]"},
      {"nothing into a string", "{s:'t'}", "s.x", "1", "{ s: \"t\" }"},
      {"nothing into the null root", "null", "a", "1", "null"},
      {"index beyond the growth bound", "[1]", "99999999", "2", "[ 1 ]"},
      {"index beyond 64 bits", "[1]", "99999999999999999999999", "2", "[ 1 ]"},
      {"root is a member name here", "{}", "root", "1", "{ root: 1 }"},
  };
  for (const Case& c : cases) {
    TJSON document = TJSON::Create(c.document);
    document.SetValue(c.path, std::string_view(c.source));
    EXPECT_EQ(document.ToString(), c.after) << c.name;
  }
}

TEST(TJSONSetValue, StoresValuesAsGivenAndGrowsWithTheSharedNull) {
  TJSON document = TJSON::Create("[1]");
  auto value = TJSONString::Create("v");
  // The value overload stores the given pointer itself, and the gap is filled with the one shared
  // null object.
  document.SetValue("2", value);
  auto array = document.GetArray("");
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->Items.size(), 3u);
  EXPECT_EQ(array->Items[1], jsonNull());
  EXPECT_EQ(array->Items[2], value);

  // kMaxGrowIndex is the largest index that may still grow the array, and a null pointer is stored
  // as the shared null.
  document.SetValue(std::to_string(TJSONArray::kMaxGrowIndex), TJSONValuePtr());
  EXPECT_EQ(array->Items.size(), static_cast<std::size_t>(TJSONArray::kMaxGrowIndex + 1));
  EXPECT_EQ(array->Items.back(), jsonNull());
}

TEST(TJSONWrite, WritesTheRootToAStream) {
  TJSON document = TJSON::Create("{a:1,b:[true,'x']}");
  platform::MemoryStream stream;
  // Write returns 1 and writes the ToSource(0) layout: tab indents and quoted keys. ToSource(n)
  // starts nested lines n tabs deeper but leaves the first line unindented.
  EXPECT_EQ(document.Write(stream), 1);
  const std::string expected = "{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue,\n\t\t\"x\"\n\t]\n}";
  EXPECT_EQ(std::string(stream.bytes().begin(), stream.bytes().end()), expected);
  EXPECT_EQ(document.ToSource(0), expected);
  EXPECT_EQ(document.ToSource(1), "{\n\t\t\"a\": 1,\n\t\t\"b\": [\n\t\t\ttrue,\n\t\t\t\"x\"\n\t\t]\n\t}");
  EXPECT_EQ(document.ToString(), "{ a: 1, b: [ true, \"x\" ] }");

  const std::uint8_t fixed[4] = {};
  // A stream over a fixed constant buffer cannot be written to, so Write returns 0.
  platform::MemoryStream readOnly(fixed, sizeof fixed);
  EXPECT_EQ(document.Write(readOnly), 0);
}

TEST(TJSONWrite, ReplacesAFileWholeOrReportsFailure) {
  test::TempDir dir;
  // The file starts longer than the output, so the exact content read back shows the file is
  // replaced whole rather than overwritten in part.
  const std::string path = dir.Write("out.json", std::string(200, 'x'));
  TJSON document = TJSON::Create("['a']");
  ASSERT_EQ(document.Write(path), 1);
  EXPECT_EQ(platform::ReadWholeFile(path), "[ \"a\" ]");
  // A single entry in the folder shows that the write leaves no extra file beside the target.
  EXPECT_EQ(platform::ListFolderSorted(dir.path())->size(), 1u);
  EXPECT_EQ(TJSON::Create(*platform::ReadLocalStream(path)).ToSource(0), document.ToSource(0));

  const std::string folder = dir.File("folder");
  ASSERT_TRUE(platform::CreateFolder(folder));
  dir.Write("folder/inside.txt", "kept");
  // Writing to a folder path fails and leaves the folder's contents as they were; a missing parent
  // folder and an empty path fail too.
  EXPECT_EQ(document.Write(folder), 0);
  EXPECT_EQ(platform::ReadWholeFile(folder + "/inside.txt"), "kept");

  EXPECT_EQ(document.Write(dir.File("missing/out.json")), 0);
  EXPECT_EQ(document.Write(std::string()), 0);
}

}  // namespace
}  // namespace ornivel
