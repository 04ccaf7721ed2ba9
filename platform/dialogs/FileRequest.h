// What a file-list requester of the system dialogs is asked to show and what
// it answers, as plain data: shared by the toolkit's file requester, which
// fills it in, and the GUI layer's dialogs, which show it, so neither needs
// the other. Filters have the requesters' form ("Label:ext1,ext2", groups
// separated by ";", a list without ":" labelled "Files", "" for every file).
#pragma once

#include <string>

namespace ornivel::platform {

struct FileRequest {
  std::string caption;
  std::string filter;
  // The 1-based filter group shown first; 0 (or one beyond the groups) for
  // the first group.
  int filterIndex = 0;
  // A save requester (asks before replacing a file, gives one path), else
  // an open requester of existing files.
  bool save = false;
  // An open requester that accepts several files.
  bool multiSelect = false;
  // The file name filled in and the folder opened; "" leaves each to the
  // requester.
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

}  // namespace ornivel::platform
