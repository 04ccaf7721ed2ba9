// The structure rules on small made-up build records: a few modules, an
// object library outside the layers, and one module ornivel_b whose folder,
// reads, links and link statement each case sets, in a checkout folder that
// holds the files each case writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layering/StructureRules.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {
namespace {

// Read paths that begin with this prefix stand for the temporary checkout. InCheckout swaps the
// prefix for the checkout's folder; paths without it, such as system headers, are passed on
// unchanged.
constexpr std::string_view kRoot = "/src/";
// Handed to the rules as Qt's header folder. LayerReadTest also checks whether a read begins with
// it, and when it does, the case links Qt6::Widgets.
constexpr const char* kQt = "/usr/include/x86_64-linux-gnu/qt6";
// A Qt core header under kQt. The Qt cases read it, directly or as the single read of a layer
// case.
const std::string kQtString = std::string(kQt) + "/QtCore/qstring.h";

// One scenario for the module ornivel_b. Cases written with plain braces fill the fields in
// declaration order: name, folder, reads, links, linkCommand, finding, stale. StaleObject relies
// on that order to set stale to true, so reordering the fields changes what those cases mean.
// Designated cases must also keep declaration order.
struct RuleCase {
  // Also becomes the test's name through the instantiation's name generator. GoogleTest then needs
  // it to be unique and made only of letters, digits and underscores.
  const char* name;
  // ornivel_b's folder, from the checkout root. It sets ornivel_b's layer and the libraries it may
  // use. When no header is given, it is also where the object's B.cpp lies.
  const char* folder;
  // What the compiler read for ornivel_b's object; "/src/" stands for the
  // checkout.
  std::vector<std::string> reads = {};
  // ornivel_b's CMake link items, used as its target's links. They may be module targets, CMake
  // targets of outside libraries, generator expressions, linker flags or options, or plain library
  // names.
  std::vector<std::string> links = {};
  // ornivel_b's link statement (it is then an executable): its flags and
  // libraries.
  std::vector<std::string> linkCommand = {};
  // A text one finding must hold; none: no finding at all.
  const char* finding = nullptr;
  // Passed as the stale flag of ornivel_b's object. The StaleObject case expects it to yield
  // "older than the files it was compiled from".
  bool stale = false;
  // The object files ornivel_b's link statement takes besides its own.
  std::vector<std::string> linkObjects = {};
  // Files of the checkout, from its root.
  std::vector<std::string> files = {};
  // The header from the checkout that ornivel_b's object compiles on its
  // own (a header check), instead of its source B.cpp.
  const char* header = nullptr;
};

// GoogleTest finds this overload through argument-dependent lookup. Failure messages then show the
// case's name instead of a dump of its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Maps a "/src/" path into the temporary checkout. Any other path is returned as it is.
std::string InCheckout(const TempDir& checkout, const std::string& path) {
  // For example, "/src/tests/support/T.h" becomes checkout.path() + "/tests/support/T.h".
  // "/usr/include/foo.h" and "/opt/prebuilt/x.o" are kept unchanged.
  return path.starts_with(kRoot) ? checkout.path() + "/" + path.substr(kRoot.size()) : path;
}

// Builds a whole build record around the case, runs the rules on it and returns their findings.
// The record holds the case's files, the fixed targets, ornivel_b's object, the objects of
// ornivel_a2, ornivel_gui and extra, and a link statement when the case gives one.
std::vector<std::string> FindingsOf(const RuleCase& c) {
  // A fresh checkout for each case. It lives until the return, so the files the case writes exist
  // while StructureFindings runs.
  TempDir checkout;
  // The files are written empty: the cases depend only on their paths and suffixes. When a case
  // lists no files, nothing but what the rules themselves create is in the checkout.
  for (const std::string& file : c.files) checkout.Write(file, "");
  StructureInput input;
  input.build.sourceDir = checkout.path();
  // The build folder lies inside the checkout. In GeneratedFileOfTheBuild,
  // "/src/build/generated/Embed.h" therefore lies under the build folder, and that case expects no
  // finding.
  input.build.buildDir = checkout.File("build");
  input.qtIncludeDir = kQt;
  // The system headers the cases read. RuntimeHeader reads vector and stdio.h and expects no
  // finding. ThreadsByTheirStandardHeader has mutex as the read that the Threads link needs.
  input.runtimeHeaders = {"/usr/include/c++/12/vector", "/usr/include/stdio.h", "/usr/include/c++/12/mutex"};
  // Each entry gives name, type, folder and links. ornivel_a2 links ornivel_c, so a module linking
  // only ornivel_a2 may read C.h. ornivel_gui links Qt6::Widgets, so its linkers reach Qt. extra
  // is an object library in "extras", outside the layers. ornivel_b turns into an executable only
  // when the case gives a link statement or link objects, since only then does it get a link.
  input.build.targets = {
      {"ornivel_a", "STATIC_LIBRARY", "platform/a", {}},
      {"ornivel_c", "STATIC_LIBRARY", "platform/c", {}},
      {"ornivel_a2", "STATIC_LIBRARY", "platform/a2", {"ornivel_c"}},
      {"ornivel_gui", "STATIC_LIBRARY", "platform/gui", {"Qt6::Widgets"}},
      {"extra", "OBJECT_LIBRARY", "extras", {}},
      {"ornivel_b", c.linkCommand.empty() && c.linkObjects.empty() ? "STATIC_LIBRARY" : "EXECUTABLE", c.folder,
       c.links},
  };
  // ornivel_b's single object: target, object file, reads, stale flag, and an empty header. The
  // header stays empty when the object compiles B.cpp.
  CompiledObject object{"ornivel_b", "CMakeFiles/ornivel_b.dir/B.cpp.o", {}, c.stale, ""};
  // A header check. Its object is named the way CMake names the interface header check objects. It
  // first reads the generated .cxx in the build folder, then the header itself.
  // HeaderCompiledOnItsOwn expects no finding for this setup. CrossingInAHeaderNamesTheHeader
  // expects the finding to name the header "(in toolkit/b/H.hpp)".
  if (c.header) {
    object.object = "CMakeFiles/ornivel_b_verify_interface_header_sets.dir/" + std::string(c.header) + ".cxx.o";
    object.header = c.header;
    object.reads.push_back(input.build.buildDir.generic_string() + "/" + c.header + ".cxx");
    object.reads.push_back(InCheckout(checkout, "/src/" + std::string(c.header)));
  } else {
    // Otherwise the object compiles B.cpp in the case's folder. That file exists only when the
    // case lists it. SourceCompiledByNoObject writes both B.cpp and Extra.cc, so only Extra.cc
    // lacks an object.
    object.reads.push_back(InCheckout(checkout, "/src/" + std::string(c.folder) + "/B.cpp"));
  }
  // The case's reads follow the compiled file, each mapped into the checkout.
  for (const std::string& read : c.reads) object.reads.push_back(InCheckout(checkout, read));
  input.build.objects.push_back(object);
  // What the other modules read: what they link.
  input.build.objects.push_back({"ornivel_a2",
                                 "CMakeFiles/ornivel_a2.dir/A2.cpp.o",
                                 {InCheckout(checkout, "/src/platform/a2/A2.cpp"),
                                  InCheckout(checkout, "/src/platform/c/C.h")},
                                 false,
                                 ""});
  // ornivel_gui reads a Qt widgets header. A module that reads Panel.h and links ornivel_gui
  // therefore reaches Qt through its links, which QtThroughALinkedModule and
  // QtThroughTheLinksOfAppCore weigh by folder.
  input.build.objects.push_back({"ornivel_gui",
                                 "CMakeFiles/ornivel_gui.dir/Panel.cpp.o",
                                 {InCheckout(checkout, "/src/platform/gui/Panel.cpp"),
                                  std::string(kQt) + "/QtWidgets/qwidget.h"},
                                 false,
                                 ""});
  // extra reads curl's header. When ornivel_b's link takes extra's object, that read counts as
  // ornivel_b's. This gives "reaches libcurl through ... (in extras/Extra.cpp)" for an engine
  // folder.
  input.build.objects.push_back({"extra",
                                 "CMakeFiles/extra.dir/Extra.cpp.o",
                                 {InCheckout(checkout, "/src/extras/Extra.cpp"),
                                  "/usr/include/x86_64-linux-gnu/curl/curl.h"},
                                 false,
                                 ""});
  // A link statement exists only for an executable ornivel_b. Its objects begin with ornivel_b's
  // own object, followed by the case's other objects. Its items are the case's flags and
  // libraries.
  if (!c.linkCommand.empty() || !c.linkObjects.empty()) {
    LinkStatement& link = input.build.links["ornivel_b"];
    link.objects.push_back(object.object);
    link.objects.insert(link.objects.end(), c.linkObjects.begin(), c.linkObjects.end());
    link.items = c.linkCommand;
  }
  return StructureFindings(input);
}

// True when any finding contains the text as a substring. The cases can therefore quote only part
// of a finding, and other findings besides it do not matter.
bool Holds(const std::vector<std::string>& findings, std::string_view text) {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const std::string& finding) { return finding.find(text) != std::string::npos; });
}

