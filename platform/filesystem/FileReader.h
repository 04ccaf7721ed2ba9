// Reading a regular file in pieces, never past the size it had when it was
// opened, so that a reader takes only the bytes it needs and a file that
// grows meanwhile is not followed. Whole-file reads are ReadWholeFile in
// FileSystem.h, built on this.
#pragma once

#include <cstdint>
#include <string>

namespace ornivel::platform {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens a regular file (or the file a link names) for reading; false when
  // it cannot be opened or is no regular file: a device, pipe or socket is
  // never opened (opening one does not wait for a writer either).
  bool Open(const std::string& path);
  // Opens the regular file at path itself for reading, only when it belongs
  // to the user the process runs as: a link there is not followed, and no
  // other kind of entry is opened. For files the program wrote and reads
  // back, which anyone who can write their folder could have put there.
  bool OpenOwn(const std::string& path);
  // The bytes left of the size the file had when it was opened.
  std::uint64_t Left() const { return left_; }
  // Appends count bytes, or the Left ones when fewer are left, to out and
  // sets appended to their number; fewer when the file was cut short
  // meanwhile: it then ends where it now ends (Left becomes 0). false, with
  // out as it was and appended 0, when a read fails, when the bytes cannot
  // be held or no file is open.
  bool Append(std::string& out, std::uint64_t count, std::uint64_t& appended);
  // Moves past count bytes without reading them; false when fewer are Left,
  // when the move fails or no file is open (nothing is passed then).
  bool Skip(std::uint64_t count);

 private:
  // Open, and OpenOwn when ownOnly.
  bool OpenChecked(const std::string& path, bool ownOnly);

  int fd_ = -1;
  std::uint64_t left_ = 0;
};

}  // namespace ornivel::platform
