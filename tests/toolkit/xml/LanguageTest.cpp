// The language module on translation files the tests write: what a file
// must hold, its failure texts byte for byte, how default, main and extra
// files add up, Translate's fallbacks and tokens, and the "Translate
// Language" callback that a successful SetLanguage fires.
#include "toolkit/xml/Language.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/StderrCapture.h"
#include "tests/support/TempDir.h"
#include "toolkit/callbacks/Callbacks.h"

namespace ornivel {
namespace {

// A translation file with the given root attributes and body.
std::string LanguageFile(const std::string& rootAttributes, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language" + rootAttributes + ">" + body + "</language>\n";
}

// A valid file holding the sentences (id, text) in order.
std::string Sentences(const std::vector<std::pair<std::string, std::string>>& sentences) {
  // The element names are spelt "sentances" and "sentance" as the loader reads them. Ids and texts
  // go in unescaped, so callers pass markup-ready text such as "&amp;".
  std::string body = "<sentances>";
  for (const auto& [id, text] : sentences) body += "<sentance id=\"" + id + "\">" + text + "</sentance>";
  // The root carries id "en" and version exactly "1.0", the two attributes
  // RootNeedsItsIdAndVersion shows a file needs to load.
  return LanguageFile(" id=\"en\" version=\"1.0\"", body + "</sentances>");
}

class Language : public ::testing::Test {
 protected:
  // ClearLanguage after InitLanguageModule makes each test start with no sentences left from an
  // earlier one; TearDown clears again.
  void SetUp() override {
    InitLanguageModule();
    ClearLanguage();
  }
  void TearDown() override { ClearLanguage(); }

  std::string Write(const std::string& name, const std::string& bytes) { return dir.Write(name, bytes); }

