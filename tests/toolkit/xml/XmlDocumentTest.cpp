// The XML document hold: the cleaning of texts for XML, parsing with the
// network off and with libxml2's messages kept off the terminal.
#include "toolkit/xml/XmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/Golden.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

TEST(XmlSafeText, ReplacesWhatXmlCannotHold) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"bell\x07 esc\x1B", "bell\xEF\xBF\xBD esc\xEF\xBF\xBD"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD kept", "\xEF\xBF\xBD kept"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lone\xFF", "lone\xEF\xBF\xBD"},
      {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong\xC0\xAF", "overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate\xED\xA0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond\xF4\x90\x80\x80", "beyond\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [text, clean] : cases) {
    EXPECT_TRUE(test::SameBytes(XmlSafeText(text), clean)) << text;
  }
}
std::string RootName(const TXmlDocument& document) {
  const xmlNode* root = document.Root();
  return root == nullptr ? "" : reinterpret_cast<const char*>(root->name);
}

TEST(TXmlDocument, ParsesBytesAndFiles) {
  const std::string bytes = "<?xml version=\"1.0\"?>\n<project>\n  <atlases/>\n</project>\n";
  const std::optional<TXmlDocument> parsed = TXmlDocument::Parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ("project", RootName(*parsed));

  test::TempDir dir;
  const std::optional<TXmlDocument> read = TXmlDocument::ParseFile(dir.Write("p.xml", bytes));
  ASSERT_TRUE(read);
  EXPECT_EQ("project", RootName(*read));
  // What was read saves back as it was written.
  EXPECT_EQ(read->FormattedText().value_or(""), bytes);
}

// Input the parser cannot decode makes libxml2 report encoding errors outside
// its parser context; none of them may reach the terminal, and the last one
// stays readable.
TEST(TXmlDocument, FailedParsesPrintNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"ShiftJisWithBrokenBytes",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><project>\x81\xFF\x82</project>"},
      {"EucJpWithBrokenBytes", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><project>\x8E\xFF</project>"},
      {"NotUtf8", "<project>\xFF\xFE</project>"},
      {"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"no-such-code\"?><project/>"},
      {"Unclosed", "<project><atlases>"},
      {"Empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    test::StderrCapture stderrCapture;
    const std::optional<TXmlDocument> parsed = TXmlDocument::Parse(bytes);
    const std::string message = XmlLastErrorMessage();
    EXPECT_EQ("", stderrCapture.Text()) << name;
    EXPECT_FALSE(parsed) << name;
    EXPECT_NE("", message) << name;
  }
}

TEST(TXmlDocument, MissingFileGivesLibxmlMessage) {
  test::TempDir dir;
  const std::string path = dir.File("absent.xml");
  test::StderrCapture stderrCapture;
  EXPECT_FALSE(TXmlDocument::ParseFile(path));
  EXPECT_EQ("", stderrCapture.Text());
  EXPECT_NE(std::string::npos, XmlLastErrorMessage().find(path)) << XmlLastErrorMessage();
}

// The file read is the one the path names: not another file that the path
// would name as a URI, and "-" is a file like any other, not standard input.
TEST(TXmlDocument, ReadsTheFileThePathNames) {
  test::TempDir dir;
  dir.Write("A.xml", "<other/>");
  dir.Write("a%41.xml", "<percent/>");
  dir.Write("aA.xml", "<other/>");
  dir.Write("-", "<dash/>");
  const struct {
    const char* name;
    std::string path;
    const char* root;  // "" when nothing is read
  } cases[] = {
      {"percent escape of a missing file", dir.File("%41.xml"), ""},
      {"file URI of another file", "file:" + dir.File("A.xml"), ""},
      {"percent in a name that exists", dir.File("a%41.xml"), "percent"},
      {"dash", "-", "dash"},
  };
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const auto& c : cases) {
    const std::optional<TXmlDocument> read = TXmlDocument::ParseFile(c.path);
    EXPECT_EQ(c.root, read ? RootName(*read) : "") << c.name;
    if (!read) {
      EXPECT_EQ("failed to load external entity \"" + c.path + "\"\n", XmlLastErrorMessage()) << c.name;
    }
  }
  std::filesystem::current_path(before);
  // A later parse starts without that failure.
  EXPECT_TRUE(TXmlDocument::Parse("<fine/>"));
  EXPECT_EQ("", XmlLastErrorMessage());
}

TEST(TXmlDocument, EachParseStartsWithoutError) {
  EXPECT_FALSE(TXmlDocument::Parse("<broken"));
  EXPECT_NE("", XmlLastErrorMessage());
  EXPECT_TRUE(TXmlDocument::Parse("<fine/>"));
  EXPECT_EQ("", XmlLastErrorMessage());
}

// The file parser would fetch a web address itself; with the network off it
// must not even connect.
TEST(TXmlDocument, FileParserFetchesNothingOverTheNetwork) {
  test::LocalHttpServer server([](const std::string&) { return test::HttpReply::Ok("<project/>"); });
  ASSERT_TRUE(server.Listening());
  test::StderrCapture stderrCapture;
  EXPECT_FALSE(TXmlDocument::ParseFile("http://" + server.HostAndTarget("/project.xml")));
  EXPECT_EQ("", stderrCapture.Text());
  EXPECT_EQ(0, server.Connections());
}

TEST(TXmlDocument, MovedDocumentKeepsItsTree) {
  std::optional<TXmlDocument> parsed = TXmlDocument::Parse("<language id=\"en\"/>");
  ASSERT_TRUE(parsed);
  TXmlDocument moved = std::move(*parsed);
  EXPECT_EQ("language", RootName(moved));
  EXPECT_EQ(nullptr, parsed->get());
  moved = TXmlDocument();
  EXPECT_EQ(nullptr, moved.Root());
  EXPECT_NE(nullptr, moved.get());
}

}  // namespace
}  // namespace ornivel
