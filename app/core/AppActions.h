// The application's operations as the event hook, the make commands and the
// project file call one another. Each group is implemented in its own file:
// Startup.cpp, EventHook.cpp and AtlasEditor.cpp (start-up, dispatch and the
// editor), MakeCommands.cpp and ResultsWindow.cpp (the make commands and
// their results window), ProjectFile.cpp and Project.cpp (the project file,
// the title, the settings and quitting).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/build/Atlas.h"
#include "platform/gui/Events.h"

namespace ornivel::app {

// --- Start-up (Startup.cpp) ---------------------------------------------
// Runs its body once (a second call returns at once) and calls MainProgram.
void ProgramEntry();
// Start-up, then waits for events until QuitConfirm asks for the end, which
// it carries out; never returns.
void MainProgram();
// Every step of start-up up to the wait for events: shared state, exporters,
// settings, main window, project, hook, first refresh. Returns after the
// first RefreshAtlasEditor and UpdateMakeButtons, so tests can drive the
// running application without the endless wait.
void StartUp();

// --- Event hook and atlas editor (EventHook.cpp, AtlasEditor.cpp) ---------
// The application's hook on the chain of emitted events (priority 0).
// Handles what concerns the application and consumes every event.
std::optional<platform::GuiEvent> EventHook(const platform::GuiEvent& event);
// An atlas makes it current and shows the editor; nullptr binds the
// placeholder and shows "Please add or select an atlas". The main window
// takes dropped files as TakesDroppedFiles says.
void SelectAtlas(const std::shared_ptr<TAtlas>& atlas);
// Whether dropped files may go to the current atlas: only while an atlas of
// the project is current (the placeholder's paths would go nowhere) and no
// make runs (the make walks the project).
bool TakesDroppedFiles();
// Lets the main window take or refuse dragged files as TakesDroppedFiles
// says; a refused drag shows its source that nothing was taken. Called
// whenever the current atlas or the make flag changes.
void UpdateDropTarget();
// A new atlas with the defaults (or the template's settings and paths),
// appended to the project and the list and selected in the list.
std::shared_ptr<TAtlas> CreateAtlas(const std::string& name,
                                    const std::shared_ptr<TAtlas>& templateAtlas);
void ShowNameDialog(const std::string& text);
void CloseNameDialog();
void UpdateNameDialogOK();
void AddSourcePath(const std::string& path);
void ResetEditorDefaults();
void LoadEditorFromAtlas();
void RefreshAtlasEditor();
// path with the current atlas's exporter's extension in place of its own
// (without one when no exporter has the atlas's exporter name); the rest of
// path is kept as it is, every "\\" included. "" stays "".
std::string FixDestinationExtension(const std::string& path);
void UpdateMakeButtons();
void UpdateAtlasButtons();
void UpdateSourceButtons();
// An information box captioned "Error" (or "Success").
void NotifyError(const std::string& text);
void NotifySuccess(const std::string& text);

// --- Make commands and results window (MakeCommands.cpp, ResultsWindow.cpp)
// The handlers of "Make This" and "Make All".
void MakeThis();
void MakeAllCommand();
// Makes every atlas of atlasList in list order, one result each.
void MakeAll();
void ShowResultsWindow();
void CloseResultsWindow();

// --- Project file, settings, title, quit (ProjectFile.cpp, Project.cpp) ---
// NewProject, LoadProject and QuitConfirm do nothing while a make runs, and
// with unsaved changes each first asks whether they may go: Cancel leaves
// the project, the list, the title and the settings as they were.
void NewProject();
// saveAs 1 always asks for a file.
void SaveProject(int saveAs);
// An empty path asks for the file (after the question about unsaved
// changes). 1 when a project was loaded, else 0.
int LoadProject(const std::string& path);
void SetTitle();
void MarkChanged();
void SaveSettings();
void QuitConfirm();

}  // namespace ornivel::app
