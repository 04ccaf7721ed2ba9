// The structure rules (StructureRules.h) on this very build, and on one
// small tree built here with every faulty shape a build record shows only
// when CMake and the compiler really made it: headers no source includes,
// reached through the preprocessor's less common ways in; links written
// outside the module helper, as flags and link options; objects of a
// target outside the layers taken into a module. Each must be caught, and
// the tree's clean modules must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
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

// This build's record, read once; none, with the reason, when it cannot be.
const std::optional<BuildRecord>& ThisBuild(std::string& error) {
  static std::string readError;
  static const std::optional<BuildRecord> build = ReadBuild(ORNIVEL_SOURCE_DIR, ORNIVEL_BUILD_DIR, readError);
  error = readError;
  return build;
}

TEST(Structure, ThisBuildKeepsEveryRule) {
  if (!kNinjaBuild) GTEST_SKIP() << "the structure is read from a Ninja build; this one is " << ORNIVEL_GENERATOR;
  std::string error;
  const std::optional<BuildRecord>& build = ThisBuild(error);
  ASSERT_TRUE(build) << error;
  StructureInput input{*build, ORNIVEL_QT_INCLUDE_DIR, RuntimeHeadersOf(*build)};
  ASSERT_FALSE(input.runtimeHeaders.empty()) << "StandardHeaders.cpp was not compiled";
  const bool headersChecked = std::any_of(build->objects.begin(), build->objects.end(),
                                          [](const CompiledObject& object) { return !object.header.empty(); });
  ASSERT_TRUE(headersChecked) << "no header was compiled on its own";
  for (const std::string& finding : StructureFindings(input)) ADD_FAILURE() << finding;
}

// The faulty files written over the clean tree (tests/layering/fixtures/base).
const std::vector<std::pair<const char*, const char*>> kFaultyFiles = {
    {"engine/Widgets.h", "#pragma once\n#include <QWidget>\n"},
    {"toolkit/colour/Missing.h", "#pragma once\n#include \"toolkit/colour/Gone.h\"\n"},
    {"toolkit/colour/Detail.hpp", "#pragma once\n#include \"engine/json/JSON.h\"\n"},
    {"toolkit/colour/Table.inc", "#include \"engine/json/JSON.h\"\n"},
    {"toolkit/colour/Imported.h", "#import \"engine/json/JSON.h\"\n"},
    {"toolkit/colour/Digraph.h", "#pragma once\n%:include \"engine/json/JSON.h\"\n"},
    {"toolkit/colour/Computed.h", "#pragma once\n#define COLOUR_TABLE \"engine/json/JSON.h\"\n#include COLOUR_TABLE\n"},
    {"toolkit/colour/Spliced.h", "#pragma once\n#inc\\\nlude \\\n\"engine/packer/Packer.h\"\n"},
    {"toolkit/colour/Next.h", "#pragma once\n#include_next <curl/curl.h>\n"},
    {"engine/packer/Extra.cpp", "#include <cstddef>\n#include <cstdio>\n\n#include <jpeglib.h>\n"},
    {"extras/Extra.cpp", "#include <curl/curl.h>\n\nint ExtraVersion() { return LIBCURL_VERSION_NUM; }\n"},
    {"Shape.cmake",
     "target_link_libraries(ornivel_engine_packer PUBLIC -Wl,--no-as-needed,-lcurl FreeImage::FreeImage)\n"
     "target_link_options(ornivel_engine_packer INTERFACE \"LINKER:--no-as-needed,-lcurl\")\n"
     "add_library(fixture_extra OBJECT extras/Extra.cpp)\n"
     "target_sources(ornivel_engine_packer PRIVATE $<TARGET_OBJECTS:fixture_extra>)\n"
     "set_target_properties(fixture_packer_test PROPERTIES LINK_FLAGS \"-Wl,--no-as-needed,-lz\")\n"},
};

