// The atlas editor's controls as a user works them: each one changes the
// current atlas and marks the project changed; the exporter governs the two
// option boxes, the destination's extension and the destination requester;
// "Make This" is offered exactly when the atlas can be made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"

namespace ornivel::app {
namespace {

using platform::DialogKind;

// Editor adds AddSavedAtlas to the running-app fixture, and every parameterised fixture below
// derives from it, so each case starts from the same running program.
class Editor : public RunningApp {
 public:
  // An atlas selected in the editor, and the project as after a save.
  void AddSavedAtlas() {
    AddAtlas("Tiles");
    // Adding the atlas marks the project changed, and setting the title afterwards leaves
    // projectChanged at 0, which ChangesTheAtlasAndMarksTheProjectChanged asserts before it acts.
    SetTitle();
  }
};

// --- Every control writes its field and marks the change -------------------------

struct ControlCase {
  // Becomes the suffix of the generated test name, so each entry needs a unique name made of
  // identifier characters.
  const char* name;
  // Works one control through the fixture, the way a user would.
  std::function<void(Editor&)> act;
  // Checks the current atlas and, where the control echoes its value, the gadgets.
  std::function<void(const TAtlas&, const AppGadgets&)> expect;
};

class EditorControl : public Editor, public ::testing::WithParamInterface<ControlCase> {};

// Every case must take projectChanged from 0 to 1 and put "(changed)" in the title, whichever
// control it works.
TEST_P(EditorControl, ChangesTheAtlasAndMarksTheProjectChanged) {
  AddSavedAtlas();
  ASSERT_EQ(State().projectChanged, 0);
  GetParam().act(*this);
  GetParam().expect(Current(), G());
  EXPECT_EQ(State().projectChanged, 1);
  EXPECT_EQ(Title(), "Ornivel - *new project (changed)");
}

// A click toggles a check box, so each expected value is the opposite of a new atlas's default:
// importPNG goes from 1 to 0, and prefixItemNames goes from 0 to 1.
const ControlCase kControls[] = {
    {"ExporterCombo", [](Editor& e) { e.Choose(e.G().exporterCombo, "JSON"); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.exporterName, "JSON"); }},
    {"ImportPNG", [](Editor& e) { e.Click(e.G().importPNGCheck); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.importPNG, 0); }},
    {"ImportJPEG", [](Editor& e) { e.Click(e.G().importJPEGCheck); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.importJPEG, 0); }},
    {"PrefixItemNames", [](Editor& e) { e.Click(e.G().prefixItemNamesCheck); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.prefixItemNames, 1); }},
    {"MaxTextureSize", [](Editor& e) { e.Choose(e.G().maxTextureSizeCombo, "2048"); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.size, 2048); }},
    {"Border", [](Editor& e) { e.Choose(e.G().borderCombo, "10"); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.border, 10); }},
    {"Bleeding", [](Editor& e) { e.Choose(e.G().bleedingCombo, "2"); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.bleeding, 2); }},
    {"Spacing", [](Editor& e) { e.Choose(e.G().spacingCombo, "0"); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.spacing, 0); }},
    {"MultiplePages", [](Editor& e) { e.Click(e.G().multiplePagesCheck); },
     [](const TAtlas& a, const AppGadgets&) {
       // With an exporter that can split, a click sets both the shown value and the remembered
       // Real value.
       EXPECT_EQ(a.multiplePages, 0);
       EXPECT_EQ(a.multiplePagesReal, 0);
     }},
    {"TrimImages", [](Editor& e) { e.Click(e.G().trimImagesCheck); },
     [](const TAtlas& a, const AppGadgets&) {
       EXPECT_EQ(a.trimImages, 1);
       EXPECT_EQ(a.trimImagesReal, 1);
     }},
    {"DestinationTypedCharacterByCharacter",
     [](Editor& e) { e.Type(e.G().destinationField, "out/sheet.xml"); },
     [](const TAtlas& a, const AppGadgets&) { EXPECT_EQ(a.destinationPath, "out/sheet.xml"); }},
    {"DestinationChosenWithBrowse",
     [](Editor& e) {
       // The answer is queued before the click because the requester takes it as soon as
       // browseButton opens it.
       e.dialogs.QueuePath("/out/chosen.png");
       e.Click(e.G().browseButton);
     },
     // Taken as returned: the extension is not corrected here.
     [](const TAtlas& a, const AppGadgets& g) {
       EXPECT_EQ(a.destinationPath, "/out/chosen.png");
       EXPECT_EQ(g.destinationField->Text(), "/out/chosen.png");
     }},
};

