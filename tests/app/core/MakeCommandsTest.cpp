// "Make This" and "Make All" through the real buttons: the files each atlas
// writes (read back), the list icons, the results window with one line per
// atlas, and what the user can and cannot reach while a make runs.
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/project/ProjectFile.h"
#include "engine/build/MakeState.h"
#include "engine/json/JSON.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"
#include "tests/support/FolderSnapshot.h"

namespace ornivel::app {
namespace {

using test::ChooseMenu;
using test::PressCloseBox;

struct Sprite {
  std::string name;
  int width;
  int height;
  QRgb colour;
};

const std::vector<Sprite> kSprites = {
    {"red", 10, 10, qRgb(255, 0, 0)},
    {"green", 12, 8, qRgb(0, 255, 0)},
    {"blue", 6, 14, qRgb(0, 0, 255)},
};

struct Placement {
  std::string file;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The items of a generic XML description by name.
std::map<std::string, Placement> ReadXmlDescription(const std::string& path) {
  std::map<std::string, Placement> items;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return items;
  QXmlStreamReader reader(&file);
  std::string sheetFile;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == QStringLiteral("sheet")) {
      sheetFile = attributes.value("file").toString().toStdString();
    } else if (reader.name() == QStringLiteral("item")) {
      items[attributes.value("name").toString().toStdString()] = {
          sheetFile, attributes.value("x").toInt(), attributes.value("y").toInt(),
          attributes.value("width").toInt(), attributes.value("height").toInt()};
    }
  }
  return items;
}

// The items of page 0 of a generic JSON description by name.
std::map<std::string, Placement> ReadJsonDescription(const std::string& path,
                                                     const std::vector<Sprite>& sprites) {
  std::map<std::string, Placement> items;
  TJSON json = TJSON::Create(platform::ReadWholeFile(path).value_or(""));
  for (const Sprite& sprite : sprites) {
    const std::string item = "0.items." + sprite.name + ".";
    if (!json.Lookup(item + "x")) continue;
    items[sprite.name] = {json.GetString("0.file"),
                          static_cast<int>(json.GetNumber(item + "x")),
                          static_cast<int>(json.GetNumber(item + "y")),
                          static_cast<int>(json.GetNumber(item + "width")),
                          static_cast<int>(json.GetNumber(item + "height"))};
  }
  return items;
}

// Every sprite is listed with its size, on a square power-of-two page next
// to the description that shows the sprite's colour where it is placed.
void ExpectPlaced(const std::map<std::string, Placement>& items, const std::string& folder) {
  ASSERT_EQ(kSprites.size(), items.size());
  for (const Sprite& sprite : kSprites) {
    SCOPED_TRACE(sprite.name);
    ASSERT_EQ(1u, items.count(sprite.name));
    const Placement& placed = items.at(sprite.name);
    EXPECT_EQ(sprite.width, placed.width);
    EXPECT_EQ(sprite.height, placed.height);
    const QImage page(QString::fromStdString(folder + "/" + placed.file));
    ASSERT_FALSE(page.isNull()) << placed.file;
    EXPECT_EQ(page.width(), page.height());
    EXPECT_EQ(0, page.width() & (page.width() - 1)) << "a power of two";
    EXPECT_EQ(sprite.colour, page.pixel(placed.x, placed.y));
    EXPECT_EQ(sprite.colour, page.pixel(placed.x + placed.width - 1, placed.y + placed.height - 1));
  }
}

class MakeCommands : public RunningApp {
 protected:
  void BeforeStartUp() override {
    const std::string sprites = temp.File("sprites");
    platform::CreateFolder(sprites);
    for (const Sprite& sprite : kSprites) {
      test::WriteSprite(sprites + "/" + sprite.name + ".png", sprite.width, sprite.height,
                        sprite.colour);
    }
    platform::CreateFolder(temp.File("empty"));
    platform::CreateFolder(temp.File("big"));
    test::WriteSprite(temp.File("big/huge.png"), 100, 100, qRgb(9, 9, 9));
    // One page each: the packer moves two of them on to further pages.
    platform::CreateFolder(temp.File("pages"));
    for (const char* name : {"a", "b", "c"}) {
      test::WriteSprite(temp.File("pages/") + name + ".png", 40, 40, qRgb(0, 0, 0));
    }
    platform::CreateFolder(out);
  }

