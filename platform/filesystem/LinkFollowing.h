// Which file a write through a link reaches, with links followed only where
// the kernel's protection of links in shared folders (fs.protected_symlinks)
// would let this process follow them. The replacing writes that go through a
// link (a description, a project file; StagedFile.h) resolve it here, since
// our own resolution would otherwise follow a link the kernel refuses.
#pragma once

#include <optional>
#include <string>

namespace ornivel::platform {

// The file that a write to path reaches: path itself when no link is there
// (or nothing is), else the file its link names, link after link, each
// target text taken relative to the folder of its link (the folders on the
// way are left to the system to resolve). Nothing when a link on the way is
// one the process may not follow, cannot be read, or the chain is longer
// than the system follows (40 links). The process may follow a link as the
// kernel allows it: the link belongs to the process's effective user, or
// its folder is not both writable by others and sticky, or the link
// belongs to the folder's owner.
std::optional<std::string> FileReachedThroughLinks(const std::string& path);

}  // namespace ornivel::platform
