// The seam to the desktop behind the system extras (SystemExtras.h,
// FileRequester.h): the file requester, the state of keys and mouse buttons,
// and the pointer's screen position. The GUI side installs the real services
// at start-up; the toolkit itself includes nothing of the GUI. Without
// services installed a request is cancelled, no key is down and the pointer
// is at 0, 0, so the toolkit runs headless.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/dialogs/FileRequest.h"

namespace ornivel {

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Opens the requester modally; the chosen files in the requester's order,
  // none when cancelled. The keyboard focus is back where it was afterwards.
  virtual std::vector<platform::ChosenFile> RequestFiles(const platform::FileRequest& request) = 0;
  // True while the key or mouse button with that Windows virtual-key code
  // is held down.
  virtual bool VirtualKeyDown(int virtualKey) = 0;
  // The pointer's position in screen coordinates; nothing when the desktop
  // cannot tell.
  virtual std::optional<std::array<int, 2>> CursorPosition() = 0;
};

// Installs services (nullptr: none) and returns the ones installed before,
// so a caller can put them back. Not owned: they must stay alive while they
// are installed.
DesktopServices* InstallDesktopServices(DesktopServices* services);

// The installed services, or nullptr.
DesktopServices* InstalledDesktopServices();

}  // namespace ornivel
