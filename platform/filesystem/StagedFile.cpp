// Staged and set-aside files over POSIX calls: exclusive creation of hidden
// names, checked writes, and rename() for every step that replaces a file.
#include "platform/filesystem/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/filesystem/DescriptorWrite.h"
#include "platform/filesystem/FileSystem.h"

namespace ornivel::platform {
namespace {

// The longest part of a file name a hidden name keeps, so that it stays
// within the system's name limit.
constexpr std::size_t kKeptNameBytes = 200;

// Creates a new, empty file of a hidden name in path's folder and opens it
// for writing; nothing when the folder takes no new file. The folder is
// the text up to the last "/", the one separator of this system's paths.
std::optional<std::pair<std::string, int>> CreateHiddenBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size(), kKeptNameBytes);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = folder + "." + name + ".tmp-";
    for (int i = 0; i < 8; ++i) hidden += kLetters[pick(random)];
    const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{std::move(hidden), fd};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<StagedFile> StagedFile::Create(const std::string& path, Replaces replaces) {
  if (path.empty() || FileType(path) == PathType::Folder) return std::nullopt;
  std::string target = path;
  if (replaces == Replaces::LinkedFile) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
      const std::filesystem::path linked = std::filesystem::weakly_canonical(path, error);
      if (error) return std::nullopt;
      target = linked.string();
    }
    // A file the user may not write stays as it is, as a direct write would.
    if (FileType(target) == PathType::File && ::access(target.c_str(), W_OK) != 0) return std::nullopt;
  }
  auto created = CreateHiddenBeside(target);
  if (!created) return std::nullopt;
  StagedFile staged(std::move(target), std::move(created->first), created->second);
  struct stat old {};
  if (replaces == Replaces::LinkedFile && ::stat(staged.target_.c_str(), &old) == 0 &&
      ::fchmod(staged.descriptor_, old.st_mode & 07777) != 0) {
    return std::nullopt;
  }
  return staged;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      descriptor_(std::exchange(other.descriptor_, -1)),
      written_(other.written_) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, std::string());
    descriptor_ = std::exchange(other.descriptor_, -1);
    written_ = other.written_;
  }
  return *this;
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() {
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, std::string()).c_str());
}

bool StagedFile::Write(std::string_view bytes) {
  if (descriptor_ < 0 || written_) return false;
  // write() reports a full disk at once on local file systems; fsync() and
  // close() report what others report only then.
  bool ok = WriteAllToDescriptor(descriptor_, bytes) && ::fsync(descriptor_) == 0;
  ok = ::close(std::exchange(descriptor_, -1)) == 0 && ok;
  if (!ok) {
    Discard();
    return false;
  }
  written_ = true;
  return true;
}

bool StagedFile::Commit() {
  if (!written_ || temporary_.empty()) return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

std::optional<SetAsideFile> SetAsideFile::Take(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return SetAsideFile(path, std::string());
    return std::nullopt;
  }
  // A link to a folder counts as a folder, as it does for FileType.
  if (S_ISDIR(entry.st_mode) || FileType(path) == PathType::Folder) return std::nullopt;
  auto created = CreateHiddenBeside(path);
  if (!created) return std::nullopt;
  ::close(created->second);
  // The rename replaces the empty file made for the name.
  if (::rename(path.c_str(), created->first.c_str()) != 0) {
    ::unlink(created->first.c_str());
    return std::nullopt;
  }
  return SetAsideFile(path, std::move(created->first));
}

SetAsideFile::SetAsideFile(SetAsideFile&& other) noexcept
    : path_(std::move(other.path_)), hidden_(std::exchange(other.hidden_, std::string())) {}

SetAsideFile& SetAsideFile::operator=(SetAsideFile&& other) noexcept {
  if (this != &other) {
    if (!hidden_.empty()) ::unlink(hidden_.c_str());
    path_ = std::move(other.path_);
    hidden_ = std::exchange(other.hidden_, std::string());
  }
  return *this;
}

SetAsideFile::~SetAsideFile() {
  if (!hidden_.empty()) ::unlink(hidden_.c_str());
}

bool SetAsideFile::PutBack() {
  if (hidden_.empty()) {
    struct stat entry {};
    if (::lstat(path_.c_str(), &entry) != 0) return errno == ENOENT;
    return !S_ISDIR(entry.st_mode) && ::unlink(path_.c_str()) == 0;
  }
  if (::rename(hidden_.c_str(), path_.c_str()) != 0) return false;
  hidden_.clear();
  return true;
}

}  // namespace ornivel::platform
