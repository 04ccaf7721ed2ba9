// Creating a file that must be new, for copies the program leaves in shared
// folders (the temporary folder): nothing that is already there, a link
// included, is opened or replaced, and the file is private to the user.
#pragma once

#include <string>
#include <string_view>

namespace ornivel::platform {

enum class NewFileOutcome {
  Written,    // the file was created and holds the bytes
  NameTaken,  // something (a file, folder or link) is at the path; nothing written
  Failed,     // the file could not be created, written or closed; nothing left behind
};

// Creates path as a new file readable and writable by its owner only (mode
// 0600), refusing any existing entry and never following a link, then writes
// the bytes, checking every write and the close. On a
// failure after creating it, the partial file is deleted.
NewFileOutcome WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace ornivel::platform
