// Piecewise reads of regular files over POSIX descriptors.
#include "platform/filesystem/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace ornivel::platform {

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::Open(const std::string& path) { return OpenChecked(path, false); }

bool FileReader::OpenOwn(const std::string& path) { return OpenChecked(path, true); }

bool FileReader::OpenChecked(const std::string& path, bool ownOnly) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  left_ = 0;
  // A device is not even opened (opening some has effects of their own).
  // The entry is told again from the open file, in case the path changed in
  // between; O_NONBLOCK keeps that open from waiting for a pipe's writer.
  auto acceptable = [ownOnly](const struct stat& info) {
    return S_ISREG(info.st_mode) && (!ownOnly || info.st_uid == ::geteuid());
  };
  struct stat info {};
  if (path.empty()) return false;
  const int looked = ownOnly ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
  if (looked != 0 || !acceptable(info)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (ownOnly ? O_NOFOLLOW : 0));
  if (fd < 0) return false;
  if (::fstat(fd, &info) != 0 || !acceptable(info)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  left_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool FileReader::Append(std::string& out, std::uint64_t count, std::uint64_t& appended) {
  appended = 0;
  if (fd_ < 0) return false;
  if (count > left_) count = left_;
  const std::size_t before = out.size();
  try {
    out.resize(before + count);
  } catch (const std::exception&) {
    // More than this process can hold (a huge sparse file).
    return false;
  }
  while (appended < count) {
    const ssize_t got = ::read(fd_, out.data() + before + appended, count - appended);
    if (got < 0) {
      if (errno == EINTR) continue;
      out.resize(before);
      appended = 0;
      return false;
    }
    // A file cut short while it is read ends where it now ends.
    if (got == 0) {
      left_ = 0;
      out.resize(before + appended);
      return true;
    }
    appended += static_cast<std::uint64_t>(got);
  }
  left_ -= appended;
  return true;
}

bool FileReader::Skip(std::uint64_t count) {
  if (fd_ < 0 || count > left_) return false;
  if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) return false;
  left_ -= count;
  return true;
}

}  // namespace ornivel::platform
