// The enabled states of the make buttons, the atlas list's buttons and the
// source buttons, each from the state it follows: the current atlas's
// settings, the atlas list, the source list.
#include <memory>
#include <string>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/GadgetState.h"
#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "platform/filesystem/FileSystem.h"

namespace ornivel::app {

namespace {

// Whether "Make This" can start: an atlas with an exporter name, a source
// path and a destination that is no folder and ends in the exporter's
// extension.
bool CurrentAtlasMakeable() {
  const std::shared_ptr<TAtlas>& atlas = currentAtlas();
  if (!atlas || atlas->exporterName.empty() || HasSourcePaths() == 0) {
    return false;
  }
  const std::string& destination = atlas->destinationPath;
  return platform::FileType(destination) != platform::PathType::Folder && !destination.empty() &&
         DestinationExtensionMatches(destination) == 1;
}

}  // namespace

void UpdateMakeButtons() { SetEnabled(State().gadgets.makeThisButton, CurrentAtlasMakeable()); }

void UpdateAtlasButtons() {
  AppGadgets& g = State().gadgets;
  const bool any = g.atlasList->CountItems() > 0;
  const bool one = any && g.atlasList->SelectedItem() >= 0;
  SetEnabled(g.editAtlasButton, one);
  SetEnabled(g.copyAtlasButton, one);
  SetEnabled(g.deleteAtlasButton, one);
  SetEnabled(g.clearAtlasesButton, any);
  SetEnabled(g.makeAllButton, any);
}

void UpdateSourceButtons() {
  AppGadgets& g = State().gadgets;
  const bool any = g.sourcePathList->CountItems() > 0;
  SetEnabled(g.clearAllButton, any);
  SetEnabled(g.clearSelectedButton, any && !g.sourcePathList->SelectedItems().empty());
}

}  // namespace ornivel::app
