// Start-up as a user meets it: the first run, the window's layout and
// contents, the remembered project and settings, the menus with their hot
// keys, and the hook that takes every event.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/MainWindow.h"
#include "app/gui/AutoMenu.h"
#include "engine/exporters/RegisterExporters.h"
#include "platform/events/TimerService.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/app/core/RunningApp.h"
#include "tests/app/core/UserActions.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/callbacks/Tick.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/registry/RegistryKey.h"
#include "toolkit/xml/Language.h"

namespace ornivel::app {
namespace {

using platform::DialogKind;
using test::ChooseMenu;
using test::kSettingsKeyPath;

// Formats a gadget as "x,y,width,height", for example "96,0,431,22" for the exporter combo. The
// layout table compares these strings.
std::string Shape(const Gadget* gadget) {
  return std::to_string(gadget->X()) + "," + std::to_string(gadget->Y()) + "," +
         std::to_string(gadget->Width()) + "," + std::to_string(gadget->Height());
}

// Joins the item texts with commas, with no trailing comma. A gadget with no items gives an empty
// string.
std::string Items(const Gadget* gadget) {
  std::string items;
  for (int index = 0; index < gadget->CountItems(); ++index) {
    // Only items after the first are preceded by a comma.
    items += (index > 0 ? "," : "") + gadget->ItemText(index);
  }
  return items;
}

// --- First run ---------------------------------------------------------------

using Startup = RunningApp;

// The first run has no remembered paths, shows "new project" with projectChanged at 0, and shows
// the no-atlas panel in place of the disabled editor.
TEST_F(Startup, FirstRunCreatesTheKeyAndShowsANewProject) {
  // Finding the settings key shows that start-up created it.
  EXPECT_NE(OpenRegistryKey(kSettingsKeyPath), nullptr);
  ASSERT_NE(State().settingsKey, nullptr);
  EXPECT_EQ(State().lastProjectPath, "");
  EXPECT_EQ(State().lastSourcePath, "");

  EXPECT_EQ(Title(), "Ornivel - new project");
  EXPECT_EQ(State().projectChanged, 0);
  EXPECT_EQ(G().noAtlasLabel->Text(), "Please add or select an atlas");
  EXPECT_FALSE(G().noAtlasPanel->IsHidden());
  EXPECT_TRUE(G().atlasEditorPanel->IsHidden());
  EXPECT_FALSE(G().atlasEditorPanel->IsEnabled());
  // While no atlas is selected, the current atlas is the placeholder.
  EXPECT_EQ(currentAtlas(), State().placeholderAtlas);
  EXPECT_EQ(G().atlasList->CountItems(), 0);
  // Start-up asks the user nothing.
  EXPECT_TRUE(dialogs.Requests().empty());
  EXPECT_EQ(platform::AppTitle(), "Ornivel");
}

TEST_F(Startup, WithoutAnAtlasOnlyAddIsOffered) {
  EXPECT_TRUE(G().addAtlasButton->IsEnabled());
  for (Gadget* button : {G().editAtlasButton, G().copyAtlasButton, G().deleteAtlasButton,
                         G().clearAtlasesButton, G().makeAllButton, G().makeThisButton}) {
    // The button text is printed with a failure, to show which button was wrongly enabled.
    EXPECT_FALSE(button->IsEnabled()) << button->Text();
  }
}

TEST_F(Startup, TheAtlasListShowsTheThreeEmbeddedIcons) {
  // The strip holds three icons of 16 pixels, and the atlas list holds that same strip pointer.
  ASSERT_NE(State().atlasIcons, nullptr);
  EXPECT_EQ(State().atlasIcons->Count(), 3);
  EXPECT_EQ(State().atlasIcons->IconSize(), 16);
  EXPECT_EQ(G().atlasList->GetIconStrip(), State().atlasIcons);
}

// Centring uses integer division. For a desktop of width 1920 at x 0, X is (1920 - 800) / 2 = 560.
TEST_F(Startup, TheWindowIsCentredOnTheDesktopAndTakesDroppedFiles) {
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(G().mainWindow->X(), desktop.x() + (desktop.width() - 800) / 2);
  EXPECT_EQ(G().mainWindow->Y(), desktop.y() + (desktop.height() - 560) / 2);
  EXPECT_TRUE(G().mainWindow->NativeWidget()->acceptDrops());
}

// The module set-ups number the callback names in their order, and each
// module keeps the id its own name got.
TEST_F(Startup, TheModuleSetUpsRegisterTheFiveCallbackNamesInOrder) {
  // The five names are numbered 0 to 4 in registration order, and each module's stored id must
  // match its name's number.
  EXPECT_EQ(CallbackCount(), 5);
  const char* names[] = {"Tick", "Shared Image Toolkit Changed", "Translate Language", "Auto Menu Action",
                         "Auto Menu Tick"};
  for (std::int32_t id = 0; id < 5; ++id) {
    EXPECT_EQ(GetCallbackName(id), names[id]) << id;
  }
  EXPECT_EQ(TickCallbackId(), 0);
  EXPECT_EQ(SharedImageToolKitChangedId, 1);
  EXPECT_EQ(TranslateLanguageId(), 2);
  EXPECT_EQ(AutoMenuActionId(), 3);
  EXPECT_EQ(AutoMenuTickId(), 4);
}

// Start-up gives the Qt-free layers the GUI's timers: one made through the
// platform's timer service ticks through the hooks while the loop runs.
TEST_F(Startup, ThePlatformTimersAreTheGuisTimers) {
  // The recorder collects events that come through the hooks; the lambda below looks for this
  // timer's first event.
  test::EventRecorder ahead(1, false);
  std::unique_ptr<platform::EventSource> timer = platform::CurrentTimerService().CreateTimer(100);
  ASSERT_NE(timer, nullptr);
  // Events from other sources are skipped. The first event from this timer decides the result:
  // true only if it is a TimerTick.
  auto ticked = [&] {
    for (const platform::GuiEvent& event : ahead.events()) {
      if (event.source == timer.get()) {
        return event.id == platform::EventId::TimerTick;
      }
    }
    return false;
  };
  // qWaitFor processes events until the check is true or 5000 ms have passed.
  EXPECT_TRUE(QTest::qWaitFor(ticked, 5000));
}

// A make's engine state starts afresh: the four exporters, no images.
TEST_F(Startup, TheFourExportersAreRegistered) {
  // Each registered exporter must be non-null. The names are collected in the order the map yields
  // them.
  std::vector<std::string> names;
  for (const auto& [name, exporter] : exporters()) {
    ASSERT_NE(exporter, nullptr) << name;
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"JSON", "LibGDX", "Sparrow", "XML"}));
  // No images are imported before any make.
  EXPECT_TRUE(importedImages().empty());
}

