/*
 * Table-driven checks of NormalisePath, each giving a path, a separator text and a keepLeading
 * flag, and comparing the result with an expected text. The cases expect leading and trailing
 * blanks and separators to be trimmed, and both slash kinds inside the path to become the
 * separator. Inner blanks and doubled separators stay. With keepLeading 1, one separator is put
 * back in front only when something was trimmed from the front, so an empty or all-trimmed path
 * stays empty.
 */
#include "toolkit/helpers/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace ornivel {
namespace {

// name becomes the gtest case name through the instantiation's last argument, so each must be a
// unique identifier.
struct NormaliseCase {
  const char* name;
  std::string path;
  std::string separator;
  // The cases use only 0 and 1.
  int keepLeading;
  std::string expected;
};

class NormalisePathTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormalisePathTest, GivesExpectedText) {
  const NormaliseCase& c = GetParam();
  EXPECT_EQ(NormalisePath(c.path, c.separator, c.keepLeading), c.expected);
}

// In the "-+" case the expected text fits this order: "/x/a/" becomes "-+x-+a-+", the front loses
// only "-", the end keeps its "-+" because it ends in "+", and keepLeading puts "-+" back in
// front, giving "-++x-+a-+". The multi-byte separator, by contrast, is trimmed as a whole
// sequence.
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

}  // namespace
}  // namespace ornivel
