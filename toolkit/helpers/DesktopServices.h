// The seam to the desktop behind the system extras (SystemExtras.h,
// FileRequester.h): the file requester, the state of keys and mouse buttons,
// and the pointer's screen position. The GUI side installs the real services
// at start-up; the toolkit itself includes nothing of the GUI. Without
// services installed a request is cancelled, no key is down and the pointer
// is at 0, 0, so the toolkit runs headless.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ornivel {

// One file requester as the services open it.
struct FileRequest {
  std::string title;
  // The groups offered, in the requesters' form ("Image File:png,jpg,jpeg",
  // groups separated by ";", a list without ":" labelled "Files"); "" offers
  // every file.
  std::string filter;
  // The 1-based group the requester starts on; 0 for the first.
  int filterIndex = 0;
  // A save requester (asks before replacing a file and gives one path) or
  // an open requester (only existing files).
  bool save = false;
  // An open requester that accepts several files.
  bool multiSelect = false;
  // The file name filled in, and the folder the requester opens in ("" for
  // its own choice).
  std::string initialName;
  std::string initialFolder;
};

// One chosen file: the folder it lies in and its name there, as the
// requester gives them (a name may hold any character, ";" included).
struct ChosenFile {
  std::string folder;
  std::string name;
  bool operator==(const ChosenFile&) const = default;
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Opens the requester modally; the chosen files in the requester's order,
  // none when cancelled. The keyboard focus is back where it was afterwards.
  virtual std::vector<ChosenFile> RequestFiles(const FileRequest& request) = 0;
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