  std::shared_ptr<TAtlas> Atlas(const std::string& name, const std::string& exporter,
                                const std::string& source, const std::string& destination) {
    auto atlas = std::make_shared<TAtlas>();
    atlas->name = name;
    atlas->exporterName = exporter;
    atlas->sourcePaths = {temp.File(source)};
    atlas->destinationPath = out + "/" + destination;
    return atlas;
  }

  // Opens a project of five atlases through "&Open Project": two that
  // make, then one failing the check, one failing the collect and one
  // failing the packing.
  void OpenFiveAtlasProject() {
    auto big = Atlas("Too big", "XML", "big", "big.xml");
    big->size = 64;
    const std::string path = temp.File("five.ornivel");
    ASSERT_TRUE(WriteProjectFile(path, {Atlas("Sprites XML", "XML", "sprites", "sprites.xml"),
                                        Atlas("Sprites JSON", "JSON", "sprites", "sheet.json"),
                                        Atlas("No exporter", "", "sprites", "none.xml"),
                                        Atlas("Empty folder", "XML", "empty", "empty.xml"), big}));
    Open(path);
    ASSERT_EQ(5, G().atlasList->CountItems());
    TakeDialogs();
  }

  void Open(const std::string& path) {
    dialogs.QueuePath(path);
    ChooseMenu(G().mainWindow, "&Open Project");
  }

  // Closes the open results window with its close box.
  void CloseResults() {
    ASSERT_NE(G().resultsWindow, nullptr);
    PressCloseBox(G().resultsWindow);
    EXPECT_EQ(G().resultsWindow, nullptr);
    EXPECT_EQ(G().resultsList, nullptr);
    EXPECT_TRUE(G().mainWindow->IsEnabled());
  }

  const std::string out = temp.File("out");
};

TEST_F(MakeCommands, MakeAllMakesEveryAtlasAndListsEachOutcome) {
  OpenFiveAtlasProject();
  ClickItem(G().atlasList, 0);
  ASSERT_EQ(currentAtlas()->name, "Sprites XML");

  Click(G().makeAllButton);

  ASSERT_NE(G().resultsWindow, nullptr);
  EXPECT_EQ(G().resultsWindow->Text(), "Export Results");
  EXPECT_EQ(Texts(G().resultsList),
            (std::vector<std::string>{"Sprites XML - Success!", "Sprites JSON - Success!",
                                      "No exporter - No exporter selected",
                                      "Empty folder - No images found at any of the source paths selected",
                                      "Too big - Failed: Not enough space, increase the size!"}));
  EXPECT_EQ(Icons(G().resultsList), (std::vector<int>{2, 2, 1, 1, 1}));
  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{2, 2, 1, 1, 1}));
  EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"Sprites XML", "Sprites JSON", "No exporter",
                                                            "Empty folder", "Too big"}));
  test::SaveScreenshot(G().resultsWindow->NativeWidget(), "app-make-all-results");

  ExpectPlaced(ReadXmlDescription(out + "/sprites.xml"), out);
  ExpectPlaced(ReadJsonDescription(out + "/sheet.json", kSprites), out);
  EXPECT_EQ(platform::ListFolderSorted(out).value_or(std::vector<std::string>{}),
            (std::vector<std::string>{"sheet.json", "sheet_0.png", "sprites.xml", "sprites_0.png"}))
      << "the failing atlases write nothing";

  // The editor still shows the atlas selected before, and nothing is held.
  EXPECT_EQ(currentAtlas()->name, "Sprites XML");
  EXPECT_EQ(G().destinationField->Text(), out + "/sprites.xml");
  EXPECT_TRUE(importedImages().empty());
  EXPECT_TRUE(State().exportResults.empty());
  EXPECT_EQ(State().makeBusy, 0);
  EXPECT_EQ(G().makeAllButton->Text(), "Make All");
  EXPECT_TRUE(G().makeAllButton->IsEnabled());
  EXPECT_TRUE(G().makeThisButton->IsEnabled());
  EXPECT_TRUE(G().atlasListPanel->IsEnabled());
  EXPECT_TRUE(G().atlasEditorPanel->IsEnabled());
  EXPECT_TRUE(TakeDialogs().empty()) << "failures show in the window only";
  CloseResults();
}

