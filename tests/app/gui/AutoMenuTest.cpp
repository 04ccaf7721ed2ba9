// QuorAutoMenu on the real menus: a menu bar built from paths with tags,
// ids, icons, enabling, titles and spacers, choosing entries with the
// "Auto Menu Action" record checked, one refresh for a locked build, and
// the emit hook that comes and goes with the menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/AutoMenu.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/Menu.h"
#include "tests/app/gui/AutoMenuSupport.h"
#include "tests/app/gui/LanguageFile.h"
#include "tests/support/gui/GuiTestMain.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

// A window with a title bar and a menu bar, and one auto menu built on it. Keep hands the menu to
// the base fixture, whose TearDown cleans it up before the GUI teardown.
class AutoMenuBar : public test::AutoMenuTest {
 protected:
  void SetUp() override {
    // The base SetUp runs AutoMenuModuleInit, so it has to come before the menu is created.
    test::AutoMenuTest::SetUp();
    window = platform::CreateWindow("Menus", 0, 0, 400, 300, nullptr,
                                    platform::WindowTitleBar | platform::WindowMenuBar);
    menu = Keep(CreateAutoMenu(window, 0));
  }

  // Looked up on every call, so it shows the bar as it is now; it reads window, so it cannot be
  // used once window is null.
  QMenuBar* Bar() const { return window->NativeWidget()->findChild<QMenuBar*>(); }
  // The entries of the bar's top-level menu at index.
  QList<QAction*> Entries(int index) const { return Bar()->actions().at(index)->menu()->actions(); }

  Gadget* window = nullptr;
  std::shared_ptr<QuorAutoMenu> menu;
};

// A padded, capitalised path with a trailing slash becomes "file/open", and its id is the last
// segment. The missing parent "file" is made first, with its path as title and sentence id, value
// "0" and translate 1. So it gets tag 1 and "Open" gets tag 2, which the two triggers below report
// in that order.
TEST_F(AutoMenuBar, APathMakesItsSubMenuFirstAndTagsCountInCreationOrder) {
  test::EventRecorder tags(2, false);
  // 'O' with ModifierControl comes out as the "Ctrl+O" shortcut checked below.
  const auto open = menu->AddItem(" File/Open/ ", "Open", 0, "open it", 0, 'O', platform::ModifierControl);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->path, "file/open");
  EXPECT_EQ(open->id, "open");
  EXPECT_EQ(open->value, "open it");
  EXPECT_EQ(open->TITLE, "Open");

  // parent is held weakly; lock gives the shared item, or null for a top-level one.
  const auto file = open->parent.lock();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file, menu->GetItem("file"));
  EXPECT_EQ(file->path, "file");
  EXPECT_EQ(file->TITLE, "file");
  EXPECT_EQ(file->titleSentanceId, "file");
  EXPECT_EQ(file->value, "0");
  EXPECT_EQ(file->translate, 1);
  EXPECT_EQ(file->parent.lock(), nullptr);
  ASSERT_NE(file->children, nullptr);
  EXPECT_EQ(file->children->front(), open);
  EXPECT_EQ(menu->items.front(), file);
  EXPECT_EQ(menu->items.back(), open);
  EXPECT_EQ(menu->itemTagCount, 2);

  ASSERT_EQ(Bar()->actions().size(), 1);
  EXPECT_EQ(Bar()->actions().at(0)->text(), "file");
  ASSERT_EQ(Entries(0).size(), 1);
  EXPECT_EQ(Entries(0).at(0)->text(), "Open");
  EXPECT_EQ(Entries(0).at(0)->shortcut().toString(), "Ctrl+O");

  // The bar's own "file" action counts as a choice too, which is why two events arrive.
  Bar()->actions().at(0)->trigger();
  Entries(0).at(0)->trigger();
  ASSERT_EQ(tags.events().size(), 2u);
  EXPECT_EQ(tags.events()[0].data, 1);
  EXPECT_EQ(tags.events()[1].data, 2);
}

