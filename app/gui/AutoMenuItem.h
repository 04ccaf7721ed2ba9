// The entries of an auto menu (AutoMenu.h): QuorAutoMenuItem knows its
// path, id, value, icon, title and menu entry; QuorAutoMenuAction, the kind
// every menu makes, fires "Auto Menu Action" when chosen.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/gui/Gadget.h"
#include "platform/pixmap/Pixmap.h"
#include "toolkit/callbacks/QuorObject.h"

namespace ornivel::app {

class QuorAutoMenu;
class QuorAutoMenuItem;
using QuorAutoMenuItemList = std::list<std::shared_ptr<QuorAutoMenuItem>>;

// Owned by its menu; it refers to its menu and parent without owning them.
class QuorAutoMenuItem : public QuorObject {
 public:
  // What choosing the item does, with the extra of the menu action; this
  // one does nothing. 0.
  virtual std::int32_t OnAction(std::shared_ptr<QuorObject> extra);
  // With translate on: shows the translation of titleSentanceId (the id
  // itself while no language has it) when it differs from TITLE. 0.
  virtual std::int32_t OnTranslate();
  // Cuts the item's icon from its menu's strip and shows it on the entry:
  // icons 1 to count - 1 of the strip (0 and the rest show none), one wider
  // or narrower than 12 and taller than 12 shown at 12 by 12. 0.
  virtual std::int32_t OnChangeIcon();
  // Enables or disables the menu entry. 0.
  virtual std::int32_t OnEnable();
  virtual std::int32_t OnDisable();
  // A new title: a sentence id to translate with translate set, else shown
  // as it is (the entry's text changes only when the title does). 0.
  virtual std::int32_t SetTitle(const std::string& title, std::int32_t translate);

  std::weak_ptr<QuorAutoMenu> menu;
  // The item of the enclosing sub-menu; none at the top level.
  std::weak_ptr<QuorAutoMenuItem> parent;
  // The path's last segment, cut before its last ".".
  std::string id;
  // The caller's text, handed out with every action.
  std::string value;
  // The fixed path (lower case, trimmed).
  std::string path;
  // Icon number in the menu's strip; 0 or below is none.
  std::int32_t iconIndex = 0;
  // The icon currently cut from the strip, before any scaling.
  std::shared_ptr<const platform::Pixmap> iconPixmap;
  // 1 when the title is a sentence id to translate.
  std::int32_t translate = 0;
  // The GUI layer's menu entry; nullptr once the menu has ended or its
  // window was freed.
  platform::Gadget* menuGadget = nullptr;
  // The items directly inside this one in creation order; made with the
  // first.
  std::unique_ptr<QuorAutoMenuItemList> children;
  // The title shown.
  std::string TITLE;
  // The title passed in: the sentence id with translate on, else the title.
  std::string titleSentanceId;
};

// The item every auto menu makes: choosing it fires "Auto Menu Action".
class QuorAutoMenuAction : public QuorAutoMenuItem {
 public:
  // Fires "Auto Menu Action" with the menu, the item, extra, the path and
  // the value. 0.
  std::int32_t OnAction(std::shared_ptr<QuorObject> extra) override;
};

}  // namespace ornivel::app
