// Staged files over POSIX calls: exclusive creation of hidden names (their
// stems hashed with libcrypto's SHA-256), hard links under them, checked and
// synced writes, rename() or a name exchange for the step that replaces a
// file, and the sweep of hidden leftovers.
#include "platform/filesystem/StagedFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <utility>

#include "platform/filesystem/DescriptorWrite.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/LinkFollowing.h"

namespace ornivel::platform {
namespace {

constexpr std::string_view kHiddenMark = ".tmp-";
constexpr std::size_t kRandomLetters = 8;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The longest file name the system takes (NAME_MAX).
constexpr std::size_t kLongestName = 255;
static_assert(1 + kShortenedStemBytes + kHiddenMark.size() + kRandomLetters <= kLongestName);
static_assert(kWholeStemBytes < kShortenedStemBytes, "a shortened stem is never a whole name's");

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The lower-case hex digits of the SHA-256 digest of the bytes; "" in the
// unexpected case that the library cannot compute it.
std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return std::string();
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += "0123456789abcdef"[digest[i] >> 4];
    hex += "0123456789abcdef"[digest[i] & 0xF];
  }
  return hex;
}

// path's folder with its "/" ("" for a bare name) and file name: the folder
// is the text up to the last "/", the one separator of this system's paths.
std::pair<std::string, std::string> SplitAtLastSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Tries `make` on new hidden names of path's file until one is free: make
// gives true when it took the name, false with errno set otherwise. The
// name taken, or nothing when make failed for another reason than a taken
// name (errno as it left it).
template <typename Make>
std::optional<std::string> TakeHiddenName(const std::string& path, const Make& make) {
  const auto [folder, name] = SplitAtLastSlash(path);
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = folder + "." + HiddenNameStem(name) + std::string(kHiddenMark);
    for (std::size_t i = 0; i < kRandomLetters; ++i) hidden += kLetters[pick(random)];
    if (make(hidden)) return hidden;
    if (errno != EEXIST) return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

// Creates a new, empty file of a hidden name in path's folder and opens it
// for writing; nothing when the folder takes no new file.
std::optional<std::pair<std::string, int>> CreateHiddenBeside(const std::string& path) {
  int fd = -1;
  std::optional<std::string> hidden = TakeHiddenName(path, [&fd](const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  if (!hidden) return std::nullopt;
  return std::pair{std::move(*hidden), fd};
}

}  // namespace

std::string HiddenNameStem(std::string_view fileName) {
  if (fileName.size() <= kWholeStemBytes) return std::string(fileName);
  constexpr std::size_t kHashDigits = 64;
  constexpr std::size_t kHeadBytes = kShortenedStemBytes - 1 - kHashDigits - kStemTailBytes;
  std::string hash = Sha256Hex(fileName);
  // Should the library fail (it allocates nothing for this digest), the
  // stem keeps its length all the same; two names that then share a stem
  // are still told apart by the records, which hold the whole names.
  hash.resize(kHashDigits, '0');
  std::string stem(fileName.substr(0, kHeadBytes));
  stem += '~';
  stem += hash;
  stem += fileName.substr(fileName.size() - kStemTailBytes);
  return stem;
}

std::optional<std::string_view> StemOfHiddenName(std::string_view entryName) {
  const std::size_t suffix = kHiddenMark.size() + kRandomLetters;
  if (entryName.size() < 2 + suffix || entryName[0] != '.') return std::nullopt;
  const std::string_view mark = entryName.substr(entryName.size() - suffix, kHiddenMark.size());
  if (mark != kHiddenMark) return std::nullopt;
  for (char c : entryName.substr(entryName.size() - kRandomLetters)) {
    if (!IsLetterOrDigit(c)) return std::nullopt;
  }
  return entryName.substr(1, entryName.size() - 1 - suffix);
}

std::optional<std::string> LinkUnderHiddenName(const std::string& path) {
  return TakeHiddenName(path, [&path](const std::string& name) { return ::link(path.c_str(), name.c_str()) == 0; });
}

void RemoveHiddenLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& isOwnStem) {
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : ListFolderSorted(folder.empty() ? "." : folder).value_or(std::vector<std::string>{})) {
    const std::optional<std::string_view> stem = StemOfHiddenName(name);
    if (!stem || !isOwnStem(*stem)) continue;
    const std::string path = prefix + name;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) ::unlink(path.c_str());
  }
}

std::optional<std::string> ReplacedFileOf(const std::string& path) { return FileReachedThroughLinks(path); }

void RemoveHiddenLeftoversOf(const std::string& path) {
  const std::optional<std::string> replaced = ReplacedFileOf(path);
  if (!replaced) return;
  const auto [folder, name] = SplitAtLastSlash(*replaced);
  if (name.empty()) return;
  RemoveHiddenLeftovers(folder, [stem = HiddenNameStem(name)](std::string_view own) { return own == stem; });
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat entry {};
  if (path.empty() || ::lstat(path.c_str(), &entry) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(entry.st_dev), static_cast<std::uint64_t>(entry.st_ino)};
}

std::optional<StagedFile> StagedFile::Create(const std::string& path, Replaces replaces) {
  if (path.empty() || FileType(path) == PathType::Folder) return std::nullopt;
  std::string target = path;
  if (replaces == Replaces::LinkedFile) {
    const std::optional<std::string> linked = ReplacedFileOf(path);
    if (!linked) return std::nullopt;
    target = *linked;
    // A file the user may not write stays as it is, as a direct write would.
    if (FileType(target) == PathType::File && ::access(target.c_str(), W_OK) != 0) return std::nullopt;
  }
  auto created = CreateHiddenBeside(target);
  if (!created) return std::nullopt;
  struct stat made {};
  if (::fstat(created->second, &made) != 0) {
    ::close(created->second);
    ::unlink(created->first.c_str());
    return std::nullopt;
  }
  const FileIdentity identity{static_cast<std::uint64_t>(made.st_dev), static_cast<std::uint64_t>(made.st_ino)};
  StagedFile staged(std::move(target), std::move(created->first), created->second, identity);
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
      identity_(other.identity_),
      written_(other.written_) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, std::string());
    descriptor_ = std::exchange(other.descriptor_, -1);
    identity_ = other.identity_;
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

bool StagedFile::Exchange() {
  if (!written_ || temporary_.empty()) return false;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) return false;
  temporary_.clear();
  return true;
}

}  // namespace ornivel::platform