// Only the last extension is dropped: "copy.all.now" gives "copy.all". Paths compare without case
// and without outer slashes, so the two repeats return null and add nothing. BuildPath returns the
// existing item for a known path and null for one that is only a slash.
TEST_F(AutoMenuBar, IdsDropTheExtensionAndAPathTakesOneItem) {
  const struct {
    const char* path;
    const char* id;
  } cases[] = {{"file/save.as", "save"}, {"edit/copy.all.now", "copy.all"}, {"help", "help"}};
  for (const auto& c : cases) {
    const auto item = menu->AddItem(c.path, c.path, 0, "", 0, 0, 0);
    ASSERT_NE(item, nullptr) << c.path;
    EXPECT_EQ(item->id, c.id) << c.path;
  }
  const std::size_t count = menu->items.size();
  EXPECT_EQ(menu->AddItem("FILE/SAVE.AS", "Again", 0, "", 0, 0, 0), nullptr);
  EXPECT_EQ(menu->AddItem("/help/", "Again", 0, "", 0, 0, 0), nullptr);
  EXPECT_EQ(menu->items.size(), count);
  EXPECT_EQ(menu->GetItem("File/Save.As")->TITLE, "file/save.as");
  EXPECT_EQ(menu->GetItem("nothing"), nullptr);
  EXPECT_EQ(menu->BuildPath(" / "), nullptr);
  EXPECT_EQ(menu->BuildPath("Edit"), menu->GetItem("edit"));
}

// Tags are numbered per menu: the second menu's first item gets tag 1, though the first menu
// already used it.
TEST_F(AutoMenuBar, EveryMenuCountsItsOwnTags) {
  menu->AddItem("one", "One", 0, "", 0, 0, 0);
  Gadget* other = platform::CreateWindow("Other", 0, 0, 300, 200, nullptr,
                                         platform::WindowTitleBar | platform::WindowMenuBar);
  const auto second = Keep(CreateAutoMenu(other, 0));
  second->AddItem("first", "First", 0, "", 0, 0, 0);
  test::EventRecorder tags(2, false);
  other->NativeWidget()->findChild<QMenuBar*>()->actions().at(0)->trigger();
  ASSERT_EQ(tags.events().size(), 1u);
  EXPECT_EQ(tags.events()[0].data, 1);
}

// The recorder behind listens on id 0. A chosen item reaches it only as an "Auto Menu Action"
// record carrying the menu, the item, a null extra, the path and the value; the raw event goes no
// further.
TEST_F(AutoMenuBar, ChoosingAnItemFiresItsActionAndGoesNoFurther) {
  test::EventRecorder behind(0, false);
  test::ActionRecorder actions;
  const auto open = menu->AddItem("file/open", "Open", 0, "the value", 0, 0, 0);
  Entries(0).at(0)->trigger();
  ASSERT_EQ(actions.Records().size(), 1u);
  const test::ActionRecord& record = actions.Records()[0];
  EXPECT_EQ(record.menu, menu);
  EXPECT_EQ(record.item, open);
  EXPECT_EQ(record.extra, nullptr);
  EXPECT_EQ(record.path, "file/open");
  EXPECT_EQ(record.value, "the value");
  EXPECT_TRUE(behind.events().empty());

  // Other events, and menu entries the menu did not make, pass on.
  Gadget* help = platform::CreateMenu("Help", 9, platform::WindowMenu(window));
  // The last bar action is the "Help" menu made directly by the platform layer. Its event, like
  // the timer tick, passes on to behind with no action record.
  Bar()->actions().last()->trigger();
  platform::GuiEvent tick;
  tick.id = platform::EventId::TimerTick;
  platform::EmitEvent(tick);
  ASSERT_EQ(behind.events().size(), 2u);
  EXPECT_EQ(behind.events()[0].source, help);
  EXPECT_EQ(behind.events()[1].id, platform::EventId::TimerTick);
  EXPECT_EQ(actions.Records().size(), 1u);
}

