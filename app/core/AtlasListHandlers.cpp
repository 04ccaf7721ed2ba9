// What the atlas list and its buttons do. Creating, renaming and copying go through the name dialog
// (NameDialog.cpp); the atlas records themselves are AtlasEditor.cpp's.
#include <algorithm>
#include <memory>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/EventHandlers.h"
#include "engine/build/MakeState.h"

namespace ornivel::app {

// Matches each item's attached extra against the atlas by raw pointer, so the item is found
// whatever its text now shows; the scan runs over every item in list order.
int AtlasItemIndex(const TAtlas* atlas) {
  Gadget* list = State().gadgets.atlasList;
  for (int index = 0; index < list->CountItems(); ++index) {
    if (list->ItemExtra(index).get() == atlas) {
      return index;
    }
  }
  return -1;
}

void AtlasListSelected() {
  Gadget* list = State().gadgets.atlasList;
  // The item's extra is the shared atlas that CreateAtlas attached to it, cast back from its
  // stored type.
  SelectAtlas(std::static_pointer_cast<TAtlas>(list->ItemExtra(list->SelectedItem())));
  UpdateAtlasButtons();
}

void OpenNameDialogFor(int mode) {
  State().nameDialogMode = mode;
  switch (mode) {
    case 1: ShowNameDialog(currentAtlas()->name); break;
    // Mode 2 proposes a derived name, so an atlas called "ui" opens the dialog with "copy of ui".
    case 2: ShowNameDialog("copy of " + currentAtlas()->name); break;
    default: ShowNameDialog(""); break;
  }
}

void DeleteCurrentAtlas() {
  AppState& state = State();
  // This local owner keeps the atlas alive through the erase and until its list item has been
  // looked up and removed.
  const std::shared_ptr<TAtlas> atlas = currentAtlas();
  auto found = std::find(state.projectAtlases.begin(), state.projectAtlases.end(), atlas);
  if (found != state.projectAtlases.end()) {
    state.projectAtlases.erase(found);
  }
  state.gadgets.atlasList->RemoveItem(AtlasItemIndex(atlas.get()));
  // With nullptr the editor falls back to the placeholder, so no atlas stays current after the
  // delete.
  SelectAtlas(nullptr);
  MarkChanged();
}

void ClearAtlases() {
  State().projectAtlases.clear();
  State().gadgets.atlasList->ClearItems();
  SelectAtlas(nullptr);
  MarkChanged();
}

}  // namespace ornivel::app
