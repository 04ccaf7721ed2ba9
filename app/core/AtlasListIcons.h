// The icons of atlasList's items: 0 grey (not made since the last change),
// 1 failed, 2 made. Changing one keeps the item's text, tip, attached atlas
// and selection. Who sets which icon when is MarkChanged's and MakeAll's.
#pragma once

#include "platform/gui/Gadget.h"

namespace ornivel::app {

enum AtlasIcon : int {
  kIconNotMade = 0,
  kIconFailed = 1,
  kIconMade = 2,
};

// Item index of the list shows the icon; nothing for an index out of range.
void SetItemIcon(platform::Gadget* list, int index, int icon);

// Every item of the list, in order, shows the icon.
void SetAllItemIcons(platform::Gadget* list, int icon);

}  // namespace ornivel::app
