// "Make This" and "Make All": lock the editing panels, hand each atlas to
// the make pipeline (engine/build/MakePipeline.h), keep one result per atlas
// in exportResults and open the results window (ResultsWindow.cpp).
// Pending window messages are handled after each atlas of "Make All", so
// the hook can run while a make is in progress; makeBusy tells it so, and
// the main window refuses dropped files until the make is over.
// Two atlases of the project never write the same pages: before anything
// is written, an atlas whose pages would be those of another is not made
// (in "Make All" the later one in list order; in "Make This" the current
// atlas, whichever atlas has its pages).
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/AtlasListIcons.h"
#include "app/core/GadgetState.h"
#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/AtlasOutput.h"
#include "platform/gui/GuiDriver.h"

namespace ornivel::app {
namespace {

// A new result for the current atlas, appended to exportResults.
std::shared_ptr<TExportResult> AppendResult() {
  auto result = std::make_shared<TExportResult>();
  result->atlas = currentAtlas();
  State().exportResults.push_back(result);
  return result;
}

void SetPanelsEnabled(bool enabled) {
  const AppGadgets& g = State().gadgets;
  for (Gadget* panel : {g.atlasListPanel, g.atlasEditorPanel, g.noAtlasPanel}) {
    SetEnabled(panel, enabled);
  }
}

// From here until the results window is open the hook knows a make runs;
// the panels and "Make All" take nothing and the pressed button says so.
// A drop would change the project while the make walks it: the window
// refuses it, so the drag's source sees that nothing was taken.
void BeginMake(Gadget* pressed) {
  State().makeBusy = 1;
  UpdateDropTarget();
  SetPanelsEnabled(false);
  State().gadgets.makeAllButton->Disable();
  pressed->SetText("Making...");
}

// Drops are taken again when an atlas is current: after "Make All" the
// editor may show none.
void EndMake() {
  State().makeBusy = 0;
  UpdateDropTarget();
}

// The failure of an atlas whose pages are those of `other`.
std::string PagesOfAnotherAtlas(const TAtlas& atlas, const TAtlas& other) {
  return "Pages of '" + atlas.destinationPath + "' are those of atlas '" + other.name + "'";
}

// The first of `others`, in their order and other than `atlas` itself, whose
// pages `atlas` would write; none when there is none.
std::shared_ptr<TAtlas> AtlasWithThePagesOf(const TAtlas& atlas, const std::vector<std::shared_ptr<TAtlas>>& others) {
  for (const std::shared_ptr<TAtlas>& other : others) {
    if (other && other.get() != &atlas && SharePageNames(atlas.destinationPath, other->destinationPath)) {
      return other;
    }
  }
  return nullptr;
}

}  // namespace

void MakeThis() {
  AppState& state = State();
  const AppGadgets& g = state.gadgets;
  BeginMake(g.makeThisButton);

  // No check first: the button is enabled only for an atlas that passes.
  const std::shared_ptr<TExportResult> result = AppendResult();
  const std::shared_ptr<TAtlas> owner = AtlasWithThePagesOf(*currentAtlas(), state.projectAtlases);
  if (owner) {
    result->message = PagesOfAnotherAtlas(*currentAtlas(), *owner);
  } else {
    result->success = CollectImages(result->message) && BuildAtlas(result->message) ? 1 : 0;
  }
  FreeImages();

  SetPanelsEnabled(true);
  UpdateAtlasButtons();
  g.makeThisButton->SetText("Make This");
  ShowResultsWindow();
  EndMake();
}

void MakeAllCommand() {
  AppState& state = State();
  const AppGadgets& g = state.gadgets;
  g.makeThisButton->Disable();
  BeginMake(g.makeAllButton);

  MakeAll();

  SetPanelsEnabled(true);
  g.makeAllButton->Enable();
  g.makeAllButton->SetText("Make All");
  UpdateMakeButtons();
  ShowResultsWindow();
  EndMake();
}

void MakeAll() {
  Gadget* list = State().gadgets.atlasList;
  // The editor keeps showing this atlas; each atlas is current in turn.
  const std::shared_ptr<TAtlas> remembered = currentAtlas();
  SetAllItemIcons(list, kIconNotMade);
  const int count = list->CountItems();
  // Which atlases have the pages of one before them in the list, decided
  // before anything is written.
  std::vector<std::shared_ptr<TAtlas>> earlier;
  std::vector<std::string> clashes;
  for (int index = 0; index < count; ++index) {
    const auto atlas = std::static_pointer_cast<TAtlas>(list->ItemExtra(index));
    const std::shared_ptr<TAtlas> owner = atlas ? AtlasWithThePagesOf(*atlas, earlier) : nullptr;
    clashes.push_back(owner ? PagesOfAnotherAtlas(*atlas, *owner) : std::string());
    earlier.push_back(atlas);
  }
  for (int index = 0; index < count; ++index) {
    currentAtlas() = std::static_pointer_cast<TAtlas>(list->ItemExtra(index));
    const std::shared_ptr<TExportResult> result = AppendResult();
    const std::string& clash = clashes[static_cast<std::size_t>(index)];
    // Each step runs only when the one before succeeded and words the
    // failure of its own.
    if (ValidateAtlas(result->message)) {
      if (!clash.empty()) {
        result->message = clash;
      } else {
        result->success = CollectImages(result->message) && BuildAtlas(result->message) ? 1 : 0;
      }
    }
    FreeImages();
    SetItemIcon(list, index, result->success ? kIconMade : kIconFailed);
    platform::ProcessPendingMessages();
  }
  currentAtlas() = remembered;
}

}  // namespace ornivel::app
