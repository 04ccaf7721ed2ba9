// The bound on attributes per element: documents at the bound parse as
// before, documents past it are refused with their reason, in any encoding
// libxml2 reads, through declared defaults and entity values too; a
// translation file past it fails to load as an unreadable one does.
#include "toolkit/xml/XmlAttributeLimit.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <string>

#include "tests/support/TempDir.h"
#include "toolkit/xml/Language.h"
#include "toolkit/xml/XmlDocument.h"

namespace ornivel {
namespace {

constexpr int kBound = kXmlMaxAttributesPerElement;
const char kRefusal[] = "more than 1000 attributes in one element\n";

// count attributes a0="v" a1="v" ... joined by blanks.
std::string Attributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"v\"";
  return text;
}

std::string Element(int attributes) { return "<e" + Attributes(attributes) + "/>"; }

// count attribute-list declarations of one default each: <!ATTLIST e d0 CDATA "v">...
std::string DefaultDeclarations(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "<!ATTLIST e d" + std::to_string(i) + " CDATA \"v\">";
  return text;
}

// An entity whose value is an element of count attributes with every quote
// and "<" written as a character reference, used once in the root.
std::string EntityElement(int count) {
  std::string value = "&#60;e";
  for (int i = 0; i < count; ++i) value += " a" + std::to_string(i) + "=&#34;v&#34;";
  return "<!DOCTYPE r [<!ENTITY x \"" + value + "/>\">]><r>&x;</r>";
}

// The text in UTF-16, little-endian, after a byte-order mark (ASCII only).
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The element in UTF-7, its "=" and quotes written as the encoding's shifted
// sequences, so that no "=" or quote byte is left in the bytes.
std::string Utf7Element(int count) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-7\"?><e";
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "+AD0AIg-v+ACI-";
  return text + "/>";
}

int RootAttributeCount(const TXmlDocument& document) {
  int count = 0;
  for (const xmlAttr* attribute = document.Root()->properties; attribute != nullptr; attribute = attribute->next) {
    ++count;
  }
  return count;
}

TEST(XmlAttributeLimit, DocumentsAtTheBoundParseAndPastItAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    bool refused;
  };
  const std::string manyQuotes(3 * kBound, '"');
  const Case cases[] = {
      {"at the bound", Element(kBound), false},
      {"one past it", Element(kBound + 1), true},
      {"200,000", Element(200000), true},
      {"the bound in each of several elements", "<r>" + Element(kBound) + Element(kBound) + Element(kBound) + "</r>",
       false},
      {"past it in a later element", "<r>" + Element(3) + Element(kBound + 1) + "</r>", true},
      {"past it in an element after a declaration", "<?xml version=\"1.0\"?>\n<!-- x -->" + Element(kBound + 1),
       true},
      {"text full of quotes and =", "<r a=\"1\">" + manyQuotes + std::string(3 * kBound, '=') + "</r>", false},
      {"quotes and = inside values", "<r a=\"" + std::string(3 * kBound, '=') + "\" b='" + manyQuotes + "'/>", false},
      {"past it, the last value cut short by a <", "<r" + Attributes(kBound) + " z=\"<\"/>", true},
      {"UTF-16 at the bound", Utf16(Element(kBound)), false},
      {"UTF-16 past it", Utf16(Element(kBound + 1)), true},
      {"UTF-7 at the bound", Utf7Element(kBound), false},
      {"UTF-7 past it", Utf7Element(kBound + 1), true},
      {"declared defaults at the bound", "<!DOCTYPE e [" + DefaultDeclarations(kBound) + "]><e/>", false},
      {"declared defaults past it", "<!DOCTYPE e [" + DefaultDeclarations(kBound + 1) + "]><e/>", true},
      {"an entity's element past it", EntityElement(kBound + 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlMayExceedAttributeLimit(c.bytes), c.refused) << c.name;
    const std::optional<TXmlDocument> document = TXmlDocument::Parse(c.bytes);
    if (c.refused) {
      EXPECT_FALSE(document.has_value()) << c.name;
      EXPECT_EQ(XmlLastErrorMessage(), kRefusal) << c.name;
    } else {
      EXPECT_NE(XmlLastErrorMessage(), kRefusal) << c.name;
    }
  }
}

TEST(XmlAttributeLimit, AnElementAtTheBoundKeepsEveryAttribute) {
  for (const std::string& bytes : {Element(kBound), Utf16(Element(kBound)), Utf7Element(kBound)}) {
    const std::optional<TXmlDocument> document = TXmlDocument::Parse(bytes);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(RootAttributeCount(*document), kBound);
  }
}

TEST(XmlAttributeLimit, TheNextParseStartsWithoutTheRefusal) {
  ASSERT_FALSE(TXmlDocument::Parse(Element(kBound + 1)).has_value());
  EXPECT_TRUE(TXmlDocument::Parse("<r/>").has_value());
  EXPECT_EQ(XmlLastErrorMessage(), "");
  EXPECT_FALSE(TXmlDocument::Parse("<r>").has_value());
  EXPECT_NE(XmlLastErrorMessage(), kRefusal);
}

class LanguageAttributeLimit : public ::testing::Test {
 protected:
  void SetUp() override { InitLanguageModule(); }
  void TearDown() override { ClearLanguage(); }

  // A translation file whose root has the given extra attributes and one
  // sentence.
  std::string Write(const std::string& name, int extraAttributes) {
    return dir.Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language id=\"en\" version=\"1.0\"" +
                               Attributes(extraAttributes) +
                               "><sentances><sentance id=\"greeting\">Hello</sentance></sentances></language>\n");
  }

  test::TempDir dir;
};

TEST_F(LanguageAttributeLimit, AFileOf200000AttributesFailsAsAnUnreadableFile) {
  const std::string path = Write("huge.xml", 200000);
  TLanguageSentences map{{"kept", "as it was"}};
  EXPECT_EQ(ParseLanguageFile(path, map), 0);
  EXPECT_EQ(LanguageError(), "Unable to load language file '" + path + "': " + kRefusal);
  EXPECT_EQ(map, (TLanguageSentences{{"kept", "as it was"}}));
  EXPECT_EQ(SetLanguage(path, path, {}), 0);
  EXPECT_EQ(Translate("greeting", "", "default"), "default");
}

TEST_F(LanguageAttributeLimit, AFileAtTheBoundLoads) {
  // The root's id and version count among its attributes.
  const std::string path = Write("full.xml", kBound - 2);
  ASSERT_EQ(SetLanguage(path, path, {}), 1) << LanguageError();
  EXPECT_EQ(Translate("greeting", "", "default"), "Hello");
}

}  // namespace
}  // namespace ornivel
