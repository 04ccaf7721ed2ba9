// Reading the requesters' filter texts ("Image File:png,jpg,jpeg", groups
// separated by ";") into labelled extension lists, and writing them in the
// form Qt's file dialogs take ("Image File (*.png *.jpg *.jpeg)").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ornivel::platform {

struct FileFilterGroup {
  std::string label;
  std::vector<std::string> extensions;
};

// One group per ";"-separated piece, in order. A piece "label:ext1,ext2"
// gives that label and extensions; a piece without ":" is a list of
// extensions labelled "Files". Empty pieces and empty extensions are
// skipped, so "" gives no group.
std::vector<FileFilterGroup> ParseFileFilter(std::string_view filter);

// "Label (*.ext1 *.ext2)"; a group without extensions offers every file
// ("Label (*)").
std::string QtNameFilter(const FileFilterGroup& group);

}  // namespace ornivel::platform
