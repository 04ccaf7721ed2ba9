// Copies of files embedded in the program ("incbin::" + name) written out to
// real files, for code that can only read a file by its path. The copy goes
// into the temporary folder under a name nobody holds yet; it is created
// exclusively and private to the user (platform/filesystem/NewFile.h), so a
// name planted in the shared folder, a link included, is passed over, never
// written through. The caller owns the copy and deletes it.
#pragma once

#include <string>
#include <string_view>

namespace ornivel {

// The copy of the embedded file named by path ("incbin::" + name, the prefix
// in any letter case) in TempDir (SystemExtras.h), or "". The copy's name is
// the last segment of the embedded name ("/" or "\" separating), or the
// first of "1" + it, "2" + it, ... that no entry of the folder holds.
// "" without touching any file when the path lacks the prefix, the program
// holds no such file, or there is no temporary folder; "" when the copy
// cannot be created or fully written (nothing is then left behind).
std::string IncbinToTempFile(std::string_view path);

// The shared core of the embedded-file copiers: copies the embedded file
// named name (without the prefix) into folder, which ends with "/", under a
// free name as above. The path of the copy, or "" (nothing left behind)
// when the program holds no such file or the copy fails.
std::string CopyEmbeddedFileToFolder(std::string_view name, std::string_view folder);

}  // namespace ornivel
