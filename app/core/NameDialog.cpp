// The atlas-name dialog: a small tool window over the disabled main window
// with a text field and two buttons, asking the name of a new, renamed or
// copied atlas. Its gadgets are State().gadgets.nameDialog and its three
// controls while it is open, nullptr while it is closed.
#include <string>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/EventHandlers.h"
#include "app/core/GadgetState.h"
#include "app/gui/GuiExtras.h"
#include "engine/build/MakeState.h"
#include "platform/gui/Gadgets.h"

namespace ornivel::app {

namespace {

constexpr int kMargin = 5;
constexpr int kButtonGap = 4;
constexpr int kFieldHeight = 22;

const char* OKCaption(int mode) {
  switch (mode) {
    case 1: return "Update Atlas";
    case 2: return "Copy Atlas";
    default: return "New Atlas";
  }
}

// Mode 1: the current atlas takes the name, and its list item the text.
void RenameCurrentAtlas(const std::string& name) {
  TAtlas& atlas = *currentAtlas();
  if (name == atlas.name) {
    return;
  }
  atlas.name = name;
  Gadget* list = State().gadgets.atlasList;
  const int index = AtlasItemIndex(&atlas);
  list->ModifyItem(index, name, platform::ItemNormal, list->ItemIcon(index),
                   list->ItemTip(index), list->ItemExtra(index));
}

}  // namespace

void ShowNameDialog(const std::string& text) {
  AppState& state = State();
  AppGadgets& g = state.gadgets;
  g.nameDialog = platform::CreateWindow(
      "Atlas Name", 0, 0, 240, 90, g.mainWindow,
      platform::WindowTitleBar | platform::WindowToolFrame | platform::WindowCentre);
  const int clientWidth = g.nameDialog->ClientWidth();
  const int clientHeight = g.nameDialog->ClientHeight();
  g.nameField = platform::CreateTextField(kMargin, kMargin, clientWidth - 2 * kMargin,
                                          kFieldHeight, g.nameDialog);
  g.nameField->SetText(text);

  const int buttonWidth = (clientWidth - 2 * kMargin - kButtonGap) / 2;
  const int buttonY = kMargin + kFieldHeight + kButtonGap;
  const int buttonHeight = clientHeight - kFieldHeight - 2 * kMargin - kButtonGap;
  g.nameOKButton = platform::CreateButton(OKCaption(state.nameDialogMode), kMargin, buttonY,
                                          buttonWidth, buttonHeight, g.nameDialog);
  g.nameCancelButton = platform::CreateButton("Cancel", kMargin + buttonWidth + kButtonGap,
                                              buttonY, buttonWidth, buttonHeight, g.nameDialog);

  UpdateNameDialogOK();
  g.mainWindow->Disable();
  FocusGadget(g.nameDialog);
  g.nameField->Activate();
}

void UpdateNameDialogOK() {
  AppGadgets& g = State().gadgets;
  if (g.nameDialog == nullptr) {
    return;
  }
  SetEnabled(g.nameOKButton, !g.nameField->Text().empty());
}

void CloseNameDialog() {
  AppGadgets& g = State().gadgets;
  if (g.nameDialog == nullptr) {
    return;
  }
  g.mainWindow->Enable();
  FocusGadget(g.mainWindow);
  platform::FreeGadget(g.nameDialog);
  g.nameDialog = nullptr;
  g.nameField = nullptr;
  g.nameOKButton = nullptr;
  g.nameCancelButton = nullptr;
}

void ConfirmNameDialog() {
  // The text is taken as typed: no trimming, blanks are a name.
  const std::string name = State().gadgets.nameField->Text();
  CloseNameDialog();
  switch (State().nameDialogMode) {
    case 0: SelectAtlas(CreateAtlas(name, nullptr)); break;
    case 1: RenameCurrentAtlas(name); break;
    case 2: SelectAtlas(CreateAtlas(name, currentAtlas())); break;
    default: break;
  }
  MarkChanged();
}

}  // namespace ornivel::app