// What the findings must say, one shape a line.
const std::vector<const char*> kCaught = {
    "engine/Widgets.h lies in no module's folder",
    "toolkit/colour/Missing.h is compiled on its own by no object of ornivel_toolkit_colour",
    "reads engine/json/JSON.h (in toolkit/colour/Detail.hpp), a header of a layer above toolkit",
    "reads engine/json/JSON.h (in toolkit/colour/Table.inc), a header of a layer above toolkit",
    "reads engine/json/JSON.h (in toolkit/colour/Imported.h), a header of a layer above toolkit",
    "reads engine/json/JSON.h (in toolkit/colour/Digraph.h), a header of a layer above toolkit",
    "reads engine/json/JSON.h (in toolkit/colour/Computed.h), a header of a layer above toolkit",
    "reads engine/packer/Packer.h (in toolkit/colour/Spliced.h), a header of a layer above toolkit",
    "(in toolkit/colour/Next.h) of libcurl but does not link it",
    "(in engine/packer/Extra.cpp) of libjpeg but does not link it",
    "ornivel_engine_packer (engine/packer) links libcurl (-Wl,--no-as-needed,-lcurl), which its folder may not use",
    "ornivel_engine_packer (engine/packer) links libcurl (LINKER:--no-as-needed,-lcurl), which its folder may not use",
    "ornivel_engine_packer (engine/packer) links FreeImage (FreeImage::FreeImage), which its folder may not use",
    "the link of ornivel_engine_packer takes the objects of fixture_extra (extras), which lies outside the library "
    "layers",
    "ornivel_engine_packer (engine/packer) reaches libcurl through",
    "the link of fixture_packer_test names -Wl,--no-as-needed,-lz (zlib), which none of its links brings",
};

// The modules and files of the tree no shape touches.
const std::vector<const char*> kClean = {"ornivel_platform_text ", "ornivel_engine_json ", "platform/",
                                         "engine/json/"};

std::string RunLogged(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " >> '" + log.string() + "' 2>&1").c_str());
  return status == 0 ? "" : "exit status " + std::to_string(status);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Structure, EachFaultyShapeInABuiltTreeIsCaught) {
  if (!kNinjaBuild) GTEST_SKIP() << "the structure is read from a Ninja build; this one is " << ORNIVEL_GENERATOR;
  TempDir folder;
  const fs::path source = folder.File("tree");
  const fs::path build = folder.File("build");
  const fs::path log = folder.File("log.txt");
  fs::copy(fs::path(ORNIVEL_SOURCE_DIR) / "tests/layering/fixtures/base", source, fs::copy_options::recursive);
  for (const auto& [file, text] : kFaultyFiles) {
    fs::create_directories((source / file).parent_path());
    std::ofstream(source / file, std::ios::binary) << text;
  }
  const std::string configure = std::string("'") + ORNIVEL_CMAKE_COMMAND + "' -S '" + source.string() + "' -B '" +
                                build.string() + "' -G Ninja -DCMAKE_MAKE_PROGRAM='" + ORNIVEL_MAKE_PROGRAM +
                                "' -DCMAKE_CXX_COMPILER='" + ORNIVEL_CXX_COMPILER + "' -DORNIVEL_CMAKE_DIR='" +
                                ORNIVEL_SOURCE_DIR + "/cmake'";
  ASSERT_EQ(RunLogged(configure, log), "") << ReadText(log);
  // Missing.h does not compile: the build goes on past it and fails there
  // alone.
  RunLogged("'" + std::string(ORNIVEL_MAKE_PROGRAM) + "' -C '" + build.string() +
          "' -k 0 -j 4 all all_verify_interface_header_sets",
      log);
  const std::string logText = ReadText(log);
  std::istringstream logLines(logText);
  int failed = 0;
  for (std::string line; std::getline(logLines, line);) {
    if (!line.starts_with("FAILED: ")) continue;
    ++failed;
    EXPECT_NE(line.find("toolkit/colour/Missing.h"), std::string::npos) << line;
  }
  EXPECT_EQ(failed, 1) << logText;

  std::string error;
  const std::optional<BuildRecord> record = ReadBuild(source, build, error);
  ASSERT_TRUE(record) << error;
  // The tree compiles no StandardHeaders.cpp: the runtime's headers are
  // those of this build, made by the same compiler.
  const std::optional<BuildRecord>& own = ThisBuild(error);
  ASSERT_TRUE(own) << error;
  const std::vector<std::string> findings =
      StructureFindings({*record, ORNIVEL_QT_INCLUDE_DIR, RuntimeHeadersOf(*own)});
  for (const char* caught : kCaught) {
    const bool found = std::any_of(findings.begin(), findings.end(), [&](const std::string& finding) {
      return finding.find(caught) != std::string::npos;
    });
    EXPECT_TRUE(found) << "nothing says \"" << caught << "\" among " << ::testing::PrintToString(findings);
  }
  for (const std::string& finding : findings) {
    for (const char* clean : kClean) EXPECT_FALSE(finding.starts_with(clean)) << finding;
  }
}

}  // namespace
}  // namespace ornivel::test
