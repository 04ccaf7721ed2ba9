// The handlers EventHook (EventHook.cpp) dispatches to, one per user action
// that is not itself an operation of AppActions.h. The editor's handlers are
// in EditorHandlers.cpp, the atlas list's in AtlasListHandlers.cpp, the
// name dialog's OK in NameDialog.cpp, the About box in MessageBoxes.cpp.
#pragma once

#include <string>

#include "engine/build/Atlas.h"
#include "platform/gui/Gadget.h"

namespace ornivel::app {

// --- Atlas list (AtlasListHandlers.cpp) -------------------------------------
// Selects the atlas of atlasList's single selected item (none without one).
void AtlasListSelected();
// Opens the name dialog in mode 0 (new), 1 (rename) or 2 (copy).
void OpenNameDialogFor(int mode);
// Removes the current atlas from the project and the list.
void DeleteCurrentAtlas();
// Empties the project and the list.
void ClearAtlases();
// The index of the first atlasList item whose extra is the atlas; -1 when
// none is.
int AtlasItemIndex(const TAtlas* atlas);

// --- About box (MessageBoxes.cpp) --------------------------------------------
void ShowAbout();

// --- Name dialog (NameDialog.cpp) -------------------------------------------
// OK: closes the dialog and creates, renames or copies by nameDialogMode.
void ConfirmNameDialog();

// --- Atlas editor (EditorHandlers.cpp) ----------------------------------------
void ExporterChosen();
// A check box that sets one flag of the current atlas to its state.
void CheckBoxToggled(int TAtlas::*field, platform::Gadget* check);
// The split or trim box: the effective flag and the user's choice both.
void OptionToggled(int TAtlas::*field, int TAtlas::*realField, platform::Gadget* check);
// A number combo: the field takes the value of the selected item's text.
void NumberChosen(int TAtlas::*field, platform::Gadget* combo);
void DestinationEdited();
void BrowseDestination();
void AddSourceFolder();
void AddSourceFile();
void ClearSelectedSources();
void ClearAllSources();
// The paths dropped on the main window, one per line; nothing while
// TakesDroppedFiles (AppActions.h) says no.
void AddDroppedPaths(const std::string& text);

}  // namespace ornivel::app
