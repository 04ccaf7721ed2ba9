// Replacing files so that a failure leaves the old ones: a new file written
// whole under a hidden temporary name beside the file it replaces and renamed
// onto it only when complete (StagedFile), and an old file moved out of the
// way under a hidden name, to be put back or dropped (SetAsideFile). Which
// files go together, and in what order, is the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ornivel::platform {

// The hidden names both classes use are "." + the file name (its first 200
// bytes) + ".tmp-" + eight random letters or digits, created exclusively in
// the file's folder: they never name an existing entry, never end in an
// extension the tool writes, and differ in every run.

class StagedFile {
 public:
  // What the rename replaces.
  enum class Replaces {
    // The entry at the path itself: a link there gives way to the new file,
    // which gets the usual mode of a new file.
    Entry,
    // The file a link at the path names (the link stays); an existing file
    // keeps its permission bits, and one the process may not write is
    // refused.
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

  // Writes bytes as the temporary file's whole content, every write checked,
  // then syncs and closes it. Called once; false when anything fails.
  bool Write(std::string_view bytes);

  // Renames the written temporary file onto the target, replacing what is
  // there. False when it was not written or the rename fails; the target is
  // then untouched.
  bool Commit();

 private:
  StagedFile(std::string target, std::string temporary, int descriptor)
      : target_(std::move(target)), temporary_(std::move(temporary)), descriptor_(descriptor) {}
  void Discard();

  std::string target_;
  // "" once committed or discarded.
  std::string temporary_;
  // -1 once closed.
  int descriptor_ = -1;
  bool written_ = false;
};

class SetAsideFile {
 public:
  // Moves the entry at path (a file or a link, not followed) to a hidden
  // name in its folder; with no entry there, holds that absence. Nothing
  // when the path names a folder (directly or through a link) or the entry
  // cannot be moved; the entry is then where it was.
  static std::optional<SetAsideFile> Take(const std::string& path);

  SetAsideFile(SetAsideFile&& other) noexcept;
  SetAsideFile& operator=(SetAsideFile&& other) noexcept;
  SetAsideFile(const SetAsideFile&) = delete;
  SetAsideFile& operator=(const SetAsideFile&) = delete;
  // Deletes the entry for good unless it was put back.
  ~SetAsideFile();

  // Makes the path as it was when taken: renames the entry back, replacing
  // what is there now, or deletes the file there now when there was none.
  // False when that fails.
  bool PutBack();

 private:
  SetAsideFile(std::string path, std::string hidden) : path_(std::move(path)), hidden_(std::move(hidden)) {}

  std::string path_;
  // "" when nothing was there, and once put back or deleted.
  std::string hidden_;
};

}  // namespace ornivel::platform
