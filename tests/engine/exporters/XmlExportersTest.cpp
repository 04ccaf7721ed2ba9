// The generic XML and Sparrow descriptions: their answers, their files byte
// for byte against committed golden files, and whole makes whose pages are
// read back and compared pixel for pixel with the trimmed and bled sources.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/exporters/ExporterJSON.h"
#include "engine/exporters/ExporterLibGDX.h"
#include "engine/exporters/ExporterSparrow.h"
#include "engine/exporters/ExporterXML.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/engine/exporters/ExporterFixture.h"
#include "tests/support/Golden.h"
#include "toolkit/xml/XmlDocument.h"

namespace ornivel {
namespace {

// GetExtension(1) gives a label and an extension joined by ":". GetExtension(0) gives the bare
// extension, which is the same for both exporters.
TEST(XmlExporters, AnswerForTheirFormats) {
  TExporterXML xml;
  TExporterSparrow sparrow;
  EXPECT_EQ(xml.CanSplit(), 1);
  EXPECT_EQ(xml.CanTrim(), 1);
  EXPECT_EQ(xml.GetExtension(1), "Generic XML File:xml");
  EXPECT_EQ(xml.GetExtension(0), "xml");
  EXPECT_EQ(sparrow.CanSplit(), 0);
  EXPECT_EQ(sparrow.CanTrim(), 1);
  EXPECT_EQ(sparrow.GetExtension(1), "Sparrow XML File:xml");
  EXPECT_EQ(sparrow.GetExtension(0), "xml");
}

// operator[] finds each exporter, and the cast checks its concrete type. Walking the registry
// yields its keys in sorted order, not in the order they were registered.
TEST(Exporters, AllFourRegisteredUnderTheirNamesInSortedOrder) {
  TExporterRegistry registry;
  RegisterExporters(registry);
  EXPECT_TRUE(std::dynamic_pointer_cast<TExporterXML>(registry["XML"]));
  EXPECT_TRUE(std::dynamic_pointer_cast<TExporterSparrow>(registry["Sparrow"]));
  EXPECT_TRUE(std::dynamic_pointer_cast<TExporterJSON>(registry["JSON"]));
  EXPECT_TRUE(std::dynamic_pointer_cast<TExporterLibGDX>(registry["LibGDX"]));
  std::vector<std::string> names;
  for (const auto& entry : registry) names.push_back(entry.first);
  EXPECT_EQ(names, (std::vector<std::string>{"JSON", "LibGDX", "Sparrow", "XML"}));
}

// ---- Reading descriptions back ---------------------------------------------

int IntAttribute(xmlNodePtr node, const char* name, bool* present = nullptr) {
  // xmlGetProp returns a newly allocated copy, which is released with xmlFree once it has been
  // read.
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  // When asked, this reports whether the attribute exists at all. ReadItem uses it to tell trimmed
  // items apart.
  if (present) *present = value != nullptr;
  // A missing attribute reads as 0. Text that is not a number makes std::stoi throw, which fails
  // the test.
  const int number = value ? std::stoi(reinterpret_cast<const char*>(value)) : 0;
  xmlFree(value);
  return number;
}

std::string TextAttribute(xmlNodePtr node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  // A missing attribute reads as an empty string.
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// Only direct element children with this name are returned, in document order. Text and other node
// kinds are skipped, and grandchildren are not searched.
std::vector<xmlNodePtr> Children(xmlNodePtr node, const char* name) {
  std::vector<xmlNodePtr> found;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>(name))) {
      found.push_back(child);
    }
  }
  return found;
}

// ---- Golden files -------------------------------------------------------

class XmlGolden : public test::ExporterFixture {
 protected:
  // The exporter must report one success, and the description is then read from "out/atlas.xml".
  std::string Make(TExporter& exporter) {
    std::string message;
    EXPECT_EQ(exporter.SaveAtlas(atlas, *packer, message), 1) << message;
    return Read(dir.File("out/atlas.xml"));
  }
};

// The "trimmed" record uses the same numbers as the "trimmed unevenly" geometry case. The record
// on sheet -1 with a zero size is the unplaced kind.
TEST_F(XmlGolden, GenericOnePage) {
  AddRecord("a", 0, 6, 6, 10, 10);
  AddRecord("trimmed", 0, 22, 6, 10, 11, 1, 2, 12, 13);
  AddRecord("blank", -1, 0, 0, 0, 0, 0, 0, 8, 8);
  TExporterXML exporter;
  EXPECT_TRUE(test::MatchesGolden(Make(exporter), "exporters/xml-one-page.xml"));
}

