// The settings tree: name matching, sub-key order and the store file's text.
#include "platform/registry/SettingsTree.h"

#include <gtest/gtest.h>

#include "platform/registry/RegistryTypes.h"

namespace ornivel::platform {
namespace {

// Collects sub-key names in their stored order, which the tests compare as a whole.
std::vector<std::string> ChildNames(const SettingsKey& key) {
  std::vector<std::string> names;
  for (const SettingsKey& child : key.children()) names.push_back(child.name());
  return names;
}

TEST(SettingsTreeTest, NamesMatchFoldedAndKeepTheirFirstCase) {
  SettingsKey root;
  root.AddChild("Software").AddChild("Quor");
  // AddChild with a folded match returns the existing Software key, so "other" is added under it
  // and no second child appears.
  root.AddChild("SOFTWARE").AddChild("other");
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Software"});
  ASSERT_NE(root.Find({"software", "QUOR"}), nullptr);
  EXPECT_EQ(root.Find({"software", "QUOR"})->name(), "Quor");
  EXPECT_EQ(root.Find({"software", "missing"}), nullptr);

  SettingsKey& key = *root.Find({"Software"});
  key.SetValue("LastPath", kRegistryString, "a");
  // Setting a value whose name matches when folded replaces its type and data but keeps the first
  // spelling, LastPath.
  key.SetValue("lastpath", kRegistryDword, std::string(4, '\1'));
  ASSERT_EQ(key.values().size(), 1u);
  EXPECT_EQ(key.values()[0].name, "LastPath");
  EXPECT_EQ(key.values()[0].type, kRegistryDword);
  // Removal reports true once, then false when nothing matches.
  EXPECT_TRUE(key.RemoveValue("LASTPATH"));
  EXPECT_FALSE(key.RemoveValue("LASTPATH"));
  EXPECT_TRUE(root.RemoveChild("software"));
  EXPECT_FALSE(root.RemoveChild("software"));
}

TEST(SettingsTreeTest, SubKeysStaySortedFoldedThenByBytes) {
  SettingsKey root;
  for (const char* name : {"b", "ab", "a_b", "C", "Ab2"}) root.AddChild(name);
  // Lower-cased comparison gives this order: a_b comes before ab since '_' (0x5F) is below 'b',
  // and ab comes before Ab2 because it is a prefix of it.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a_b", "ab", "Ab2", "b", "C"}));
}

TEST(SettingsTreeTest, SplitKeyPathRefusesEmptySegments) {
  // An empty path is the root itself. Only the backslash separates, so b/c is one segment, and a
  // leading, trailing or doubled separator is refused.
  EXPECT_EQ(SplitKeyPath(""), std::vector<std::string>{});
  EXPECT_EQ(SplitKeyPath("a\\b/c"), (std::vector<std::string>{"a", "b/c"}));
  for (const char* path : {"\\a", "a\\", "a\\\\b", "\\"}) EXPECT_EQ(SplitKeyPath(path), std::nullopt) << path;
}

TEST(SettingsTreeTest, WritesReadableText) {
  SettingsKey root;
  root.SetValue("top", kRegistryDword, std::string("\x0c\0\0\0", 4));
  SettingsKey& ornivel = root.AddChild("Software").AddChild("quor").AddChild("ornivel");
  ornivel.SetValue("lastProjectPath", kRegistryString, std::string("/data/me/My 100%.ornivel\0", 25));
  ornivel.SetValue("big", kRegistryQword, std::string("\0\0\0\0\1\0\0\0", 8));
  root.AddChild("Tab\tKey");
  // The expected text has a header, each value as type, name and data, and each key as its full
  // path after its parent's values. Space, % and tab become %XX hex. Numbers are decimal from
  // little-endian bytes, so 0c 00 00 00 is 12 and a 1 in the fifth qword byte is 2^32 =
  // 4294967296. The string's trailing NUL shows as %00.
  EXPECT_EQ(SerialiseSettings(root),
            "ornivel-settings 1\n"
            "dword top 12\n"
            "key Software\n"
            "key Software\\quor\n"
            "key Software\\quor\\ornivel\n"
            "string lastProjectPath /data/me/My%20100%25.ornivel%00\n"
            "qword big 4294967296\n"
            "key Tab%09Key\n");
}

TEST(SettingsTreeTest, EveryByteSurvivesTheTextForm) {
  std::string allBytes;
  for (int byte = 0; byte < 256; ++byte) allBytes += static_cast<char>(byte);
  SettingsKey root;
  // The first name is bytes 1 to 91, which leaves out byte 0 and stops just below the backslash
  // (92) that would split the path.
  SettingsKey& key = root.AddChild(allBytes.substr(1, 91)).AddChild("\xe6\x97\xa5\xe6\x9c\xac");
  key.SetValue("", kRegistryString, "");
  key.SetValue(allBytes, kRegistryString, allBytes);
  key.SetValue("no terminator", kRegistryString, "abc");
  key.SetValue("max", kRegistryQword, std::string(8, '\xff'));
  key.SetValue("dword", kRegistryDword, std::string("\xff\xff\xff\x7f", 4));

  auto back = ParseSettings(SerialiseSettings(root));
  ASSERT_TRUE(back.has_value());
  // Writing the parsed tree again gives the same text, so nothing was lost or reordered.
  EXPECT_EQ(SerialiseSettings(*back), SerialiseSettings(root));
  const SettingsKey* found = back->Find({allBytes.substr(1, 91), "\xe6\x97\xa5\xe6\x9c\xac"});
  ASSERT_NE(found, nullptr);
  // All five values come back in the order they were set.
  ASSERT_EQ(found->values().size(), 5u);
  for (std::size_t i = 0; i < found->values().size(); ++i) {
    EXPECT_EQ(found->values()[i].name, key.values()[i].name);
    EXPECT_EQ(found->values()[i].type, key.values()[i].type);
    EXPECT_EQ(found->values()[i].data, key.values()[i].data);
  }
}

TEST(SettingsTreeTest, MalformedTextDoesNotParse) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Refused: a missing or other header, an unknown line kind, a key with no path or with an empty
  // segment, a value with too few or too many fields, a % without two hex digits, and a number
  // that is out of range, signed, followed by junk or empty. A carriage return before the line end
  // is refused too.
  const Case cases[] = {
      {"empty file", ""},
      {"no header", "key a\n"},
      {"other header", "ornivel-settings 2\n"},
      {"unknown line", "ornivel-settings 1\nvalue a b\n"},
      {"key without path", "ornivel-settings 1\nkey\n"},
      {"empty segment", "ornivel-settings 1\nkey a\\\\b\n"},
      {"value missing data", "ornivel-settings 1\nstring a\n"},
      {"extra field", "ornivel-settings 1\nstring a b c\n"},
      {"cut escape", "ornivel-settings 1\nstring a b%4\n"},
      {"bad escape", "ornivel-settings 1\nstring a b%G0\n"},
      {"dword too big", "ornivel-settings 1\ndword a 4294967296\n"},
      {"negative qword", "ornivel-settings 1\nqword a -1\n"},
      {"number with junk", "ornivel-settings 1\ndword a 12x\n"},
      {"empty number", "ornivel-settings 1\ndword a \n"},
      {"carriage return", "ornivel-settings 1\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSettings(c.text), std::nullopt) << c.name;
}

TEST(SettingsTreeTest, KeysNestNoDeeperThanTheLimit) {
  struct Case {
    std::size_t depth;
    bool parses;
  };
  // Depth kMaxKeyDepth still parses and one level more does not; 200000 levels are refused as
  // well.
  const Case cases[] = {{1, true}, {kMaxKeyDepth, true}, {kMaxKeyDepth + 1, false}, {200000, false}};
  for (const Case& c : cases) {
    std::string path = "a";
    for (std::size_t i = 1; i < c.depth; ++i) path += "\\a";
    auto tree = ParseSettings("ornivel-settings 1\nkey " + path + "\n");
    EXPECT_EQ(tree.has_value(), c.parses) << c.depth;
  }
}

TEST(SettingsTreeTest, HeaderAloneOrWithoutFinalLineEndIsAnEmptyOrWholeRoot) {
  // A header alone gives a root with no sub-keys, and a last line without a final line end is
  // still read.
  auto empty = ParseSettings("ornivel-settings 1\n");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->children().empty());
  auto unterminated = ParseSettings("ornivel-settings 1\nkey a\nstring v x");
  ASSERT_TRUE(unterminated.has_value());
  ASSERT_NE(unterminated->Find({"a"}), nullptr);
  ASSERT_NE(unterminated->Find({"a"})->Value("v"), nullptr);
  EXPECT_EQ(unterminated->Find({"a"})->Value("v")->data, "x");
}

}  // namespace
}  // namespace ornivel::platform
