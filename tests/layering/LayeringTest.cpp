// The layer rules on files read as text, as the structure tests read the
// files no object of the build read: one file of a small checkout holds one
// line, and the findings tell whether it crosses a layer (a header of a
// layer above, one outside the layers, Qt outside the GUI folders, an
// include that names no header).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layering/SourceIncludes.h"
#include "tests/layering/StructureRules.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {
namespace {

// Only findings whose text holds one of these four reasons count; any other finding is ignored by
// the cases.
bool IsCrossing(const std::string& finding) {
  for (const std::string_view reason : {"a header of a layer above", "outside the library layers", "reaches Qt",
                                        "names no header"}) {
    if (finding.find(reason) != std::string::npos) return true;
  }
  return false;
}

// A small checkout and Qt install folder: the headers the cases include,
// each where the real ones lie.
class FixtureTree {
 public:
  FixtureTree() {
    for (const char* header :
         {"platform/events/EventChain.h", "platform/text/TextConvert.h", "toolkit/text/Text.h",
          "toolkit/imageinfo/ImageInfo.h", "engine/json/JSON.h", "engine/build/TAtlas.h", "engine/build/MakePipeline.h",
          "engine/packer/QuorPacker.h", "engine/packer/QuorPackerRect.h", "app/gui/AutoMenu.h",
          "app/core/AppState.h", "app/project/P.h", "tests/support/TempDir.h"}) {
      folder_.Write(std::string("src/") + header, "#pragma once\n");
    }
    for (const char* header : {"QtCore/QString", "QtCore/qstring.h", "QtCore/QtGlobal", "QtCore/QTimer",
                               "QtCore/QCoreApplication", "QtWidgets/QWidget", "QtWidgets/QMenu",
                               "QtWidgets/qtwidgetsglobal.h"}) {
      folder_.Write(std::string("qt/") + header, "#pragma once\n");
    }
  }

  // The crossings once file holds the text, the file's folder a module of
  // its own.
  std::vector<std::string> CrossingsWith(std::string_view file, std::string_view text) const {
    // One line per case, ended by a newline; a text with embedded newlines, as in the splice and
    // macro cases, gives several.
    folder_.Write("src/" + std::string(file), std::string(text) + "\n");
    StructureInput input;
    input.build.sourceDir = folder_.File("src");
    input.build.buildDir = folder_.File("build");
    // A single INTERFACE_LIBRARY target whose folder is the case file's own, so only that file is
    // judged as a module's file.
    input.build.targets.push_back({"module", "INTERFACE_LIBRARY", FolderOf(file), {}});
    input.qtIncludeDir = folder_.File("qt");
    std::vector<std::string> crossings = StructureFindings(input);
    crossings.erase(std::remove_if(crossings.begin(), crossings.end(), [](const std::string& f) { return !IsCrossing(f); }),
                    crossings.end());
    return crossings;
  }