// Records are added out of page order, and page 2 gets no item. The golden file fixes how an empty
// page and the page order are described. Every page, the empty one included, must still be written
// at full width, and no page 3 may appear.
TEST_F(XmlGolden, GenericPagesInOrderWithAnEmptyOne) {
  atlas.bleeding = 2;
  packer->Width = packer->Height = 128;
  packer->sheetTotal = 3;
  AddRecord("second", 1, 6, 6, 30, 30);
  AddRecord("first", 0, 6, 6, 20, 20, 3, 0, 23, 20);
  AddRecord("also-first", 0, 33, 6, 20, 20);
  AddRecord("gone", -1, 0, 0, 0, 0, 0, 0, 4, 4);
  TExporterXML exporter;
  EXPECT_TRUE(test::MatchesGolden(Make(exporter), "exporters/xml-three-pages.xml"));
  for (int page = 0; page < 3; ++page) {
    const auto image = test::ReadPng(dir.File("out/atlas_" + std::to_string(page) + ".png"));
    ASSERT_TRUE(image) << page;
    EXPECT_EQ(image->width, 128);
  }
  EXPECT_FALSE(Exists("out/atlas_3.png"));
}

// The names cover markup characters, control characters, multi-byte text and malformed byte
// sequences. The y step of 6 keeps the 4-high items from touching.
TEST_F(XmlGolden, NamesAreEscapedAndCleaned) {
  const char* names[] = {"a&b", "<tag>", "quote\"apostrophe'", "tab\tcr\rlf\n", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                         "bell\x07", "bad\xFF", "\xEF\xBF\xBE", "&amp;"};
  int y = 6;
  for (const char* name : names) {
    AddRecord(name, 0, 6, y, 4, 4);
    y += 6;
  }
  TExporterXML exporter;
  const std::string written = Make(exporter);
  EXPECT_TRUE(test::MatchesGolden(written, "exporters/xml-escaping.xml"));

  // The file parses, and gives the names back as handed over (cleaned).
  xmlDocPtr doc = xmlReadMemory(written.data(), static_cast<int>(written.size()), "atlas.xml", nullptr,
                                XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> read;
  // at(0) throws if a level is missing, so a malformed file fails the test instead of reading a
  // null node.
  xmlNodePtr sheet = Children(Children(xmlDocGetRootElement(doc), "sheets").at(0), "sheet").at(0);
  for (xmlNodePtr item : Children(Children(sheet, "items").at(0), "item")) {
    read.push_back(TextAttribute(item, "name"));
  }
  xmlFreeDoc(doc);
  ASSERT_EQ(read.size(), std::size(names));
  // The parsed names must equal XmlSafeText of the inputs. That means the escaping round-trips,
  // and "&amp;" comes back as those five literal characters.
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], XmlSafeText(names[i])) << i;
}

// Two pages are laid out, but only page 0 is written. How the item on page 1 is described is fixed
// by the golden file.
TEST_F(XmlGolden, SparrowDescribesPageZeroOnly) {
  packer->sheetTotal = 2;
  AddRecord("a", 0, 6, 6, 10, 10);
  AddRecord("elsewhere", 1, 6, 6, 12, 12);
  AddRecord("trimmed", 0, 22, 6, 10, 11, 1, 2, 12, 13);
  AddRecord("blank", -1, 0, 0, 0, 0, 0, 0, 8, 8);
  TExporterSparrow exporter;
  EXPECT_TRUE(test::MatchesGolden(Make(exporter), "exporters/sparrow.xml"));
  EXPECT_TRUE(test::ReadPng(dir.File("out/atlas_0.png")));
  EXPECT_FALSE(Exists("out/atlas_1.png"));
}

// ---- Whole makes ----------------------------------------------------------

constexpr std::uint32_t kEmptyPagePixel = 0x00FF00FFu;  // red 255, green 0, blue 255, alpha 0

// One item as read back from a description. "trimmed" is true only when the item carried a frameX
// attribute.
struct ItemEntry {
  std::string name;
  int sheet = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool trimmed = false;
  int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
};

ItemEntry ReadItem(xmlNodePtr node, int sheet) {
  ItemEntry entry;
  entry.name = TextAttribute(node, "name");
  entry.sheet = sheet;
  entry.x = IntAttribute(node, "x");
  entry.y = IntAttribute(node, "y");
  entry.width = IntAttribute(node, "width");
  entry.height = IntAttribute(node, "height");
  // The presence of frameX is what marks an item as trimmed. The other frame attributes are read
  // as 0 when absent.
  entry.frameX = IntAttribute(node, "frameX", &entry.trimmed);
  entry.frameY = IntAttribute(node, "frameY");
  entry.frameWidth = IntAttribute(node, "frameWidth");
  entry.frameHeight = IntAttribute(node, "frameHeight");
  return entry;
}

