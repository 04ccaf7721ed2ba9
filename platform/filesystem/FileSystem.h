// The file system as the tool sees it: the type of a path, sorted folder
// listings, deleting and atomically replacing files, and the path splits used
// everywhere ("\" and "/" both separate folders). Paths are UTF-8 texts used
// as the operating system gives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel::platform {

enum class PathType { None = 0, File = 1, Folder = 2 };

// What a path names; None for an empty path or one that names nothing.
PathType FileType(const std::string& path);

// True when the path names a regular file, directly or through links; false
// for folders, devices, pipes, sockets and paths that name nothing.
bool IsRegularFile(const std::string& path);

// A folder's entries, one at a time, sorted by name with the ASCII letters
// folded to lower case and ties broken byte by byte (LessFoldedThenBytes), so
// every run and machine sees the same order. "." and ".." come first, as the
// platform listing gives them.
class FolderListing {
 public:
  // Reads the whole folder; false (and no entries) when it cannot be listed.
  bool Open(const std::string& path);
  // The next entry's name (no folder part), or nothing at the end.
  std::optional<std::string> Next();
  void Close();

 private:
  std::vector<std::string> entries_;
  std::size_t next_ = 0;
};

// The sorted entry names of a folder without "." and ".."; nothing when the
// folder cannot be listed.
std::optional<std::vector<std::string>> ListFolderSorted(const std::string& path);

// Deletes a file (not a folder). True when it is gone afterwards.
bool DeleteFile(const std::string& path);

// Makes way for a new file: deletes the file at path, if one is there. True
// when the path then names nothing; false for a folder, or a file that could
// not be deleted.
bool ClearForNewFile(const std::string& path);

// Creates a folder and its missing parents. True when the folder exists after.
bool CreateFolder(const std::string& path);

// Writes bytes to a temporary file in the destination's folder, syncs it and
// renames it over the destination, so a failed write leaves any old file
// whole (a StagedFile that replaces a LinkedFile, StagedFile.h). A
// destination that is a link replaces the file it names, where the kernel
// would let the process follow that link (LinkFollowing.h), and an existing
// file keeps its permission bits; a file the process may not write, or a
// link it may not follow, is refused and nothing is written.
// False when anything fails (the temporary file is then removed).
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a regular file (or the file a link names) up to the size it had
// when it was opened, so a file that grows meanwhile is not followed. Nothing
// when it cannot be opened or read, or is no regular file: a device, pipe or
// socket is never read (opening one does not wait for a writer).
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes bytes as the whole content of the file at path, creating it or
// truncating the file there. Every write and the close are checked; false
// when any of them fails, and the regular file written is then removed, so
// no partial file stays (a device written through a link is left alone).
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// True for "/" and "\": the characters at which path texts are split into
// segments (the splits below, the path helpers, the make's folder joins).
constexpr bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Path splits. The last segment is the text after the last "\" or "/".
// ExtractDir: everything before the last separator ("" without one).
std::string ExtractDir(std::string_view path);
// StripDir: the last segment.
std::string StripDir(std::string_view path);
// ExtractExt: the text after the last "." of the last segment, without the
// dot; "" when the segment has none.
std::string ExtractExt(std::string_view path);
// StripExt: the path without "." and extension of its last segment.
std::string StripExt(std::string_view path);
// StripAll: the last segment without its extension (the base name).
std::string StripAll(std::string_view path);

}  // namespace ornivel::platform