// --- Layout and contents, as one table -----------------------------------------

struct LayoutCase {
  const char* name;
  // Computes the string under test from the window's gadgets.
  std::function<std::string(const AppGadgets&)> actual;
  // The string that actual must return.
  std::string expected;
};

class StartupLayout : public RunningApp, public ::testing::WithParamInterface<LayoutCase> {};

// Each row of kLayout runs as a separate test named after its name field.
TEST_P(StartupLayout, ShowsAsLaidOut) { EXPECT_EQ(GetParam().actual(G()), GetParam().expected); }

// The 800 by 560 window with title and menu bar has a client area of 794
// by 511; the editor panel's client area is 527 by 489 and the list
// column's 228 by 489.
const LayoutCase kLayout[] = {
    {"MainWindowOuterSize",
     [](const AppGadgets& g) {
       // Gives the outer size as "widthxheight".
       return std::to_string(g.mainWindow->Width()) + "x" + std::to_string(g.mainWindow->Height());
     },
     "800x560"},
    {"MainWindowClientSize",
     [](const AppGadgets& g) {
       // Gives the client area, which excludes the title and the menu bar.
       return std::to_string(g.mainWindow->ClientWidth()) + "x" +
              std::to_string(g.mainWindow->ClientHeight());
     },
     "794x511"},
    {"LeftPanel", [](const AppGadgets& g) { return Shape(g.leftPanel); }, "5,5,240,501"},
    {"AtlasListPanel", [](const AppGadgets& g) { return Shape(g.atlasListPanel); }, "5,5,228,489"},
    {"RightPanel", [](const AppGadgets& g) { return Shape(g.rightPanel); }, "250,5,539,501"},
    {"AtlasEditorPanel", [](const AppGadgets& g) { return Shape(g.atlasEditorPanel); }, "5,5,527,489"},
    {"NoAtlasPanelOnTheEditorsRectangle", [](const AppGadgets& g) { return Shape(g.noAtlasPanel); },
     "5,5,527,489"},
    {"NoAtlasLabelCentredVertically", [](const AppGadgets& g) { return Shape(g.noAtlasLabel); },
     "0,234,527,20"},
    {"ExporterCombo", [](const AppGadgets& g) { return Shape(g.exporterCombo); }, "96,0,431,22"},
    {"SourceButtonsPanel", [](const AppGadgets& g) { return Shape(g.sourceButtonsPanel); },
     "96,28,431,22"},
    {"AddFolderButton", [](const AppGadgets& g) { return Shape(g.addFolderButton); }, "0,0,90,22"},
    {"AddFileButton", [](const AppGadgets& g) { return Shape(g.addFileButton); }, "96,0,90,22"},
    {"ClearSelectedButton", [](const AppGadgets& g) { return Shape(g.clearSelectedButton); },
     "192,0,90,22"},
    {"ClearAllButton", [](const AppGadgets& g) { return Shape(g.clearAllButton); }, "288,0,90,22"},
    {"SourcePathList", [](const AppGadgets& g) { return Shape(g.sourcePathList); }, "96,56,431,120"},
    {"ImportPNGCheck", [](const AppGadgets& g) { return Shape(g.importPNGCheck); }, "96,182,90,22"},
    {"ImportJPEGCheckTouchesImportPNG", [](const AppGadgets& g) { return Shape(g.importJPEGCheck); },
     "186,182,90,22"},
    {"DestinationField", [](const AppGadgets& g) { return Shape(g.destinationField); },
     "96,210,361,22"},
    {"BrowseButton", [](const AppGadgets& g) { return Shape(g.browseButton); }, "457,210,70,22"},
    {"DestinationFieldEndsWhereBrowseBegins",
     [](const AppGadgets& g) {
       // The right edge of the destination field minus the left edge of Browse: 96 + 361 - 457 =
       // 0, so the two touch with no gap.
       return std::to_string(g.destinationField->X() + g.destinationField->Width() -
                             g.browseButton->X());
     },
     "0"},
    {"PrefixItemNamesCheck", [](const AppGadgets& g) { return Shape(g.prefixItemNamesCheck); },
     "96,238,431,22"},
    {"MaxTextureSizeCombo", [](const AppGadgets& g) { return Shape(g.maxTextureSizeCombo); },
     "96,266,431,22"},
    {"BorderCombo", [](const AppGadgets& g) { return Shape(g.borderCombo); }, "96,294,431,22"},
    {"BleedingCombo", [](const AppGadgets& g) { return Shape(g.bleedingCombo); }, "96,322,431,22"},
    {"SpacingCombo", [](const AppGadgets& g) { return Shape(g.spacingCombo); }, "96,350,431,22"},
    {"MultiplePagesCheck", [](const AppGadgets& g) { return Shape(g.multiplePagesCheck); },
     "96,378,431,22"},
    {"TrimImagesCheck", [](const AppGadgets& g) { return Shape(g.trimImagesCheck); },
     "96,406,431,22"},
    {"MakeThisFillsTheRestOfTheEditor", [](const AppGadgets& g) { return Shape(g.makeThisButton); },
     "0,434,527,55"},
    {"AtlasButtonsPanel", [](const AppGadgets& g) { return Shape(g.atlasButtonsPanel); }, "0,0,228,22"},
    {"AtlasButtonsSideBySide",
     [](const AppGadgets& g) {
       // Five 45-pixel buttons stepping by 45 fill 225 of the column's 228 pixels.
       return Shape(g.addAtlasButton) + " " + Shape(g.editAtlasButton) + " " +
              Shape(g.copyAtlasButton) + " " + Shape(g.deleteAtlasButton) + " " +
              Shape(g.clearAtlasesButton);
     },
     "0,0,45,22 45,0,45,22 90,0,45,22 135,0,45,22 180,0,45,22"},
    {"AtlasListTakesTheColumnsRest", [](const AppGadgets& g) { return Shape(g.atlasList); },
     "0,28,228,400"},
    {"MakeAll", [](const AppGadgets& g) { return Shape(g.makeAllButton); }, "0,434,228,55"},
    {"MakeButtonsShareTheBottomLine",
     [](const AppGadgets& g) {
       // The two make buttons sit in different panels, so their corners are mapped into window
       // coordinates before comparing.
       QWidget* window = g.mainWindow->NativeWidget();
       const QPoint all = g.makeAllButton->NativeWidget()->mapTo(window, QPoint(0, 0));
       const QPoint one = g.makeThisButton->NativeWidget()->mapTo(window, QPoint(0, 0));
       // Gives "y difference,height difference"; "0,0" means both buttons share the same top and
       // the same height.
       return std::to_string(all.y() - one.y()) + "," +
              std::to_string(g.makeAllButton->Height() - g.makeThisButton->Height());
     },
     "0,0"},
    {"ExporterNamesInMapOrder", [](const AppGadgets& g) { return Items(g.exporterCombo); },
     "JSON,LibGDX,Sparrow,XML"},
    {"SevenPageSizes", [](const AppGadgets& g) { return Items(g.maxTextureSizeCombo); },
     "64,128,256,512,1024,2048,4096"},
    {"BorderWidths", [](const AppGadgets& g) { return Items(g.borderCombo); }, "0,1,2,3,4,5,6,7,8,9,10"},
    {"BleedingWidths", [](const AppGadgets& g) { return Items(g.bleedingCombo); },
     "0,1,2,3,4,5,6,7,8,9,10"},
    {"SpacingWidths", [](const AppGadgets& g) { return Items(g.spacingCombo); },
     "0,1,2,3,4,5,6,7,8,9,10"},
    {"ButtonTexts",
     [](const AppGadgets& g) {
       // Every text is followed by "|", including the last, so an empty text still shows as its
       // own field.
       std::string texts;
       for (const Gadget* button :
            {g.addFolderButton, g.addFileButton, g.clearSelectedButton, g.clearAllButton,
             g.browseButton, g.makeThisButton, g.addAtlasButton, g.editAtlasButton,
             g.copyAtlasButton, g.deleteAtlasButton, g.clearAtlasesButton, g.makeAllButton}) {
         texts += button->Text() + "|";
       }
       return texts;
     },
     "Add Folder|Add File|Clear Selected|Clear All|Browse|Make This|Add|Edit|Copy|Delete|Clear|Make All|"},
    {"CheckBoxTexts",
     [](const AppGadgets& g) {
       // Same format as ButtonTexts, for the five check boxes.
       std::string texts;
       for (const Gadget* box : {g.importPNGCheck, g.importJPEGCheck, g.prefixItemNamesCheck,
                                 g.multiplePagesCheck, g.trimImagesCheck}) {
         texts += box->Text() + "|";
       }
       return texts;
     },
     "Import PNG|Import JPEG|Prefix Items With Source Folder Name?|Split Texture Onto Multiple "
     "Pages?|Trim Invisible Edges On Images?|"},
    // The editor shows the placeholder's defaults.
    {"EditorDefaults",
     [](const AppGadgets& g) {
       // The combos' texts are separated by spaces. The check states are written as digits in a
       // fixed order: 11011 means PNG, JPEG, multiple pages and trim on, and prefix off. The
       // brackets make an empty destination visible as "[]".
       return g.exporterCombo->Text() + " " + g.maxTextureSizeCombo->Text() + " " +
              g.borderCombo->Text() + " " + g.bleedingCombo->Text() + " " + g.spacingCombo->Text() +
              " " + std::to_string(g.importPNGCheck->State()) +
              std::to_string(g.importJPEGCheck->State()) +
              std::to_string(g.prefixItemNamesCheck->State()) +
              std::to_string(g.multiplePagesCheck->State()) +
              std::to_string(g.trimImagesCheck->State()) + " [" + g.destinationField->Text() + "]";
     },
     "XML 512 3 0 3 11011 []"},
};

