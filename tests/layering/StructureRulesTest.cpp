// The structure rules on small made-up build records: a few modules, and
// one module ornivel_b whose reads and links each case sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/layering/StructureRules.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {
namespace {

constexpr const char* kRoot = "/src";
constexpr const char* kQt = "/usr/include/x86_64-linux-gnu/qt6";

struct RuleCase {
  const char* name;
  const char* folder;
  std::vector<std::string> reads;
  std::vector<std::string> links;
  // ornivel_b's link command, when it is linked (an executable).
  std::vector<std::string> linkCommand;
  // A text one finding must hold; none: no finding at all.
  const char* finding;
  bool stale = false;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class StructureRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(StructureRulesTest, FindsWhatBreaksARuleAndNothingElse) {
  const RuleCase& c = GetParam();
  TempDir checkout;
  StructureInput input;
  input.build.sourceDir = checkout.File("");
  input.build.buildDir = checkout.File("build");
  input.qtIncludeDir = kQt;
  input.runtimeHeaders = {"/usr/include/c++/12/vector", "/usr/include/stdio.h"};
  input.build.targets = {
      {"ornivel_a", "STATIC_LIBRARY", "platform/a", {}},
      {"ornivel_c", "STATIC_LIBRARY", "platform/c", {}},
      {"ornivel_a2", "STATIC_LIBRARY", "platform/a2", {"ornivel_c"}},
      {"ornivel_gui", "STATIC_LIBRARY", "platform/gui", {"Qt6::Widgets"}},
      {"ornivel_b", c.linkCommand.empty() ? "STATIC_LIBRARY" : "EXECUTABLE", c.folder, c.links},
  };
  CompiledObject object{"ornivel_b", "CMakeFiles/ornivel_b.dir/B.cpp.o", {}, c.stale};
  object.reads.push_back(input.build.sourceDir.generic_string() + "/" + c.folder + "/B.cpp");
  for (const std::string& read : c.reads) {
    object.reads.push_back(read.starts_with(kRoot) ? input.build.sourceDir.generic_string() + read.substr(5) : read);
  }
  input.build.objects.push_back(object);
  // What the other modules read: what they link.
  const std::string root = input.build.sourceDir.generic_string();
  input.build.objects.push_back({"ornivel_a2", "CMakeFiles/ornivel_a2.dir/A2.cpp.o", {root + "/platform/a2/A2.cpp", root + "/platform/c/C.h"}});
  input.build.objects.push_back({"ornivel_gui", "CMakeFiles/ornivel_gui.dir/Panel.cpp.o",
                                 {root + "/platform/gui/Panel.cpp", std::string(kQt) + "/QtWidgets/qwidget.h"}});
  if (!c.linkCommand.empty()) input.build.linkCommands["ornivel_b"] = c.linkCommand;

  const std::vector<std::string> findings = StructureFindings(input);
  if (!c.finding) {
    EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
    return;
  }
  EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                          [&](const std::string& finding) { return finding.find(c.finding) != std::string::npos; }))
      << "nothing says \"" << c.finding << "\" among " << ::testing::PrintToString(findings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureRulesTest,
    ::testing::Values(
        RuleCase{"ReadAndLink", "toolkit/b", {"/src/platform/a/A.h"}, {"ornivel_a"}, {}, nullptr},
        RuleCase{"ReadWithoutLink", "toolkit/b", {"/src/platform/a/A.h"}, {}, {}, "of ornivel_a but does not link it"},
        RuleCase{"LinkWithoutRead", "toolkit/b", {}, {"ornivel_a"}, {}, "links ornivel_a, which none of its files reads"},
        RuleCase{"ReadThroughALinkedModule", "toolkit/b", {"/src/platform/a2/A2.h", "/src/platform/c/C.h"},
                 {"ornivel_a2"}, {}, nullptr},
        RuleCase{"ReadOfALayerAbove", "platform/b", {"/src/toolkit/x/X.h"}, {}, {}, "a header of a layer above"},
        RuleCase{"ReadOutsideTheLayers", "toolkit/b", {"/src/tests/support/T.h"}, {}, {},
                 "outside the library layers"},
        RuleCase{"HeaderOfNoModule", "toolkit/b", {"/src/platform/x/X.h"}, {}, {}, "a header of no module"},
        RuleCase{"GeneratedFileOfTheBuild", "toolkit/b", {"/src/build/generated/Embed.h"}, {}, {}, nullptr},
        RuleCase{"OutsideLibraryReadAndLinked", "toolkit/image", {"/usr/include/FreeImage.h"},
                 {"FreeImage::FreeImage"}, {}, nullptr},
        RuleCase{"OutsideLibraryReadWithoutLink", "toolkit/image", {"/usr/include/FreeImage.h"}, {}, {},
                 "of FreeImage but does not link it"},
        RuleCase{"OutsideLibraryLinkedWithoutRead", "toolkit/image", {}, {"FreeImage::FreeImage"}, {},
                 "links FreeImage, which none of its files reads"},
        RuleCase{"OutsideLibraryLinkedFromAnotherFolder", "engine/packer", {"/usr/include/FreeImage.h"},
                 {"FreeImage::FreeImage"}, {}, "which its folder may not use"},
        RuleCase{"DecodeLibraryLinkedFromTheImageGate", "toolkit/imagegate", {"/usr/include/png.h"}, {"PNG::PNG"},
                 {}, "which its folder may not use"},
        RuleCase{"FreeImageLinkedFromTheImageGate", "toolkit/imagegate", {"/usr/include/FreeImage.h"},
                 {"FreeImage::FreeImage"}, {}, "which its folder may not use"},
        RuleCase{"LinkThroughAGeneratorExpression", "toolkit/b", {"/src/platform/a/A.h"},
                 {"$<LINK_ONLY:ornivel_a>"}, {}, nullptr},
        RuleCase{"UnknownLinkedLibrary", "toolkit/b", {}, {"Foo::Foo"}, {}, "a library the structure table does not know"},
        RuleCase{"UnknownHeader", "toolkit/b", {"/usr/include/foo.h"}, {}, {},
                 "a header of no library the structure table knows"},
        RuleCase{"RuntimeHeader", "toolkit/b", {"/usr/include/c++/12/vector", "/usr/include/stdio.h"}, {}, {}, nullptr},
        RuleCase{"QtThroughAnyQtTarget", "platform/gui2", {std::string(kQt) + "/QtCore/qstring.h"},
                 {"Qt6::Widgets"}, {}, nullptr},
        RuleCase{"QtHeaderInTheToolkit", "toolkit/b", {std::string(kQt) + "/QtCore/qstring.h"}, {}, {},
                 "reaches Qt through"},
        RuleCase{"QtThroughALinkedModule", "engine/b", {"/src/platform/gui/Panel.h"}, {"ornivel_gui"}, {},
                 "reaches Qt through its links"},
        RuleCase{"GoogleTestHeaderInALayer", "engine/packer", {"/usr/include/gtest/gtest.h"}, {}, {},
                 "reaches GoogleTest"},
        RuleCase{"BroughtByALibraryOfTheTable", "toolkit/png", {"/usr/include/png.h", "/usr/include/zlib.h"},
                 {"PNG::PNG"}, {}, nullptr},
        RuleCase{"ThreadsByTheirStandardHeader", "toolkit/b", {"/usr/include/c++/12/mutex"}, {"Threads::Threads"},
                 {}, nullptr},
        RuleCase{"ThreadsLinkedWithoutTheirHeaders", "toolkit/b", {}, {"Threads::Threads"}, {},
                 "links Threads, which none of its files reads"},
        RuleCase{"LinkCommandOfTheLinks", "app", {"/src/platform/a/A.h"}, {"ornivel_a", "FreeImage::FreeImage"},
                 {"platform/libornivel_a.a", "/usr/lib/x86_64-linux-gnu/libfreeimage.so"}, "links FreeImage"},
        RuleCase{"LinkCommandOfALibraryNoLinkBrings", "tests/b", {}, {"ornivel_a"},
                 {"platform/libornivel_a.a", "/usr/lib/x86_64-linux-gnu/libcurl.so"}, "which none of its links brings"},
        RuleCase{"LinkCommandOfAnUnknownLibrary", "tests/b", {}, {}, {"-lfoo"},
                 "a library the structure table does not know"},
        RuleCase{"LinkCommandOfAnArchiveNoLinkBrings", "tests/b", {}, {}, {"platform/libornivel_a.a"},
                 "a library the structure table does not know"},
        RuleCase{"StaleObject", "toolkit/b", {}, {}, {}, "older than the files it was compiled from", true}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel::test