TEST_F(MakeCommands, MakeThisStaysOffAfterMakeAllForAnAtlasThatCannotBeMade) {
  OpenFiveAtlasProject();
  ClickItem(G().atlasList, 2);
  ASSERT_FALSE(G().makeThisButton->IsEnabled());

  Click(G().makeAllButton);

  EXPECT_EQ(currentAtlas()->name, "No exporter");
  EXPECT_FALSE(G().makeThisButton->IsEnabled());
  EXPECT_EQ(G().makeThisButton->Text(), "Make This");
  CloseResults();
}

TEST_F(MakeCommands, ChangingAnySettingAfterMakeAllGreysEveryIcon) {
  OpenFiveAtlasProject();
  ClickItem(G().atlasList, 4);
  Click(G().makeAllButton);
  CloseResults();
  ASSERT_EQ(Icons(G().atlasList), (std::vector<int>{2, 2, 1, 1, 1}));

  Click(G().prefixItemNamesCheck);

  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(MakeCommands, MakeThisListsOnlyTheCurrentAtlasAndLeavesTheIcons) {
  OpenFiveAtlasProject();
  Click(G().makeAllButton);
  CloseResults();
  const std::vector<int> icons = Icons(G().atlasList);

  struct Case {
    int item;
    const char* line;
    int icon;
  };
  const Case cases[] = {
      {3, "Empty folder - No images found at any of the source paths selected", 1},
      {0, "Sprites XML - Success!", 2},
      {4, "Too big - Failed: Not enough space, increase the size!", 1},
  };
  // One make after another: each window shows only its own make.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClickItem(G().atlasList, c.item);
    ASSERT_TRUE(G().makeThisButton->IsEnabled());
    Click(G().makeThisButton);
    ASSERT_NE(G().resultsList, nullptr);
    EXPECT_EQ(Texts(G().resultsList), std::vector<std::string>{c.line});
    EXPECT_EQ(Icons(G().resultsList), std::vector<int>{c.icon});
    EXPECT_EQ(Icons(G().atlasList), icons);
    EXPECT_EQ(G().makeThisButton->Text(), "Make This");
    EXPECT_EQ(State().makeBusy, 0);
    EXPECT_TRUE(importedImages().empty());
    CloseResults();
  }
  ExpectPlaced(ReadXmlDescription(out + "/sprites.xml"), out);
}

TEST_F(MakeCommands, TheResultsWindowHoldsTheMainWindowUntilItCloses) {
  OpenFiveAtlasProject();
  Click(G().makeAllButton);
  ASSERT_NE(G().resultsWindow, nullptr);

  EXPECT_EQ(G().resultsWindow->Width(), 500);
  EXPECT_EQ(G().resultsWindow->Height(), 320);
  EXPECT_EQ(G().resultsList->X(), 0);
  EXPECT_EQ(G().resultsList->Y(), 0);
  EXPECT_EQ(G().resultsList->Width(), G().resultsWindow->ClientWidth());
  EXPECT_EQ(G().resultsList->Height(), G().resultsWindow->ClientHeight());
  EXPECT_FALSE(G().mainWindow->IsEnabled());

  // Neither the buttons, the menus nor the close box of the main window
  // take anything while the results are shown.
  Click(G().addAtlasButton);
  EXPECT_EQ(G().nameDialog, nullptr);
  ChooseMenu(G().mainWindow, "&New Project");
  QTest::keyClick(G().mainWindow->NativeWidget(), Qt::Key_N, Qt::ControlModifier);
  PressCloseBox(G().mainWindow);
  EXPECT_EQ(G().atlasList->CountItems(), 5);
  EXPECT_FALSE(State().exitCode);
  // Selecting or activating a result does nothing.
  ClickItem(G().resultsList, 1);
  QTest::mouseDClick(static_cast<QListWidget*>(G().resultsList->NativeWidget())->viewport(),
                     Qt::LeftButton);
  EXPECT_NE(G().resultsWindow, nullptr);

  CloseResults();
  ChooseMenu(G().mainWindow, "&New Project");
  EXPECT_EQ(G().atlasList->CountItems(), 0);
  EXPECT_FALSE(G().makeAllButton->IsEnabled()) << "nothing to make";
}