// Names each instantiated test after its row's name.
INSTANTIATE_TEST_SUITE_P(Gadgets, StartupLayout, ::testing::ValuesIn(kLayout),
                         [](const auto& info) { return std::string(info.param.name); });

// The editor's row labels: right-aligned, 4 pixels below their row, 90 by 18.
TEST_F(Startup, EditorRowsAreLabelledOnTheLeft) {
  // Collects each label as "text@x,y,width,height right|not right".
  std::vector<std::string> labels;
  const QWidget* panel = G().atlasEditorPanel->NativeClientWidget();
  // Direct children only, so labels inside nested panels of the editor are not counted.
  for (const QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QRect shape = label->geometry();
    labels.push_back(label->text().toStdString() + "@" + std::to_string(shape.x()) + "," +
                     std::to_string(shape.y()) + "," + std::to_string(shape.width()) + "," +
                     std::to_string(shape.height()) +
                     ((label->alignment() & Qt::AlignRight) ? " right" : " not right"));
  }
  // The list is compared in the order findChildren returned the labels.
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "Exporter Name:@0,4,90,18 right", "Source Paths:@0,32,90,18 right",
                        "Destination Path:@0,214,90,18 right", "Max Texture Size:@0,270,90,18 right",
                        "Texture Border:@0,298,90,18 right", "Image Bleeding:@0,326,90,18 right",
                        "Image Spacing:@0,354,90,18 right"}));
}