// The items of a generic XML or Sparrow description file, each with its
// page, and the page count; checks on the way that every page is named by
// its file name alone.
std::vector<ItemEntry> ReadDescription(const std::string& path, int& pages) {
  std::vector<ItemEntry> items;
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  // EXPECT is used here because an ASSERT cannot return a value. A file that does not parse yields
  // no items.
  EXPECT_NE(doc, nullptr) << path;
  if (doc == nullptr) return items;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  // A TextureAtlas root is the Sparrow layout: one page named by imagePath, with SubTexture items.
  // Any other root is read as the generic layout.
  if (xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("TextureAtlas"))) {
    pages = 1;
    EXPECT_EQ(TextAttribute(root, "imagePath"), "atlas_0.png");
    for (xmlNodePtr sub : Children(root, "SubTexture")) items.push_back(ReadItem(sub, 0));
  } else {
    xmlNodePtr sheets = Children(root, "sheets").at(0);
    // The page count is the "total" attribute, not the number of sheet elements, so an empty page
    // still counts.
    pages = IntAttribute(sheets, "total");
    for (xmlNodePtr sheet : Children(sheets, "sheet")) {
      const int index = IntAttribute(sheet, "index");
      EXPECT_EQ(TextAttribute(sheet, "file"), "atlas_" + std::to_string(index) + ".png");
      for (xmlNodePtr item : Children(Children(sheet, "items").at(0), "item")) {
        items.push_back(ReadItem(item, index));
      }
    }
  }
  xmlFreeDoc(doc);
  return items;
}

// Each test runs a real make. The atlas reads from "sprites", writes "out/atlas.xml", and is set
// as the current atlas.
class WholeMake : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is also reset before the test, so nothing left by an earlier test reaches this
    // make.
    ResetMakeState();
    RegisterExporters(exporters());
    atlas = std::make_shared<TAtlas>();
    atlas->sourcePaths = {dir.File("sprites")};
    atlas->destinationPath = dir.File("out/atlas.xml");
    std::filesystem::create_directories(dir.File("out"));
    std::filesystem::create_directories(dir.File("sprites"));
    currentAtlas() = atlas;
  }
  void TearDown() override { ResetMakeState(); }

  // The file stem becomes the item name, which is how ExpectPagesMatchSources finds the source
  // image again.
  void AddSource(const std::string& name, const test::TestImage& image) {
    ASSERT_TRUE(test::WriteImageFile(dir.File("sprites/" + name + ".png"), image));
    sources[name] = image;
  }

  // The atlas is built only when collecting succeeds. Images are freed either way, and the
  // returned message is what a successful make reports as "Success!".
  std::string MakeThis() {
    std::string message;
    if (CollectImages(message)) BuildAtlas(message);
    FreeImages();
    return message;
  }

  // Every listed item's pixels, bleed margin included, are the trimmed
  // source's with its edges repeated; every other pixel is empty.
  void ExpectPagesMatchSources(const std::vector<ItemEntry>& items, int pages, int bleeding) {
    for (int page = 0; page < pages; ++page) {
      const auto image = test::ReadPng(dir.File("out/atlas_" + std::to_string(page) + ".png"));
      ASSERT_TRUE(image) << "page " << page;
      std::vector<bool> covered(image->pixels.size(), false);
      for (const ItemEntry& item : items) {
        // Items with a zero width have no pixels on any page, so they are skipped.
        if (item.sheet != page || item.width == 0) continue;
        const test::TestImage& source = sources.at(item.name);
        // frameX is the negated trim offset, so a frameX of -1 means the trimmed pixels start at
        // source column 1.
        const int left = item.trimmed ? -item.frameX : 0;
        const int top = item.trimmed ? -item.frameY : 0;
        if (item.trimmed) {
          EXPECT_EQ(item.frameWidth, source.width) << item.name;
          EXPECT_EQ(item.frameHeight, source.height) << item.name;
        }
        int wrong = 0;
        for (int v = item.y - bleeding; v < item.y + item.height + bleeding; ++v) {
          for (int u = item.x - bleeding; u < item.x + item.width + bleeding; ++u) {
            const int sx = left + std::clamp(u - item.x, 0, item.width - 1);
            const int sy = top + std::clamp(v - item.y, 0, item.height - 1);
            if (image->At(u, v) != source.At(sx, sy)) ++wrong;
            // The index is row-major. The item and its bleed are expected to lie inside the page.
            covered[static_cast<std::size_t>(v) * image->width + u] = true;
          }
        }
        EXPECT_EQ(wrong, 0) << item.name << " on page " << page;
      }
      int wrongEmpty = 0;
      for (std::size_t i = 0; i < covered.size(); ++i) {
        // Any pixel not covered by an item or its bleed must be the empty fill.
        if (!covered[i] && image->pixels[i] != kEmptyPagePixel) ++wrongEmpty;
      }
      EXPECT_EQ(wrongEmpty, 0) << "uncovered pixels on page " << page;
    }
  }

  test::TempDir dir;
  std::shared_ptr<TAtlas> atlas;
  std::map<std::string, test::TestImage> sources;
};

