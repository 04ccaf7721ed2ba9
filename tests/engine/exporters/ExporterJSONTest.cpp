// The generic JSON description: its text byte for byte, the one-member and
// empty forms of "items", repeated and empty item names, and its failures.
#include "engine/exporters/ExporterJSON.h"

#include <gtest/gtest.h>

#include "engine/json/JSON.h"
#include "tests/engine/exporters/ExporterFixture.h"
#include "tests/support/Golden.h"

namespace ornivel {
namespace {

// Save runs the exporter on the fixture's atlas and packer and leaves any failure text in message.
// The cases expect it to return 1 on success and 0 on failure. SetUp points the destination at
// out/atlas.json, so the pages come out beside it as atlas_N.png.
class ExporterJSONTest : public test::ExporterFixture {
 protected:
  void SetUp() override {
    ExporterFixture::SetUp();
    atlas.destinationPath = dir.File("out/atlas.json");
  }
  int Save() { return exporter.SaveAtlas(atlas, *packer, message); }

  TExporterJSON exporter;
  std::string message;
};

// GetExtension(1) gives the file-dialog filter as "label:extension", and GetExtension(0) gives the
// bare extension only.
TEST_F(ExporterJSONTest, AnswersAsAMultiPageTrimmingFormat) {
  EXPECT_EQ(exporter.CanSplit(), 1);
  EXPECT_EQ(exporter.CanTrim(), 1);
  EXPECT_EQ(exporter.GetExtension(1), "Generic JSON File:json");
  EXPECT_EQ(exporter.GetExtension(0), "json");
}

// Record "b" has sheet -1, so it gets no image and no rect. The golden file holds the exact
// expected text for one placed and one unplaced item.
TEST_F(ExporterJSONTest, OnePageWithAPlacedAndAnUnplacedItem) {
  AddRecord("a", 0, 6, 6, 10, 10);
  AddRecord("b", -1, 0, 0, 0, 0);
  ASSERT_EQ(Save(), 1) << message;
  EXPECT_TRUE(test::MatchesGolden(Read(dir.File("out/atlas.json")), "json/one-page.json"));
  EXPECT_TRUE(Exists("out/atlas_0.png"));
}

// sheetTotal is 3, but only sheets 0 and 1 hold records. Page 2 is still written, as an empty
// page.
TEST_F(ExporterJSONTest, TwoPagesTrimmedItemsAndAnEmptyPage) {
  packer->sheetTotal = 3;
  AddRecord("walk_1", 0, 3, 3, 10, 10, 1, 2, 12, 13);
  AddRecord("idle", 1, 3, 3, 4, 4);
  ASSERT_EQ(Save(), 1) << message;
  EXPECT_TRUE(test::MatchesGolden(Read(dir.File("out/atlas.json")), "exporters/json-three-pages.json"));
  for (const char* page : {"out/atlas_0.png", "out/atlas_1.png", "out/atlas_2.png"}) EXPECT_TRUE(Exists(page));
}

// Two records share the name "walk". The object keeps a single member, and its values are the
// later record's: x 30, width 5, height 6. The record with the empty name adds no member at all.
TEST_F(ExporterJSONTest, RepeatedNamesGiveOneMemberAndEmptyNamesNone) {
  AddRecord("walk", 0, 3, 3, 8, 8);
  AddRecord("", 0, 20, 3, 4, 4);
  AddRecord("walk", 0, 30, 3, 5, 6);
  ASSERT_EQ(Save(), 1) << message;
  // Our reader cannot take negative numbers, and every value here is 0 or more.
  TJSON document;
  ASSERT_TRUE(document.Read(Read(dir.File("out/atlas.json"))));
  const auto items = std::dynamic_pointer_cast<TJSONObject>(document.Lookup("0.items"));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->List().size(), 1u);
  EXPECT_EQ(items->List()[0].name, "walk");
  EXPECT_EQ(document.GetNumber("0.items.walk.x"), 30);
  EXPECT_EQ(document.GetNumber("0.items.walk.width"), 5);
  EXPECT_EQ(document.GetNumber("0.items.walk.height"), 6);
  EXPECT_EQ(document.GetString("0.file"), "atlas_0.png");
}

TEST_F(ExporterJSONTest, ItemNamesAreEscapedSoTheFileStaysJSON) {
  AddRecord("say \"hi\"\\tab\there\x01\xc3\xa9", 0, 6, 6, 10, 10);
  ASSERT_EQ(Save(), 1) << message;
  const std::string text = Read(dir.File("out/atlas.json"));
  EXPECT_NE(text.find("\"items\": { \"say \\\"hi\\\"\\\\tab\\there\\u0001\xc3\xa9\": {"),
            std::string::npos)
      << text;
}

// The lone \xE9 becomes one U+FFFD. The cut-short sequence \xE2\x82 becomes two, one for each of
// its bytes.
TEST_F(ExporterJSONTest, ItemNamesThatAreNoUtf8AreWrittenAsReplacementCharacters) {
  AddRecord("caf\xE9", 0, 6, 6, 10, 10);
  AddRecord("cut\xE2\x82", 0, 20, 6, 4, 4);
  ASSERT_EQ(Save(), 1) << message;
  const std::string text = Read(dir.File("out/atlas.json"));
  EXPECT_NE(text.find("\"caf\xEF\xBF\xBD\": {"), std::string::npos) << text;
  EXPECT_NE(text.find("\"cut\xEF\xBF\xBD\xEF\xBF\xBD\": {"), std::string::npos) << text;
  EXPECT_EQ(text.find('\xE9'), std::string::npos);
}

TEST_F(ExporterJSONTest, ADescriptionThatCannotBeWrittenFailsAndTakesThePagesBack) {
  AddRecord("a", 0, 6, 6, 10, 10);
  // The destination ends in .txt, yet the failure names out/atlas.json. The description is written
  // under the base name with the exporter's own extension.
  std::filesystem::create_directory(dir.File("out/atlas.json"));
  atlas.destinationPath = dir.File("out/atlas.txt");
  // The description path is a folder: the pages are made, then the make
  // fails without putting them in place.
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(message, "Unable to save JSON '" + dir.File("out/atlas.json") + "'");
  // The page made before the failure is removed again.
  EXPECT_FALSE(Exists("out/atlas_0.png"));
}

}  // namespace
}  // namespace ornivel