// A user who, while "Make All" runs, starts a new project, opens another,
// quits and saves: only the save happens, with the project as it stands.
TEST_F(MakeCommands, WhileMakeAllRunsTheProjectStaysAndOnlySavingWorks) {
  OpenFiveAtlasProject();
  ClickItem(G().atlasList, 0);
  const std::string other = temp.File("other.ornivel");
  ASSERT_TRUE(WriteProjectFile(other, {}));
  const std::string saved = temp.File("saved during make.ornivel");
  dialogs.QueuePath(saved);

  struct Seen {
    bool ran = false;
    int makeBusy = 0;
    std::string makeAllText;
    std::string makeThisText;
    bool makeThisEnabled = true;
    bool makeAllEnabled = true;
    bool editorEnabled = true;
    bool listEnabled = true;
  } seen;
  QTimer::singleShot(0, [&] {
    seen = {true,
            State().makeBusy,
            G().makeAllButton->Text(),
            G().makeThisButton->Text(),
            G().makeThisButton->IsEnabled(),
            G().makeAllButton->IsEnabled(),
            G().atlasEditorPanel->IsEnabled(),
            G().atlasListPanel->IsEnabled()};
    ChooseMenu(G().mainWindow, "&New Project");
    ChooseMenu(G().mainWindow, "&Open Project");
    ChooseMenu(G().mainWindow, "&Exit");
    PressCloseBox(G().mainWindow);
    ChooseMenu(G().mainWindow, "&Save Project As");
  });

  Click(G().makeAllButton);

  ASSERT_TRUE(seen.ran) << "the pending messages were handled during the make";
  EXPECT_EQ(seen.makeBusy, 1);
  EXPECT_EQ(seen.makeAllText, "Making...");
  EXPECT_EQ(seen.makeThisText, "Make This");
  EXPECT_FALSE(seen.makeThisEnabled);
  EXPECT_FALSE(seen.makeAllEnabled);
  EXPECT_FALSE(seen.editorEnabled);
  EXPECT_FALSE(seen.listEnabled);

  EXPECT_FALSE(State().exitCode);
  EXPECT_EQ(Texts(G().resultsList).size(), 5u) << "every atlas was made";
  EXPECT_EQ(Texts(G().atlasList).size(), 5u);
  const std::vector<platform::DialogRequest> asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u) << "only the save asked for a file";
  EXPECT_EQ(asked[0].kind, platform::DialogKind::SaveFile);
  const std::optional<ProjectAtlases> written = ReadProjectFile(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->size(), 5u);
  EXPECT_EQ(Title(), "Ornivel - " + saved);
  CloseResults();
}

