// Path helpers over UTF-8 texts: normalising separators and trimming them.
// Uses nothing of the file system; the file-system queries are in
// platform/filesystem/FileSystem.h.
#pragma once

#include <string>
#include <string_view>

namespace ornivel {

// Every "\" becomes "/", then (when separator is not "/") every "/" becomes
// separator. Blanks (spaces) and the separator's first character are then
// trimmed at both ends. With keepLeading set, separator is put back in front
// when at least one leading character was trimmed. A text with nothing left
// (the empty text, or only blanks and separators) gives "".
// "\\server\share\ " gives "server/share" ("/server/share" with keepLeading).
std::string NormalisePath(std::string_view path, std::string_view separator, int keepLeading);

}  // namespace ornivel
