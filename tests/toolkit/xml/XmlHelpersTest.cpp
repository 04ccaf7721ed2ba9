// The XML helpers on small parsed documents: finding by name and by path,
// making a path, finding all of a name, attributes and text. Text nodes and
// comments never take part, whatever their libxml2 names ("text",
// "comment").
#include "toolkit/xml/XmlHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/xml/XmlDocument.h"

namespace ornivel {
namespace {

// Parses bytes as a test document. A parse failure is recorded against the test and yields an
// empty document with no root, so the later lookups see nullptr rather than an empty optional.
TXmlDocument Parsed(const std::string& bytes) {
  std::optional<TXmlDocument> document = TXmlDocument::Parse(bytes);
  EXPECT_TRUE(document) << bytes;
  return document ? std::move(*document) : TXmlDocument();
}

// "(none)" stands for a null node, so a failed lookup shows as readable text in an expectation
// message.
std::string Name(const xmlNode* node) { return node == nullptr ? "(none)" : reinterpret_cast<const char*>(node->name); }

// The element's "id" attribute, to tell elements of one name apart.
std::string Id(xmlNodePtr node) { return node == nullptr ? "(none)" : XmlGetAttribute(node, "id", "(no id)"); }

// Keeps the order of nodes, and a null entry becomes "(none)", so the compared vectors show both
// the order and any gaps.
std::vector<std::string> Ids(const std::vector<xmlNodePtr>& nodes) {
  std::vector<std::string> ids;
  for (xmlNodePtr node : nodes) ids.push_back(Id(node));
  return ids;
}

// Each test first runs InitXmlHelpModule, so every helper below is used only after that set-up.
class XmlHelpers : public ::testing::Test {
 protected:
  void SetUp() override { InitXmlHelpModule(); }
};

TEST_F(XmlHelpers, FindChildAndNextSiblingMatchElementsByName) {
  TXmlDocument document = Parsed(
      "<root>text first<!--comment--><Item id=\"1\"/>more text<item id=\"2\"/><other/><ITEM id=\"3\"/>"
      "<item id=\"4\"/></root>");
  xmlNodePtr root = document.Root();

  EXPECT_EQ("1", Id(XmlFindChild(root, "item", 0)));
  EXPECT_EQ("2", Id(XmlFindChild(root, "item", 1)));
  // "ITEM" at index 1 gives id 3 while "iTeM" at index 1 gives nothing. These expectations fix how
  // each spelling of the requested name is matched against the differently cased element names.
  EXPECT_EQ("3", Id(XmlFindChild(root, "ITEM", 1)));
  EXPECT_EQ(nullptr, XmlFindChild(root, "iTeM", 1));
  EXPECT_EQ("other", Name(XmlFindChild(root, "OTHER", 0)));
  // Text nodes and comments have these libxml2 names, but are no elements.
  EXPECT_EQ(nullptr, XmlFindChild(root, "text", 0));
  EXPECT_EQ(nullptr, XmlFindChild(root, "comment", 0));
  EXPECT_EQ(nullptr, XmlFindChild(nullptr, "item", 0));

  xmlNodePtr first = XmlFindChild(root, "item", 0);
  xmlNodePtr second = XmlFindChild(root, "item", 1);
  // The sibling search starts after the given node, and its index counts only the matches found
  // from there. From id 2, index 0 is id 3 and index 1 is id 4.
  EXPECT_EQ("2", Id(XmlFindNextSibling(first, "item", 0)));
  EXPECT_EQ("3", Id(XmlFindNextSibling(second, "item", 0)));
  EXPECT_EQ("4", Id(XmlFindNextSibling(second, "item", 1)));
  EXPECT_EQ(nullptr, XmlFindNextSibling(first, "text", 0));
  // After id 2 only ITEM (3) and item (4) follow, so "Item" at index 1 finds nothing; Item (1)
  // lies before the start.
  EXPECT_EQ(nullptr, XmlFindNextSibling(second, "Item", 1));
  EXPECT_EQ(nullptr, XmlFindNextSibling(nullptr, "item", 0));
}

TEST_F(XmlHelpers, AttributesAreTheNodesOwnValues) {
  TXmlDocument document = Parsed(
      "<!DOCTYPE root [<!ENTITY e \"lol\"><!ATTLIST root declared CDATA \"from dtd\">]>"
      "<root id=\"r\" empty=\"\" Case=\"upper\" refs=\"a&e;b&amp;c&#x41;\">body</root>");
  xmlNodePtr root = document.Root();
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"id", "r"},
      {"empty", ""},
      {"Case", "upper"},
      {"case", "fallback"},
      {"missing", "fallback"},
      // A document type's default is not the node's own attribute.
      {"declared", "fallback"},
      // Entity references are not expanded; character references are read.
      {"refs", "ab&cA"},
  };
  // "Case" and "case" give different results, so an attribute name must match exactly.
  for (const Case& c : cases) EXPECT_EQ(c.expected, XmlGetAttribute(root, c.name, "fallback")) << c.name;
  // Only XmlAttributeValue tells an empty value from a missing one. XmlGetAttribute would give its
  // fallback for a missing attribute and "" for an empty one.
  EXPECT_EQ(std::optional<std::string>(""), XmlAttributeValue(root, "empty"));
  EXPECT_EQ(std::nullopt, XmlAttributeValue(root, "missing"));
  EXPECT_EQ(std::nullopt, XmlAttributeValue(root, "declared"));
  // The root's first child is the text node "body".
  EXPECT_EQ("fallback", XmlGetAttribute(root->children, "id", "fallback")) << "a text node has no attributes";
  EXPECT_EQ("fallback", XmlGetAttribute(nullptr, "id", "fallback"));
}