// Parameterized over RuleCase: one test for each case in the Cases suite.
class StructureRulesTest : public ::testing::TestWithParam<RuleCase> {};

// A case with no finding text fails on any finding at all. A case with a text only needs one
// finding that holds it.
TEST_P(StructureRulesTest, FindsWhatBreaksARuleAndNothingElse) {
  const RuleCase& c = GetParam();
  const std::vector<std::string> findings = FindingsOf(c);
  if (!c.finding) {
    EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
    return;
  }
  EXPECT_TRUE(Holds(findings, c.finding)) << "nothing says \"" << c.finding << "\" among "
                                          << ::testing::PrintToString(findings);
}

// Cases that leave finding as nullptr expect the rules to find nothing. Designated cases leave
// every field they skip at its default: no reads, links, link statement or files, not stale, and
// no header check.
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
        RuleCase{"QtThroughAnyQtTarget", "app/gui", {kQtString}, {"Qt6::Widgets"}, {}, nullptr},
        RuleCase{"QtHeaderInTheToolkit", "toolkit/b", {kQtString}, {}, {}, "reaches Qt through"},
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
                 "(ornivel_a), which none of its links brings"},
        RuleCase{"StaleObject", "toolkit/b", {}, {}, {}, "older than the files it was compiled from", true},
        // Qt is seen only by the GUI modules and the program's own folder;
        // the tool's modules reach it through the GUI modules they link.
        RuleCase{"QtHeaderInAppCore", "app/core", {kQtString}, {"Qt6::Widgets"}, {}, "reaches Qt through"},
        RuleCase{"QtThroughTheLinksOfAppCore", "app/core", {"/src/platform/gui/Panel.h"}, {"ornivel_gui"}, {},
                 nullptr},
        RuleCase{"QtInTheProgramsFolder", "app", {kQtString}, {"Qt6::Widgets"}, {}, nullptr},
        // Libraries named by linker flags and options, in CMake's links and
        // in the link statement.
        RuleCase{"LibraryInALinkerFlag", "engine/packer", {}, {"-Wl,--no-as-needed,-lcurl"}, {},
                 "links libcurl (-Wl,--no-as-needed,-lcurl), which its folder may not use"},
        RuleCase{"LibraryInALinkerOption", "engine/packer", {}, {"LINKER:--no-as-needed,-lcurl"}, {},
                 "links libcurl (LINKER:--no-as-needed,-lcurl), which its folder may not use"},
        RuleCase{"LibraryInAShellOption", "engine/packer", {}, {"SHELL:-Xlinker -lcurl"}, {},
                 "links libcurl (SHELL:-Xlinker -lcurl), which its folder may not use"},
        RuleCase{"LibraryFileInALinkerFlag", "engine/packer", {}, {"-Wl,/usr/lib/x86_64-linux-gnu/libcurl.so.4"}, {},
                 "links libcurl"},
        RuleCase{"LibraryByItsPlainName", "engine/packer", {}, {"curl"}, {}, "links libcurl (curl)"},
        RuleCase{"LibraryFileByItsName", "engine/packer", {}, {"-l:libcurl.so.4"}, {}, "links libcurl"},
        RuleCase{"UnknownLibraryInALinkerFlag", "toolkit/b", {}, {"-Wl,--library=foo"}, {},
                 "links -Wl,--library=foo, a library the structure table does not know"},
        RuleCase{"FlagsOfNoLibrary", "toolkit/b", {}, {"-Wl,--as-needed", "LINKER:-z,defs", "-pthread"}, {}, nullptr},
        RuleCase{"LinkedModuleInALinkLibraryExpression", "toolkit/b", {"/src/platform/a/A.h"},
                 {"$<LINK_LIBRARY:WHOLE_ARCHIVE,ornivel_a>"}, {}, nullptr},
        RuleCase{"LinkFlagNoLinkBrings", "tests/b", {}, {}, {"-Wl,--no-as-needed,-lcurl"},
                 "names -Wl,--no-as-needed,-lcurl (libcurl), which none of its links brings"},
        RuleCase{"LinkFlagOfALinkedLibrary", "tests/b", {}, {"CURL::libcurl"}, {"-Wl,--no-as-needed,-lcurl"}, nullptr},
        // The objects a link takes: those of the layers' targets only, and
        // what the compiler read for them counts as the module's.
        RuleCase{.name = "ObjectsOfATargetOutsideTheLayers",
                 .folder = "engine/packer",
                 .finding = "takes the objects of extra (extras), which lies outside the library layers",
                 .linkObjects = {"CMakeFiles/extra.dir/Extra.cpp.o"}},
        RuleCase{.name = "ReadsOfTheObjectsALinkTakes",
                 .folder = "engine/packer",
                 .finding = "reaches libcurl through /usr/include/x86_64-linux-gnu/curl/curl.h (in extras/Extra.cpp)",
                 .linkObjects = {"CMakeFiles/extra.dir/Extra.cpp.o"}},
        RuleCase{.name = "ObjectOfNoTarget",
                 .folder = "engine/packer",
                 .finding = "takes /opt/prebuilt/x.o, an object of no target of the build",
                 .linkObjects = {"/opt/prebuilt/x.o"}},
        // Every source and header of the layers in a module's folder, and
        // compiled: a header on its own.
        RuleCase{.name = "HeaderCompiledOnItsOwn",
                 .folder = "toolkit/b",
                 .files = {"toolkit/b/H.h"},
                 .header = "toolkit/b/H.h"},
        RuleCase{.name = "HeaderCompiledByNoObject",
                 .folder = "toolkit/b",
                 .finding = "toolkit/b/Other.inc is compiled on its own by no object of ornivel_b",
                 .files = {"toolkit/b/Other.inc"}},
        RuleCase{.name = "SourceCompiledByNoObject",
                 .folder = "toolkit/b",
                 .finding = "toolkit/b/Extra.cc is compiled by no object of the build",
                 .files = {"toolkit/b/B.cpp", "toolkit/b/Extra.cc"}},
        RuleCase{.name = "HeaderInNoModulesFolder",
                 .folder = "toolkit/b",
                 .finding = "engine/Widgets.h lies in no module's folder",
                 .files = {"engine/Widgets.h"}},
        RuleCase{.name = "FilesOfNoSourceSuffix",
                 .folder = "toolkit/b",
                 .files = {"engine/CMakeLists.txt", "toolkit/b/notes.md"}},
        RuleCase{.name = "CrossingInAHeaderNamesTheHeader",
                 .folder = "toolkit/b",
                 .reads = {"/src/engine/x/X.h"},
                 .links = {},
                 .linkCommand = {},
                 .finding = "reads engine/x/X.h (in toolkit/b/H.hpp), a header of a layer above toolkit",
                 .files = {"toolkit/b/H.hpp"},
                 .header = "toolkit/b/H.hpp"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// One read of a module in a folder: whether it crosses a layer or reaches
// Qt where Qt may not be seen. The module links Qt where it may, so the
// Qt cases show the folder rule alone.
struct LayerReadCase {
  // Also the test's name, so it carries the same naming limits as RuleCase's name.
  const char* name;
  const char* folder;
  // The single path the module's object reads, with "/src/" standing for the checkout as in
  // RuleCase.
  std::string read;
  // Whether the read should count as a layer crossing, a read outside the layers, or Qt reached
  // where it may not be seen.
  bool crosses;
};

// Prints only the case's name in GoogleTest messages, as for RuleCase.
void PrintTo(const LayerReadCase& c, std::ostream* os) { *os << c.name; }

class LayerReadTest : public ::testing::TestWithParam<LayerReadCase> {};

TEST_P(LayerReadTest, TellsACrossingReadFromAnAllowedOne) {
  const LayerReadCase& c = GetParam();
  // Reads under Qt's folder get a Qt6::Widgets link. A missing link is then not what is found, and
  // a "reaches Qt" finding comes from the folder rule alone.
  const bool qt = c.read.starts_with(kQt);
  const std::vector<std::string> links = qt ? std::vector<std::string>{"Qt6::Widgets"} : std::vector<std::string>{};
  // A RuleCase with the read and links, and no expected text. The finding check that FindingsOf's
  // callers would make is replaced by the three texts below.
  const RuleCase rule{c.name, c.folder, {c.read}, links, {}, nullptr};
  const std::vector<std::string> findings = FindingsOf(rule);
  // Only these three texts count, so other findings are ignored. For example,
  // PlatformReadsPlatform reads A.h without linking ornivel_a and draws a read-without-link
  // finding, yet crosses stays false.
  const bool crosses = Holds(findings, "a header of a layer above") || Holds(findings, "outside the library layers") ||
                       Holds(findings, "reaches Qt");
  EXPECT_EQ(crosses, c.crosses) << ::testing::PrintToString(findings);
}

// Layer order is platform < toolkit < engine < app. QtInAFolderBelowTheGui shows that allowing
// platform/gui does not allow platform/gui/extra.
INSTANTIATE_TEST_SUITE_P(
    Reads, LayerReadTest,
    ::testing::Values(LayerReadCase{"PlatformReadsToolkit", "platform/text", "/src/toolkit/text/Text.h", true},
                      LayerReadCase{"PlatformReadsEngine", "platform/stream", "/src/engine/json/JSON.h", true},
                      LayerReadCase{"PlatformReadsApp", "platform/gui", "/src/app/gui/AutoMenu.h", true},
                      LayerReadCase{"PlatformReadsPlatform", "platform/gui", "/src/platform/a/A.h", false},
                      LayerReadCase{"ToolkitReadsEngine", "toolkit/image", "/src/engine/build/TAtlas.h", true},
                      LayerReadCase{"ToolkitReadsApp", "toolkit/xml", "/src/app/project/P.h", true},
                      LayerReadCase{"ToolkitReadsPlatform", "toolkit/xml", "/src/platform/a/A.h", false},
                      LayerReadCase{"EngineReadsApp", "engine/build", "/src/app/core/AppState.h", true},
                      LayerReadCase{"EngineReadsToolkit", "engine/build", "/src/toolkit/imageinfo/ImageInfo.h", false},
                      LayerReadCase{"AppReadsEveryLayer", "app/core", "/src/engine/build/MakePipeline.h", false},
                      LayerReadCase{"LayerReadsTests", "engine/build", "/src/tests/support/TempDir.h", true},
                      LayerReadCase{"LayerReadsAFolderOutsideTheLayers", "engine/packer", "/src/extras/Extra.h", true},
                      LayerReadCase{"QtInToolkit", "toolkit/callbacks", std::string(kQt) + "/QtCore/qtimer.h", true},
                      LayerReadCase{"QtInEngine", "engine/packer", std::string(kQt) + "/QtWidgets/qtwidgetsglobal.h",
                                    true},
                      LayerReadCase{"QtInPlatformText", "platform/text", std::string(kQt) + "/QtCore/qglobal.h", true},
                      LayerReadCase{"QtInAppCore", "app/core", kQtString, true},
                      LayerReadCase{"QtInAppProject", "app/project", kQtString, true},
                      LayerReadCase{"QtInAFolderBelowTheGui", "platform/gui/extra", kQtString, true},
                      LayerReadCase{"QtInPlatformGui", "platform/gui", kQtString, false},
                      LayerReadCase{"QtInPlatformDialogs", "platform/dialogs", kQtString, false},
                      LayerReadCase{"QtInAppGui", "app/gui", kQtString, false},
                      LayerReadCase{"QtInTheProgram", "app", kQtString, false},
                      LayerReadCase{"StandardHeader", "engine/packer", "/usr/include/c++/12/vector", false}),
    [](const ::testing::TestParamInfo<LayerReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel::test
