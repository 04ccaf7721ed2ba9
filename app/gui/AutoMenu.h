// QuorAutoMenu: a window's menu bar, or a free-standing pop-up menu, built
// from item paths. Adding "file/open" makes the entry "open" under a
// sub-menu "file", made on the way when missing. Choosing an entry fires
// "Auto Menu Action" with the menu, the item, its path and value; callers
// never see the GUI layer's menu tags. A pop-up opens on a later timer tick
// ("Auto Menu Tick"), never inside the code that asked for it. The items are
// in AutoMenuItem.h; the menu entries themselves are platform/gui's.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/gui/AutoMenuItem.h"
#include "app/gui/BaseGadget.h"
#include "platform/gui/IconStrip.h"

namespace ornivel::app {

class QuorAutoMenu;
using QuorAutoMenuList = std::list<std::shared_ptr<QuorAutoMenu>>;

// Owned by a std::shared_ptr (CreateAutoMenu gives one). From Create until
// Cleanup the list of live menus holds it, so a bound menu needs no other
// owner. A pop-up menu stands in for its free menu root, which its Cleanup
// frees; a window's menu belongs to the window.
class QuorAutoMenu : public QuorBaseGadget {
 public:
  // The module's emit hook (priority 1, ahead of the application's and the
  // tick module's): a menu action of an item of a live menu goes to that
  // menu's OnEvent and no further; every other event passes unchanged.
  static std::optional<platform::GuiEvent> EventHook(const platform::GuiEvent& event);

  // Binds the menu to window's menu bar, or, for window nullptr, to a new
  // free root shown as a pop-up, and joins the live menus. With bit 0 of
  // flags (1) set the menu stays locked, so the items a caller then adds
  // refresh the menu bar once, at its Unlock. Returns the menu.
  virtual QuorAutoMenu* Create(platform::Gadget* window, std::int32_t flags);
  // dirtyBuild 0, and for a window's menu an update of its menu bar. 0.
  virtual std::int32_t OnRebuild();
  // OnRebuild now, or only dirtyBuild 1 while the menu is locked. 0.
  virtual std::int32_t Rebuild();
  // The path in lower case, blanks and "/" trimmed from both ends.
  virtual std::string FixPath(const std::string& path);
  // The item of the path, made with its missing sub-menu items on the way
  // (each titled by its segment, value "0", translated); nullptr for a path
  // that fixes to "".
  virtual std::shared_ptr<QuorAutoMenuItem> BuildPath(const std::string& path);
  // The item of the fixed path; nullptr when it has none.
  virtual std::shared_ptr<QuorAutoMenuItem> GetItem(const std::string& path);
  // The gadget's own list items stay reachable beside the menu's items.
  using QuorBaseGadget::AddItem;
  // A new action item at the fixed path, inside the items of its leading
  // segments (made when missing), with the next menu tag, the hot key and
  // modifier of platform/gui/Menu.h, and its icon. With translate set the
  // title is a sentence id and the item shows its translation. nullptr,
  // changing nothing, when the path has an item already.
  virtual std::shared_ptr<QuorAutoMenuItem> AddItem(const std::string& path, const std::string& title,
                                                    std::int32_t iconIndex, const std::string& value,
                                                    std::int32_t translate, std::int32_t hotkey,
                                                    std::int32_t modifier);
  // A separator at the end of the item of the path (made when missing), or
  // of the top level for an empty path. 0.
  virtual std::int32_t AddSpacer(const std::string& path);
  // Enables or disables the item of the path and asks for a rebuild;
  // nothing for a path without an item. 0.
  virtual std::int32_t EnableItem(const std::string& path);
  virtual std::int32_t DisableItem(const std::string& path);
  // The item's SetTitle; nothing for a path without an item. 0.
  virtual std::int32_t SetItemTitle(const std::string& path, const std::string& title, std::int32_t translate);
  // A pop-up menu only: shows the menu over gadget on the first timer tick
  // more than 1 ms from now, once per call; a chosen item then hands extra
  // on with its action. Nothing for a window's menu, or a menu not bound or
  // ended. A gadget freed before the tick gets no menu. Never waits for the
  // user. 0.
  virtual std::int32_t Popup(platform::Gadget* gadget, std::shared_ptr<QuorObject> extra);