TEST_F(WholeMake, GenericXmlPagesHoldTheTrimmedAndBledSources) {
  // The fixed seed gives the same sources on every run. Both bounds passed to pick are inclusive.
  std::mt19937 random(20240611);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int i = 0; i < 60; ++i) {
    const int width = pick(1, 28);
    const int height = pick(1, 28);
    const int left = pick(0, 3), top = pick(0, 3), right = pick(0, 3), bottom = pick(0, 3);
    // When the width or height is no larger than the two margins on that axis together, an image
    // of all-zero pixels is used instead.
    test::TestImage image = width > left + right && height > top + bottom
                                ? test::PatternImage(width, height, i, left, top, right, bottom)
                                : test::MakeImage(width, height, [](int, int) { return 0u; });
    AddSource("s" + std::to_string(100 + i), image);
  }
  atlas->trimImages = 1;
  atlas->bleeding = 2;
  atlas->size = 128;
  // Sixty sources of up to 28 by 28, with a bleed of 2, on 128-pixel pages are expected to need at
  // least two pages.
  ASSERT_EQ(MakeThis(), "Success!");

  int pages = 0;
  const std::vector<ItemEntry> items = ReadDescription(dir.File("out/atlas.xml"), pages);
  EXPECT_GE(pages, 2);
  ASSERT_EQ(items.size(), sources.size());
  for (const ItemEntry& item : items) {
    // Items trimmed to nothing are still listed, with zero width, on sheet 0 at x -1.
    if (item.width == 0) {
      EXPECT_EQ(item.sheet, 0) << item.name;
      EXPECT_EQ(item.x, -1) << item.name;
    }
  }
  ExpectPagesMatchSources(items, pages, 2);
  // No page beyond the described count may exist.
  EXPECT_FALSE(test::ReadPng(dir.File("out/atlas_" + std::to_string(pages) + ".png")));

  // The same make again gives the same bytes.
  const std::string description = *platform::ReadWholeFile(dir.File("out/atlas.xml"));
  const std::string page0 = *platform::ReadWholeFile(dir.File("out/atlas_0.png"));
  ASSERT_EQ(MakeThis(), "Success!");
  EXPECT_EQ(*platform::ReadWholeFile(dir.File("out/atlas.xml")), description);
  EXPECT_EQ(*platform::ReadWholeFile(dir.File("out/atlas_0.png")), page0);
}

TEST_F(WholeMake, SparrowPageHoldsTheSources) {
  AddSource("a", test::PatternImage(20, 14, 1, 2, 1, 0, 3));
  AddSource("b", test::PatternImage(9, 30, 2));
  AddSource("c", test::PatternImage(5, 5, 3, 1, 1, 1, 1));
  atlas->exporterName = "Sparrow";
  // Multiple pages are turned off for this make, and the test expects exactly one page.
  atlas->multiplePages = 0;
  atlas->trimImages = 1;
  atlas->bleeding = 1;
  ASSERT_EQ(MakeThis(), "Success!");

  int pages = 0;
  const std::vector<ItemEntry> items = ReadDescription(dir.File("out/atlas.xml"), pages);
  EXPECT_EQ(pages, 1);
  ASSERT_EQ(items.size(), 3u);
  ExpectPagesMatchSources(items, 1, 1);
}

// The page that is written holds only the empty fill, so nothing of either source is placed. The
// description is still fixed by the golden file.
TEST_F(WholeMake, SparrowWithEveryImageTrimmedAway) {
  AddSource("first", test::MakeImage(6, 6, [](int, int) { return test::Argb(0, 1, 2, 3); }));
  AddSource("second", test::MakeImage(3, 9, [](int, int) { return 0u; }));
  atlas->exporterName = "Sparrow";
  atlas->trimImages = 1;
  ASSERT_EQ(MakeThis(), "Success!");
  EXPECT_TRUE(test::MatchesGolden(*platform::ReadWholeFile(dir.File("out/atlas.xml")),
                                  "exporters/sparrow-transparent.xml"));
  const auto page = test::ReadPng(dir.File("out/atlas_0.png"));
  ASSERT_TRUE(page);
  // The expected 64 by 64 is the page size written for this atlas, whose size is left unset.
  EXPECT_EQ(page->width, 64);
  EXPECT_EQ(page->height, 64);
  EXPECT_TRUE(std::all_of(page->pixels.begin(), page->pixels.end(),
                          [](std::uint32_t pixel) { return pixel == kEmptyPagePixel; }));
}

}  // namespace
}  // namespace ornivel
