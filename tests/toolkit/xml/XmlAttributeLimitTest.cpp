// The bound on attributes per element: documents at the bound parse as
// before, documents past it are refused with their reason, in any encoding
// libxml2 reads, through declared defaults, entity values and namespace
// declarations in scope too; text that only looks like a tag counts nothing;
// a translation file or project file past it fails to load as an unreadable
// one does.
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
const char kInScopeRefusal[] = "more than 1000 attributes and namespaces in scope of one element\n";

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

// levels nested elements, each declaring perLevel namespace prefixes of its
// own, then within the innermost elements of attributes attributes each, all
// with the outermost element's first prefix, so that every prefix is looked
// up through every declaration in scope.
std::string NamespaceNest(int levels, int perLevel, int elements, int attributes) {
  std::string text;
  for (int level = 0; level < levels; ++level) {
    text += "<n";
    for (int i = 0; i < perLevel; ++i) {
      text += " xmlns:p" + std::to_string(level) + "_" + std::to_string(i) + "=\"urn:x\"";
    }
    text += ">";
  }
  for (int element = 0; element < elements; ++element) {
    text += "<a";
    for (int i = 0; i < attributes; ++i) text += " p0_0:a" + std::to_string(i) + "=\"v\"";
    text += "/>";
  }
  for (int level = 0; level < levels; ++level) text += "</n>";
  return text;
}

// count entity declarations, or attribute-list declarations of one default
// each for count different elements.
std::string EntityDeclarations(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "<!ENTITY x" + std::to_string(i) + " \"'v'\">";
  return text;
}
std::string DefaultsOfManyElements(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "<!ATTLIST e" + std::to_string(i) + " d CDATA \"v\">";
  return text;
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
    const char* refusal;  // nullptr: parses
  };
  const std::string manyQuotes(3 * kBound, '"');
  const Case cases[] = {
      {"at the bound", Element(kBound), nullptr},
      {"one past it", Element(kBound + 1), kRefusal},
      {"200,000", Element(200000), kRefusal},
      {"the bound in each of several elements", "<r>" + Element(kBound) + Element(kBound) + Element(kBound) + "</r>",
       nullptr},
      {"past it in a later element", "<r>" + Element(3) + Element(kBound + 1) + "</r>", kRefusal},
      {"past it in an element after a declaration", "<?xml version=\"1.0\"?>\n<!-- x -->" + Element(kBound + 1),
       kRefusal},
      {"text full of quotes and =", "<r a=\"1\">" + manyQuotes + std::string(3 * kBound, '=') + "</r>", nullptr},
      {"quotes and = inside values", "<r a=\"" + std::string(3 * kBound, '=') + "\" b='" + manyQuotes + "'/>",
       nullptr},
      // After a fault libxml2 reads on without building the tree; it is
      // still refused as soon as it passes the bound.
      {"200,000 after a fault", "<r><a b=\"1\" b=\"2\"/>" + Element(200000) + "</r>", kRefusal},
      {"100 levels of 999 declarations after a fault",
       "<r><a b=\"1\" b=\"2\"/>" + NamespaceNest(100, 999, 100, 999) + "</r>", kInScopeRefusal},
      {"UTF-16 at the bound", Utf16(Element(kBound)), nullptr},
      {"UTF-16 past it", Utf16(Element(kBound + 1)), kRefusal},
      {"UTF-7 at the bound", Utf7Element(kBound), nullptr},
      {"UTF-7 past it", Utf7Element(kBound + 1), kRefusal},
      {"declared defaults at the bound", "<!DOCTYPE e [" + DefaultDeclarations(kBound) + "]><e/>", nullptr},
      {"declared defaults past it", "<!DOCTYPE e [" + DefaultDeclarations(kBound + 1) + "]><e/>", kRefusal},
      {"an entity's element past it", EntityElement(kBound + 1), kRefusal},
      {"an entity's element of 200,000", EntityElement(200000), kRefusal},
      // Tag-like text that is no start tag.
      {"a tag past it in a comment", "<r><!--" + Element(kBound + 1) + "--></r>", nullptr},
      {"a tag past it in a CDATA section", "<r><![CDATA[" + Element(kBound + 1) + "]]></r>", nullptr},
      {"a tag past it in a processing instruction", "<r><?pi " + Element(kBound + 1) + "?></r>", nullptr},
      {"a tag of 200,000 in a comment", "<r><!--" + Element(200000) + "--></r>", nullptr},
      {"entity declarations past it", "<!DOCTYPE r [" + EntityDeclarations(kBound + 1) + "]><r/>", nullptr},
      {"defaults of as many elements", "<!DOCTYPE r [" + DefaultsOfManyElements(kBound + 1) + "]><r/>", nullptr},
      // Namespace declarations count with the attributes they are in scope of.
      {"declarations and attributes at the bound", NamespaceNest(2, 250, 3, kBound - 500), nullptr},
      {"declarations and attributes past it", NamespaceNest(2, 250, 3, kBound - 499), kInScopeRefusal},
      {"declarations in scope past it", NamespaceNest(3, 400, 1, 0), kInScopeRefusal},
      {"an element's own declarations past it", NamespaceNest(1, kBound + 1, 0, 0), kInScopeRefusal},
      {"its declarations and attributes past it",
       "<r xmlns:p=\"urn:x\"" + Attributes(kBound) + "/>", kInScopeRefusal},
      {"100 levels of 999 declarations", NamespaceNest(100, 999, 100, 999), kInScopeRefusal},
  };
  for (const Case& c : cases) {
    const std::optional<TXmlDocument> document = TXmlDocument::Parse(c.bytes);
    if (c.refusal != nullptr) {
      EXPECT_FALSE(document.has_value()) << c.name;
      EXPECT_EQ(XmlLastErrorMessage(), c.refusal) << c.name;
    } else {
      EXPECT_TRUE(document.has_value()) << c.name << ": " << XmlLastErrorMessage();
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

TEST_F(LanguageAttributeLimit, AFileOf100LevelsOf999DeclarationsFailsAsAnUnreadableFile) {
  const std::string path = dir.Write("nested.xml", "<language id=\"en\" version=\"1.0\"><sentances>" +
                                                       NamespaceNest(100, 999, 100, 999) + "</sentances></language>");
  TLanguageSentences map;
  EXPECT_EQ(ParseLanguageFile(path, map), 0);
  EXPECT_EQ(LanguageError(), "Unable to load language file '" + path + "': " + kInScopeRefusal);
}

TEST_F(LanguageAttributeLimit, TagLikeTextPastTheBoundLoads) {
  const std::string path = dir.Write(
      "commented.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE language [" + EntityDeclarations(kBound + 1) +
                           "]>\n<language id=\"en\" version=\"1.0\"><!-- " + Element(kBound + 1) +
                           " --><?note " + Element(kBound + 1) + "?><sentances><sentance id=\"greeting\"><![CDATA[" +
                           Element(kBound + 1) + "]]></sentance></sentances></language>\n");
  ASSERT_EQ(SetLanguage(path, path, {}), 1) << LanguageError();
  EXPECT_EQ(Translate("greeting", "", "default"), Element(kBound + 1));
}

TEST_F(LanguageAttributeLimit, AFileAtTheBoundLoads) {
  // The root's id and version count among its attributes.
  const std::string path = Write("full.xml", kBound - 2);
  ASSERT_EQ(SetLanguage(path, path, {}), 1) << LanguageError();
  EXPECT_EQ(Translate("greeting", "", "default"), "Hello");
}

}  // namespace
}  // namespace ornivel