// A spacer in "file" sits between Open and Quit. An empty path puts one on the bar itself.
// "view/zoom" creates both levels and puts the separator inside zoom. Spacers are not items: the
// count at the end is 5 (file, open, quit, view, zoom).
TEST_F(AutoMenuBar, EnablingTitlesAndSpacersReachTheEntries) {
  menu->AddItem("file/open", "Open", 0, "", 0, 0, 0);
  menu->AddSpacer("file");
  menu->AddItem("file/quit", "Quit", 0, "", 0, 0, 0);
  menu->AddSpacer("");
  menu->AddSpacer("view/zoom");

  ASSERT_EQ(Entries(0).size(), 3);
  EXPECT_TRUE(Entries(0).at(1)->isSeparator());
  ASSERT_EQ(Bar()->actions().size(), 3);
  EXPECT_TRUE(Bar()->actions().at(1)->isSeparator());
  EXPECT_EQ(Bar()->actions().at(2)->text(), "view");
  ASSERT_NE(menu->GetItem("view/zoom"), nullptr);
  EXPECT_TRUE(Bar()->actions().at(2)->menu()->actions().at(0)->menu()->actions().at(0)->isSeparator());

  // Paths are matched without case here too. A disabled entry that is triggered records no action,
  // and an unknown path is ignored.
  menu->DisableItem("FILE/QUIT");
  EXPECT_FALSE(Entries(0).at(2)->isEnabled());
  test::ActionRecorder actions;
  Entries(0).at(2)->trigger();
  EXPECT_TRUE(actions.Records().empty());
  menu->EnableItem("file/quit");
  EXPECT_TRUE(Entries(0).at(2)->isEnabled());
  menu->DisableItem("file/none");

  // With translate 0 the text is shown as given and also stored as the sentence id. With 1 and no
  // language loaded, the key itself is shown.
  menu->SetItemTitle("file/open", "Open...", 0);
  EXPECT_EQ(Entries(0).at(0)->text(), "Open...");
  EXPECT_EQ(menu->GetItem("file/open")->titleSentanceId, "Open...");
  menu->SetItemTitle("file/open", "menu.open", 1);
  EXPECT_EQ(Entries(0).at(0)->text(), "menu.open");
  EXPECT_EQ(menu->GetItem("file/open")->translate, 1);
  menu->SetItemTitle("file/none", "x", 0);
  EXPECT_EQ(menu->items.size(), 5u);
}

// The title is translated when the item is added. Keys the language lacks, and items with
// translate 0, show the key. Later language loads change nothing until SetTranslation.
TEST_F(AutoMenuBar, TranslatedTitlesFollowTheLanguageOnceTheMenuListens) {
  test::TempDir folder;
  ASSERT_TRUE(test::LoadLanguage(folder, "de.xml", {{"file", "Datei"}, {"menu.open", "Öffnen"}}));
  menu->AddItem("file/open", "menu.open", 0, "", 1, 0, 0);
  menu->AddItem("file/plain", "menu.open", 0, "", 0, 0, 0);
  menu->AddItem("file/unknown", "menu.unknown", 0, "", 1, 0, 0);
  EXPECT_EQ(Bar()->actions().at(0)->text(), "Datei");
  EXPECT_EQ(Entries(0).at(0)->text(), "Öffnen");
  EXPECT_EQ(Entries(0).at(1)->text(), "menu.open");
  EXPECT_EQ(Entries(0).at(2)->text(), "menu.unknown");

  // Not listening yet: a new language changes nothing.
  ASSERT_TRUE(test::LoadLanguage(folder, "en.xml", {{"file", "File"}, {"menu.open", "Open"}}));
  EXPECT_EQ(Entries(0).at(0)->text(), "Öffnen");

  // From here the menu follows each load. The French file lacks "file", so the bar falls back to
  // the key. ClearLanguage at the end keeps the loaded language from reaching later tests.
  menu->SetTranslation(1, "menu", "");
  EXPECT_EQ(Bar()->actions().at(0)->text(), "File");
  EXPECT_EQ(Entries(0).at(0)->text(), "Open");
  EXPECT_EQ(menu->lockCount, 0);
  ASSERT_TRUE(test::LoadLanguage(folder, "fr.xml", {{"menu.open", "Ouvrir"}}));
  EXPECT_EQ(Bar()->actions().at(0)->text(), "file");
  EXPECT_EQ(Entries(0).at(0)->text(), "Ouvrir");
  EXPECT_EQ(Entries(0).at(1)->text(), "menu.open");
  EXPECT_EQ(menu->GetItem("file/open")->TITLE, "Ouvrir");
  ClearLanguage();
}

// Counts the menu-bar refreshes.
class CountingMenu : public QuorAutoMenu {
 public:
  // Counts each refresh and then calls the base, so the bar is still built.
  std::int32_t OnRebuild() override {
    ++rebuilds;
    return QuorAutoMenu::OnRebuild();
  }
  int rebuilds = 0;
};

