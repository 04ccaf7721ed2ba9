// Project files with very many attributes on one element, or under very many
// namespace declarations: past the XML reader's bound the file is
// unreadable, at it the project reads as before.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/project/ProjectFile.h"
#include "tests/support/TempDir.h"
#include "toolkit/xml/XmlAttributeLimit.h"

namespace ornivel::app {
namespace {

// A project of one atlas named "sheet" with extra ignored attributes, x0="1"
// x1="1" ..., beside its name.
std::string ProjectWithAttributes(int extraAttributes) {
  std::string attributes;
  for (int i = 0; i < extraAttributes; ++i) attributes += " x" + std::to_string(i) + "=\"1\"";
  return "<?xml version=\"1.0\"?>\n<project>\n  <atlases>\n    <atlas name=\"sheet\"" + attributes +
         ">\n      <size>1024</size>\n    </atlas>\n  </atlases>\n</project>\n";
}

TEST(ProjectFileAttributeLimit, AFileOf100000AttributesIsUnreadable) {
  const test::TempDir dir;
  const std::string path = dir.Write("huge.ornivel", ProjectWithAttributes(100000));
  EXPECT_FALSE(ReadProjectFile(path).has_value());
  EXPECT_FALSE(ParseProjectFile(ProjectWithAttributes(kXmlMaxAttributesPerElement)).has_value());
}

// The atlas within 100 nested elements that declare 999 namespace prefixes
// each, followed by 100 elements of 999 attributes with the outermost prefix.
std::string ProjectUnderNamespaces() {
  std::string text = "<?xml version=\"1.0\"?>\n<project>\n  <atlases>\n    <atlas name=\"sheet\">";
  for (int level = 0; level < 100; ++level) {
    text += "<n";
    for (int i = 0; i < 999; ++i) text += " xmlns:p" + std::to_string(level) + "_" + std::to_string(i) + "=\"urn:x\"";
    text += ">";
  }
  for (int element = 0; element < 100; ++element) {
    text += "<a";
    for (int i = 0; i < 999; ++i) text += " p0_0:a" + std::to_string(i) + "=\"v\"";
    text += "/>";
  }
  for (int level = 0; level < 100; ++level) text += "</n>";
  return text + "</atlas>\n  </atlases>\n</project>\n";
}

TEST(ProjectFileAttributeLimit, AFileUnder100LevelsOf999DeclarationsIsUnreadable) {
  const test::TempDir dir;
  EXPECT_FALSE(ReadProjectFile(dir.Write("nested.ornivel", ProjectUnderNamespaces())).has_value());
}

TEST(ProjectFileAttributeLimit, AFileAtTheBoundReadsItsAtlas) {
  const test::TempDir dir;
  const std::string path = dir.Write("full.ornivel", ProjectWithAttributes(kXmlMaxAttributesPerElement - 1));
  const std::optional<ProjectAtlases> atlases = ReadProjectFile(path);
  ASSERT_TRUE(atlases.has_value());
  ASSERT_EQ(atlases->size(), 1u);
  EXPECT_EQ((*atlases)[0]->name, "sheet");
  EXPECT_EQ((*atlases)[0]->size, 1024);
}

}  // namespace
}  // namespace ornivel::app
