// The "Export Results" window: one line per atlas of the make just ended,
// with its outcome and a made or failed icon, over the disabled main window
// until its close box is pressed (EventHook calls CloseResultsWindow).
#include <memory>
#include <string>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/AtlasListIcons.h"
#include "app/gui/GuiExtras.h"
#include "platform/gui/Gadgets.h"

namespace ornivel::app {

void ShowResultsWindow() {
  AppState& state = State();
  AppGadgets& g = state.gadgets;
  g.resultsWindow = platform::CreateWindow(
      "Export Results", 0, 0, 500, 320, g.mainWindow,
      platform::WindowTitleBar | platform::WindowToolFrame | platform::WindowCentre);
  g.resultsList = platform::CreateListBox(0, 0, g.resultsWindow->ClientWidth(),
                                          g.resultsWindow->ClientHeight(), g.resultsWindow,
                                          platform::ListSelection::Single);
  g.resultsList->SetIconStrip(state.atlasIcons);
  for (const std::shared_ptr<TExportResult>& result : state.exportResults) {
    const std::string name = result->atlas ? result->atlas->name : std::string();
    g.resultsList->AddItem(name + " - " + result->message, platform::ItemNormal,
                           result->success ? kIconMade : kIconFailed);
  }
  // Each window lists only the make just ended.
  state.exportResults.clear();
  g.mainWindow->Disable();
  FocusGadget(g.resultsWindow);
  g.resultsList->Activate();
}

void CloseResultsWindow() {
  AppGadgets& g = State().gadgets;
  if (g.resultsWindow == nullptr) return;
  g.mainWindow->Enable();
  FocusGadget(g.mainWindow);
  platform::FreeGadget(g.resultsWindow);
  g.resultsWindow = nullptr;
  g.resultsList = nullptr;
}

}  // namespace ornivel::app