// Created with 1, the ten AddItem calls only set dirtyBuild. Unlock then refreshes once and clears
// the flag. After that, AddItem and DisableItem refresh once each: 1 + 2 = 3.
TEST_F(AutoMenuBar, ALockedBuildRefreshesTheMenuBarOnceAtItsUnlock) {
  Gadget* other = platform::CreateWindow("Locked", 0, 0, 300, 200, nullptr,
                                         platform::WindowTitleBar | platform::WindowMenuBar);
  auto locked = std::make_shared<CountingMenu>();
  Keep(locked);
  locked->Create(other, 1);
  for (int n = 0; n < 10; ++n) {
    locked->AddItem("items/item" + std::to_string(n), "Item", 0, "", 0, 0, 0);
  }
  EXPECT_EQ(locked->rebuilds, 0);
  EXPECT_EQ(locked->dirtyBuild, 1);
  locked->Unlock();
  EXPECT_EQ(locked->rebuilds, 1);
  EXPECT_EQ(locked->dirtyBuild, 0);

  // Unlocked, every change refreshes at once.
  locked->AddItem("items/more", "More", 0, "", 0, 0, 0);
  locked->DisableItem("items/more");
  EXPECT_EQ(locked->rebuilds, 3);
}

// A strip of count icons of side pixels, icon n filled with the grey n * 40.
std::shared_ptr<platform::IconStrip> GreyStrip(int count, int side) {
  // The strip is side * count pixels wide and side tall; icon n fills columns n*side to
  // n*side+side-1. With count 4, the greys are 0, 40, 80, 120.
  auto pixels = platform::Pixmap::Create(side * count, side);
  for (int n = 0; n < count; ++n) {
    const std::uint32_t grey = static_cast<std::uint32_t>(n * 40);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        auto* pixel = pixels->PixelPtr(n * side + x, y);
        // All three colour bytes are the same, so the grey reads the same whatever their order.
        pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(grey);
        pixel[3] = 0xFF;
      }
    }
  }
  return platform::IconStrip::FromPixmap(*pixels);
}

// What an entry shows as its icon: "none", or its size and grey.
std::string ShownIcon(const QAction* action) {
  const QIcon icon = action->icon();
  if (icon.isNull() || icon.availableSizes().isEmpty()) {
    return "none";
  }
  // The entry's icon is rendered at its first available size, and the centre pixel's red is read;
  // for a grey, red equals the grey.
  const QSize size = icon.availableSizes().front();
  const QImage image = icon.pixmap(size).toImage();
  return std::to_string(size.width()) + "x" + std::to_string(size.height()) + " grey " +
         std::to_string(qRed(image.pixel(size.width() / 2, size.height() / 2)));
}

// Index n takes strip icon n, so icon 0 (grey 0) is never shown, and 4 and above fall outside a
// strip of 4. Icons are shown at 12x12: the 16-pixel icon 3 shows as "12x12 grey 120".
TEST_F(AutoMenuBar, IconsComeFromTheStripFromNumberOneOn) {
  menu->SetIconStrip(GreyStrip(4, 16));
  const struct {
    const char* path;
    int iconIndex;
    const char* shown;
  } cases[] = {
      {"icons/zero", 0, "none"},    {"icons/negative", -1, "none"}, {"icons/one", 1, "12x12 grey 40"},
      {"icons/three", 3, "12x12 grey 120"}, {"icons/four", 4, "none"},    {"icons/five", 5, "none"},
  };
  for (const auto& c : cases) {
    menu->AddItem(c.path, c.path, c.iconIndex, "", 0, 0, 0);
  }
  const QList<QAction*> entries = Entries(0);
  ASSERT_EQ(entries.size(), 6);
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(ShownIcon(entries.at(n)), cases[n].shown) << cases[n].path;
  }
  // The pixmap kept is the strip's own, before scaling.
  EXPECT_EQ(menu->GetItem("icons/three")->iconPixmap, menu->icons->Icon(3));
  EXPECT_EQ(menu->GetItem("icons/three")->iconPixmap->width(), 16);
}

