// The toolkit's desktop services answered by the GUI layer.
#include "app/core/DesktopBridge.h"

#include "platform/gui/InputState.h"
#include "platform/gui/SystemDialogs.h"
#include "toolkit/helpers/DesktopServices.h"

namespace ornivel::app {

namespace {

class GuiDesktopServices : public DesktopServices {
 public:
  std::vector<ChosenFile> RequestFiles(const FileRequest& request) override {
    const platform::FileRequest asked{request.title,       request.filter,      request.filterIndex,
                                      request.save,        request.multiSelect, request.initialName,
                                      request.initialFolder};
    std::vector<ChosenFile> chosen;
    for (const platform::ChosenFile& file : platform::RequestFiles(asked)) {
      chosen.push_back(ChosenFile{file.folder, file.name});
    }
    return chosen;
  }

  bool VirtualKeyDown(int virtualKey) override { return platform::VirtualKeyDown(virtualKey); }

  std::optional<std::array<int, 2>> CursorPosition() override { return platform::PointerScreenPosition(); }
};

}  // namespace

void InstallDesktopBridge() {
  static GuiDesktopServices services;
  platform::TrackInputState();
  InstallDesktopServices(&services);
}

}  // namespace ornivel::app
