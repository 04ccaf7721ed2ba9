// Every layer includes only what lies below it: platform/ nothing of the
// toolkit, the engine or the application; toolkit/ nothing of the engine or
// the application; engine/ nothing of the application; no layer anything of
// the checkout outside the four layers (tests, benchmarks). Qt's headers are
// included only in platform/gui, app/gui and app/main.cpp, so the toolkit
// and the engine build and test without Qt. A crossing include still
// compiles (every include is rooted at the checkout), so the sources are read
// here, each include resolved to the file the compiler takes
// (SourceIncludes.h), and each crossing is named by its file and line.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layering/SourceIncludes.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {
namespace {

// The layers from the bottom up; a layer may include its own and those
// before it.
constexpr std::array<std::string_view, 4> kLayers = {"platform", "toolkit", "engine", "app"};

// The rank of the layer a path from the checkout lies in; none outside the
// layers.
std::optional<std::size_t> LayerOf(std::string_view path) {
  const std::string_view first = path.substr(0, path.find('/'));
  for (std::size_t rank = 0; rank < kLayers.size(); ++rank) {
    if (first == kLayers[rank] && first.size() < path.size()) return rank;
  }
  return std::nullopt;
}

bool MayIncludeQt(std::string_view file) {
  return file.starts_with("platform/gui/") || file.starts_with("app/gui/") || file == "app/main.cpp";
}

// Why an include of file (a path from the checkout, such as
// "engine/json/JSONValue.h") crosses a layer; none when it does not.
std::optional<std::string> Crossing(std::string_view file, const ResolvedInclude& include) {
  const std::optional<std::size_t> layer = LayerOf(file);
  if (!layer) return std::nullopt;
  switch (include.kind) {
    case ResolvedInclude::Kind::Project: {
      const std::optional<std::size_t> target = LayerOf(include.path);
      if (!target) return "includes " + include.path + ", which lies outside the library layers";
      if (*target > *layer) {
        return "includes " + include.path + ", a header of a layer above " + std::string(kLayers[*layer]);
      }
      return std::nullopt;
    }
    case ResolvedInclude::Kind::Qt:
      if (!MayIncludeQt(file)) return "includes the Qt header " + include.path;
      return std::nullopt;
    case ResolvedInclude::Kind::Outside:
      return std::nullopt;
  }
  return std::nullopt;
}

// Every crossing of the layers below root, as "file:line: text (reason)".
std::vector<std::string> Crossings(const IncludeResolver& resolver) {
  std::vector<std::string> found;
  for (const std::string_view layer : kLayers) {
    for (const std::string& file : SourcesBelow(resolver.root(), layer, true)) {
      for (const SourceInclude& include : IncludesOf(resolver, file)) {
        if (const std::optional<std::string> crossing = Crossing(file, include.resolved)) {
          found.push_back(file + ":" + std::to_string(include.line) + ": " + include.text + " (" + *crossing + ")");
        }
      }
    }
  }
  return found;
}

// A small checkout and Qt install folder: the headers the cases include,
// each where the real ones lie.
class FixtureTree {
 public:
  FixtureTree() {
    for (const char* header :
         {"platform/events/EventChain.h", "platform/text/TextConvert.h", "toolkit/text/Text.h",
          "toolkit/image/ImageInfo.h", "engine/json/JSON.h", "engine/build/TAtlas.h", "engine/build/MakePipeline.h",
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

  // The crossings once file holds the one line.
  std::vector<std::string> CrossingsWith(std::string_view file, std::string_view line) const {
    folder_.Write("src/" + std::string(file), std::string(line) + "\n");
    return Crossings(IncludeResolver(folder_.File("src"), folder_.File("qt")));
  }

 private:
  TempDir folder_;
};

struct CrossingCase {
  const char* name;
  const char* file;
  const char* line;
  bool crosses;
};

class CrossingTest : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(CrossingTest, TellsACrossingIncludeFromAnAllowedOne) {
  const CrossingCase& c = GetParam();
  const std::vector<std::string> crossings = FixtureTree().CrossingsWith(c.file, c.line);
  ASSERT_LE(crossings.size(), 1u);
  EXPECT_EQ(!crossings.empty(), c.crosses) << c.file << ": " << c.line;
  if (!crossings.empty()) {
    EXPECT_TRUE(crossings[0].starts_with(std::string(c.file) + ":1: ")) << crossings[0];
  }
}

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
        CrossingCase{"EngineIncludesToolkit", "engine/build/X.cpp", "#include \"toolkit/image/ImageInfo.h\"", false},
        CrossingCase{"AppIncludesEveryLayer", "app/core/X.cpp", "#include \"engine/build/MakePipeline.h\"", false},
        CrossingCase{"LayerIncludesTests", "engine/build/X.cpp", "#include \"tests/support/TempDir.h\"", true},
        CrossingCase{"SpacesAroundTheHash", "engine/json/X.h", "  #  include \"app/core/AppState.h\"", true},
        CrossingCase{"AngleBracketsToo", "toolkit/png/X.h", "#include <engine/packer/QuorPacker.h>", true},
        CrossingCase{"RelativeIncludeUpALayer", "toolkit/json/X.cpp", "#include \"../../engine/json/JSON.h\"", true},
        CrossingCase{"RelativeIncludeWithinTheLayer", "toolkit/image/X.cpp", "#include \"../text/Text.h\"", false},
        CrossingCase{"RelativeIncludeDown", "app/core/X.cpp", "#include \"../../engine/json/JSON.h\"", false},
        CrossingCase{"SameFolderHeaderStartingWithQ", "engine/packer/X.cpp", "#include \"QuorPackerRect.h\"", false},
        CrossingCase{"NotAnInclude", "platform/text/X.h", "// see toolkit/text/Text.h", false},
        CrossingCase{"QtInToolkit", "toolkit/callbacks/X.cpp", "#include <QTimer>", true},
        CrossingCase{"QtModuleHeaderInEngine", "engine/packer/X.cpp", "#include <qtwidgetsglobal.h>", true},
        CrossingCase{"QtInAppCore", "app/core/X.cpp", "#include <QString>", true},
        CrossingCase{"LowerCaseQtHeaderInAppCore", "app/core/X.cpp", "#include <qstring.h>", true},
        CrossingCase{"QtHeaderByModuleFolder", "engine/json/X.cpp", "#include <QtCore/QString>", true},
        CrossingCase{"QuotedQtHeader", "toolkit/xml/X.cpp", "#include \"QString\"", true},
        CrossingCase{"QtInPlatformText", "platform/text/X.cpp", "#include <QtGlobal>", true},
        CrossingCase{"QtInPlatformGui", "platform/gui/X.cpp", "#include <QWidget>", false},
        CrossingCase{"QtInAppGui", "app/gui/X.cpp", "#include <QMenu>", false},
        CrossingCase{"QtInMain", "app/main.cpp", "#include <QCoreApplication>", false},
        CrossingCase{"StandardHeader", "engine/packer/X.cpp", "#include <queue>", false}),
    [](const ::testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.name); });

TEST(Layers, NoSourceFileIncludesAcrossALayer) {
  const IncludeResolver resolver(ORNIVEL_SOURCE_DIR, ORNIVEL_QT_INCLUDE_DIR);
  for (const std::string_view layer : kLayers) {
    EXPECT_FALSE(SourcesBelow(resolver.root(), layer, true).empty()) << "no sources under " << layer;
  }
  for (const std::string& crossing : Crossings(resolver)) ADD_FAILURE() << crossing;
  if (!resolver.KnowsQt()) GTEST_SKIP() << "Qt's include folder was not found: Qt headers were not checked";
}

}  // namespace
}  // namespace ornivel::test
