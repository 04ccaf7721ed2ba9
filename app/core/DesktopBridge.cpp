// The toolkit's desktop services answered by the GUI layer.
#include "app/core/DesktopBridge.h"

#include "platform/gui/InputState.h"
#include "platform/gui/SystemDialogs.h"
#include "platform/state/ModuleState.h"
#include "toolkit/system/DesktopServices.h"

namespace ornivel::app {

namespace {

// Each override forwards to the matching platform call, leaving the toolkit unaware of the GUI
// layer.
class GuiDesktopServices : public DesktopServices {
 public:
  std::vector<platform::ChosenFile> RequestFiles(const platform::FileRequest& request) override {
    return platform::RequestFiles(request);
  }

  bool VirtualKeyDown(int virtualKey) override { return platform::VirtualKeyDown(virtualKey); }

  std::optional<std::array<int, 2>> CursorPosition() override { return platform::PointerScreenPosition(); }
};

}  // namespace

void InstallDesktopBridge() {
  platform::TrackInputState();
  // The services object lives in module state for the whole process, so the pointer handed to the
  // toolkit stays valid after this returns.
  InstallDesktopServices(&platform::ModuleState<GuiDesktopServices>());
}

}  // namespace ornivel::app