TEST_F(XmlHelpers, FindPathFollowsSegmentsInAnyCase) {
  TXmlDocument document = Parsed(
      "<project><Atlases id=\"a\">text<ATLAS id=\"1\"><text id=\"t\"/></ATLAS><atlas id=\"2\"/></Atlases>"
      "<plain>just text</plain></project>");
  xmlNodePtr root = document.Root();
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"Atlases\\Atlas", "1"},
      {"atlases/atlas", "1"},
      {"ATLASES", "a"},
      {"atlases\\atlas/TEXT", "t"},
      // The starting node is not itself compared.
      {"project/atlases", "(none)"},
      {"atlases/", "(none)"},
      {"/atlases", "(none)"},
      {"atlases//atlas", "(none)"},
      {"", "(none)"},
      {"atlases/missing", "(none)"},
      // "text" is the name libxml2 gives text nodes; only elements match.
      {"plain/text", "(none)"},
      {"atlases/text", "(none)"},
  };
  // Both "\" and "/" separate segments. An empty segment at the start, at the end or between two
  // separators finds nothing.
  for (const Case& c : cases) EXPECT_EQ(c.expected, Id(XmlFindPath(root, c.path))) << c.path;
  EXPECT_EQ(nullptr, XmlFindPath(nullptr, "atlases"));
}

// What a document looks like once a path was made in it.
std::string Saved(const TXmlDocument& document) {
  // A document whose text cannot be formatted fails the test and reads as "".
  const std::optional<std::string> text = document.FormattedText();
  EXPECT_TRUE(text);
  return text.value_or("");
}

TEST_F(XmlHelpers, CreatePathMakesTheMissingElements) {
  TXmlDocument document;
  xmlNodePtr made = XmlCreatePath(document.get(), "Project/Atlases", "/");
  ASSERT_NE(nullptr, made);
  // The created elements take lower-cased names: "Project/Atlases" makes project and atlases.
  EXPECT_EQ("atlases", Name(made));
  EXPECT_EQ(made, XmlCreatePath(document.get(), "project/ATLASES", "/")) << "found, not made again";
  // The separator can be longer than one character.
  xmlNodePtr atlas = XmlCreatePath(document.get(), "project::atlases::atlas", "::");
  EXPECT_EQ("atlas", Name(atlas));
  EXPECT_EQ(made, atlas->parent);
  // The saved text indents each level by two spaces.
  EXPECT_EQ("<?xml version=\"1.0\"?>\n<project>\n  <atlases>\n    <atlas/>\n  </atlases>\n</project>\n",
            Saved(document));
}

