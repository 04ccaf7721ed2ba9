// The application's module-level state: the project's atlases, the remembered
// settings, the project's name and changed flag, the make flag and every
// gadget of the main window and of the windows that exist only while open.
// Created by start-up (Startup.h) and used by the event hook, the make
// commands and the project file. The make state shared with the engine
// (currentAtlas, importedImages, exporters) lives in engine/build/MakeState.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/build/Atlas.h"
#include "engine/build/ExportResult.h"
#include "platform/gui/Gadget.h"
#include "platform/gui/IconStrip.h"
#include "toolkit/registry/RegistryKey.h"

namespace ornivel::app {

using platform::Gadget;

// The gadgets under the names the rest of the application uses. Gadgets of
// windows that exist only while open (the name dialog, the results window)
// are nullptr while closed.
struct AppGadgets {
  Gadget* mainWindow = nullptr;
  Gadget* fileMenu = nullptr;
  Gadget* newProjectMenu = nullptr;
  Gadget* openProjectMenu = nullptr;
  Gadget* saveProjectMenu = nullptr;
  Gadget* saveProjectAsMenu = nullptr;
  Gadget* exitMenu = nullptr;
  Gadget* helpMenu = nullptr;
  Gadget* aboutMenu = nullptr;

  Gadget* leftPanel = nullptr;
  Gadget* atlasListPanel = nullptr;
  Gadget* rightPanel = nullptr;
  Gadget* atlasEditorPanel = nullptr;
  Gadget* noAtlasPanel = nullptr;
  Gadget* noAtlasLabel = nullptr;

  Gadget* exporterCombo = nullptr;
  Gadget* sourceButtonsPanel = nullptr;
  Gadget* addFolderButton = nullptr;
  Gadget* addFileButton = nullptr;
  Gadget* clearSelectedButton = nullptr;
  Gadget* clearAllButton = nullptr;
  Gadget* sourcePathList = nullptr;
  Gadget* importPNGCheck = nullptr;
  Gadget* importJPEGCheck = nullptr;
  Gadget* destinationField = nullptr;
  Gadget* browseButton = nullptr;
  Gadget* prefixItemNamesCheck = nullptr;
  Gadget* maxTextureSizeCombo = nullptr;
  Gadget* borderCombo = nullptr;
  Gadget* bleedingCombo = nullptr;
  Gadget* spacingCombo = nullptr;
  Gadget* multiplePagesCheck = nullptr;
  Gadget* trimImagesCheck = nullptr;
  Gadget* makeThisButton = nullptr;

  Gadget* atlasButtonsPanel = nullptr;
  Gadget* addAtlasButton = nullptr;
  Gadget* editAtlasButton = nullptr;
  Gadget* copyAtlasButton = nullptr;
  Gadget* deleteAtlasButton = nullptr;
  Gadget* clearAtlasesButton = nullptr;
  Gadget* atlasList = nullptr;
  Gadget* makeAllButton = nullptr;

  // The atlas-name dialog, open or nullptr.
  Gadget* nameDialog = nullptr;
  Gadget* nameField = nullptr;
  Gadget* nameOKButton = nullptr;
  Gadget* nameCancelButton = nullptr;

  // The "Export Results" window, open or nullptr.
  Gadget* resultsWindow = nullptr;
  Gadget* resultsList = nullptr;
};

struct AppState {
  // The project's atlases in list order; the list owns them.
  std::vector<std::shared_ptr<TAtlas>> projectAtlases;
  // Bound to the editor while no atlas is selected; never part of the project.
  std::shared_ptr<TAtlas> placeholderAtlas;
  // One record per atlas made, until the results window has listed them.
  std::vector<std::shared_ptr<TExportResult>> exportResults;

  // The open settings key, or nullptr when it could not be opened.
  std::unique_ptr<QuorRegistryKey> settingsKey;
  std::string lastProjectPath;
  std::string lastSourcePath;

  // The project file; "" while the project has none.
  std::string projectPath;
  // "new project" or the project file's path, as the title shows it.
  std::string projectDisplayName;
  int projectChanged = 0;
  // 1 while a make runs.
  int makeBusy = 0;
  // 0 new atlas, 1 rename the current atlas, 2 copy it.
  int nameDialogMode = 0;
  // The id of EventHook on the chain of emitted events; 0 before start-up.
  int eventHookId = 0;

  // The embedded icon strip: 0 grey (not made), 1 failed, 2 made.
  std::shared_ptr<const platform::IconStrip> atlasIcons;

  AppGadgets gadgets;

  // The exit code QuitConfirm ended the program with, nothing while it goes
  // on. The main loop ends the process with it once the event that asked
  // has been handled (Startup.cpp), so the windows go while Qt is alive.
  std::optional<int> exitCode;
};

// The one application state of the process.
AppState& State();

// Drops every atlas, result, gadget pointer and setting and puts the
// defaults back (at the end of the program, and for tests that start the
// application more than once).
void ResetState();

}  // namespace ornivel::app