 private:
  TempDir folder_;
};

struct CrossingCase {
  const char* name;
  const char* file;
  const char* text;
  bool crosses;
};

class CrossingTest : public ::testing::TestWithParam<CrossingCase> {};

// A fresh FixtureTree per case, so no case sees the file another case wrote.
TEST_P(CrossingTest, TellsACrossingIncludeFromAnAllowedOne) {
  const CrossingCase& c = GetParam();
  const std::vector<std::string> crossings = FixtureTree().CrossingsWith(c.file, c.text);
  EXPECT_EQ(!crossings.empty(), c.crosses) << c.file << ": " << c.text << "\n" << ::testing::PrintToString(crossings);
  for (const std::string& crossing : crossings) {
    // Every crossing must name the case's file followed by a colon, so a finding about a fixture
    // header would fail here.
    EXPECT_NE(crossing.find(std::string(c.file) + ":"), std::string::npos) << crossing;
  }
}

// The case name becomes the test name through the generator below, so names must be unique and
// valid identifiers. The texts cover spacing around the hash, angle brackets, relative paths,
// comments, backslash-newline splices, macro-computed includes and Qt headers by folder.
INSTANTIATE_TEST_SUITE_P(
    Lines, CrossingTest,
    ::testing::Values(
        CrossingCase{"PlatformIncludesToolkit", "platform/text/X.h", "#include \"toolkit/text/Text.h\"", true},
        CrossingCase{"PlatformIncludesEngine", "platform/stream/X.cpp", "#include \"engine/json/JSON.h\"", true},
        CrossingCase{"PlatformIncludesApp", "platform/gui/X.cpp", "#include \"app/gui/AutoMenu.h\"", true},
        CrossingCase{"PlatformIncludesPlatform", "platform/gui/X.cpp", "#include \"platform/events/EventChain.h\"",
                     false},
        CrossingCase{"ToolkitIncludesEngine", "toolkit/image/X.cpp", "#include \"engine/build/TAtlas.h\"", true},
        CrossingCase{"ToolkitIncludesApp", "toolkit/xml/X.h", "#include \"app/project/P.h\"", true},
        CrossingCase{"ToolkitIncludesPlatform", "toolkit/xml/X.h", "#include \"platform/text/TextConvert.h\"", false},
        CrossingCase{"EngineIncludesApp", "engine/build/X.cpp", "#include \"app/core/AppState.h\"", true},
        CrossingCase{"EngineIncludesToolkit", "engine/build/X.cpp", "#include \"toolkit/imageinfo/ImageInfo.h\"", false},
        CrossingCase{"AppIncludesEveryLayer", "app/core/X.cpp", "#include \"engine/build/MakePipeline.h\"", false},
        CrossingCase{"LayerIncludesTests", "engine/build/X.cpp", "#include \"tests/support/TempDir.h\"", true},
        CrossingCase{"SpacesAroundTheHash", "engine/json/X.h", "  #  include \"app/core/AppState.h\"", true},
        CrossingCase{"AngleBracketsToo", "toolkit/png/X.h", "#include <engine/packer/QuorPacker.h>", true},
        CrossingCase{"RelativeIncludeUpALayer", "toolkit/json/X.cpp", "#include \"../../engine/json/JSON.h\"", true},
        CrossingCase{"RelativeIncludeWithinTheLayer", "toolkit/image/X.cpp", "#include \"../text/Text.h\"", false},
        CrossingCase{"RelativeIncludeDown", "app/core/X.cpp", "#include \"../../engine/json/JSON.h\"", false},
        CrossingCase{"SameFolderHeaderStartingWithQ", "engine/packer/X.cpp", "#include \"QuorPackerRect.h\"", false},
        CrossingCase{"NotAnInclude", "platform/text/X.h", "// see toolkit/text/Text.h", false},
        CrossingCase{"IncludeInALineComment", "platform/text/X.h", "// #include \"toolkit/text/Text.h\"", false},
        CrossingCase{"IncludeInABlockComment", "platform/text/X.h", "/* #include \"toolkit/text/Text.h\" */", false},
        CrossingCase{"SplicedInclude", "toolkit/colour/X.cpp", "#include \\\n\"engine/json/JSON.h\"", true},
        CrossingCase{"SplicedDirective", "toolkit/colour/X.cpp", "#inc\\\nlude \"engine/json/JSON.h\"", true},
        CrossingCase{"LineCommentGoesOnOverASplice", "toolkit/colour/X.cpp", "// note \\\n#include \"engine/json/JSON.h\"",
                     false},
        CrossingCase{"ComputedInclude", "toolkit/colour/X.cpp", "#define H \"engine/json/JSON.h\"\n#include H", true},
        CrossingCase{"ComputedIncludeThroughTwoMacros", "toolkit/colour/X.cpp",
                     "#define J <engine/json/JSON.h>\n#define H J\n#include H", true},
        CrossingCase{"ComputedIncludeOfNoName", "toolkit/colour/X.cpp", "#include SOMEWHERE", true},
        CrossingCase{"UpwardIncludeInHpp", "toolkit/colour/X.hpp", "#include \"engine/json/JSON.h\"", true},
        CrossingCase{"UpwardIncludeInInc", "platform/text/X.inc", "#include \"app/core/AppState.h\"", true},
        CrossingCase{"UpwardIncludeInIpp", "toolkit/text/X.ipp", "#include \"engine/build/TAtlas.h\"", true},
        CrossingCase{"QtInToolkit", "toolkit/callbacks/X.cpp", "#include <QTimer>", true},
        CrossingCase{"QtModuleHeaderInEngine", "engine/packer/X.cpp", "#include <qtwidgetsglobal.h>", true},
        CrossingCase{"QtInAppCore", "app/core/X.cpp", "#include <QString>", false},
        CrossingCase{"QtHeaderByModuleFolder", "engine/json/X.cpp", "#include <QtCore/QString>", true},
        CrossingCase{"QuotedQtHeader", "toolkit/xml/X.cpp", "#include \"QString\"", true},
        CrossingCase{"QtInPlatformText", "platform/text/X.cpp", "#include <QtGlobal>", true},
        CrossingCase{"QtInPlatformGui", "platform/gui/X.cpp", "#include <QWidget>", false},
        CrossingCase{"QtInPlatformDialogs", "platform/dialogs/X.cpp", "#include <QWidget>", false},
        CrossingCase{"QtInAppGui", "app/gui/X.cpp", "#include <QMenu>", false},
        CrossingCase{"StandardHeader", "engine/packer/X.cpp", "#include <queue>", false}),
    [](const ::testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel::test
