// The icons of the atlas list's items.
#include "app/core/AtlasListIcons.h"

namespace ornivel::app {

void SetItemIcon(platform::Gadget* list, int index, int icon) {
  if (index < 0 || index >= list->CountItems()) return;
  // ItemNormal keeps the selection as it is (ItemDefault would select).
  list->ModifyItem(index, list->ItemText(index), platform::ItemNormal, icon, list->ItemTip(index),
                   list->ItemExtra(index));
}

void SetAllItemIcons(platform::Gadget* list, int icon) {
  for (int index = 0; index < list->CountItems(); ++index) SetItemIcon(list, index, icon);
}

}  // namespace ornivel::app
