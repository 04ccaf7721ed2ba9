// The structure rules (StructureRules.h) on this very build, and on small
// trees built here of each shape that once slipped past a reading of the
// source text: each must be caught, and the clean tree must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/layering/BuildRecord.h"
#include "tests/layering/StructureRules.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {
namespace {

namespace fs = std::filesystem;

const bool kNinjaBuild = std::string_view(ORNIVEL_GENERATOR) == "Ninja";

std::optional<BuildRecord> ReadBuild(const fs::path& source, const fs::path& build, std::string& error) {
  return ReadBuildRecord(source, build, ORNIVEL_MAKE_PROGRAM, error);
}

// The runtime's headers: what the compiler read for StandardHeaders.cpp.
std::set<std::string> RuntimeHeadersOf(const BuildRecord& build) {
  for (const CompiledObject& object : build.objects) {
    if (!object.reads.empty() && object.reads.front().ends_with("tests/layering/StandardHeaders.cpp")) {
      return {object.reads.begin(), object.reads.end()};
    }
  }
  return {};
}

const std::set<std::string>& RuntimeHeaders() {
  static const std::set<std::string> headers = [] {
    std::string error;
    const std::optional<BuildRecord> build = ReadBuild(ORNIVEL_SOURCE_DIR, ORNIVEL_BUILD_DIR, error);
    return build ? RuntimeHeadersOf(*build) : std::set<std::string>();
  }();
  return headers;
}

TEST(Structure, ThisBuildKeepsEveryRule) {
  if (!kNinjaBuild) GTEST_SKIP() << "the structure is read from a Ninja build; this one is " << ORNIVEL_GENERATOR;
  std::string error;
  const std::optional<BuildRecord> build = ReadBuild(ORNIVEL_SOURCE_DIR, ORNIVEL_BUILD_DIR, error);
  ASSERT_TRUE(build) << error;
  StructureInput input{*build, ORNIVEL_QT_INCLUDE_DIR, RuntimeHeadersOf(*build)};
  ASSERT_FALSE(input.runtimeHeaders.empty()) << "StandardHeaders.cpp was not compiled";
  for (const ModuleWithout& without : ModulesWithout()) {
    EXPECT_TRUE(std::any_of(build->targets.begin(), build->targets.end(),
                            [&](const BuildTarget& target) { return target.name == without.target; }))
        << without.target << " is not among the targets";
  }
  for (const std::string& finding : StructureFindings(input)) ADD_FAILURE() << finding;
}

// One faulty shape: files written over the clean tree, and a text that one
// of the findings must hold.
struct Shape {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;
  const char* caught;
  bool needsQt = false;
};

const char* const kColour =
    "#include \"toolkit/colour/Colour.h\"\n\n#include \"platform/text/Text.h\"\n\n"
    "int ColourOf(const char* name) { return TextLength(name) * 0x010101; }\n";

std::string WithLines(const char* base, const char* lines) { return std::string(lines) + base; }

const std::vector<Shape>& Shapes() {
  static const std::string computed = WithLines(kColour, "#define H \"engine/json/JSON.h\"\n#include H\n");
  static const std::string spliced = WithLines(kColour, "#include \\\n\"engine/json/JSON.h\"\n");
  static const std::string withInc = WithLines(kColour, "#include \"toolkit/colour/Table.inc\"\n");
  static const std::string withPanel = WithLines(kColour, "#include \"platform/gui/Panel.h\"\n");
  static const std::vector<Shape> shapes = {
      {"Clean", {}, nullptr},
      {"ComputedInclude", {{"toolkit/colour/Colour.cpp", computed.c_str()}}, "engine/json/JSON.h"},
      {"LineSplicedInclude", {{"toolkit/colour/Colour.cpp", spliced.c_str()}}, "engine/json/JSON.h"},
      {"UpwardIncludeInAHeaderNoObjectReads",
       {{"toolkit/colour/Detail.hpp", "#pragma once\n#include \"engine/json/JSON.h\"\n"}},
       "toolkit/colour/Detail.hpp:2"},
      {"UpwardIncludeInAnIncludedIncFile",
       {{"toolkit/colour/Table.inc", "#include \"engine/json/JSON.h\"\n"},
        {"toolkit/colour/Colour.cpp", withInc.c_str()}},
       "engine/json/JSON.h"},
      {"JpegHeaderInThePacker",
       {{"engine/packer/Extra.cpp", "#include <cstddef>\n#include <cstdio>\n\n#include <jpeglib.h>\n"}},
       "of libjpeg but does not link it"},
      {"GoogleTestHeaderInThePacker", {{"engine/packer/Extra.cpp", "#include <gtest/gtest.h>\n"}},
       "reaches GoogleTest"},
      {"ToolkitHeaderBringsQt",
       {{"toolkit/colour/Colour.cpp", withPanel.c_str()},
        {"Shape.cmake", "target_link_libraries(ornivel_toolkit_colour PUBLIC ornivel_platform_gui)\n"}},
       "ornivel_toolkit_colour (toolkit/colour) reaches Qt",
       true},
      {"LinksWrittenOutsideTheModuleHelper",
       {{"Shape.cmake", "target_link_libraries(ornivel_engine_packer PUBLIC FreeImage::FreeImage CURL::libcurl)\n"}},
       "ornivel_engine_packer reaches libcurl, a library of a job it does not do"},
  };
  return shapes;
}

struct ShapeResult {
  std::string log;
  std::optional<std::vector<std::string>> findings;
};

// Copies the clean tree, writes the shape over it, configures and builds it
// and reads the build with the rules.
ShapeResult BuildShape(const Shape& shape, const fs::path& folder) {
  const fs::path source = folder / "tree";
  const fs::path build = folder / "build";
  fs::create_directories(folder);
  fs::copy(fs::path(ORNIVEL_SOURCE_DIR) / "tests/layering/fixtures/base", source, fs::copy_options::recursive);
  for (const auto& [file, text] : shape.files) {
    fs::create_directories((source / file).parent_path());
    std::ofstream(source / file, std::ios::binary) << text;
  }
  const std::string log = (folder / "log.txt").string();
  // Only the shape that needs Qt looks for it: the look takes longer than
  // the rest of the configuration.
  const std::string withQt = shape.needsQt ? "ON" : "OFF";
  const std::string configure = std::string("'") + ORNIVEL_CMAKE_COMMAND + "' -S '" + source.string() + "' -B '" +
                                build.string() + "' -G Ninja -DCMAKE_MAKE_PROGRAM='" + ORNIVEL_MAKE_PROGRAM +
                                "' -DCMAKE_CXX_COMPILER='" + ORNIVEL_CXX_COMPILER + "' -DORNIVEL_CMAKE_DIR='" +
                                ORNIVEL_SOURCE_DIR + "/cmake' -DWITH_QT=" + withQt + " -DQt6_DIR='" + ORNIVEL_QT_DIR +
                                "' > '" + log + "' 2>&1";
  const std::string compile = std::string("'") + ORNIVEL_CMAKE_COMMAND + "' --build '" + build.string() +
                              "' -- -j2 >> '" + log + "' 2>&1";
  ShapeResult result;
  const bool built = std::system(configure.c_str()) == 0 && std::system(compile.c_str()) == 0;
  std::ifstream logFile(log);
  result.log.assign(std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>());
  if (!built) return result;
  std::string error;
  const std::optional<BuildRecord> record = ReadBuild(source, build, error);
  if (!record) {
    result.log += error;
    return result;
  }
  result.findings = StructureFindings({*record, ORNIVEL_QT_INCLUDE_DIR, RuntimeHeaders()});
  return result;
}

// The trees are configured and built side by side: each takes a few
// seconds, most of it CMake's look at the compiler.
TEST(Structure, EachFaultyShapeIsCaughtAndTheCleanTreePasses) {
  if (!kNinjaBuild) GTEST_SKIP() << "the structure is read from a Ninja build; this one is " << ORNIVEL_GENERATOR;
  ASSERT_FALSE(RuntimeHeaders().empty()) << "StandardHeaders.cpp was not compiled";
  TempDir folder;
  std::vector<std::future<ShapeResult>> results;
  for (const Shape& shape : Shapes()) {
    if (shape.needsQt && std::string(ORNIVEL_QT_DIR).empty()) {
      results.push_back(std::async(std::launch::deferred, [] { return ShapeResult(); }));
      continue;
    }
    const fs::path shapeFolder = folder.File(shape.name);
    results.push_back(std::async(std::launch::async, [&shape, shapeFolder] { return BuildShape(shape, shapeFolder); }));
  }
  for (std::size_t i = 0; i < Shapes().size(); ++i) {
    const Shape& shape = Shapes()[i];
    const ShapeResult result = results[i].get();
    SCOPED_TRACE(shape.name);
    if (shape.needsQt && std::string(ORNIVEL_QT_DIR).empty()) continue;
    ASSERT_TRUE(result.findings) << "the tree did not build:\n" << result.log;
    const std::vector<std::string>& findings = *result.findings;
    if (!shape.caught) {
      EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
      continue;
    }
    const bool caught = std::any_of(findings.begin(), findings.end(), [&](const std::string& finding) {
      return finding.find(shape.caught) != std::string::npos;
    });
    EXPECT_TRUE(caught) << "nothing says \"" << shape.caught << "\" among " << ::testing::PrintToString(findings);
  }
}

}  // namespace
}  // namespace ornivel::test
