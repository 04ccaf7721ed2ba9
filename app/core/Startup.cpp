// The program's entry and its one-time start-up: module set-ups, the shared
// state, the exporters, the remembered settings, the main window, the
// project, the event hook and the first refresh, then the wait for events,
// and the end of the process once QuitConfirm has asked for it.
// Everything after start-up happens in EventHook (EventHook.cpp).
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/AppActions.h"
#include "app/core/AppState.h"
#include "app/core/DesktopBridge.h"
#include "app/core/MainWindow.h"
#include "app/gui/AutoMenu.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "engine/json/JSONValue.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/gui/Events.h"
#include "platform/gui/GuiDriver.h"
#include "platform/gui/SystemDialogs.h"
#include "platform/gui/Timer.h"
#include "platform/state/ModuleState.h"
#include "toolkit/driver/SystemDriver.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/registry/RegistryKey.h"

namespace ornivel::app {

namespace {

constexpr const char* kSettingsKeyPath = "HKEY_CURRENT_USER\\Software\\quor\\ornivel";

// What PollSystemDriver reaches (the packer and "Make All" poll between
// their steps): the GUI layer's pump, so the window stays responsive.
class GuiMessagePump : public SystemDriver {
 public:
  void PollPendingMessages() override { platform::ProcessPendingMessages(); }
};

// The modules' own set-ups, in the order that numbers their callbacks
// ("Tick" 0, "Shared Image Toolkit Changed" 1, "Translate Language" 2,
// "Auto Menu Action" 3, "Auto Menu Tick" 4), then the GUI driver with its
// message pump and its timers, the desktop services behind the system
// extras, and the one JSON null value.
void SetUpModules() {
  InitRegistryKeyModule();
  SetupImageToolKitModule();
  AutoMenuModuleInit();
  platform::InitGuiDriver();
  InstallSystemDriver(&platform::ModuleState<GuiMessagePump>());
  platform::InstallQtTimerService();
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

// Ends the process with the code QuitConfirm asked for. Runs from the main
// loop, outside every Qt handler: the windows, their gadgets and the Qt
// application go while Qt is alive, so nothing of the GUI is left for the
// process's exit to tear down after Qt's own state has gone.
[[noreturn]] void EndProgram(int code) {
  platform::RemoveEmitEventHook(State().eventHookId);
  ResetState();
  ResetMakeState();
  platform::ShutDownGuiDriver();
  std::exit(code);
}

// The run-once guards of the program's entry and main program.
struct StartupModule {
  platform::OnceFlag entered;
  platform::OnceFlag mainProgramRan;
};

StartupModule& Module() { return platform::ModuleState<StartupModule>(); }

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
  platform::RunOnce(Module().mainProgramRan, [] {
    StartUp();
    // The hook consumes every event, so each wait returns nothing; it
    // returns once an event has been handled, the one that asks for the end
    // included.
    for (;;) {
      platform::WaitEvent();
      if (State().exitCode) {
        EndProgram(*State().exitCode);
      }
    }
  });
}

void ProgramEntry() { platform::RunOnce(Module().entered, [] { MainProgram(); }); }

}  // namespace ornivel::app
