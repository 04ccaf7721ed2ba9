// How the files one make writes replace an earlier make's: every page and
// the description are written under temporary names first and put in place
// together as one group, so a make that fails leaves the earlier atlas as
// it was, and one killed at any moment leaves every name a whole file and a
// record that the next make of the atlas settles. Their names, and the
// settling, are engine/build/OutputNames.h; the file steps themselves are
// platform/filesystem/StagedFile.h and FileGroup.h; composing the pages is
// PageOutput.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/build/OutputNames.h"
#include "platform/filesystem/StagedFile.h"

namespace ornivel {

// One make's pages and description on their way into place. Each is written
// whole under a hidden temporary name in its folder (platform StagedFile);
// Commit renames them into place together. Whatever is not in place when
// the object goes is removed, so a make that stops early leaves no
// temporary file and changes nothing.
// Before the first file is written, the output settles what an earlier make
// of the same names left when it was killed (SettleAtlasLeftovers).
class TAtlasOutput {
 public:
  // The outputs of `names`, the description with `extension` (no dot).
  TAtlasOutput(TOutputNames names, std::string_view extension);

  const TOutputNames& names() const { return names_; }
  // names().DescriptionPath(extension), as failure messages name it.
  const std::string& descriptionPath() const { return descriptionPath_; }

  // Creates the description's temporary file now, for a format that must
  // know before anything else that its description can be written. False
  // when it cannot be: the description path names a folder or an existing
  // file the process may not write, or is a link the kernel would not let
  // the process follow (platform ReplacedFileOf), or its folder takes no
  // new file, or what a killed make left cannot be settled.
  bool OpenDescription();

  // Writes the next page (page 0 first) under a temporary name beside its
  // page path. False when the page path names a folder or the bytes cannot
  // all be written, or what a killed make left cannot be settled; nothing
  // of this page stays then.
  bool WriteNextPage(std::string_view bytes);

  // Puts the atlas in place. The description bytes are written under their
  // temporary name first (failure: descriptionFailure). Then, as one group
  // (platform CommitFileGroup, its record at names().CommitRecordPath()):
  // the pages are renamed onto their page paths in page order and the
  // description onto its path last (a description path that is a link the
  // process may follow replaces the file it names; one it may not fails
  // with descriptionFailure before anything moves), each earlier file kept
  // under a hidden name until the description is in place. Only then are
  // the earlier make's pages that the new ones do not replace deleted:
  // counted before the renames from page 0 while each page path names a
  // file, the regular files from the first page number this make did not
  // write up to that count go (a link or a pipe at such a name stays). 1 on
  // success. 0 when a page cannot be put in place ("Unable to save image
  // '<page file name>'") or the description cannot (descriptionFailure): the
  // pages already renamed are replaced by the files they replaced, or
  // deleted where there were none, so the earlier atlas is as it was and no
  // temporary file stays. Should putting one back fail as well, the earlier
  // files stay under their hidden names and the record stays, for the next
  // make to settle.
  int Commit(std::string_view description, const std::string& descriptionFailure, std::string& message);

 private:
  // Settles the leftovers once, before the first file is written; false
  // when they cannot be settled.
  bool Prepare();

  TOutputNames names_;
  std::string descriptionPath_;
  std::string extension_;
  // Prepare ran, and what it gave.
  bool prepared_ = false;
  bool settled_ = false;
  std::optional<platform::StagedFile> description_;
  std::vector<platform::StagedFile> pages_;
};

}  // namespace ornivel
