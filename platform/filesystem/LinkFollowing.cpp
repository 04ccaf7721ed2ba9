// Following links by hand over lstat(), stat() and readlink(), with the
// kernel's rule for links in sticky folders applied to every link.
#include "platform/filesystem/LinkFollowing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ornivel::platform {
namespace {

// The most links one lookup follows on this system (MAXSYMLINKS).
constexpr int kMostLinks = 40;

// The folder that holds the entry at path, as the system looks it up.
std::string FolderHolding(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule, for a link and the folder it lies in.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == ::geteuid()) return true;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if ((folder.st_mode & kShared) != kShared) return true;
  return link.st_uid == folder.st_uid;
}

bool MayFollow(const std::string& linkPath, const struct stat& link) {
  struct stat folder {};
  return ::stat(FolderHolding(linkPath).c_str(), &folder) == 0 && MayFollow(link, folder);
}

// The target text of the link at path, whose lstat gave `link`.
std::optional<std::string> TargetOf(const std::string& path, const struct stat& link) {
  // st_size is the target's length, except on file systems that give 0.
  std::vector<char> buffer(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
  for (;;) {
    const ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (got <= 0) return std::nullopt;
    if (static_cast<std::size_t>(got) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(got));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::optional<std::string> FileReachedThroughLinks(const std::string& path) {
  std::string reached = path;
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat entry {};
    // Nothing there, or nothing that can be examined: the write itself meets
    // what the system says of the path.
    if (reached.empty() || ::lstat(reached.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return reached;
    if (!MayFollow(reached, entry)) return std::nullopt;
    const std::optional<std::string> target = TargetOf(reached, entry);
    if (!target) return std::nullopt;
    const std::size_t slash = reached.rfind('/');
    reached = target->front() == '/' || slash == std::string::npos ? *target : reached.substr(0, slash + 1) + *target;
  }
  return std::nullopt;
}

}  // namespace ornivel::platform
