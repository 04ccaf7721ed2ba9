// The project document: its exact bytes, every field through a save and a
// load, damaged and hostile files, and a save that fails halfway.
#include "app/project/ProjectFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/filesystem/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Golden.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempDir.h"

namespace ornivel::app {
namespace {

// Builds an atlas that keeps every TAtlas default except its name.
std::shared_ptr<TAtlas> MakeAtlas(const std::string& name) {
  auto atlas = std::make_shared<TAtlas>();
  atlas->name = name;
  return atlas;
}

// An atlas with every field away from its default, and texts that need
// escaping or are not ASCII.
std::shared_ptr<TAtlas> UnusualAtlas() {
  // The name holds &, <, > and quotes, which the writer has to escape.
  auto atlas = MakeAtlas("Tiles & <Icons> \"hd\"");
  atlas->exporterName = "LibGDX";
  // Paths containing XML specials, non-ASCII UTF-8 bytes, and leading and trailing spaces, all of
  // which a load must keep unchanged.
  atlas->sourcePaths = {"art/a&b<c>d", "art/\xC3\xBC" "ber/\xE5\x9B\xBE.png", "  spaced  "};
  atlas->importPNG = 0;
  atlas->importJPEG = 1;
  atlas->destinationPath = "out/sheet's \"atlas\".txt";
  atlas->prefixItemNames = 1;
  atlas->size = 2048;
  atlas->border = 0;
  atlas->bleeding = 10;
  atlas->spacing = 7;
  // multiplePages and its Real twin are given different values so that a load which mixed them up
  // would fail.
  atlas->multiplePages = 0;
  atlas->multiplePagesReal = 1;
  atlas->trimImages = 1;
  atlas->trimImagesReal = 1;
  return atlas;
}

// Fields are compared one at a time so that a failure names the field that differs.
void ExpectSameAtlas(const TAtlas& expected, const TAtlas& actual) {
  EXPECT_EQ(expected.name, actual.name);
  EXPECT_EQ(expected.exporterName, actual.exporterName);
  EXPECT_EQ(expected.sourcePaths, actual.sourcePaths);
  EXPECT_EQ(expected.importPNG, actual.importPNG);
  EXPECT_EQ(expected.importJPEG, actual.importJPEG);
  EXPECT_EQ(expected.destinationPath, actual.destinationPath);
  EXPECT_EQ(expected.prefixItemNames, actual.prefixItemNames);
  EXPECT_EQ(expected.size, actual.size);
  EXPECT_EQ(expected.border, actual.border);
  EXPECT_EQ(expected.bleeding, actual.bleeding);
  EXPECT_EQ(expected.spacing, actual.spacing);
  EXPECT_EQ(expected.multiplePages, actual.multiplePages);
  EXPECT_EQ(expected.multiplePagesReal, actual.multiplePagesReal);
  EXPECT_EQ(expected.trimImages, actual.trimImages);
  EXPECT_EQ(expected.trimImagesReal, actual.trimImagesReal);
}

// Even with no atlases, bytes must be produced, and they must match the stored golden file
// exactly.
TEST(ProjectFileBytes, EmptyProjectMatchesGolden) {
  const std::optional<std::string> bytes = ProjectFileBytes({});
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(test::MatchesGolden(*bytes, "app/project-empty.ornivel"));
}

TEST(ProjectFileBytes, AtlasesMatchGolden) {
  // A default atlas with empty texts and no sources, the unusual one, and a
  // name holding characters XML 1.0 cannot hold (written as U+FFFD).
  auto plain = MakeAtlas("");
  plain->exporterName = "";
  // The length of 10 copies the first ten bytes, control characters included; the size of -1 is
  // written as given, and the golden file holds the result.
  auto negative = MakeAtlas(std::string("bell\x07 tab\t", 10) + "\xEF\xBF\xBF");
  negative->size = -1;
  // The explicit length keeps the NUL byte inside the path; from a plain literal the string would
  // end at it.
  negative->sourcePaths = {std::string("nul\0byte", 8)};
  const std::optional<std::string> bytes = ProjectFileBytes({plain, UnusualAtlas(), negative});
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(test::MatchesGolden(*bytes, "app/project-three-atlases.ornivel"));
}

// Four atlases, the first and last identical, go through WriteProjectFile and ReadProjectFile
// under a non-ASCII file name containing a space; each loaded atlas must match its source in order
// and field by field.
TEST(ProjectFile, EveryFieldSurvivesSaveAndLoad) {
  test::TempDir dir;
  // XML readers turn a CR LF pair into LF, so these carriage returns come back only if the saved
  // text keeps them in a form the reader does not normalize.
  auto lineEnds = MakeAtlas("line\r\nends\ttab");
  lineEnds->sourcePaths = {"C:\\art\\r\rn\n", " "};
  lineEnds->destinationPath = "\r\n";
  const ProjectAtlases atlases = {MakeAtlas("defaults"), UnusualAtlas(), lineEnds,
                                  MakeAtlas("defaults")};
  const std::string path = dir.File("\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82 1.ornivel");

  ASSERT_TRUE(WriteProjectFile(path, atlases));
  const std::optional<ProjectAtlases> loaded = ReadProjectFile(path);

  ASSERT_TRUE(loaded);
  ASSERT_EQ(atlases.size(), loaded->size());
  for (std::size_t i = 0; i < atlases.size(); ++i) {
    SCOPED_TRACE(atlases[i]->name);
    ExpectSameAtlas(*atlases[i], *(*loaded)[i]);
  }
  // The pointers are compared: two equal atlases must load as two separate records, not one shared
  // object.
  EXPECT_NE((*loaded)[0], (*loaded)[3]) << "every atlas is a record of its own";
}

// Each character XML 1.0 cannot hold, whether one byte or three, reads back as a single U+FFFD;
// the two in the path therefore yield two.
TEST(ProjectFile, CharactersXmlCannotHoldReadBackAsReplacement) {
  test::TempDir dir;
  auto atlas = MakeAtlas("a\x01z");
  atlas->sourcePaths = {"\x1F\xEF\xBF\xBE"};
  ASSERT_TRUE(WriteProjectFile(dir.File("p.ornivel"), {atlas}));

  const std::optional<ProjectAtlases> loaded = ReadProjectFile(dir.File("p.ornivel"));

  ASSERT_TRUE(loaded);
  ASSERT_EQ(1u, loaded->size());
  EXPECT_EQ("a\xEF\xBF\xBDz", loaded->front()->name);
  EXPECT_EQ(std::vector<std::string>{"\xEF\xBF\xBD\xEF\xBF\xBD"}, loaded->front()->sourcePaths);
}

// --- Files as other programs or accidents leave them ----------------------

struct DamagedCase {
  // Used as the test name suffix, so it must be unique among the cases.
  const char* name;
  std::string bytes;
  // Nothing expected to load when null; else checks what loaded.
  std::function<void(const ProjectAtlases&)> check;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const DamagedCase& damaged, std::ostream* out) { *out << damaged.name; }

// Puts the children inside the smallest project shape holding one atlas; attributes default to
// name="A", and passing "" leaves the name out.
std::string OneAtlas(const std::string& children, const std::string& attributes = " name=\"A\"") {
  return "<project><atlases><atlas" + attributes + ">" + children + "</atlas></atlases></project>";
}

// The one atlas loaded, with the defaults where the check does not look.
const TAtlas& Only(const ProjectAtlases& atlases) {
  // Returned when nothing loaded, so a check can still read fields after the size expectation has
  // failed, without indexing an empty list.
  static const TAtlas none;
  EXPECT_EQ(1u, atlases.size());
  return atlases.empty() ? none : *atlases.front();
}

// The bytes of a real saved project of two atlases, which the Truncated and CutBeforeLastTag cases
// cut down.
std::string ValidFile() {
  return *ProjectFileBytes({UnusualAtlas(), MakeAtlas("B")});
}

// The cases range from bytes that are not XML, through documents of other kinds, to single atlases
// with damaged fields; those with a check must load and show which parts were kept.
std::vector<DamagedCase> DamagedCases() {
  const std::string valid = ValidFile();
  return {
      {"EmptyFile", "", nullptr},
      {"NotXml", "atlases: A, B\n", nullptr},
      {"Truncated", valid.substr(0, valid.size() / 2), nullptr},
      {"CutBeforeLastTag", valid.substr(0, valid.rfind("</project>")), nullptr},
      {"DeclarationOnly", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", nullptr},
      {"TwoRoots", "<project/><project/>", nullptr},
      {"BrokenUtf8", OneAtlas("<destinationPath>\xC3(</destinationPath>"), nullptr},
      {"NulByte", std::string("<project><atlases/>\0</project>", 31), nullptr},
      {"EmptyAtlases", "<project><atlases/></project>",
       [](const ProjectAtlases& atlases) { EXPECT_TRUE(atlases.empty()); }},
      // A `project` root is an empty project only while nothing is inside it
      // but text and comments; with elements of its own and no `atlases` it
      // is a document of another kind.
      {"EmptyProjectRoot", "<project/>",
       [](const ProjectAtlases& atlases) { EXPECT_TRUE(atlases.empty()); }},
      {"ProjectRootWithTextAndCommentOnly", "<project>\n  notes <!-- none yet -->\n</project>\n",
       [](const ProjectAtlases& atlases) { EXPECT_TRUE(atlases.empty()); }},
      {"ProjectRootWithAtlasButNoAtlases", "<project><atlas name=\"A\"/></project>", nullptr},
      {"MavenPom",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<project xmlns=\"http://maven.apache.org/POM/4.0.0\">\n"
       "  <modelVersion>4.0.0</modelVersion>\n  <groupId>org.example</groupId>\n"
       "  <artifactId>demo</artifactId>\n  <version>1.0</version>\n</project>\n",
       nullptr},
      {"ProjectRootAtlasesAfterOtherElements",
       "<project><modelVersion>4</modelVersion><atlases><atlas name=\"A\"/></atlases></project>",
       [](const ProjectAtlases& atlases) { EXPECT_EQ("A", Only(atlases).name); }},
      {"OtherRootName", "<things><atlases><atlas name=\"A\"/><atlas name=\"B\"/></atlases></things>",
       [](const ProjectAtlases& atlases) {
         // A root with another name still loads when atlases is its direct child, and both atlases
         // come back in file order.
         ASSERT_EQ(2u, atlases.size());
         EXPECT_EQ("A", atlases[0]->name);
         EXPECT_EQ("B", atlases[1]->name);
       }},
      {"OtherRootWithEmptyAtlases", "<things><atlases/></things>",
       [](const ProjectAtlases& atlases) { EXPECT_TRUE(atlases.empty()); }},
      // A document of another kind, with no `atlases` child of its root, is no project.
      {"OtherRootWithoutAtlases",
       "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
       "<rect width=\"8\" height=\"8\"/><atlas name=\"A\"/></svg>\n",
       nullptr},
      {"OtherRootWithAtlasesOnlyDeeper", "<svg><g><atlases><atlas name=\"A\"/></atlases></g></svg>", nullptr},
      {"RootNameIsExact", "<Project/>", nullptr},
      {"FirstAtlasesElementOnly",
       "<project><atlases><atlas name=\"A\"/></atlases><atlases><atlas name=\"B\"/></atlases></project>",
       [](const ProjectAtlases& atlases) { EXPECT_EQ("A", Only(atlases).name); }},
      {"OtherElementsAmongAtlases",
       "<project><atlases><note/>text<atlas name=\"A\"/><!-- c --><group><atlas name=\"X\"/></group>"
       "</atlases></project>",
       [](const ProjectAtlases& atlases) { EXPECT_EQ("A", Only(atlases).name); }},
      {"AtlasWithoutChildrenKeepsDefaults", OneAtlas(""),
       [](const ProjectAtlases& atlases) {
         // An atlas with only a name equals a default TAtlas with that name, so every field absent
         // from the file keeps its default.
         TAtlas expected;
         expected.name = "A";
         ExpectSameAtlas(expected, Only(atlases));
       }},
      {"MissingName", OneAtlas("", ""),
       [](const ProjectAtlases& atlases) { EXPECT_EQ("unspecified name", Only(atlases).name); }},
      {"EmptyName", OneAtlas("", " name=\"\""),
       [](const ProjectAtlases& atlases) { EXPECT_EQ("unspecified name", Only(atlases).name); }},
      {"BlankNameKept", OneAtlas("", " name=\" \""),
       [](const ProjectAtlases& atlases) { EXPECT_EQ(" ", Only(atlases).name); }},
      {"NumbersInRange",
       OneAtlas("<size>100</size><border> 10</border><bleeding>+4x</bleeding><spacing>0</spacing>"),
       [](const ProjectAtlases& atlases) {
         // Leading whitespace and a plus sign are accepted and trailing junk is ignored, so "+4x"
         // reads 4; 0 is accepted as a spacing.
         const TAtlas& atlas = Only(atlases);
         EXPECT_EQ(100, atlas.size);
         EXPECT_EQ(10, atlas.border);
         EXPECT_EQ(4, atlas.bleeding);
         EXPECT_EQ(0, atlas.spacing);
       }},
      {"NumbersOutOfRange",
       OneAtlas("<size>32</size><border>11</border><bleeding>-1</bleeding><spacing>-5</spacing>"),
       [](const ProjectAtlases& atlases) {
         // Each value out of range reads back as shown: size 32 as 512, border 11 as 3, bleeding
         // -1 as 0, spacing -5 as 3.
         const TAtlas& atlas = Only(atlases);
         EXPECT_EQ(512, atlas.size);
         EXPECT_EQ(3, atlas.border);
         EXPECT_EQ(0, atlas.bleeding);
         EXPECT_EQ(3, atlas.spacing);
       }},
      {"SizeAboveLargest", OneAtlas("<size>8192</size>"),
       [](const ProjectAtlases& atlases) { EXPECT_EQ(512, Only(atlases).size); }},
      {"NumberWithoutDigitsReadsAsZero",
       OneAtlas("<spacing>abc</spacing><size>$400</size><importJPEG/>"),
       [](const ProjectAtlases& atlases) {
         // Text with no leading digit reads as 0, and so does an empty element; 0 is kept as a
         // spacing but not as a size, which falls back to 512.
         EXPECT_EQ(0, Only(atlases).spacing);
         EXPECT_EQ(512, Only(atlases).size);
         EXPECT_EQ(0, Only(atlases).importJPEG);
       }},
      {"FlagsTakeAnyNumber", OneAtlas("<importPNG>2</importPNG><trimImages>-1</trimImages>"),
       [](const ProjectAtlases& atlases) {
         // Flags are not limited to 0 and 1; whatever integer the file holds is kept.
         EXPECT_EQ(2, Only(atlases).importPNG);
         EXPECT_EQ(-1, Only(atlases).trimImages);
       }},
      // Numbers past 32 bits must not wrap round into a value in range.
      {"HugeNumbers",
       OneAtlas("<size>4294967808</size><border>4294967298</border><spacing>-99999999999999999999"
                "</spacing><importPNG>4294967296</importPNG><importJPEG>-4294967296</importJPEG>"),
       [](const ProjectAtlases& atlases) {
         // Values past the int range saturate at INT_MAX or INT_MIN; border 4294967298 wrapped to
         // 32 bits would be 2, a valid border, so reading 3 shows it saturated and then fell back,
         // while the flags keep the saturated extremes.
         const TAtlas& atlas = Only(atlases);
         EXPECT_EQ(512, atlas.size);
         EXPECT_EQ(3, atlas.border);
         EXPECT_EQ(3, atlas.spacing);
         EXPECT_EQ(INT_MAX, atlas.importPNG);
         EXPECT_EQ(INT_MIN, atlas.importJPEG);
       }},
      {"LaterDuplicateWins", OneAtlas("<size>256</size><exporterName>JSON</exporterName><size>128</size>"),
       [](const ProjectAtlases& atlases) {
         // When a field repeats, the last element read wins: size 256 and then 128 gives 128, and
         // fields in between are still read.
         EXPECT_EQ(128, Only(atlases).size);
         EXPECT_EQ("JSON", Only(atlases).exporterName);
       }},
      {"SourcePathsAddUp",
       OneAtlas("<sourcePaths><path>a</path><other>x</other><path>b</path></sourcePaths>"
                "<sourcePaths><path>c</path></sourcePaths>"),
       [](const ProjectAtlases& atlases) {
         // Paths accumulate across every path element of every sourcePaths element, in order;
         // other children such as <other> are skipped.
         EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Only(atlases).sourcePaths);
       }},
      {"DirectTextOnly",
       OneAtlas("<destinationPath>out/<b>bold</b>a.xml<!-- c --><![CDATA[&<x>]]></destinationPath>"
                "<exporterName> XML </exporterName><unknown>9</unknown>"),
       [](const ProjectAtlases& atlases) {
         // Only text and CDATA directly inside the element count; text in the child <b> and the
         // comment are dropped, and surrounding spaces are kept as written.
         EXPECT_EQ("out/a.xml&<x>", Only(atlases).destinationPath);
         EXPECT_EQ(" XML ", Only(atlases).exporterName);
       }},
      {"CharacterReferences",
       OneAtlas("<sourcePaths><path>a&amp;b&#60;&#x3E;&#x1F600;</path></sourcePaths>"),
       [](const ProjectAtlases& atlases) {
         // Predefined, decimal and hex references are decoded; the one beyond the Basic
         // Multilingual Plane becomes four UTF-8 bytes.
         EXPECT_EQ(std::vector<std::string>{"a&b<>\xF0\x9F\x98\x80"}, Only(atlases).sourcePaths);
       }},
      {"NonAsciiPaths",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
           OneAtlas("<sourcePaths><path>C:/Bilder/gr\xC3\xBC\xC3\x9F" "e</path></sourcePaths>"
                    "<destinationPath>/\xE7\xB4\xA0\xE6\x9D\x90/x.xml</destinationPath>",
                    " name=\"\xC3\x85tlas\""),
       [](const ProjectAtlases& atlases) {
         // UTF-8 bytes in names and paths pass through unchanged.
         const TAtlas& atlas = Only(atlases);
         EXPECT_EQ("\xC3\x85tlas", atlas.name);
         EXPECT_EQ(std::vector<std::string>{"C:/Bilder/gr\xC3\xBC\xC3\x9F" "e"}, atlas.sourcePaths);
         EXPECT_EQ("/\xE7\xB4\xA0\xE6\x9D\x90/x.xml", atlas.destinationPath);
       }},
      {"Latin1Declared",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + OneAtlas("", " name=\"\xE9t\xE9\""),
       [](const ProjectAtlases& atlases) { EXPECT_EQ("\xC3\xA9t\xC3\xA9", Only(atlases).name); }},
      // Entities are left as references, not substituted.
      {"InternalEntityNotSubstituted",
       "<!DOCTYPE project [<!ENTITY e \"lol\">]>" +
           OneAtlas("<destinationPath>x&e;y</destinationPath>"),
       [](const ProjectAtlases& atlases) { EXPECT_EQ("xy", Only(atlases).destinationPath); }},
      {"InternalEntityInNameNotSubstituted",
       "<!DOCTYPE project [<!ENTITY e \"lol\">]>" + OneAtlas("", " name=\"a&e;b&amp;c\""),
       [](const ProjectAtlases& atlases) { EXPECT_EQ("ab&c", Only(atlases).name); }},
      // A default the document type declares is no name the file gives.
      {"DeclaredDefaultNameIsMissing",
       "<!DOCTYPE project [<!ATTLIST atlas name CDATA \"declared\">]>" + OneAtlas("", ""),
       [](const ProjectAtlases& atlases) { EXPECT_EQ("unspecified name", Only(atlases).name); }},
  };
}

// Each DamagedCase becomes its own test, named after its name field by the lambda in the
// instantiation.
class DamagedProjectFile : public ::testing::TestWithParam<DamagedCase> {};

// A case is parsed from memory; a null check means the parse must return no value.
TEST_P(DamagedProjectFile, LoadsAsFarAsItCan) {
  const DamagedCase& damaged = GetParam();
  const std::optional<ProjectAtlases> loaded = ParseProjectFile(damaged.bytes);
  if (!damaged.check) {
    // gtest evaluates the streamed message only when the expectation fails, which is exactly when
    // loaded holds a value, so calling size() here always has a value to read.
    EXPECT_FALSE(loaded) << "loaded " << loaded->size() << " atlases";
    return;
  }
  ASSERT_TRUE(loaded);
  damaged.check(*loaded);
}

// gtest names each instance after its case, so every name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, DamagedProjectFile, ::testing::ValuesIn(DamagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                           return std::string(info.param.name);
                         });

