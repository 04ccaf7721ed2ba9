// Creating a new private file with its bytes, exclusively and checked.
#include "platform/filesystem/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/filesystem/DescriptorWrite.h"

namespace ornivel::platform {

NewFileOutcome WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? NewFileOutcome::NameTaken : NewFileOutcome::Failed;
  const bool written = WriteAllToDescriptor(fd, bytes);
  // A close that fails may mean that written data never reached the disk.
  const bool closed = ::close(fd) == 0;
  if (written && closed) return NewFileOutcome::Written;
  ::unlink(path.c_str());
  return NewFileOutcome::Failed;
}

}  // namespace ornivel::platform