  // Takes a new strip for the item icons and cuts every item's icon afresh,
  // with one rebuild; nothing for the strip held.
  void SetIconStrip(std::shared_ptr<const platform::IconStrip> strip) override;
  std::shared_ptr<const platform::IconStrip> GetIconStrip() const override { return icons; }

  // A menu action of one of the menu's items: that item's OnAction with the
  // event's extra object, and nothing (the event is consumed). Any other
  // event comes back unchanged.
  std::optional<platform::GuiEvent> OnEvent(const platform::GuiEvent& event) override;
  // After the translation handling: a pop-up tick of this menu shows the
  // menu and gives 1; every other callback gives 0.
  std::int32_t OnCallback(std::int32_t id, quorCallbackData* data) override;
  // The deferred rebuild, when one was asked for while locked. 0.
  std::int32_t OnUnlock() override;
  // Every item's OnTranslate in creation order, inside a lock. 0.
  std::int32_t OnTranslate() override;
  // Leaves the live menus (the last one takes the module's hook away) and
  // forgets its menu entries, which its clean-up may free. 0.
  std::int32_t OnFree() override;

  // A window's menu whose window has been freed: forgets the entries, which
  // went with the window, so that nothing reaches them any more; the menu
  // then acts as an ended one (no rootGadget, no Window). Nothing for a
  // pop-up menu or a window that is still there. Every operation that
  // reaches an entry runs it first.
  void ForgetEntriesOfFreedWindow();

  // The menu's place in the live menus; none while it is not bound.
  std::optional<QuorAutoMenuList::iterator> allLink;
  // A rebuild was asked for while the menu was locked.
  std::int32_t dirtyBuild = 0;
  // The last menu tag handed out by this menu.
  std::int32_t itemTagCount = 0;
  // The strip item icons are cut from; none shows no icons.
  std::shared_ptr<const platform::IconStrip> icons;
  // Where top-level entries go: the window's menu root or the free root.
  platform::Gadget* rootGadget = nullptr;
  // The window whose menu bar this is; nullptr for a pop-up menu.
  platform::Gadget* Window = nullptr;
  // Every item in creation order.
  QuorAutoMenuItemList items;
  // Each item under its fixed path.
  std::map<std::string, std::shared_ptr<QuorAutoMenuItem>> paths;
  // Each item under its menu entry.
  std::map<const platform::EventSource*, std::shared_ptr<QuorAutoMenuItem>> Lookup;

 private:
  // Forgets every menu entry, the root and the window.
  void ForgetEntries();

  // The native handle of Window, withdrawn when the window is freed.
  std::int32_t windowHandle_ = 0;
  // Pop-up requests whose tick has not fired yet; the menu stays attached to
  // "Auto Menu Tick" while there are any.
  int pendingPopups_ = 0;
  // The extra handed to the pop-up shown last, kept to give its chosen
  // item's action the object itself.
  std::shared_ptr<QuorObject> shownExtra_;
};

// A new menu on which Create has run with window and flags.
std::shared_ptr<QuorAutoMenu> CreateAutoMenu(platform::Gadget* window, std::int32_t flags);

// Every live menu in the order bound; nullptr while there is none.
const QuorAutoMenuList* AllAutoMenus();

// The ids of "Auto Menu Action" and "Auto Menu Tick"; -1 until
// AutoMenuModuleInit has run.
//
// "Auto Menu Action": object1 the menu, object2 the item, object3 the extra
// of the menu action (the one given to Popup), string1 the item's path,
// string2 its value.
std::int32_t AutoMenuActionId();
// "Auto Menu Tick": object1 the menu, object2 the gadget to show it over,
// object3 the extra; fired by the one-shot tick of a pop-up.
std::int32_t AutoMenuTickId();

// The auto-menu module's set-up; runs once. Sets up the base-gadget module
// (with the GUI driver, the callback and language modules), then registers
// "Auto Menu Action" and "Auto Menu Tick", in that order.
void AutoMenuModuleInit();

}  // namespace ornivel::app