// An external entity that names a real file expands to nothing, so the file's content never
// reaches the destination path.
TEST(ProjectFile, ExternalEntityIsNotRead) {
  test::TempDir dir;
  const std::string secret = dir.Write("secret.txt", "SECRET-CONTENT");
  const std::string bytes = "<!DOCTYPE project [<!ENTITY x SYSTEM \"file://" + secret + "\">]>" +
                            OneAtlas("<destinationPath>&x;</destinationPath>");

  const std::optional<ProjectAtlases> loaded = ParseProjectFile(bytes);

  ASSERT_TRUE(loaded);
  EXPECT_EQ("", Only(*loaded).destinationPath);
}

// Nested entities that would grow into gigabytes if they were expanded: the
// load ends at once, with nothing expanded or nothing loaded.
TEST(ProjectFile, NestedEntitiesDoNotExpand) {
  // l0 is three characters and each level repeats the one below ten times, so l9 would expand to 3
  // × 10^9 characters; the test passes whether the parse fails or the reference is dropped,
  // leaving "xy".
  std::string bytes = "<!DOCTYPE project [<!ENTITY l0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    const std::string previous = "&l" + std::to_string(level - 1) + ";";
    bytes += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int copy = 0; copy < 10; ++copy) bytes += previous;
    bytes += "\">";
  }
  bytes += "]>" + OneAtlas("<destinationPath>x&l9;y</destinationPath>");

  const std::optional<ProjectAtlases> loaded = ParseProjectFile(bytes);

  if (loaded) {
    EXPECT_EQ("xy", Only(*loaded).destinationPath);
  }
}

