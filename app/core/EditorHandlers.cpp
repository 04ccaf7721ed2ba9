// What the atlas editor's controls do when the user works them: each one
// writes its field of the current atlas, brings the make button in line and
// marks the project changed. The source paths are added through the two
// requesters or by dropping files on the main window.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/EventHandlers.h"
#include "app/core/GadgetState.h"
#include "engine/build/MakeState.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/SystemDialogs.h"
#include "platform/text/TextConvert.h"
#include "toolkit/path/Path.h"

namespace ornivel::app {

namespace {

constexpr const char* kSourceCaption = "Add source folder";
constexpr const char* kImageFilter = "Image File:png,jpg,jpeg";

// Every change made in the editor ends the same way.
void SettingChanged() {
  UpdateMakeButtons();
  MarkChanged();
}

// A folder as the requesters' start point: separators unified and trimmed,
// and one "/" at the end. An absolute path keeps its leading "/"; a relative
// one stays relative, whatever blanks are trimmed from its front.
std::string FolderStart(const std::string& folder) {
  const bool absolute = !folder.empty() && platform::IsPathSeparator(folder.front());
  return NormalisePath(folder, "/", absolute ? 1 : 0) + "/";
}

// Where the source requesters open, from lastSourcePath: a file's own
// folder (the folder requester) or the file itself (the file requester), a
// folder as itself, anything else unchanged.
std::string SourceStart(bool forFolder) {
  const std::string& last = State().lastSourcePath;
  switch (platform::FileType(last)) {
    case platform::PathType::File: return forFolder ? platform::ExtractDir(last) + "/" : last;
    case platform::PathType::Folder: return FolderStart(last);
    default: return last;
  }
}

// A source chosen in a requester; nothing for a cancelled one.
void SourceChosen(const std::string& path) {
  if (path.empty()) {
    return;
  }
  AddSourcePath(path);
  SettingChanged();
  // Remembered even when the path was already a source; the settings are
  // then not written.
  State().lastSourcePath = path;
}

}  // namespace

void ExporterChosen() {
  Gadget* combo = State().gadgets.exporterCombo;
  currentAtlas()->exporterName = combo->ItemText(combo->SelectedItem());
  RefreshAtlasEditor();
  SettingChanged();
}

void CheckBoxToggled(int TAtlas::*field, Gadget* check) {
  (*currentAtlas()).*field = check->State();
  SettingChanged();
}

void OptionToggled(int TAtlas::*field, int TAtlas::*realField, Gadget* check) {
  TAtlas& atlas = *currentAtlas();
  atlas.*field = check->State();
  atlas.*realField = atlas.*field;
  SettingChanged();
}

void NumberChosen(int TAtlas::*field, Gadget* combo) {
  const int value = platform::TextToInt(combo->Text());
  if (FindItemByText(combo, platform::IntToText(value)) >= 0) {
    (*currentAtlas()).*field = value;
  }
  SettingChanged();
}

void DestinationEdited() {
  currentAtlas()->destinationPath = State().gadgets.destinationField->Text();
  SettingChanged();
}

void BrowseDestination() {
  TAtlas& atlas = *currentAtlas();
  const std::shared_ptr<TExporter> exporter = FindExporter(atlas.exporterName);
  const std::string filter = exporter ? exporter->GetExtension(1) : std::string();
  const std::string path =
      platform::RequestFile("Choose destination file", filter, true, atlas.destinationPath);
  if (path.empty()) {
    return;
  }
  atlas.destinationPath = path;
  State().gadgets.destinationField->SetText(path);
  SettingChanged();
}

void AddSourceFolder() { SourceChosen(platform::RequestDir(kSourceCaption, SourceStart(true))); }

void AddSourceFile() {
  SourceChosen(platform::RequestFile(kSourceCaption, kImageFilter, false, SourceStart(false)));
}

void ClearSelectedSources() {
  Gadget* list = State().gadgets.sourcePathList;
  std::vector<std::string>& paths = currentAtlas()->sourcePaths;
  int removed = 0;
  // Each removal moves the later selected items up by one.
  for (int selected : list->SelectedItems()) {
    const int index = selected - removed;
    auto found = std::find(paths.begin(), paths.end(), list->ItemText(index));
    if (found != paths.end()) {
      paths.erase(found);
    }
    list->RemoveItem(index);
    ++removed;
  }
  UpdateSourceButtons();
  SettingChanged();
}

void ClearAllSources() {
  State().gadgets.sourcePathList->ClearItems();
  currentAtlas()->sourcePaths.clear();
  UpdateSourceButtons();
  SettingChanged();
}

void AddDroppedPaths(const std::string& text) {
  // While a make runs nothing changes the project (during "Make All" the
  // current atlas is the one being made), and without an atlas the paths
  // would go to the placeholder.
  if (!TakesDroppedFiles()) return;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    if (end > start) {
      AddSourcePath(text.substr(start, end - start));
    }
    start = end + 1;
  }
  SettingChanged();
}

}  // namespace ornivel::app