// The case's name becomes the test name's suffix, so a failure shows which control broke.
INSTANTIATE_TEST_SUITE_P(Controls, EditorControl, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The exporter ----------------------------------------------------------------

TEST_F(Editor, AnExporterThatCannotSplitKeepsTheUsersChoiceForLater) {
  AddSavedAtlas();
  Choose(G().exporterCombo, "Sparrow");
  EXPECT_FALSE(G().multiplePagesCheck->IsEnabled());
  EXPECT_EQ(G().multiplePagesCheck->State(), 0);
  EXPECT_EQ(Current().multiplePages, 0);
  // Sparrow forces the shown and effective value to 0, but multiplePagesReal still holds the
  // user's 1.
  EXPECT_EQ(Current().multiplePagesReal, 1);

  // Going back to an exporter that splits restores the box and multiplePages from
  // multiplePagesReal.
  Choose(G().exporterCombo, "XML");
  EXPECT_TRUE(G().multiplePagesCheck->IsEnabled());
  EXPECT_EQ(G().multiplePagesCheck->State(), 1);
  EXPECT_EQ(Current().multiplePages, 1);
}

// Only the extension changes: a "\" is an ordinary character of a name.
TEST_F(Editor, ChangingTheExporterGivesTheDestinationItsExtension) {
  AddSavedAtlas();
  Type(G().destinationField, "o6/we\\ird/x.xml");
  Choose(G().exporterCombo, "LibGDX");
  // Only ".xml" becomes ".txt"; the "\\" in the folder part is left as it is.
  EXPECT_EQ(Current().destinationPath, "o6/we\\ird/x.txt");
  EXPECT_EQ(G().destinationField->Text(), "o6/we\\ird/x.txt");
  Choose(G().exporterCombo, "JSON");
  EXPECT_EQ(G().destinationField->Text(), "o6/we\\ird/x.json");
}

// One call of FixDestinationExtension: the exporter set on the atlas, the input path and the
// expected result.
struct ExtensionCase {
  const char* name;
  const char* exporter;
  const char* path;
  const char* fixed;
};

class FixDestination : public Editor, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(FixDestination, GivesThePathTheExportersExtension) {
  // FixDestinationExtension reads the exporter from the current atlas, so it is set directly, with
  // no combo and no change marked.
  Current().exporterName = GetParam().exporter;
  EXPECT_EQ(FixDestinationExtension(GetParam().path), GetParam().fixed);
}

// For example, "c.tar.gz" loses only ".gz" and becomes "c.tar.xml"; Plist is not an exporter the
// editor knows, so "atlas.xml" loses its extension and gets none.
INSTANTIATE_TEST_SUITE_P(
    Paths, FixDestination,
    ::testing::Values(
        ExtensionCase{"BackslashesStayAsTheyAre", "JSON", "C:\\out\\atlas.xml", "C:\\out\\atlas.json"},
        ExtensionCase{"DotInAFolderIsNoExtension", "JSON", "C:/out.dir/atlas", "C:/out.dir/atlas.json"},
        ExtensionCase{"OnlyTheLastExtension", "XML", "/data/a.b/c.tar.gz", "/data/a.b/c.tar.xml"},
        ExtensionCase{"LibGDXWritesText", "LibGDX", "sheet.png", "sheet.txt"},
        ExtensionCase{"NoExporterDropsTheExtension", "Plist", "C:/out/atlas.xml", "C:/out/atlas"},
        ExtensionCase{"EmptyStaysEmpty", "XML", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editor, BrowseOffersTheExportersFilterAtTheDestination) {
  AddSavedAtlas();
  Type(G().destinationField, "/out/sheet.xml");
  // Resetting the title after typing lets the test check that a cancelled browse leaves
  // projectChanged at 0.
  SetTitle();
  Click(G().browseButton);  // cancelled: no answer queued
  const auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(asked[0].caption, "Choose destination file");
  // The filter comes from the atlas's exporter; this atlas has the default XML exporter.
  EXPECT_EQ(asked[0].filter, "Generic XML File:xml");
  EXPECT_EQ(asked[0].startPath, "/out/sheet.xml");
  EXPECT_EQ(Current().destinationPath, "/out/sheet.xml");
  EXPECT_EQ(State().projectChanged, 0);
}

// Values a project file may hold that the editor does not offer.
TEST_F(Editor, AProjectsUnknownExporterAndSizeAreKeptAsTheyAre) {
  // Plist and a size of 100 are values neither combo offers.
  const std::string project = temp.Write(
      "odd.ornivel",
      "<?xml version=\"1.0\"?>\n<project><atlases>"
      "<atlas name=\"Tiles\"><size>2048</size></atlas>"
      "<atlas name=\"Odd\"><exporterName>Plist</exporterName><size>100</size>"
      "<sourcePaths><path>/art</path></sourcePaths><destinationPath>/out/odd.plist</destinationPath>"
      "<multiplePages>0</multiplePages><multiplePagesReal>0</multiplePagesReal>"
      "<trimImages>1</trimImages><trimImagesReal>1</trimImagesReal></atlas>"
      "</atlases></project>\n");
  ASSERT_EQ(LoadProject(project), 1);
  ClickItem(G().atlasList, 0);
  // Selecting the first atlas puts "2048" in the size combo, so the later check shows the combo
  // keeping it.
  EXPECT_EQ(G().maxTextureSizeCombo->Text(), "2048");
  ClickItem(G().atlasList, 1);
  EXPECT_EQ(Current().exporterName, "Plist");
  EXPECT_EQ(Current().size, 100);
  // 100 is not among the combo's entries, so the combo keeps its previous text while the atlas
  // keeps 100.
  EXPECT_EQ(G().maxTextureSizeCombo->Text(), "2048");
  // The combo falls back to "XML" even though the atlas still holds "Plist".
  EXPECT_EQ(G().exporterCombo->Text(), "XML");
  EXPECT_TRUE(G().multiplePagesCheck->IsEnabled());
  EXPECT_TRUE(G().trimImagesCheck->IsEnabled());
  // The boxes show the stored values, 0 and 1, because an unknown exporter does not disable them.
  EXPECT_EQ(G().multiplePagesCheck->State(), 0);
  EXPECT_EQ(G().trimImagesCheck->State(), 1);
  // Any extension will do without an exporter.
  EXPECT_TRUE(G().makeThisButton->IsEnabled());
  Click(G().browseButton);
  const auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  // Without a known exporter the requester gets an empty filter.
  EXPECT_EQ(asked[0].filter, "");
}

// --- "Make This" -------------------------------------------------------------------

struct MakeCase {
  const char* name;
  // The destination typed; "<folder>" is a folder named atlas.xml.
  std::string destination;
  // When true, the temp folder is dropped as the atlas's source path.
  bool withSource;
  // The state expected of "Make This" after the destination is typed.
  bool enabled;
};

class MakeThisOffered : public Editor, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(MakeThisOffered, FollowsTheAtlasState) {
  const MakeCase& c = GetParam();
  AddAtlas("Tiles");
  if (c.withSource) {
    Drop({temp.path()});
  }
  std::string destination = c.destination;
  // The marker becomes a real folder with an .xml name, so only its being a folder can turn the
  // button off.
  if (destination == "<folder>") {
    destination = temp.File("atlas.xml");
    ASSERT_TRUE(platform::CreateFolder(destination));
  }
  Type(G().destinationField, destination);
  EXPECT_EQ(G().makeThisButton->IsEnabled(), c.enabled);
}

// The extension check ignores case ("SHEET.XML" passes), but any other extension, or none, turns
// the button off.
INSTANTIATE_TEST_SUITE_P(
    States, MakeThisOffered,
    ::testing::Values(MakeCase{"Complete", "/out/sheet.xml", true, true},
                      MakeCase{"ExtensionInAnyCase", "D:/out/SHEET.XML", true, true},
                      MakeCase{"NoSourcePath", "/out/sheet.xml", false, false},
                      MakeCase{"NoDestination", "", true, false},
                      MakeCase{"DestinationIsAFolder", "<folder>", true, false},
                      MakeCase{"OtherExtension", "/out/sheet.json", true, false},
                      MakeCase{"NoExtension", "/out/sheet", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editor, MakeThisFollowsEachChangeAsItHappens) {
  AddAtlas("Tiles");
  Type(G().destinationField, "/out/sheet.xml");
  // A destination alone is not enough; the atlas also needs a source path.
  EXPECT_FALSE(G().makeThisButton->IsEnabled());
  Drop({temp.path()});
  EXPECT_TRUE(G().makeThisButton->IsEnabled());
  // The exporter change rewrites "/out/sheet.xml" to "/out/sheet.json", so the extension still
  // matches and the button stays on.
  Choose(G().exporterCombo, "JSON");  // the destination follows to .json
  EXPECT_TRUE(G().makeThisButton->IsEnabled());
  // Erasing 5 characters strips ".json" and leaves "/out/sheet", which has no extension.
  Erase(G().destinationField, 5);
  EXPECT_FALSE(G().makeThisButton->IsEnabled());
  Type(G().destinationField, ".json");
  EXPECT_TRUE(G().makeThisButton->IsEnabled());
  // Every step above flips the button, so its state is worked out again on each edit, not only
  // when an atlas is selected.
  Click(G().clearAllButton);
  EXPECT_FALSE(G().makeThisButton->IsEnabled());
}

}  // namespace
}  // namespace ornivel::app
