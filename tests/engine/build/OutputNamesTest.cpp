// How a destination path names a make's files: the folder part ends at the
// last "/", and every "\" stays part of the names.
#include "engine/build/OutputNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ornivel {
namespace {

// One destination and what it should name: the folder prefix keeps its trailing "/", the base name
// stops before the last ".", and page 0's path adds "_0.png" to the base name.
struct NamesCase {
  const char* name;
  const char* destination;
  const char* folderPrefix;
  const char* baseName;
  const char* extension;
  const char* descriptionPath;
  const char* pagePath;
};

// For example, "o6/we\\ird/x.xml" has its last "/" after "ird", so the prefix is "o6/we\\ird/",
// the base name is "x" and page 0 is "o6/we\\ird/x_0.png".
const NamesCase kNamesCases[] = {
    {"BareFileName", "atlas.xml", "", "atlas", "xml", "atlas.xml", "atlas_0.png"},
    {"AtTheRoot", "/atlas.xml", "/", "atlas", "xml", "/atlas.xml", "/atlas_0.png"},
    {"InAFolder", "out/sheet.json", "out/", "sheet", "json", "out/sheet.json", "out/sheet_0.png"},
    {"BackslashInTheFileName", "out/we\\ird.json", "out/", "we\\ird", "json", "out/we\\ird.json",
     "out/we\\ird_0.png"},
    {"BackslashInTheFolder", "o6/we\\ird/x.xml", "o6/we\\ird/", "x", "xml", "o6/we\\ird/x.xml",
     "o6/we\\ird/x_0.png"},
    {"OnlyBackslashes", "C:\\out\\atlas.xml", "", "C:\\out\\atlas", "xml", "C:\\out\\atlas.xml",
     "C:\\out\\atlas_0.png"},
    {"DotsBeforeTheExtension", "out/a.b.xml", "out/", "a.b", "xml", "out/a.b.xml", "out/a.b_0.png"},
};

class OutputNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(OutputNames, FolderEndsAtTheLastSlash) {
  const NamesCase& c = GetParam();
  std::string message;
  const std::optional<TOutputNames> names = OutputNamesFor(c.destination, message);
  // Every case here is expected to parse; on failure the message OutputNamesFor filled is printed.
  ASSERT_TRUE(names) << message;
  EXPECT_EQ(names->folderPrefix, c.folderPrefix);
  EXPECT_EQ(names->baseName, c.baseName);
  // Each case passes the destination's own extension, so the description path equals the
  // destination.
  EXPECT_EQ(names->DescriptionPath(c.extension), c.descriptionPath);
  EXPECT_EQ(names->PagePath(0), c.pagePath);
}

// Each case's name field becomes its test name, so the names must stay unique.
INSTANTIATE_TEST_SUITE_P(Destinations, OutputNames, ::testing::ValuesIn(kNamesCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornivel
