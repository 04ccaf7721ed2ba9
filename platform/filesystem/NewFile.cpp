// Creating a new private file with its bytes, exclusively and checked.
#include "platform/filesystem/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ornivel::platform {

namespace {

constexpr std::size_t kBlockSize = 4096;

// Writes all bytes, block by block, going on after partial writes and
// interrupted calls; false on the first failing write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t block = std::min(bytes.size(), kBlockSize);
    const ssize_t written = ::write(fd, bytes.data(), block);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

NewFileOutcome WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? NewFileOutcome::NameTaken : NewFileOutcome::Failed;
  const bool written = WriteAll(fd, bytes);
  // A close that fails may mean that written data never reached the disk.
  const bool closed = ::close(fd) == 0;
  if (written && closed) return NewFileOutcome::Written;
  ::unlink(path.c_str());
  return NewFileOutcome::Failed;
}

}  // namespace ornivel::platform
