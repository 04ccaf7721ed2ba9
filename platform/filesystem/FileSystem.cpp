// File-system calls over POSIX and std::filesystem.
#include "platform/filesystem/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>

#include "platform/filesystem/DescriptorWrite.h"
#include "platform/filesystem/FileReader.h"
#include "platform/filesystem/StagedFile.h"
#include "platform/text/TextConvert.h"

namespace ornivel::platform {
namespace {

// Scans from the end, so the result is the index of the last "/" or "\"; npos when the path has
// none, which the callers treat as having no folder part. Example: "a/b\c" gives 3.
std::size_t LastSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

// Index of the "." that starts the extension of the last segment, or npos.
std::size_t ExtensionDot(std::string_view path) {
  std::size_t separator = LastSeparator(path);
  std::size_t segmentStart = separator == std::string_view::npos ? 0 : separator + 1;
  // A dot before the segment start belongs to a folder name. Example: "dir.v2/file" has its last
  // "." at 3, before segmentStart 7, so it has no extension.
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < segmentStart) return std::string_view::npos;
  return dot;
}

}  // namespace

PathType FileType(const std::string& path) {
  if (path.empty()) return PathType::None;
  struct stat info {};
  // stat() follows links, so a link to a folder counts as Folder and a dangling link as None.
  // Anything that is no folder, a device or pipe included, counts as File.
  if (::stat(path.c_str(), &info) != 0) return PathType::None;
  if (S_ISDIR(info.st_mode)) return PathType::Folder;
  return PathType::File;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderListing::Open(const std::string& path) {
  Close();
  auto names = ListFolderSorted(path);
  if (!names) return false;
  // "." and ".." are added back by hand, since ListFolderSorted drops them. They always lead the
  // listing, whatever the sort would give.
  entries_.reserve(names->size() + 2);
  entries_.push_back(".");
  entries_.push_back("..");
  entries_.insert(entries_.end(), names->begin(), names->end());
  return true;
}

std::optional<std::string> FolderListing::Next() {
  // Past the end, every call gives nothing until Open or Close resets next_.
  if (next_ >= entries_.size()) return std::nullopt;
  return entries_[next_++];
}

void FolderListing::Close() {
  entries_.clear();
  next_ = 0;
}

std::optional<std::vector<std::string>> ListFolderSorted(const std::string& path) {
  if (path.empty()) return std::nullopt;
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    // Dropped so that the sort never places them; FolderListing puts them back in front.
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  }
  ::closedir(folder);
  // Sorting here makes the order independent of readdir(), whose order depends on the file system.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return LessFoldedThenBytes(a, b);
  });
  return names;
}

bool DeleteFile(const std::string& path) {
  // Nothing or a folder at the path gives false without any unlink. For a link to a file, unlink()
  // removes the link itself, not the file it names.
  if (FileType(path) != PathType::File) return false;
  return ::unlink(path.c_str()) == 0;
}

bool ClearForNewFile(const std::string& path) {
  if (FileType(path) == PathType::File) DeleteFile(path);
  // The result comes from a second look, not from DeleteFile, so a file already gone still counts
  // as cleared, while a folder gives false.
  return FileType(path) == PathType::None;
}

bool CreateFolder(const std::string& path) {
  std::error_code error;
  // The error code is ignored. The check after it tells whether a folder is there, made now or
  // already there before.
  std::filesystem::create_directories(path, error);
  return FileType(path) == PathType::Folder;
}

bool WriteFileAtomically(const std::string& destination, std::string_view bytes) {
  std::optional<StagedFile> staged = StagedFile::Create(destination, StagedFile::Replaces::LinkedFile);
  // Commit runs only after Create and the whole Write have succeeded.
  return staged && staged->Write(bytes) && staged->Commit();
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileReader reader;
  if (!reader.Open(path)) return std::nullopt;
  std::string bytes;
  std::uint64_t appended = 0;
  // Left() is the size at open, so one Append takes the whole file. A file cut short meanwhile
  // gives fewer bytes, still returned.
  if (!reader.Append(bytes, reader.Left(), appended)) return std::nullopt;
  return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat info {};
  // Checked before writing, so that on failure only a regular file is unlinked. A device reached
  // through a link stays.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // write() reports a full disk at once on local file systems; close()
  // reports what a network file system reports only then.
  bool ok = WriteAllToDescriptor(fd, bytes);
  // close() runs even after a failed write, so the descriptor is always released. Its result is
  // combined with the write's.
  ok = ::close(fd) == 0 && ok;
  if (!ok && regular) ::unlink(path.c_str());
  return ok;
}

std::string ExtractDir(std::string_view path) {
  std::size_t separator = LastSeparator(path);
  // "a/b" gives "a". "/x" gives "", as does a path with no separator.
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
}

std::string StripDir(std::string_view path) {
  std::size_t separator = LastSeparator(path);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ExtractExt(std::string_view path) {
  std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string StripExt(std::string_view path) {
  std::size_t dot = ExtensionDot(path);
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

// "dir/a.tar.gz" gives "a.tar": only the last extension goes.
std::string StripAll(std::string_view path) { return StripExt(StripDir(path)); }

bool WriteAllToDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure, so the loop cannot spin forever. Writes
    // interrupted by a signal are retried, and a partial write only advances past the bytes
    // written.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace ornivel::platform