// A path that does not exist and a folder both give no value.
TEST(ProjectFile, MissingOrFolderPathDoesNotLoad) {
  test::TempDir dir;
  EXPECT_FALSE(ReadProjectFile(dir.File("absent.ornivel")));
  EXPECT_FALSE(ReadProjectFile(dir.path()));
}

// libxml2 reports input it cannot decode outside the parser's own error
// handling; the load must still keep the terminal quiet.
TEST(ProjectFile, EncodingErrorPrintsNothing) {
  test::TempDir dir;
  const std::string path = dir.Write(
      "broken.ornivel", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<project><atlases>"
                        "<atlas name=\"\x81\xFF\x82\"/></atlases></project>\n");
  // Capture covers only the read, so any output counted comes from the load itself, which must
  // also fail on the bytes the declared encoding cannot decode.
  test::StderrCapture stderrCapture;
  const std::optional<ProjectAtlases> loaded = ReadProjectFile(path);
  EXPECT_EQ("", stderrCapture.Text());
  EXPECT_FALSE(loaded);
}

// Leading whitespace is skipped, a sign counts only directly before the digits, reading stops at
// the first non-digit, text with no digits gives 0, and overflow saturates: "2147483648" gives
// INT_MAX and "-2147483649" gives INT_MIN.
TEST(ReadProjectInteger, ReadsLikeTheFileSays) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"", 0},          {"abc", 0},        {"  \t\n42", 42},  {"+7", 7},
      {"-12x3", -12},   {"0012", 12},      {"- 5", 0},        {"5 6", 5},
      {"%101", 0},      {"2147483647", INT_MAX},               {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},            {"-2147483649", INT_MIN},
      {"99999999999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, ReadProjectInteger(c.text)) << "\"" << c.text << "\"";
  }
}

