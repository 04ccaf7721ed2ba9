// Putting several staged files (StagedFile.h) in place together so that a
// process killed at any moment leaves each name holding a whole file, old or
// new, and a record from which the next run settles the cut replacement:
// puts the old files back, or, once the last file of the group was in
// place, finishes the clean-up. Which files form a group, their order and
// where the record lies are the caller's (engine/build/OutputNames.h and
// engine/exporters/AtlasOutput.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem/StagedFile.h"

namespace ornivel::platform {

struct FileGroupCommit {
  bool committed = false;
  // On failure: the index of the file that could not be kept or put in
  // place, or the last index when the record could not be written.
  std::size_t failedAt = 0;
};

// Puts the written staged files in place in order; the last one in place
// completes the group. First, while every name still holds its old file:
// the old file at each target is kept under a hidden name by a hard link
// (where the file system makes none, that file's rename becomes a name
// exchange, which leaves the old file under the staged file's name), and
// the record at recordPath (a hidden name beside the files) is written,
// synced and renamed into place, holding the group's whole name `group`
// and naming every target, staged name and kept name, the new files'
// identities and the `obsolete` paths. The commit itself is then one
// rename or exchange per file and one sync of each folder. Only after it
// are the kept files and the regular files at the obsolete paths deleted
// (a link, a pipe or any other entry there stays) and the record removed.
// On a failure every file already in place is replaced by the file it
// replaced (or deleted where none was), so the names hold what they held;
// the kept names are dropped and the record removed. When putting a file
// back fails, nothing of the old files is deleted: their kept names and the
// record stay for SettleFileGroup.
FileGroupCommit CommitFileGroup(const std::string& recordPath, std::string_view group,
                                const std::vector<StagedFile*>& files, const std::vector<std::string>& obsolete);

enum class FileGroupSettle {
  NoRecord,        // nothing was in flight
  Settled,         // the record was settled (or was none to act on) and removed
  Failed,          // the record stays: an old file could not be put back, or
                   // the entry at its name cannot be removed (a folder there)
  OfAnotherGroup,  // the record is another group's: it and every file stay
};

struct FileGroupSettleResult {
  FileGroupSettle outcome = FileGroupSettle::NoRecord;
  // For OfAnotherGroup: the whole name of the group the record is of.
  std::string otherGroup;
};

// The paths a record of the caller's group may name.
struct FileGroupPaths {
  // A file the group puts in place.
  std::function<bool(const std::string&)> isTarget;
  // A file the group deletes once it is in place.
  std::function<bool(const std::string&)> isObsolete;
};

// Settles the group a record at recordPath names, left by a process that
// stopped during CommitFileGroup. When the last file of the group is in
// place (its name holds the new file), the replacement is finished: the
// kept files and the obsolete paths are deleted. Otherwise every name that
// holds its new file gets its kept file back (a name that had none is
// emptied again), and the new files not yet in place are deleted. Then the
// record is removed. The record is outside input, since anyone who can
// write its folder can put one there: it is read only when it is a regular
// file of the user the process runs as, at its name itself (never through
// a link). A whole record of that user that holds another group's name
// than `group` is that group's: nothing is touched, the record included
// (OfAnotherGroup, with its name). One that is not the user's, or is not
// whole, or names a target that own.isTarget refuses, an obsolete path
// that own.isObsolete refuses, or a staged or kept name that is no hidden
// name of its target or holds anything but a regular file, is not acted
// on: the entry at the record's name is removed and nothing else is
// touched. Only regular files are renamed or deleted through a record,
// never links.
FileGroupSettleResult SettleFileGroup(const std::string& recordPath, std::string_view group,
                                      const FileGroupPaths& own);

}  // namespace ornivel::platform