// A folder and a file name that hold a "\" keep it when the exporter
// changes, and the make writes that file into that folder, not into ones the
// "\" would split off.
TEST_F(MakeCommands, ABackslashOfTheDestinationSurvivesTheExporterChange) {
  const std::string folder = out + "/we\\ird";
  ASSERT_TRUE(platform::CreateFolder(folder));
  const std::string path = temp.File("odd.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {Atlas("Odd", "XML", "sprites", "we\\ird/x\\y.xml")}));
  Open(path);
  ClickItem(G().atlasList, 0);

  Choose(G().exporterCombo, "JSON");

  EXPECT_EQ(G().destinationField->Text(), folder + "/x\\y.json");
  EXPECT_EQ(currentAtlas()->destinationPath, folder + "/x\\y.json");
  ASSERT_TRUE(G().makeThisButton->IsEnabled());
  Click(G().makeThisButton);
  EXPECT_EQ(Texts(G().resultsList), std::vector<std::string>{"Odd - Success!"});
  EXPECT_EQ(platform::ListFolderSorted(out).value_or(std::vector<std::string>{}),
            std::vector<std::string>{"we\\ird"});
  EXPECT_EQ(platform::ListFolderSorted(folder).value_or(std::vector<std::string>{}),
            (std::vector<std::string>{"x\\y.json", "x\\y_0.png"}));
  ExpectPlaced(ReadJsonDescription(folder + "/x\\y.json", kSprites), folder);
  CloseResults();
}

// While "Make This" runs (the packer handles pending messages when an image
// moves on to another page), the panels and "Make All" take nothing, the
// window refuses dropped files and the pressed button says so; all comes
// back once the results are shown.
TEST_F(MakeCommands, WhileMakeThisRunsThePanelsMakeAllAndDropsAreOff) {
  auto pages = Atlas("Pages", "XML", "pages", "pages.xml");
  pages->size = 64;
  pages->border = 0;
  pages->spacing = 0;
  const std::string path = temp.File("pages.ornivel");
  ASSERT_TRUE(WriteProjectFile(path, {pages}));
  Open(path);
  ClickItem(G().atlasList, 0);
  ASSERT_TRUE(G().makeThisButton->IsEnabled());

  struct Seen {
    bool ran = false;
    int makeBusy = 0;
    std::string makeThisText;
    bool makeAllEnabled = true;
    bool editorEnabled = true;
    bool listEnabled = true;
    bool noAtlasEnabled = true;
    DropSeen drop;
  } seen;
  const std::string dropped = temp.File("sprites");
  QTimer::singleShot(0, [&] {
    seen = {true,
            State().makeBusy,
            G().makeThisButton->Text(),
            G().makeAllButton->IsEnabled(),
            G().atlasEditorPanel->IsEnabled(),
            G().atlasListPanel->IsEnabled(),
            G().noAtlasPanel->IsEnabled(),
            Drop({dropped})};
  });

  Click(G().makeThisButton);

  ASSERT_TRUE(seen.ran) << "the packer handled the pending messages";
  EXPECT_EQ(seen.makeBusy, 1);
  EXPECT_EQ(seen.makeThisText, "Making...");
  EXPECT_FALSE(seen.makeAllEnabled);
  EXPECT_FALSE(seen.editorEnabled);
  EXPECT_FALSE(seen.listEnabled);
  EXPECT_FALSE(seen.noAtlasEnabled);
  EXPECT_FALSE(seen.drop.entered);
  EXPECT_EQ(seen.drop.action, Qt::IgnoreAction);
  EXPECT_EQ(State().projectAtlases.front()->sourcePaths, std::vector<std::string>{temp.File("pages")});

  EXPECT_EQ(Texts(G().resultsList), std::vector<std::string>{"Pages - Success!"});
  EXPECT_EQ(G().makeThisButton->Text(), "Make This");
  EXPECT_TRUE(G().makeAllButton->IsEnabled());
  EXPECT_TRUE(G().atlasEditorPanel->IsEnabled());
  EXPECT_TRUE(G().atlasListPanel->IsEnabled());
  EXPECT_TRUE(G().noAtlasPanel->IsEnabled());
  EXPECT_EQ(State().makeBusy, 0);
  CloseResults();
  EXPECT_EQ(Drop({dropped}).action, Qt::CopyAction);
  EXPECT_EQ(Texts(G().sourcePathList).back(), dropped);
}

// One sheet exported for two engines: two atlases whose destinations differ
// only in their extension (the second spelt with a doubled separator) would
// write the same pages. "Make All" makes the first and not the second;
// "Make This" makes neither, whichever of them is current; the atlases
// between them are made as usual.
class TwoAtlasesOnePageSet : public MakeCommands {
 protected:
  void OpenHeroProject() {
    const std::string path = temp.File("hero.ornivel");
    auto json = Atlas("Hero JSON", "JSON", "sprites", "hero.json");
    json->destinationPath = out + "//hero.json";
    ASSERT_TRUE(WriteProjectFile(path, {Atlas("Hero XML", "XML", "sprites", "hero.xml"),
                                        Atlas("Other", "XML", "pages", "other.xml"), json}));
    Open(path);
    ASSERT_EQ(3, G().atlasList->CountItems());
    TakeDialogs();
  }
};

TEST_F(TwoAtlasesOnePageSet, MakeAllMakesTheFirstOnly) {
  OpenHeroProject();

  Click(G().makeAllButton);

  EXPECT_EQ(Texts(G().resultsList),
            (std::vector<std::string>{"Hero XML - Success!", "Other - Success!",
                                      "Hero JSON - Pages of '" + out + "//hero.json' are those of atlas 'Hero XML'"}));
  EXPECT_EQ(Icons(G().resultsList), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{2, 2, 1}));
  const std::vector<std::string> files = platform::ListFolderSorted(out).value_or(std::vector<std::string>{});
  EXPECT_EQ(std::count(files.begin(), files.end(), "hero.json"), 0) << "the second writes nothing";
  EXPECT_EQ(std::count(files.begin(), files.end(), "hero.xml"), 1);
  ExpectPlaced(ReadXmlDescription(out + "/hero.xml"), out);
  CloseResults();
}