  // Write and File return full paths inside this directory, which the error texts below embed
  // verbatim.
  test::TempDir dir;
};

// With nothing loaded, Translate returns the default as given: tokens stay unfilled even when
// params name them.
TEST_F(Language, NothingLoadedGivesTheDefault) {
  EXPECT_EQ("Open", Translate("menu.open", "", "Open"));
  EXPECT_EQ("${n} files", Translate("menu.open", "n=3", "${n} files"));
}

// Ids match whatever their letter case. The file's "&amp;" is read as "&", since the XML parser
// resolves predefined entities.
TEST_F(Language, SentencesAreFoundInAnyLetterCase) {
  ASSERT_EQ(1, LoadLanguageFiles(Write("en.xml", Sentences({{"Menu.File", "&amp;File"}})), "", {}));
  EXPECT_EQ("&File", Translate("menu.file", "", "x"));
  EXPECT_EQ("&File", Translate("MENU.FILE", "", "x"));
  EXPECT_EQ("&File", Translate("Menu.File", "", "x"));
  EXPECT_EQ("x", Translate("menu.edit", "", "x"));
}

// "count=3" fills ${count}, while empty params leave the token in place. An empty sentence counts
// as missing, so the default comes back even with params.
TEST_F(Language, TokensAreFilledFromParams) {
  const std::string path = Write("en.xml", Sentences({{"count", "${count} files"}, {"empty", ""}}));
  ASSERT_EQ(1, LoadLanguageFiles(path, path, {}));
  EXPECT_EQ("3 files", Translate("count", "count=3", "default"));
  EXPECT_EQ("${count} files", Translate("count", "", "default"));
  EXPECT_EQ("default", Translate("empty", "count=3", "default")) << "an empty sentence gives the default";
}

// Only the first sentances element directly under the root is read, and element names match in any
// case. A sentence's value is all its text, CDATA included, with tags and comments dropped and
// whitespace untouched. Sentences without an id or with an empty id are skipped, other elements
// and stray text are ignored, and of two ids differing only in case the later wins.
TEST_F(Language, SentenceIsTheWholeTextUntrimmed) {
  const std::string path = Write(
      "en.xml",
      LanguageFile(" id=\"en\" version=\"1.0\"",
                   "<other><sentance id=\"outside\">not read</sentance></other>"
                   "<Sentances>"
                   "<SENTANCE id=\"spaced\">  two  words \n</SENTANCE>"
                   "<sentance id=\"nested\">a<b>b<i>c</i></b><![CDATA[<d>]]><!-- e -->f</sentance>"
                   "<sentance>no id</sentance><sentance id=\"\">empty id</sentance>"
                   "<phrase id=\"phrase\">other element</phrase>text between"
                   "<sentance id=\"twice\">first</sentance><sentance id=\"TWICE\">second</sentance>"
                   "</Sentances>"
                   "<sentances><sentance id=\"second-list\">not read</sentance></sentances>"));
  TLanguageSentences map;
  ASSERT_EQ(1, ParseLanguageFile(path, map));
  EXPECT_EQ((TLanguageSentences{
                {"nested", "abc<d>f"}, {"spaced", "  two  words \n"}, {"twice", "second"}}),
            map);
}

// An entity declared in the internal subset is not expanded, so its reference contributes nothing
// to the text.
TEST_F(Language, EntitiesAreNotSubstituted) {
  const std::string path = Write(
      "en.xml", "<!DOCTYPE language [<!ENTITY who \"World\">]>\n"
                "<language id=\"en\" version=\"1.0\"><sentances>"
                "<sentance id=\"hello\">Hello &who;!</sentance></sentances></language>\n");
  TLanguageSentences map;
  ASSERT_EQ(1, ParseLanguageFile(path, map));
  EXPECT_EQ("Hello !", map["hello"]);
}

// The declared encoding is honoured and text is stored as UTF-8: the single-byte character comes
// back as its two-byte UTF-8 form.
TEST_F(Language, OtherEncodingsAreReadAsDeclared) {
  const std::string path = Write(
      "de.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                "<language id=\"de\" version=\"1.0\"><sentances><sentance id=\"close\">Schlie\xDF" "en"
                "</sentance></sentances></language>\n");
  TLanguageSentences map;
  ASSERT_EQ(1, ParseLanguageFile(path, map));
  EXPECT_EQ("Schlie\xC3\x9F" "en", map["close"]);
}

// The root's name matches in any case, and a file without a sentances element still loads. The
// version must be the exact string "1.0". The id attribute must be spelt in lower case and must
// not be empty. Each failure sets "Unable to load language file '<path>" plus the row's ending.
TEST_F(Language, RootNeedsItsIdAndVersion) {
  struct Case {
    const char* name;
    std::string bytes;
    // "" when the file loads.
    std::string ending;
  };
  const Case cases[] = {
      {"RootInOtherCase", "<Language id=\"en\" version=\"1.0\"/>", ""},
      {"NoSentancesElement", LanguageFile(" id=\"en\" version=\"1.0\"", "<words/>"), ""},
      {"VersionNotExact", LanguageFile(" id=\"en\" version=\"1.00\"", ""), "': unkown language version"},
      {"VersionMissing", LanguageFile(" id=\"en\"", ""), "': unkown language version"},
      {"IdMissing", LanguageFile(" version=\"1.0\"", ""), "': invalid xml definition"},
      {"IdInOtherCase", LanguageFile(" ID=\"en\" version=\"1.0\"", ""), "': invalid xml definition"},
      {"IdEmpty", LanguageFile(" id=\"\" version=\"1.0\"", ""), "': invalid language id"},
      {"OtherRoot", "<project id=\"en\" version=\"1.0\"/>", "': invalid xml definition"},
      {"EmptyFile", "", "': Document is empty\n"},
  };
  for (const Case& c : cases) {
    const std::string path = Write(std::string(c.name) + ".xml", c.bytes);
    const std::string errorBefore = LanguageError();
    TLanguageSentences map{{"kept", "yes"}};
    const int loaded = ParseLanguageFile(path, map);
    EXPECT_EQ(c.ending.empty(), loaded == 1) << c.name;
    // On success LanguageError keeps whatever text it held before the call.
    EXPECT_EQ(c.ending.empty() ? errorBefore : "Unable to load language file '" + path + c.ending, LanguageError())
        << c.name;
    // A failed parse leaves the caller's map untouched, and a successful one only adds to it.
    EXPECT_EQ("yes", map["kept"]) << c.name;
  }
}

// Malformed XML prints nothing to stderr. libxml2's own diagnostic is appended after the standard
// prefix instead.
TEST_F(Language, BrokenFilesFailQuietlyWithTheParsersMessage) {
  const std::string path = Write("broken.xml", "<language id=\"en\" version=\"1.0\"><sentances>");
  test::StderrCapture stderrCapture;
  TLanguageSentences map;
  EXPECT_EQ(0, ParseLanguageFile(path, map));
  EXPECT_EQ("", stderrCapture.Text());
  const std::string prefix = "Unable to load language file '" + path + "': ";
  const std::string error = LanguageError();
  ASSERT_EQ(prefix, error.substr(0, prefix.size()));
  EXPECT_GT(error.size(), prefix.size()) << "libxml2's message follows";
}

// Main-file sentences override the default file's, and the defaults fill the rest. Each
// LoadLanguageFiles call clears what an earlier call loaded.
TEST_F(Language, DefaultFileFillsWhatTheMainFileLacks) {
  const std::string defaults = Write("default.xml", Sentences({{"a", "default a"}, {"b", "default b"}}));
  const std::string main = Write("main.xml", Sentences({{"b", "main b"}}));
  ASSERT_EQ(1, LoadLanguageFiles(main, defaults, {}));
  EXPECT_EQ("default a", Translate("a", "", "-"));
  EXPECT_EQ("main b", Translate("b", "", "-"));
  // A load starts afresh.
  ASSERT_EQ(1, LoadLanguageFiles(main, main, {}));
  EXPECT_EQ("-", Translate("a", "", "-"));
  EXPECT_EQ("main b", Translate("b", "", "-"));
}

TEST_F(Language, MissingMainFileKeepsTheDefaultsAndTheError) {
  const std::string defaults = Write("default.xml", Sentences({{"a", "default a"}}));
  TLanguageSentences map;
  // A failing parse first puts a known text into LanguageError, so any change by the next call
  // would show.
  ASSERT_EQ(0, ParseLanguageFile(Write("bad.xml", "<other/>"), map));
  const std::string errorBefore = LanguageError();
  // A missing main file returns 0 without touching LanguageError, yet the default file's sentences
  // are still loaded. A directory path fails the same way.
  EXPECT_EQ(0, LoadLanguageFiles(dir.File("missing.xml"), defaults, {}));
  EXPECT_EQ(errorBefore, LanguageError());
  EXPECT_EQ("default a", Translate("a", "", "-"));
  EXPECT_EQ(0, LoadLanguageFiles(dir.path(), defaults, {})) << "a folder is no file";
}

// A default file that fails to load does not fail the call when the main file loads; only
// LanguageError records the default file's path.
TEST_F(Language, FailedDefaultFileOnlySetsTheError) {
  const std::string main = Write("main.xml", Sentences({{"a", "main a"}}));
  const std::string missing = dir.File("missing-default.xml");
  EXPECT_EQ(1, LoadLanguageFiles(main, missing, {}));
  EXPECT_EQ("main a", Translate("a", "", "-"));
  EXPECT_EQ(0u, LanguageError().find("Unable to load language file '" + missing + "': "));
}

// Extra files load after the main file in the given order, each overriding earlier sentences. The
// first extra file that fails makes the call return 0 and stops reading, keeping what was already
// merged.
TEST_F(Language, ExtraFilesLoadInOrderUntilOneFails) {
  const std::string main = Write("main.xml", Sentences({{"a", "main a"}, {"b", "main b"}}));
  const std::string first = Write("first.xml", Sentences({{"b", "first b"}, {"c", "first c"}}));
  const std::string broken = Write("broken.xml", LanguageFile(" id=\"x\" version=\"2.0\"", ""));
  const std::string never = Write("never.xml", Sentences({{"d", "never d"}}));

  ASSERT_EQ(1, LoadLanguageFiles(main, main, {first}));
  EXPECT_EQ("first b", Translate("b", "", "-"));
  EXPECT_EQ("first c", Translate("c", "", "-"));

  EXPECT_EQ(0, LoadLanguageFiles(main, main, {first, broken, never}));
  EXPECT_EQ("Unable to load language file '" + broken + "': unkown language version", LanguageError());
  EXPECT_EQ("first c", Translate("c", "", "-")) << "what was read before the failure stays";
  EXPECT_EQ("-", Translate("d", "", "-")) << "nothing after the failure is read";
}

TEST_F(Language, AMissingFileIsNeverReadAsAnother) {
  const std::string main = Write("en.xml", Sentences({{"a", "main a"}}));
  // The path is taken literally and not as a URI with percent escapes, so this missing file cannot
  // resolve to en.xml.
  const std::string missing = dir.File("%65n.xml");  // "%65" would read as "e"
  EXPECT_EQ(0, LoadLanguageFiles(main, main, {missing}));
  // The message after the prefix is libxml2's external-entity text naming the path, followed by a
  // newline.
  EXPECT_EQ("Unable to load language file '" + missing + "': failed to load external entity \"" + missing + "\"\n",
            LanguageError());
}

TEST_F(Language, ClearLanguageForgetsEverySentence) {
  const std::string path = Write("en.xml", Sentences({{"a", "main a"}}));
  ASSERT_EQ(1, LoadLanguageFiles(path, path, {}));
  // ClearLanguage returns 0 and empties the table, so Translate falls back to the default.
  EXPECT_EQ(0, ClearLanguage());
  EXPECT_EQ("-", Translate("a", "", "-"));
}

// Counts the "Translate Language" fires and the records they carry.
struct FireCounter : QuorObject {
  // fires counts every call, while withRecord counts only calls that carried a non-null data
  // record.
  int fires = 0;
  int withRecord = 0;
};

std::int32_t CountFire(std::int32_t, const std::shared_ptr<QuorObject>& receiver, quorCallbackData* data) {
  // The static_cast is valid only because the handler is always registered with a FireCounter
  // receiver.
  auto& counter = static_cast<FireCounter&>(*receiver);
  ++counter.fires;
  if (data != nullptr) ++counter.withRecord;
  return 0;
}

// SetLanguage fires the "Translate Language" callback once after a successful load, with a null
// data record. It does not fire when the main file or an extra file fails.
TEST_F(Language, SetLanguageAnnouncesOnlyASuccessfulLoad) {
  ASSERT_EQ("Translate Language", GetCallbackName(TranslateLanguageId()));
  auto counter = std::make_shared<FireCounter>();
  const std::shared_ptr<QuorCallbackFunctionCall> handler =
      AddCallbackFunction(TranslateLanguageId(), &CountFire, counter);
  ASSERT_TRUE(handler);

  const std::string path = Write("en.xml", Sentences({{"a", "main a"}}));
  EXPECT_EQ(1, SetLanguage(path, path, {}));
  EXPECT_EQ(1, counter->fires);
  EXPECT_EQ(0, counter->withRecord);
  EXPECT_EQ("main a", Translate("a", "", "-"));

  EXPECT_EQ(0, SetLanguage(dir.File("missing.xml"), path, {}));
  EXPECT_EQ(0, SetLanguage(path, path, {Write("bad.xml", "<other/>")}));
  EXPECT_EQ(1, counter->fires);
  handler->Free();
}

}  // namespace
}  // namespace ornivel
