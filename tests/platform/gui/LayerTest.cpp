// The platform layer stands below every other: none of its files includes a
// header of the toolkit, the engine or the application. A wrong include would
// still compile (every include is rooted at the checkout), so the sources
// are read here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ornivel::platform {
namespace {

TEST(Layers, NoPlatformFileIncludesALayerAboveIt) {
  const std::filesystem::path root = std::filesystem::path(ORNIVEL_SOURCE_DIR) / "platform";
  const std::vector<std::string> above = {"#include \"toolkit/", "#include \"engine/",
                                          "#include \"app/"};
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files;
    std::ifstream source(entry.path());
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
      for (const std::string& include : above) {
        EXPECT_NE(line.rfind(include, 0), 0u)
            << entry.path().string() << ":" << number << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 0) << "no sources under " << root.string();
}

}  // namespace
}  // namespace ornivel::platform
