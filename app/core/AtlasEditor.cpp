// The atlas editor bound to the current atlas: which atlas is current, the
// editor's controls filled from defaults, from the atlas and from its
// exporter, the destination's extension, and the atlas records and source
// paths the editor adds, and whether the main window takes dropped files for
// the current atlas. What each control does when used is in
// EditorHandlers.cpp, the buttons' enabled states in ButtonStates.cpp.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/AtlasListIcons.h"
#include "app/core/GadgetState.h"
#include "engine/build/MakeState.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Gadgets.h"
#include "platform/text/TextConvert.h"

namespace ornivel::app {

namespace {

// Selects the first item showing text; with none the selection stays.
void SelectItemByText(Gadget* gadget, const std::string& text) {
  const int index = FindItemByText(gadget, text);
  if (index >= 0) {
    gadget->SelectItem(index);
  }
}

void SelectNumber(Gadget* combo, int value) { SelectItemByText(combo, platform::IntToText(value)); }

// What the current atlas's exporter can describe; both with no exporter.
struct OptionSupport {
  bool split = true;
  bool trim = true;
};

OptionSupport CurrentOptionSupport() {
  const std::shared_ptr<TExporter> exporter = FindExporter(currentAtlas()->exporterName);
  if (!exporter) {
    return {};
  }
  return {exporter->CanSplit() != 0, exporter->CanTrim() != 0};
}

// An option the exporter supports shows and takes the user's choice; one it
// does not is disabled, unticked and off.
void ApplyOption(Gadget* check, bool supported, int& effective, int choice) {
  SetEnabled(check, supported);
  effective = supported ? choice : 0;
  check->SetState(effective);
}

}  // namespace

void SelectAtlas(const std::shared_ptr<TAtlas>& atlas) {
  AppGadgets& g = State().gadgets;
  if (!atlas) {
    currentAtlas() = State().placeholderAtlas;
    ResetEditorDefaults();
    g.atlasEditorPanel->Disable();
    g.atlasEditorPanel->Hide();
    g.noAtlasPanel->Show();
  } else {
    currentAtlas() = atlas;
    LoadEditorFromAtlas();
    g.atlasEditorPanel->Enable();
    g.noAtlasPanel->Hide();
    g.atlasEditorPanel->Show();
    UpdateMakeButtons();
  }
  // The option boxes are usable as the atlas's exporter allows, and the
  // source buttons follow the source list just filled.
  const OptionSupport support = CurrentOptionSupport();
  SetEnabled(g.multiplePagesCheck, support.split);
  SetEnabled(g.trimImagesCheck, support.trim);
  UpdateSourceButtons();
  UpdateAtlasButtons();
  UpdateDropTarget();
}

bool TakesDroppedFiles() {
  const AppState& state = State();
  return state.makeBusy == 0 && currentAtlas() != nullptr && currentAtlas() != state.placeholderAtlas;
}

void UpdateDropTarget() { platform::SetWindowAcceptsFiles(State().gadgets.mainWindow, TakesDroppedFiles()); }

std::shared_ptr<TAtlas> CreateAtlas(const std::string& name,
                                    const std::shared_ptr<TAtlas>& templateAtlas) {
  // A copy takes every setting of the template and a list of source paths
  // of its own.
  auto atlas = templateAtlas ? std::make_shared<TAtlas>(*templateAtlas) : std::make_shared<TAtlas>();
  atlas->name = name;
  State().projectAtlases.push_back(atlas);
  Gadget* list = State().gadgets.atlasList;
  list->AddItem(name, platform::ItemNormal, kIconNotMade, "", atlas);
  list->SelectItem(list->CountItems() - 1);
  list->Activate();
  return atlas;
}

void AddSourcePath(const std::string& path) {
  std::vector<std::string>& paths = currentAtlas()->sourcePaths;
  if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
    return;
  }
  paths.push_back(path);
  State().gadgets.sourcePathList->AddItem(path, platform::ItemDefault);
  State().lastSourcePath = path;
  UpdateSourceButtons();
  SaveSettings();
}

void ResetEditorDefaults() {
  TAtlas& atlas = *currentAtlas();
  AppGadgets& g = State().gadgets;
  atlas.exporterName = "XML";
  SelectItemByText(g.exporterCombo, atlas.exporterName);
  atlas.sourcePaths.clear();
  g.sourcePathList->ClearItems();
  g.importPNGCheck->SetState(1);
  g.importJPEGCheck->SetState(1);
  atlas.destinationPath.clear();
  g.destinationField->SetText("");
  atlas.prefixItemNames = 0;
  g.prefixItemNamesCheck->SetState(0);
  atlas.size = 512;
  atlas.border = 3;
  atlas.bleeding = 0;
  atlas.spacing = 3;
  SelectNumber(g.maxTextureSizeCombo, atlas.size);
  SelectNumber(g.borderCombo, atlas.border);
  SelectNumber(g.bleedingCombo, atlas.bleeding);
  SelectNumber(g.spacingCombo, atlas.spacing);
  atlas.multiplePages = atlas.multiplePagesReal = 1;
  g.multiplePagesCheck->SetState(1);
  atlas.trimImages = atlas.trimImagesReal = 1;
  g.trimImagesCheck->SetState(1);
}

void LoadEditorFromAtlas() {
  const TAtlas& atlas = *currentAtlas();
  AppGadgets& g = State().gadgets;
  SelectItemByText(g.exporterCombo, atlas.exporterName);
  g.sourcePathList->ClearItems();
  for (const std::string& path : atlas.sourcePaths) {
    g.sourcePathList->AddItem(path);
  }
  g.importPNGCheck->SetState(atlas.importPNG);
  g.importJPEGCheck->SetState(atlas.importJPEG);
  g.prefixItemNamesCheck->SetState(atlas.prefixItemNames);
  g.destinationField->SetText(atlas.destinationPath);
  SelectNumber(g.maxTextureSizeCombo, atlas.size);
  SelectNumber(g.borderCombo, atlas.border);
  SelectNumber(g.bleedingCombo, atlas.bleeding);
  SelectNumber(g.spacingCombo, atlas.spacing);
  g.multiplePagesCheck->SetState(atlas.multiplePages);
  g.trimImagesCheck->SetState(atlas.trimImages);
}

void RefreshAtlasEditor() {
  TAtlas& atlas = *currentAtlas();
  AppGadgets& g = State().gadgets;
  const OptionSupport support = CurrentOptionSupport();
  ApplyOption(g.multiplePagesCheck, support.split, atlas.multiplePages, atlas.multiplePagesReal);
  ApplyOption(g.trimImagesCheck, support.trim, atlas.trimImages, atlas.trimImagesReal);
  const std::string fixed = FixDestinationExtension(atlas.destinationPath);
  if (fixed != atlas.destinationPath) {
    atlas.destinationPath = fixed;
    g.destinationField->SetText(fixed);
  }
}

std::string FixDestinationExtension(const std::string& path) {
  if (path.empty()) {
    return {};
  }
  // Only the extension changes; a "\" is an ordinary character of the name.
  std::string fixed = platform::StripExt(path);
  if (const std::shared_ptr<TExporter> exporter = FindExporter(currentAtlas()->exporterName)) {
    fixed += "." + exporter->GetExtension(0);
  }
  return fixed;
}

}  // namespace ornivel::app