TEST_F(XmlHelpers, CreatePathFindsElementsOfAnyCaseAndSkipsText) {
  TXmlDocument document = Parsed("<Project>words<Atlases>more words</Atlases></Project>");
  xmlNodePtr atlases = XmlCreatePath(document.get(), "project/atlases", "/");
  ASSERT_NE(nullptr, atlases);
  // A found element keeps its own case; only elements that are made are lower-cased.
  EXPECT_EQ("Atlases", Name(atlases));
  // A segment named like a text node makes an element beside the text; it
  // never lands inside the text node.
  xmlNodePtr text = XmlCreatePath(document.get(), "project/atlases/text", "/");
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(XML_ELEMENT_NODE, text->type);
  EXPECT_EQ(atlases, text->parent);
  // The new element goes after the existing text, and no indentation is added around it.
  EXPECT_EQ("<?xml version=\"1.0\"?>\n<Project>words<Atlases>more words<text/></Atlases></Project>\n",
            Saved(document));
}

TEST_F(XmlHelpers, CreatePathRefusesWhatItCannotMake) {
  const char* const paths[] = {"", "/project", "project/", "project//atlases"};
  for (const char* path : paths) {
    TXmlDocument document;
    // An empty path, or one with an empty segment, fails before anything is made, so the document
    // stays without a root.
    EXPECT_EQ(nullptr, XmlCreatePath(document.get(), path, "/")) << path;
    EXPECT_EQ(nullptr, document.Root()) << path << ": nothing is made";
  }
  TXmlDocument other = Parsed("<language/>");
  // The first segment must match the existing root; a different root is neither replaced nor
  // joined by a second one.
  EXPECT_EQ(nullptr, XmlCreatePath(other.get(), "project/atlases", "/"));
  // An empty separator makes nothing.
  EXPECT_EQ(nullptr, XmlCreatePath(other.get(), "language/atlases", ""));
  EXPECT_EQ(nullptr, other.Root()->children) << "nothing is made under another root";
  EXPECT_EQ(nullptr, XmlCreatePath(nullptr, "project", "/"));
}

TEST_F(XmlHelpers, FindAllWalksInDocumentOrder) {
  TXmlDocument document = Parsed(
      "<item id=\"root\"><item id=\"1\"><Item id=\"2\"><ITEM id=\"3\"/></Item>text</item>"
      "<other><item id=\"4\"/></other><!--item--><item id=\"5\"/></item>");
  xmlNodePtr root = document.Root();
  // The walk is depth first and leaves out the starting element. Ids 1, 2 and 3 nest one inside
  // the next and come before 4 and 5.
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5"}), Ids(XmlFindAll(root, "item")));
  EXPECT_TRUE(XmlFindAll(root, "Item").empty()) << "the name given is not lower-cased";
  EXPECT_TRUE(XmlFindAll(root, "text").empty());
  EXPECT_TRUE(XmlFindAll(root, "comment").empty());
  // "item/item" leads from the root to id 1 and then to id 2, whose only descendant is id 3.
  EXPECT_EQ((std::vector<std::string>{"3"}), Ids(XmlFindAll(XmlFindPath(root, "item/item"), "item")));
  // "item/item/item" reaches id 3, which has no element below it.
  EXPECT_TRUE(XmlFindAll(XmlFindPath(root, "item/item/item"), "item").empty());
  EXPECT_TRUE(XmlFindAll(nullptr, "item").empty());
}

TEST_F(XmlHelpers, TextReadingLeavesEntitiesOut) {
  TXmlDocument document = Parsed(
      "<!DOCTYPE s [<!ENTITY e \"lol\">]>"
      "<s> one &amp; <b>two<i> three</i></b><![CDATA[<four>]]>&e;<!--no--> </s>");
  xmlNodePtr root = document.Root();
  // The whole content takes the text of every descendant, CDATA included, in document order. The
  // entity reference &e; and the comment add nothing.
  EXPECT_EQ(" one & two three<four> ", XmlTextContent(root));
  // The direct text takes only the root's own children: " one & ", the CDATA "<four>" and the
  // closing " ". The text inside b and i is left out.
  EXPECT_EQ(" one & <four> ", XmlDirectText(root));
  EXPECT_EQ("", XmlTextContent(nullptr));
  EXPECT_EQ("", XmlDirectText(nullptr));
}

}  // namespace
}  // namespace ornivel