// Built on its own, before any project or refresh touches it.
TEST(MainWindowAsCreated, EveryGadgetStartsEnabledExceptTheTwoClearButtons) {
  // This test has no RunningApp fixture, so it clears the state itself before building the window
  // and again afterwards.
  ResetState();
  // The exporters are registered as at start-up, then the window is created without loading a
  // project or refreshing.
  RegisterExporters(exporters());
  CreateMainWindow();
  const AppGadgets& g = State().gadgets;
  const std::vector<std::pair<const char*, const Gadget*>> gadgets = {
      {"leftPanel", g.leftPanel}, {"atlasListPanel", g.atlasListPanel},
      {"rightPanel", g.rightPanel}, {"atlasEditorPanel", g.atlasEditorPanel},
      {"noAtlasPanel", g.noAtlasPanel}, {"exporterCombo", g.exporterCombo},
      {"addFolderButton", g.addFolderButton}, {"addFileButton", g.addFileButton},
      {"sourcePathList", g.sourcePathList}, {"importPNGCheck", g.importPNGCheck},
      {"importJPEGCheck", g.importJPEGCheck}, {"destinationField", g.destinationField},
      {"browseButton", g.browseButton}, {"prefixItemNamesCheck", g.prefixItemNamesCheck},
      {"maxTextureSizeCombo", g.maxTextureSizeCombo}, {"borderCombo", g.borderCombo},
      {"bleedingCombo", g.bleedingCombo}, {"spacingCombo", g.spacingCombo},
      {"multiplePagesCheck", g.multiplePagesCheck}, {"trimImagesCheck", g.trimImagesCheck},
      {"makeThisButton", g.makeThisButton}, {"addAtlasButton", g.addAtlasButton},
      {"editAtlasButton", g.editAtlasButton}, {"copyAtlasButton", g.copyAtlasButton},
      {"deleteAtlasButton", g.deleteAtlasButton}, {"clearAtlasesButton", g.clearAtlasesButton},
      {"atlasList", g.atlasList}, {"makeAllButton", g.makeAllButton}};
  // Each gadget is named in the failure message, so a null, disabled or hidden one can be
  // identified.
  for (const auto& [name, gadget] : gadgets) {
    ASSERT_NE(gadget, nullptr) << name;
    EXPECT_TRUE(gadget->IsEnabled()) << name;
    EXPECT_FALSE(gadget->IsHidden()) << name;
  }
  EXPECT_FALSE(g.clearSelectedButton->IsEnabled());
  EXPECT_FALSE(g.clearAllButton->IsEnabled());
  // No exporter is selected before any atlas fills the editor.
  EXPECT_EQ(g.exporterCombo->SelectedItem(), -1);
  // Frees the gadgets and resets both the app state and the make state, so later tests start from
  // nothing.
  platform::FreeAllGadgets();
  ResetState();
  ResetMakeState();
}