// --- Saving over an existing file -------------------------------------------

std::vector<std::string> FolderEntries(const std::string& folder) {
  // A folder that cannot be listed counts as empty.
  return platform::ListFolderSorted(folder).value_or(std::vector<std::string>{});
}

// A file size cap of the old size plus 100 bytes makes the write of 200 atlases fail partway; the
// old file must keep its exact bytes and no temporary may remain.
TEST(WriteProjectFile, DiskFullLeavesOldFileWhole) {
  test::TempDir dir;
  const std::string path = dir.File("project.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {MakeAtlas("old")}));
  const std::string before = *platform::ReadWholeFile(path);
  // 200 pointers to one atlas; only the size of the output matters here.
  ProjectAtlases many(200, UnusualAtlas());

  bool written = true;
  {
    // The cap is scoped so that it is lifted before the file is read back and the folder listed.
    const test::FileSizeLimit fullDisk(before.size() + 100);
    written = WriteProjectFile(path, many);
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(before, platform::ReadWholeFile(path));
  EXPECT_EQ(std::vector<std::string>{"project.ornivel"}, FolderEntries(dir.path()))
      << "the temporary file is removed";
}

// Saving one atlas over a file of two leaves exactly the bytes ProjectFileBytes gives for the new
// list, with nothing else left in the folder.
TEST(WriteProjectFile, ReplacesOldFileWhenItCan) {
  test::TempDir dir;
  const std::string path = dir.File("project.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {MakeAtlas("old"), MakeAtlas("older")}));
  ASSERT_TRUE(WriteProjectFile(path, {MakeAtlas("new")}));

  EXPECT_EQ(ProjectFileBytes({MakeAtlas("new")}), platform::ReadWholeFile(path));
  EXPECT_EQ(std::vector<std::string>{"project.ornivel"}, FolderEntries(dir.path()));
}

// A save killed before its rename leaves its temporary file; the next save
// of the project removes it, and only it.
TEST(WriteProjectFile, RemovesWhatAKilledSaveOfTheSameFileLeft) {
  test::TempDir dir;
  const std::string path = dir.File("project.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {MakeAtlas("old")}));
  // A 1 MiB leftover whose name is a dot, the project's file name, ".tmp-" and a suffix, as a
  // killed save of this project would leave.
  dir.Write(".project.ornivel.tmp-Ab3dEf7h", std::string(1 << 20, 'p'));
  // A temporary belonging to another project, and a name without the "-suffix" part, must both
  // survive the save.
  dir.Write(".other.ornivel.tmp-Ab3dEf7h", "another project's");
  dir.Write(".project.ornivel.tmp", "not a temporary name");

  ASSERT_TRUE(WriteProjectFile(path, {MakeAtlas("new")}));

  EXPECT_EQ(ProjectFileBytes({MakeAtlas("new")}), platform::ReadWholeFile(path));
  // The sorted listing proves that only the matching temporary was removed.
  EXPECT_EQ((std::vector<std::string>{".other.ornivel.tmp-Ab3dEf7h", ".project.ornivel.tmp", "project.ornivel"}),
            FolderEntries(dir.path()));
}

// A missing parent folder, a parent that is a file, and a path that is itself a folder all fail,
// and the folder must still exist afterwards.
TEST(WriteProjectFile, UnwritablePlacesFail) {
  test::TempDir dir;
  dir.Write("file.txt", "x");
  EXPECT_FALSE(WriteProjectFile(dir.File("missing/project.ornivel"), {}));
  EXPECT_FALSE(WriteProjectFile(dir.File("file.txt/project.ornivel"), {}));
  EXPECT_FALSE(WriteProjectFile(dir.path(), {}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

}  // namespace
}  // namespace ornivel::app
