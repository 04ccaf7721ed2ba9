// The system extras' file requester for opening or saving that can return
// several chosen files at once. It works out where the requester starts and
// on which filter group, and joins the answer into paths; the requester
// itself is the installed desktop services' (DesktopServices.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

// Opens a file requester titled title and gives the chosen paths in the
// requester's order; none when cancelled or when no desktop services are
// installed.
// - filter: groups "Label:ext1,ext2" separated by ";" (a list without ":"
//   is labelled "Files"; "" shows every file).
// - save set: a save requester (one path); else an open requester of
//   existing files, several when multiSelect is set.
// - startPath ("\" read as "/"): the text after its last "/" is the file
//   name filled in, the text before it the folder opened ("/" for a name
//   right under the root); without "/" the whole path is the name.
// - The requester starts on the filter group that lists the extension of
//   startPath (the text after its first "."), unless that is the last group
//   or no group lists it: then on the first.
// Each path is the file's folder and name joined by one "/" (none added
// after a folder that ends with one); a name holding ";" stays one path.
std::vector<std::string> RequestFiles(std::string_view title, std::string_view filter, int save,
                                      int multiSelect, std::string_view startPath);

}  // namespace ornivel
