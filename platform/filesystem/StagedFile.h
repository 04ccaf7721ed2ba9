// Replacing a file so that a failure leaves the old one: a new file written
// whole under a hidden temporary name beside the file it replaces and renamed
// onto it only when complete (StagedFile), the hidden names themselves, and
// removing the hidden files a process that was killed left behind. Putting
// several files in place together, crash-safely, is FileGroup.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ornivel::platform {

// The hidden names of a file are "." + its stem + ".tmp-" + eight random
// letters or digits, created exclusively in the file's folder: they never
// name an existing entry, never end in an extension the tool writes, and
// differ in every run. The stem is the file name itself when it has at most
// kWholeStemBytes bytes; a longer name is shortened, so that its hidden
// names stay within the system's 255-byte name limit, to its first bytes,
// "~", the 64 lower-case hex digits of the SHA-256 digest of the whole name
// and its last kStemTailBytes bytes (kShortenedStemBytes in all). So every
// file name has a stem of its own, however many bytes two names share: no
// one can make two names that share a stem, as no one can make two texts
// of one SHA-256 digest. Every stem ends in the last kStemTailBytes bytes
// of its name (a page's number can be read from it).

inline constexpr std::size_t kWholeStemBytes = 240;
inline constexpr std::size_t kShortenedStemBytes = 241;
inline constexpr std::size_t kStemTailBytes = 16;

// The stem the hidden names of a file name keep.
std::string HiddenNameStem(std::string_view fileName);

// The stem of an entry name of the hidden-name form, or nothing for any
// other name.
std::optional<std::string_view> StemOfHiddenName(std::string_view entryName);

// Creates a new hidden name of path's file, in its folder, as a hard link to
// the entry at path (a link there is linked itself, not followed). The
// name, or nothing with errno set by the failing link().
std::optional<std::string> LinkUnderHiddenName(const std::string& path);

// Deletes the regular files of a folder whose names have the hidden-name
// form with a stem that isOwnStem accepts; links, folders and every other
// entry stay. For leftovers of a process that was killed while it wrote.
void RemoveHiddenLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& isOwnStem);

// The file that replacing path as a LinkedFile replaces: the file a link at
// path names, else path itself; nothing when a link on the way is one the
// kernel would not let this process follow (FileReachedThroughLinks,
// LinkFollowing.h), since nothing is replaced through it then.
std::optional<std::string> ReplacedFileOf(const std::string& path);

// The hidden leftovers of one file replaced as a LinkedFile (a project
// file): those beside the file it replaces (none when ReplacedFileOf gives
// nothing).
void RemoveHiddenLeftoversOf(const std::string& path);

// Which file an open file or a name holds: equal identities are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the entry at path (a link itself, not followed); nothing
// when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class StagedFile {
 public:
  // What the rename replaces.
  enum class Replaces {
    // The entry at the path itself: a link there gives way to the new file,
    // which gets the usual mode of a new file.
    Entry,
    // The file a link at the path names (the link stays), where the
    // kernel would let the process follow the link (ReplacedFileOf); an
    // existing file keeps its permission bits, and one the process may not
    // write is refused, as is a link the process may not follow.
    LinkedFile,
  };

  // Creates the temporary file, empty, in the folder of the file to be
  // replaced. Nothing when the path is empty or names a folder, when a
  // LinkedFile target is refused, or when the folder takes no new file.
  static std::optional<StagedFile> Create(const std::string& path, Replaces replaces);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~StagedFile();

  // The path the rename replaces (a link's target for LinkedFile).
  const std::string& target() const { return target_; }
  // The hidden name the file is written under; "" once it was renamed.
  const std::string& temporary() const { return temporary_; }
  // The new file's identity, which it keeps under every name.
  const FileIdentity& identity() const { return identity_; }

  // Writes bytes as the temporary file's whole content, every write checked,
  // then syncs and closes it. Called once; false when anything fails.
  bool Write(std::string_view bytes);

  // Renames the written temporary file onto the target, replacing what is
  // there. False when it was not written or the rename fails; the target is
  // then untouched.
  bool Commit();

  // Exchanges the written temporary file and the target's file in one step
  // (renameat2 RENAME_EXCHANGE): the target then holds the new file and the
  // temporary name the old one, which the object no longer removes. False
  // when it was not written, the target has no file or the file system
  // exchanges no names; nothing has changed then.
  bool Exchange();

 private:
  StagedFile(std::string target, std::string temporary, int descriptor, FileIdentity identity)
      : target_(std::move(target)),
        temporary_(std::move(temporary)),
        descriptor_(descriptor),
        identity_(identity) {}
  void Discard();

  std::string target_;
  // "" once committed or discarded.
  std::string temporary_;
  // -1 once closed.
  int descriptor_ = -1;
  FileIdentity identity_;
  bool written_ = false;
};

}  // namespace ornivel::platform
