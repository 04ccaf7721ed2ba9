/*
 * Checks the path text helpers: normalising separators with trimming, finding the nearest existing
 * directory, replacing a file extension, and resolving a relative path against a base and a root.
 * The normalisation cases run as a parameterised suite named by each case's name field. The
 * directory and resolution tests create real files under a temporary directory whose path begins
 * most expected results.
 */
#include "toolkit/path/Path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

// The name becomes the gtest parameter name, so it may hold only letters, digits and underscores
// and must be unique among the cases.
struct NormaliseCase {
  const char* name;
  std::string path;
  std::string separator;
  int keepLeading;
  std::string expected;
};

// An empty fixture, needed because TEST_P and INSTANTIATE_TEST_SUITE_P require a TestWithParam
// type.
class NormalisePathTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormalisePathTest, GivesExpectedText) {
  const NormaliseCase& c = GetParam();
  EXPECT_EQ(NormalisePath(c.path, c.separator, c.keepLeading), c.expected);
}

// From the cases: both slash kinds are rewritten to the given separator, and blanks and separators
// are trimmed from both ends. Inner blanks and doubled separators stay. When keepLeading is 1 and
// something was trimmed at the front, one separator is put back; when nothing was trimmed, nothing
// is added. With "-+", the path "/x/a/" becomes "-+x-+a-+", only the leading "-" is trimmed, and
// the kept leading separator then gives "-++x-+a-+".
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalisePathTest,
    ::testing::Values(
        NormaliseCase{"Empty", "", "/", 1, ""},
        NormaliseCase{"UncShareDropsLeading", "\\\\server\\share\\ ", "/", 0, "server/share"},
        NormaliseCase{"UncShareKeepsOneLeading", "\\\\server\\share\\ ", "/", 1, "/server/share"},
        NormaliseCase{"OnlyBlanksAndSeparators", " / \\ //  ", "/", 1, ""},
        NormaliseCase{"BackslashSeparator", "a/b\\c/", "\\", 0, "a\\b\\c"},
        NormaliseCase{"WindowsDrivePath", "C:\\img\\a.png", "/", 0, "C:/img/a.png"},
        NormaliseCase{"AbsoluteLosesLeading", "/srv/user/a.png", "/", 0, "srv/user/a.png"},
        NormaliseCase{"AbsoluteKeepsLeading", "/srv/user/a.png", "/", 1, "/srv/user/a.png"},
        NormaliseCase{"LeadingBlankCountsAsTrimmed", " a/b", "/", 1, "/a/b"},
        NormaliseCase{"NothingTrimmedNothingAdded", "a/b", "/", 1, "a/b"},
        NormaliseCase{"InnerBlanksStay", " my folder/my file.png ", "/", 0, "my folder/my file.png"},
        NormaliseCase{"InnerDoubleSeparatorsStay", "a//b\\\\c", "/", 0, "a//b//c"},
        NormaliseCase{"Utf8NamesPass", "/d\xC3\xA9j\xC3\xA0/\xE2\x82\xAC.png", "/", 0,
                      "d\xC3\xA9j\xC3\xA0/\xE2\x82\xAC.png"},
        // Only the first character of a longer separator is trimmed.
        NormaliseCase{"LongerSeparatorTrimsItsFirstCharacter", "/x/a/", "-+", 1, "-++x-+a-+"},
        NormaliseCase{"MultiByteSeparatorTrimsWhole", "/a/b/", "\xE2\x80\xA2", 1,
                      "\xE2\x80\xA2" "a\xE2\x80\xA2" "b"}),
    [](const ::testing::TestParamInfo<NormaliseCase>& info) { return std::string(info.param.name); });

// An existing directory, or any path under one, gives that directory with exactly one trailing
// "/", after backslashes and trailing blanks are normalised. a.png is a file, so its folder is
// returned. A missing absolute path climbs to "/", while an empty or missing relative path gives
// empty text.
TEST(NearestExistingDirTest, GivesThePathOrItsNearestExistingParentWithASlash) {
  test::TempDir dir;
  dir.Write("img/a.png", "x");
  const std::string& root = dir.path();
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {root + "/img", root + "/img/"},
      {root + "/img/", root + "/img/"},
      {root + "\\img\\ ", root + "/img/"},
      {root + "/img/a.png", root + "/img/"},
      {root + "/img/missing/deeper/x.png", root + "/img/"},
      {root + "/missing", root + "/"},
      {"/", "/"},
      {" \\ ", "/"},
      {"/no-such-folder-at-the-root/x", "/"},
      {"", ""},
      {"no-such-relative-folder/x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestExistingDir(c.path), c.expected) << c.path;
}

// Only a dot in the last component counts: "b.tar.gz" keeps ".tar", and "a.d/b" has no extension.
// An empty extension removes the old one with its dot, "b." loses its bare dot, and an empty path
// still becomes ".png".
TEST(ReplaceExtensionTest, ReplacesStripsOrAppends) {
  const struct {
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"a/b.png", "jpg", "a/b.jpg"},
      {"a/b.png", "", "a/b"},
      {"a/b.tar.gz", "zip", "a/b.tar.zip"},
      {"a/b", "png", "a/b.png"},
      {"a.d/b", "png", "a.d/b.png"},
      {"a.d/b", "", "a.d/b"},
      {"b.", "png", "b.png"},
      {"", "png", ".png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.expected) << c.path << " " << c.extension;
  }
}

// The path is tried under the base, also with a relative base taken under the root, and then under
// the root; the first existing entry wins. both.png exists in both places and the base copy is
// returned. A folder resolves like a file, and with no match, or with no base and no root, the
// result is empty.
TEST(ResolveRelativePathTest, TriesBaseUnderRootThenRootThenGivesNothing) {
  test::TempDir dir;
  const std::string root = dir.path() + "/assets";
  dir.Write("assets/img/x.png", "x");
  dir.Write("assets/y.png", "y");
  dir.Write("assets/img/both.png", "in base");
  dir.Write("assets/both.png", "in root");
  const struct {
    const char* name;
    std::string path;
    std::string base;
    std::string root;
    std::string expected;
  } cases[] = {
      {"found under base", "x.png", root + "/img", root, root + "/img/x.png"},
      {"base first", "both.png", root + "/img", root, root + "/img/both.png"},
      {"then under root", "y.png", root + "/img", root, root + "/y.png"},
      {"base given relative to root", "x.png", "img", root, root + "/img/x.png"},
      {"separators normalised", "\\x.png ", root + "\\img\\", root + "/", root + "/img/x.png"},
      {"a folder counts", "img", "", root, root + "/img"},
      {"nowhere", "z.png", root + "/img", root, ""},
      {"base alone without root", "x.png", root + "/img", "", root + "/img/x.png"},
      {"nothing to resolve against", "x.png", "", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveRelativePath(c.path, c.base, c.root), c.expected) << c.name;
}

}  // namespace
}  // namespace ornivel