// Items added before any strip show no icon. A new strip recuts them all with one rebuild, and
// setting the same strip again does nothing. A 2-icon strip leaves index 2 out of range, so its
// pixmap becomes null; a null strip clears every icon.
TEST_F(AutoMenuBar, ANewStripRecutsEveryIconWithOneRebuild) {
  auto counted = std::make_shared<CountingMenu>();
  Keep(counted);
  Gadget* other = platform::CreateWindow("Icons", 0, 0, 300, 200, nullptr,
                                         platform::WindowTitleBar | platform::WindowMenuBar);
  counted->Create(other, 0);
  counted->AddItem("a/first", "First", 1, "", 0, 0, 0);
  counted->AddItem("a/second", "Second", 2, "", 0, 0, 0);
  const auto entries = [&] { return other->NativeWidget()->findChild<QMenuBar*>()->actions().at(0)->menu()->actions(); };
  EXPECT_EQ(ShownIcon(entries().at(0)), "none");

  const int before = counted->rebuilds;
  const auto small = GreyStrip(3, 12);
  counted->SetIconStrip(small);
  EXPECT_EQ(counted->rebuilds, before + 1);
  EXPECT_EQ(counted->GetIconStrip(), small);
  EXPECT_EQ(ShownIcon(entries().at(0)), "12x12 grey 40");
  EXPECT_EQ(ShownIcon(entries().at(1)), "12x12 grey 80");

  counted->SetIconStrip(small);
  EXPECT_EQ(counted->rebuilds, before + 1);
  counted->SetIconStrip(GreyStrip(2, 20));
  EXPECT_EQ(ShownIcon(entries().at(0)), "12x12 grey 40");
  EXPECT_EQ(ShownIcon(entries().at(1)), "none");
  EXPECT_EQ(counted->GetItem("a/second")->iconPixmap, nullptr);
  counted->SetIconStrip(nullptr);
  EXPECT_EQ(ShownIcon(entries().at(0)), "none");
}

// The window's entries go with the window: a menu that outlives it, and the
// language loaded afterwards, reach none of them.
TEST_F(AutoMenuBar, AFreedWindowTakesTheEntriesAndTheMenuActsAsEnded) {
  test::TempDir folder;
  menu->AddItem("file/open", "menu.open", 1, "", 1, 0, 0);
  menu->SetTranslation(1, "menu", "");
  platform::FreeGadget(window);
  // Cleared because the gadget is gone; nothing below goes through window.
  window = nullptr;

  ASSERT_TRUE(test::LoadLanguage(folder, "de.xml", {{"menu.open", "Oeffnen"}}));
  // With translate 0 the new title is stored even though the menu listens and German is loaded.
  // Entries made or changed afterwards get no gadget, and the lookup and root stay empty.
  menu->SetItemTitle("file/open", "Open", 0);
  menu->DisableItem("file/open");
  menu->EnableItem("file/open");
  menu->SetIconStrip(GreyStrip(3, 16));
  menu->AddSpacer("file");
  const auto save = menu->AddItem("file/save", "Save", 0, "", 0, 0, 0);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->menuGadget, nullptr);
  EXPECT_EQ(menu->GetItem("file/open")->menuGadget, nullptr);
  EXPECT_EQ(menu->GetItem("file/open")->TITLE, "Open");
  EXPECT_TRUE(menu->Lookup.empty());
  EXPECT_EQ(menu->rootGadget, nullptr);
  ClearLanguage();
}

TEST_F(AutoMenuBar, TheHookComesWithTheFirstMenuAndGoesWithTheLast) {
  // AllAutoMenus lists every live menu in creation order and is null once the last one is cleaned
  // up.
  ASSERT_NE(AllAutoMenus(), nullptr);
  EXPECT_EQ(AllAutoMenus()->size(), 1u);
  EXPECT_EQ(AllAutoMenus()->front(), menu);
  menu->AddItem("file/open", "Open", 0, "", 0, 0, 0);
  const auto popup = Keep(CreateAutoMenu(nullptr, 0));
  EXPECT_EQ(AllAutoMenus()->back(), popup);

  test::ActionRecorder actions;
  test::EventRecorder behind(0, false);
  menu->Cleanup();
  EXPECT_EQ(AllAutoMenus()->size(), 1u);
  popup->Cleanup();
  EXPECT_EQ(AllAutoMenus(), nullptr);
  // The window keeps the entry; its action now passes untouched.
  Entries(0).at(0)->trigger();
  EXPECT_TRUE(actions.Records().empty());
  ASSERT_EQ(behind.events().size(), 1u);
  EXPECT_EQ(behind.events()[0].id, platform::EventId::MenuAction);
}

}  // namespace
}  // namespace ornivel::app