TEST_F(TwoAtlasesOnePageSet, MakeThisMakesNeither) {
  OpenHeroProject();
  Click(G().makeAllButton);
  CloseResults();
  const test::FolderSnapshot before = test::SnapshotFolder(out);
  struct Case {
    int item;
    std::string line;
  };
  const Case cases[] = {
      {0, "Hero XML - Pages of '" + out + "/hero.xml' are those of atlas 'Hero JSON'"},
      {2, "Hero JSON - Pages of '" + out + "//hero.json' are those of atlas 'Hero XML'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClickItem(G().atlasList, c.item);
    ASSERT_TRUE(G().makeThisButton->IsEnabled());
    Click(G().makeThisButton);
    EXPECT_EQ(Texts(G().resultsList), std::vector<std::string>{c.line});
    EXPECT_EQ(Icons(G().resultsList), std::vector<int>{1});
    EXPECT_TRUE(importedImages().empty());
    CloseResults();
    EXPECT_TRUE(test::SameFolder(test::SnapshotFolder(out), before)) << "nothing was written";
  }
  ClickItem(G().atlasList, 1);
  Click(G().makeThisButton);
  EXPECT_EQ(Texts(G().resultsList), std::vector<std::string>{"Other - Success!"});
  CloseResults();
}

// A folder dropped on the window while "Make All" runs changes no atlas:
// neither the one being made nor the one in the editor, whose icon and
// sources stay as the make left them. The drag is refused, so its source
// knows nothing was taken. Once the make is over a drop works.
TEST_F(MakeCommands, ADropWhileMakeAllRunsIsRefusedAndChangesNothing) {
  OpenFiveAtlasProject();
  ClickItem(G().atlasList, 0);
  std::vector<std::vector<std::string>> sources;
  for (const auto& atlas : State().projectAtlases) sources.push_back(atlas->sourcePaths);
  const std::string dropped = temp.File("pages");
  bool dropMade = false;
  DropSeen duringMake;
  QTimer::singleShot(0, [&] {
    dropMade = State().makeBusy == 1;
    duringMake = Drop({dropped});
  });

  Click(G().makeAllButton);

  ASSERT_TRUE(dropMade) << "the drop came during the make";
  EXPECT_FALSE(duringMake.entered);
  EXPECT_EQ(duringMake.action, Qt::IgnoreAction);
  for (std::size_t index = 0; index < sources.size(); ++index) {
    EXPECT_EQ(State().projectAtlases[index]->sourcePaths, sources[index]) << State().projectAtlases[index]->name;
  }
  EXPECT_EQ(Texts(G().sourcePathList), sources[0]);
  EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{2, 2, 1, 1, 1}));
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(Title().find('*'), std::string::npos);
  CloseResults();

  const DropSeen afterMake = Drop({dropped});
  EXPECT_TRUE(afterMake.entered);
  EXPECT_EQ(afterMake.action, Qt::CopyAction);
  EXPECT_EQ(Texts(G().sourcePathList).back(), dropped);
  EXPECT_EQ(State().projectChanged, 1);
}

// The demo project of examples/, opened and made as its README says: from
// its own folder (a copy of it, so the checkout stays clean).
TEST_F(MakeCommands, TheDemoProjectMakesFromItsFolder) {
  const std::filesystem::path demo = temp.File("examples");
  std::filesystem::copy(ORNIVEL_SOURCE_DIR "/examples", demo, std::filesystem::copy_options::recursive);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(demo);
  Open(demo / "demo.ornivel");
  TakeDialogs();

  Click(G().makeAllButton);

  std::filesystem::current_path(before);
  EXPECT_EQ(Texts(G().resultsList), (std::vector<std::string>{"Icons - Success!", "Tiles - Success!",
                                                              "Everything - Success!"}));
  EXPECT_EQ(platform::ListFolderSorted(demo / "output").value_or(std::vector<std::string>{}),
            (std::vector<std::string>{".gitignore", "everything.txt", "everything_0.png", "icons.xml",
                                      "icons_0.png", "tiles.json", "tiles_0.png"}));
  EXPECT_EQ(ProjectFileBytes(State().projectAtlases), platform::ReadWholeFile(demo / "demo.ornivel"))
      << "the demo is written as the tool writes projects";
  CloseResults();
}

}  // namespace
}  // namespace ornivel::app
