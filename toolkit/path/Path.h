// Path helpers over UTF-8 texts: normalising separators and trimming them,
// the nearest existing folder of a path, replacing an extension, and
// resolving a relative path against a base folder and a root. File-system
// tests go through platform/filesystem/FileSystem.h; an absolute path keeps
// its one leading "/" wherever it reaches the file system. Copying embedded
// files out is in IncbinCopy.h.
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

// The path normalised with "/" (an absolute path keeps its leading "/"),
// when it names an existing folder, else its nearest parent that does,
// followed by "/" ("/srv/a/missing/x" gives "/srv/a/"; the root gives "/").
// "" when neither the path nor any parent is a folder (a relative path is
// not looked for above its first segment).
std::string NearestExistingDir(std::string_view path);

// With an empty extension, the path cut before the last "." of its last
// segment ("a/b.png" gives "a/b"); otherwise that, then "." and extension
// ("a/b.png", "jpg" gives "a/b.jpg"). A last segment without "." keeps its
// whole name and gets "." and extension ("a/b", "png" gives "a/b.png").
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// Looks for path (normalised, relative) under two folders and gives the
// first that exists as a file or folder, else "":
// 1. root + "/" + base + "/" + path, where base loses root from its front
//    when it begins with it (root "assets", base "assets/img" gives
//    "assets/img/x.png"); with an empty root, base + "/" + path; with root
//    and base both empty this candidate is not tried.
// 2. root + "/" + path, tried only when root is not empty.
// A relative path is therefore never resolved against nothing. root and
// base keep a leading "/" (absolute folders stay absolute).
std::string ResolveRelativePath(std::string_view path, std::string_view base, std::string_view root);

}  // namespace ornivel