// --- The remembered project --------------------------------------------------

struct RememberedCase {
  // Used as the generated test name.
  const char* name;
  // The file at the remembered path: "" for none, "/" for a folder.
  std::string content;
  // Whether the atlases "Tiles" and "Icons" are expected in the list.
  bool loads;
  // Whether one "Error" notice is expected.
  bool errorShown;
};

class RememberedProject : public RunningApp, public ::testing::WithParamInterface<RememberedCase> {
 protected:
  // Prepares the remembered file and the setting before start-up reads them.
  void BeforeStartUp() override {
    const RememberedCase& c = GetParam();
    path = temp.File("sheets.ornivel");
    // "/" makes a folder at the path, and an empty content leaves no file at all.
    if (c.content == "/") {
      platform::CreateFolder(path);
    } else if (!c.content.empty()) {
      temp.Write("sheets.ornivel", c.content);
    }
    // Stores the path under lastProjectPath so that start-up tries to open it.
    CreateRegistryKey(kSettingsKeyPath)->SetString("lastProjectPath", path);
  }
  std::string path;
};

TEST_P(RememberedProject, OpensWhenItLoadsElseANewProject) {
  const RememberedCase& c = GetParam();
  // The remembered path is kept in state even when loading fails.
  EXPECT_EQ(State().lastProjectPath, path);
  if (c.loads) {
    EXPECT_EQ(Title(), "Ornivel - " + path);
    EXPECT_EQ(Texts(G().atlasList), (std::vector<std::string>{"Tiles", "Icons"}));
    // Both loaded atlases show icon 0.
    EXPECT_EQ(Icons(G().atlasList), (std::vector<int>{0, 0}));
  } else {
    EXPECT_EQ(Title(), "Ornivel - new project");
    EXPECT_EQ(G().atlasList->CountItems(), 0);
  }
  // Either way no atlas is selected.
  EXPECT_FALSE(G().noAtlasPanel->IsHidden());
  EXPECT_EQ(currentAtlas(), State().placeholderAtlas);
  const auto shown = dialogs.Requests();
  // Only content that fails to parse brings the notice; a missing file or a folder fails silently.
  if (c.errorShown) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, DialogKind::Notify);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text, "Unable to load project '" + path + "'");
  } else {
    EXPECT_TRUE(shown.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedProject,
    ::testing::Values(
        RememberedCase{"Missing", "", false, false},
        RememberedCase{"AFolder", "/", false, false},
        RememberedCase{"NotXML", "this is no project", false, true},
        RememberedCase{"AProject",
                       "<?xml version=\"1.0\"?>\n<project><atlases><atlas name=\"Tiles\"/>"
                       "<atlas name=\"Icons\"/></atlases></project>\n",
                       true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Stores a source path before start-up so that the test can check it is read back.
class RememberedSourcePath : public RunningApp {
 protected:
  void BeforeStartUp() override {
    CreateRegistryKey(kSettingsKeyPath)->SetString("lastSourcePath", "/art/sprites");
  }
};

TEST_F(RememberedSourcePath, IsReadAtStartUp) {
  EXPECT_EQ(State().lastSourcePath, "/art/sprites");
  EXPECT_EQ(State().lastProjectPath, "");
}

// A settings store that cannot be written gives no key: the run goes on
// without remembered settings.
class NoSettingsKey : public RunningApp {
 protected:
  // Points the registry folder variable at a plain file, so no settings key can be created. The
  // optional lets the variable be set here, in BeforeStartUp, rather than when the fixture is
  // constructed.
  void BeforeStartUp() override { blocked.emplace("ORNIVEL_REGISTRY_DIR", temp.Write("plain-file", "x")); }
  std::optional<test::ScopedEnvironment> blocked;
};

TEST_F(NoSettingsKey, StartsANewProjectWithEmptyPaths) {
  // With no key, remembered paths stay empty. Drops are still taken, and they still update
  // lastSourcePath in state.
  EXPECT_EQ(State().settingsKey, nullptr);
  EXPECT_EQ(State().lastProjectPath, "");
  EXPECT_EQ(State().lastSourcePath, "");
  EXPECT_EQ(Title(), "Ornivel - new project");
  AddAtlas("Tiles");
  Drop({temp.File("a.png")});
  EXPECT_EQ(Current().sourcePaths, (std::vector<std::string>{temp.File("a.png")}));
  EXPECT_EQ(State().lastSourcePath, temp.File("a.png"));
}

// --- Menus and hot keys ---------------------------------------------------------

class Menus : public RunningApp {
 protected:
  // The main window's menu bar.
  QMenuBar* Bar() { return G().mainWindow->NativeWidget()->findChild<QMenuBar*>(); }
  // The entries of the menu at the given index on the bar.
  QList<QAction*> Entries(int menu) { return Bar()->actions().at(menu)->menu()->actions(); }
  // Shortcuts reach the window only while it is active, so the hot-key test waits for activation
  // first.
  void ActivateMain() {
    G().mainWindow->Activate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(G().mainWindow->NativeWidget()));
  }
};

// Separators are listed as "-". They and entries without a hot key give empty shortcut strings,
// hence the empty fields between the "|" signs.
TEST_F(Menus, FileAndHelpWithTheirEntriesAndHotKeys) {
  ASSERT_EQ(Bar()->actions().size(), 2);
  EXPECT_EQ(Bar()->actions().at(0)->text(), "&File");
  EXPECT_EQ(Bar()->actions().at(1)->text(), "&Help");
  QStringList texts;
  QStringList keys;
  for (QAction* entry : Entries(0)) {
    texts << (entry->isSeparator() ? QString("-") : entry->text());
    keys << entry->shortcut().toString();
  }
  EXPECT_EQ(texts.join("|").toStdString(),
            "&New Project|-|&Open Project|-|&Save Project|&Save Project As|-|&Exit");
  EXPECT_EQ(keys.join("|").toStdString(), "Ctrl+N||Ctrl+O||Ctrl+S|||Ctrl+F4");
  ASSERT_EQ(Entries(1).size(), 1);
  EXPECT_EQ(Entries(1).at(0)->text(), "&About");
}

TEST_F(Menus, HotKeysReachTheProjectOperations) {
  AddAtlas("Tiles");
  ActivateMain();
  QWidget* window = G().mainWindow->NativeWidget();

  // The save is cancelled, so the change is still unsaved when Open and
  // New ask whether it may go (OK both times).
  dialogs.QueueConfirm(true);
  dialogs.QueueConfirm(true);
  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  auto asked = TakeDialogs();
  // The records are the save requester, the confirm, and the open requester, which is cancelled
  // because nothing is queued for it.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(asked[0].caption, "Save Project");
  EXPECT_EQ(asked[1].kind, DialogKind::Confirm);
  EXPECT_EQ(asked[2].kind, DialogKind::OpenFile);
  EXPECT_EQ(asked[2].caption, "Load Project");

  // Uses the second OK, then clears the project.
  QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Title(), "Ornivel - new project");
  EXPECT_EQ(G().atlasList->CountItems(), 0);
  asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::Confirm);

  // Ctrl+F4 runs Exit and sets exit code 0.
  QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(State().exitCode, 0);
}

TEST_F(Menus, SaveAsAlwaysAsksAndAboutNamesTheVersion) {
  // Even with a project path already set, Save As opens a requester.
  State().projectPath = temp.File("kept.ornivel");
  ChooseMenu(G().mainWindow, "&Save Project As");
  ChooseMenu(G().mainWindow, "&About");
  auto asked = TakeDialogs();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(asked[1].kind, DialogKind::Notify);
  EXPECT_EQ(asked[1].caption, "About");
  EXPECT_EQ(asked[1].text.substr(0, asked[1].text.find('\n')), "Ornivel Version 1.12");
  EXPECT_NE(asked[1].text.find('\n'), std::string::npos);
  EXPECT_EQ(platform::AppTitle(), "Ornivel");
}

// The two notices take their caption from the application title, set for the
// one box only.
TEST_F(Startup, NoticesAreCaptionedForTheOneBox) {
  // Pairs each notice function with the caption it must use.
  const struct {
    void (*notify)(const std::string&);
    const char* caption;
  } notices[] = {{NotifyError, "Error"}, {NotifySuccess, "Success"}};
  for (const auto& notice : notices) {
    platform::SetAppTitle("Ornivel");
    notice.notify("It happened");
    const auto asked = TakeDialogs();
    ASSERT_EQ(asked.size(), 1u) << notice.caption;
    EXPECT_EQ(asked[0].kind, DialogKind::Notify) << notice.caption;
    EXPECT_FALSE(asked[0].serious) << notice.caption;
    EXPECT_EQ(asked[0].caption, notice.caption);
    EXPECT_EQ(asked[0].text, "It happened") << notice.caption;
    EXPECT_EQ(platform::AppTitle(), "Ornivel") << notice.caption;
  }
}

TEST_F(Menus, TheCloseBoxQuitsAndWhatFollowsIsNotCarriedOut) {
  // The close box sets exit code 0.
  test::PressCloseBox(G().mainWindow);
  EXPECT_EQ(State().exitCode, 0);
  // The main loop ends the process once this event has been handled; what
  // the user does before then does nothing.
  Click(G().addAtlasButton);
  ChooseMenu(G().mainWindow, "&Open Project");
  EXPECT_EQ(G().nameDialog, nullptr);
  EXPECT_TRUE(TakeDialogs().empty());
}

// --- The hook ------------------------------------------------------------------

TEST_F(Startup, TheHookConsumesEveryEventAheadOfTheQueue) {
  // A recorder registered behind the hook. It must receive nothing, because the hook consumes
  // every event.
  test::EventRecorder behind(-1, false);
  Click(G().addAtlasButton);
  // Closes the name dialog that Add opened, so that nothing is left pending.
  Click(G().nameCancelButton);
  // A tick emitted directly must also be consumed by the hook.
  platform::GuiEvent tick;
  tick.id = platform::EventId::TimerTick;
  platform::EmitEvent(tick);
  EXPECT_TRUE(behind.events().empty());
  // Nothing is left waiting in the queue either.
  EXPECT_FALSE(platform::NextQueuedEvent().has_value());
}

}  // namespace
}  // namespace ornivel::app
