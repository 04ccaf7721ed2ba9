// EventHook: the one hook that carries out every user action. It looks at
// the event's kind, then at its source among the application's gadgets, and
// consumes every event, handled or not, so the event queue stays empty.
#include <cstddef>
#include <optional>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/EventHandlers.h"
#include "app/core/MainWindow.h"

namespace ornivel::app {

namespace {

using platform::EventId;
using platform::EventSource;
using platform::GuiEvent;

void OnMenu(int tag) {
  switch (tag) {
    case kNewProjectTag: NewProject(); break;
    case kOpenProjectTag: LoadProject(""); break;
    case kSaveProjectTag: SaveProject(0); break;
    case kSaveProjectAsTag: SaveProject(1); break;
    case kExitTag: QuitConfirm(); break;
    case kAboutTag: ShowAbout(); break;
    default: break;
  }
}

// One gadget of AppGadgets and what its user action does.
struct GadgetHandler {
  Gadget* AppGadgets::*gadget;
  void (*handle)();
};

const GadgetHandler kActionHandlers[] = {
    {&AppGadgets::nameField, UpdateNameDialogOK},
    {&AppGadgets::nameOKButton, ConfirmNameDialog},
    {&AppGadgets::nameCancelButton, CloseNameDialog},
    {&AppGadgets::addAtlasButton, [] { OpenNameDialogFor(0); }},
    {&AppGadgets::editAtlasButton, [] { OpenNameDialogFor(1); }},
    {&AppGadgets::copyAtlasButton, [] { OpenNameDialogFor(2); }},
    {&AppGadgets::deleteAtlasButton, DeleteCurrentAtlas},
    {&AppGadgets::clearAtlasesButton, ClearAtlases},
    {&AppGadgets::makeThisButton, MakeThis},
    {&AppGadgets::makeAllButton, MakeAllCommand},
    {&AppGadgets::exporterCombo, ExporterChosen},
    {&AppGadgets::addFolderButton, AddSourceFolder},
    {&AppGadgets::addFileButton, AddSourceFile},
    {&AppGadgets::clearSelectedButton, ClearSelectedSources},
    {&AppGadgets::clearAllButton, ClearAllSources},
    {&AppGadgets::importPNGCheck,
     [] { CheckBoxToggled(&TAtlas::importPNG, State().gadgets.importPNGCheck); }},
    {&AppGadgets::importJPEGCheck,
     [] { CheckBoxToggled(&TAtlas::importJPEG, State().gadgets.importJPEGCheck); }},
    {&AppGadgets::prefixItemNamesCheck,
     [] { CheckBoxToggled(&TAtlas::prefixItemNames, State().gadgets.prefixItemNamesCheck); }},
    {&AppGadgets::multiplePagesCheck,
     [] {
       OptionToggled(&TAtlas::multiplePages, &TAtlas::multiplePagesReal,
                     State().gadgets.multiplePagesCheck);
     }},
    {&AppGadgets::trimImagesCheck,
     [] {
       OptionToggled(&TAtlas::trimImages, &TAtlas::trimImagesReal,
                     State().gadgets.trimImagesCheck);
     }},
    {&AppGadgets::maxTextureSizeCombo,
     [] { NumberChosen(&TAtlas::size, State().gadgets.maxTextureSizeCombo); }},
    {&AppGadgets::borderCombo, [] { NumberChosen(&TAtlas::border, State().gadgets.borderCombo); }},
    {&AppGadgets::bleedingCombo,
     [] { NumberChosen(&TAtlas::bleeding, State().gadgets.bleedingCombo); }},
    {&AppGadgets::spacingCombo,
     [] { NumberChosen(&TAtlas::spacing, State().gadgets.spacingCombo); }},
    {&AppGadgets::destinationField, DestinationEdited},
    {&AppGadgets::browseButton, BrowseDestination},
};

const GadgetHandler kSelectHandlers[] = {
    {&AppGadgets::atlasList, AtlasListSelected},
    {&AppGadgets::sourcePathList, UpdateSourceButtons},
};

const GadgetHandler kCloseHandlers[] = {
    {&AppGadgets::resultsWindow, CloseResultsWindow},
    {&AppGadgets::nameDialog, CloseNameDialog},
    {&AppGadgets::mainWindow, QuitConfirm},
};

// Runs the handler whose gadget is the event's source; nothing for a source
// that none of them names.
template <std::size_t N>
void Dispatch(const GadgetHandler (&handlers)[N], const EventSource* source) {
  const AppGadgets& gadgets = State().gadgets;
  for (const GadgetHandler& handler : handlers) {
    const Gadget* gadget = gadgets.*handler.gadget;
    if (gadget != nullptr && gadget == source) {
      handler.handle();
      return;
    }
  }
}

}  // namespace

std::optional<GuiEvent> EventHook(const GuiEvent& event) {
  // The program ends once the event that asked for it has been handled;
  // what else the user did in the meantime is not carried out.
  if (State().exitCode) {
    return std::nullopt;
  }
  switch (event.id) {
    case EventId::MenuAction:
      OnMenu(event.data);
      break;
    case EventId::GadgetSelect:
      Dispatch(kSelectHandlers, event.source);
      break;
    case EventId::GadgetAction:
      Dispatch(kActionHandlers, event.source);
      break;
    case EventId::FilesDropped:
      if (event.source != nullptr && event.source == State().gadgets.mainWindow) {
        AddDroppedPaths(event.text);
      }
      break;
    case EventId::WindowClose:
      Dispatch(kCloseHandlers, event.source);
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace ornivel::app
