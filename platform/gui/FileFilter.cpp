// Reading requester filter texts and writing them for Qt's file dialogs.
#include "platform/gui/FileFilter.h"

namespace ornivel::platform {

namespace {

// The pieces of text between the separators, empty pieces included.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // The pieces are views into text, so text must outlive them. For example, "a,,b" gives "a", "",
  // "b"; "" gives one empty piece; and "a," gives "a" and "".
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1) {
    pieces.push_back(text.substr(start, at - start));
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

std::vector<FileFilterGroup> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilterGroup> groups;
  // For example, "Images:png,jpg;;txt" gives {"Images", [png, jpg]} and {"Files", [txt]}; the
  // empty piece between the two ";" is skipped.
  for (std::string_view piece : Split(filter, ';')) {
    if (piece.empty()) {
      continue;
    }
    FileFilterGroup group;
    std::string_view extensions = piece;
    // Only the first ":" splits a piece, so ":png" gives an empty label, and any later ":" stays
    // inside the extensions.
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
      group.label = "Files";
    } else {
      group.label = std::string(piece.substr(0, colon));
      extensions = piece.substr(colon + 1);
    }
    for (std::string_view extension : Split(extensions, ',')) {
      if (!extension.empty()) {
        group.extensions.emplace_back(extension);
      }
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::string QtNameFilter(const FileFilterGroup& group) {
  std::string patterns;
  for (const std::string& extension : group.extensions) {
    // For example, extensions png and jpg give "*.png *.jpg".
    patterns += (patterns.empty() ? "*." : " *.") + extension;
  }
  return group.label + " (" + (patterns.empty() ? "*" : patterns) + ")";
}

}  // namespace ornivel::platform
