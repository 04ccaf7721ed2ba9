// Every layer includes only what lies below it: platform/ nothing of the
// toolkit, the engine or the application; toolkit/ nothing of the engine or
// the application; engine/ nothing of the application. Qt's headers are
// included only in platform/gui, app/gui and app/main.cpp, so the toolkit
// and the engine build and test without Qt. A crossing include still
// compiles (every include is rooted at the checkout), so the sources are read
// here and each crossing is named by its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {
namespace {

// The header an include line names, without its quotes or angle brackets;
// none for any other line. Spaces may stand around the "#".
std::optional<std::string> IncludedHeader(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  constexpr std::string_view kInclude = "include";
  if (at == std::string_view::npos || line.substr(at, kInclude.size()) != kInclude) return std::nullopt;
  at = line.find_first_not_of(" \t", at + kInclude.size());
  if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) return std::nullopt;
  const char close = line[at] == '"' ? '"' : '>';
  const std::size_t end = line.find(close, at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(at + 1, end - at - 1));
}

// The layers above each layer: a file of the layer includes none of their
// headers.
struct LayerRule {
  std::string_view layer;
  std::vector<std::string_view> above;
};

const std::vector<LayerRule>& LayerRules() {
  static const std::vector<LayerRule> rules = {
      {"platform/", {"toolkit/", "engine/", "app/"}},
      {"toolkit/", {"engine/", "app/"}},
      {"engine/", {"app/"}},
      {"app/", {}},
  };
  return rules;
}

bool IsQtHeader(std::string_view header) { return header.starts_with("Q") || header.starts_with("qt"); }

bool MayIncludeQt(std::string_view file) {
  return file.starts_with("platform/gui/") || file.starts_with("app/gui/") || file == "app/main.cpp";
}

// Why the line of file (a path from the checkout, such as
// "engine/json/JSONValue.h") crosses a layer; none when it does not.
std::optional<std::string> Crossing(std::string_view file, std::string_view line) {
  const std::optional<std::string> header = IncludedHeader(line);
  if (!header) return std::nullopt;
  for (const LayerRule& rule : LayerRules()) {
    if (!file.starts_with(rule.layer)) continue;
    for (const std::string_view above : rule.above) {
      if (header->starts_with(above)) {
        return "includes " + *header + ", a header of a layer above " + std::string(rule.layer);
      }
    }
  }
  if (IsQtHeader(*header) && !MayIncludeQt(file)) return "includes the Qt header " + *header;
  return std::nullopt;
}

struct CrossingCase {
  const char* name;
  const char* file;
  const char* line;
  bool crosses;
};

class CrossingTest : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(CrossingTest, TellsACrossingIncludeFromAnAllowedOne) {
  const CrossingCase& c = GetParam();
  EXPECT_EQ(Crossing(c.file, c.line).has_value(), c.crosses) << c.file << ": " << c.line;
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
        CrossingCase{"SpacesAroundTheHash", "engine/json/X.h", "  #  include \"app/core/AppState.h\"", true},
        CrossingCase{"AngleBracketsToo", "toolkit/png/X.h", "#include <engine/packer/QuorPacker.h>", true},
        CrossingCase{"NotAnInclude", "platform/text/X.h", "// see toolkit/text/Text.h", false},
        CrossingCase{"QtInToolkit", "toolkit/callbacks/X.cpp", "#include <QTimer>", true},
        CrossingCase{"QtModuleHeaderInEngine", "engine/packer/X.cpp", "#include <qtwidgetsglobal.h>", true},
        CrossingCase{"QtInAppCore", "app/core/X.cpp", "#include <QString>", true},
        CrossingCase{"QtInPlatformText", "platform/text/X.cpp", "#include <QtGlobal>", true},
        CrossingCase{"QtInPlatformGui", "platform/gui/X.cpp", "#include <QWidget>", false},
        CrossingCase{"QtInAppGui", "app/gui/X.cpp", "#include <QMenu>", false},
        CrossingCase{"QtInMain", "app/main.cpp", "#include <QCoreApplication>", false},
        CrossingCase{"StandardHeader", "engine/packer/X.cpp", "#include <queue>", false}),
    [](const ::testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.name); });

TEST(Layers, NoSourceFileIncludesAcrossALayer) {
  const std::filesystem::path root = ORNIVEL_SOURCE_DIR;
  for (const LayerRule& rule : LayerRules()) {
    const std::filesystem::path folder = root / rule.layer;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      ++files;
      const std::string file = entry.path().lexically_relative(root).generic_string();
      std::ifstream source(entry.path());
      std::string line;
      for (int number = 1; std::getline(source, line); ++number) {
        if (const std::optional<std::string> crossing = Crossing(file, line)) {
          ADD_FAILURE() << file << ":" << number << ": " << line << " (" << *crossing << ")";
        }
      }
    }
    EXPECT_GT(files, 0) << "no sources under " << folder.string();
  }
}

}  // namespace
}  // namespace ornivel
