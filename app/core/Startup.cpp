// The program's entry and its one-time start-up: module set-ups, the shared
// state, the exporters, the remembered settings, the main window, the
// project, the event hook and the first refresh, then the wait for events.
// Everything after start-up happens in EventHook (EventHook.cpp).
#include <memory>
#include <string>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/DesktopBridge.h"
#include "app/core/MainWindow.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "engine/json/JSONValue.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Events.h"
#include "platform/gui/GuiDriver.h"
#include "platform/gui/SystemDialogs.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/registry/RegistryKey.h"

namespace ornivel::app {

namespace {

constexpr const char* kSettingsKeyPath = "HKEY_CURRENT_USER\\Software\\quor\\ornivel";

// The modules' own set-ups, in the order that numbers their callbacks, then
// the GUI driver with its message pump, the desktop services behind the
// system extras and the one JSON null value.
void SetUpModules() {
  InitRegistryKeyModule();
  SetupImageToolKitModule();
  platform::InitGuiDriver();
  platform::InstallQtMessagePump();
  InstallDesktopBridge();
  jsonNull();
}

// Empty project, image and result lists, no exporters yet, and the
// placeholder atlas bound to the editor.
void CreateSharedState() {
  AppState& state = State();
  state.projectAtlases.clear();
  ResetMakeState();
  state.placeholderAtlas = std::make_shared<TAtlas>();
  currentAtlas() = state.placeholderAtlas;
  state.exportResults.clear();
}

// Opens the settings key (creating it when missing) and reads the two
// remembered paths; without a key both stay empty.
void ReadSettings() {
  AppState& state = State();
  state.settingsKey = CreateRegistryKey(kSettingsKeyPath);
  if (state.settingsKey) {
    state.lastProjectPath = state.settingsKey->GetString("lastProjectPath");
    state.lastSourcePath = state.settingsKey->GetString("lastSourcePath");
  }
}

// Reopens the remembered project when it is a file that loads; otherwise
// (no path, nothing there, a folder, a file that does not load) a new one.
void OpenRememberedProject() {
  const std::string& path = State().lastProjectPath;
  if (platform::FileType(path) == platform::PathType::File && LoadProject(path) == 1) {
    return;
  }
  NewProject();
}

// True on the first call with the flag only: the run-once guards.
bool FirstCall(bool& ran) {
  const bool first = !ran;
  ran = true;
  return first;
}

}  // namespace

void StartUp() {
  // The icon strip "resources/atlas-icons.png" is registered with the
  // embedded files before main runs (cmake/OrnivelEmbed.cmake).
  SetUpModules();
  CreateSharedState();
  platform::SetAppTitle("Ornivel");
  RegisterExporters(exporters());
  ReadSettings();
  CreateMainWindow();
  OpenRememberedProject();
  // Ahead of the event queue's own hook: every event is handled and consumed
  // here, so the queue stays empty.
  State().eventHookId = platform::AddEmitEventHook(0, EventHook);
  RefreshAtlasEditor();
  UpdateMakeButtons();
}

void MainProgram() {
  static bool ran = false;
  if (!FirstCall(ran)) {
    return;
  }
  StartUp();
  // The hook consumes every event, so each wait returns nothing.
  for (;;) {
    platform::WaitEvent();
  }
}

void ProgramEntry() {
  static bool ran = false;
  if (FirstCall(ran)) {
    MainProgram();
  }
}

}  // namespace ornivel::app
