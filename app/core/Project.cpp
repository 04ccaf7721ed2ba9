// The project as the user sees it: a new project, saving and loading the
// project file (ProjectFile.h) with its requesters and error boxes, the
// window title with the changed marker, the two remembered paths, quitting,
// and the one question that guards unsaved changes.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/AtlasListIcons.h"
#include "app/project/ProjectFile.h"
#include "platform/gui/SystemDialogs.h"

namespace ornivel::app {
namespace {

constexpr const char* kProjectFilter = "Ornivel Project File:ornivel";

// atlasList shows the project's atlases, each grey, its atlas attached.
void FillAtlasList() {
  AppState& state = State();
  Gadget* list = state.gadgets.atlasList;
  list->ClearItems();
  for (const std::shared_ptr<TAtlas>& atlas : state.projectAtlases) {
    list->AddItem(atlas->name, platform::ItemNormal, kIconNotMade, "", atlas);
  }
}

// 1 when the project's changes may go: it has none, or the confirmation box
// (captioned caption, with a warning sign) was answered OK; 0 for Cancel.
// The application title is set back to the one it found.
int LetUnsavedChangesGo(const std::string& caption) {
  if (!State().projectChanged) return 1;
  const std::string title = platform::AppTitle();
  platform::SetAppTitle(caption);
  const bool ok = platform::Confirm("Your project is not saved.\nAre you sure?", true);
  platform::SetAppTitle(title);
  return ok ? 1 : 0;
}

}  // namespace

void NewProject() {
  AppState& state = State();
  // A make walks the project's atlases; the project stays until it ends.
  if (state.makeBusy) return;
  if (!LetUnsavedChangesGo("Ornivel")) return;
  state.projectAtlases.clear();
  state.gadgets.atlasList->ClearItems();
  SelectAtlas(nullptr);
  state.projectDisplayName = "new project";
  state.projectPath.clear();
  SetTitle();
}

void SaveProject(int saveAs) {
  AppState& state = State();
  if (saveAs || state.projectPath.empty()) {
    const std::string chosen =
        platform::RequestFile("Save Project", kProjectFilter, true, state.lastProjectPath);
    if (chosen.empty()) return;
    state.projectPath = chosen;
  }
  state.lastProjectPath = state.projectPath;
  if (!WriteProjectFile(state.projectPath, state.projectAtlases)) {
    NotifyError("Unable to save project to '" + state.projectPath + "'");
    // The next save asks for a file again.
    state.projectPath.clear();
    return;
  }
  state.projectDisplayName = state.projectPath;
  SetTitle();
  SaveSettings();
}

int LoadProject(const std::string& path) {
  AppState& state = State();
  if (state.makeBusy) return 0;
  if (!LetUnsavedChangesGo("Ornivel")) return 0;
  std::string file = path;
  if (file.empty()) {
    file = platform::RequestFile("Load Project", kProjectFilter, false, state.lastProjectPath);
    if (file.empty()) return 0;
  }
  std::optional<ProjectAtlases> atlases = ReadProjectFile(file);
  if (!atlases) {
    NotifyError("Unable to load project '" + file + "'");
    return 0;
  }
  state.lastProjectPath = file;
  state.projectPath = file;
  state.projectDisplayName = file;
  state.projectAtlases = std::move(*atlases);
  FillAtlasList();
  SelectAtlas(nullptr);
  SetTitle();
  SaveSettings();
  return 1;
}

void SetTitle() {
  AppState& state = State();
  state.gadgets.mainWindow->SetText("Ornivel - " + state.projectDisplayName);
  state.projectChanged = 0;
}

void MarkChanged() {
  AppState& state = State();
  state.gadgets.mainWindow->SetText("Ornivel - *" + state.projectDisplayName + " (changed)");
  state.projectChanged = 1;
  SetAllItemIcons(state.gadgets.atlasList, kIconNotMade);
}

void SaveSettings() {
  AppState& state = State();
  if (!state.settingsKey || state.settingsKey->handle == 0) return;
  state.settingsKey->SetString("lastProjectPath", state.lastProjectPath);
  state.settingsKey->SetString("lastSourcePath", state.lastSourcePath);
}

void QuitConfirm() {
  AppState& state = State();
  if (state.makeBusy) return;
  if (!LetUnsavedChangesGo("Quit Ornivel?")) return;
  if (state.settingsKey) state.settingsKey->close();
  state.exitCode = 0;
}

}  // namespace ornivel::app
