// The files one make writes, named after the destination path, and how they
// replace an earlier make's: every page and the description are written
// under temporary names first and put in place together, so a make that
// fails leaves the earlier atlas as it was. The file steps themselves are
// platform/filesystem/StagedFile.h; composing the pages is PageOutput.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem/StagedFile.h"

namespace ornivel {

// The output names formed from an atlas's destination path.
struct TOutputNames {
  // The destination's folder with "/" after it, or "" for a bare file name
  // (the outputs then land in the working folder, not at the root).
  std::string folderPrefix;
  // The destination's file name without its last extension.
  std::string baseName;

  // baseName + "_" + page + ".png": how descriptions name a page.
  std::string PageFileName(int page) const;
  // Where page `page` is written.
  std::string PagePath(int page) const;
  // Where the description is written: folderPrefix + baseName + "." +
  // extension (given without dot).
  std::string DescriptionPath(std::string_view extension) const;
};

// The names for a destination path; nullopt (and the message set) when the
// path is empty, names a folder or has no file name, so nothing is written.
std::optional<TOutputNames> OutputNamesFor(const std::string& destinationPath, std::string& message);

// One make's pages and description on their way into place. Each is written
// whole under a hidden temporary name in its folder (platform StagedFile);
// Commit renames them into place together. Whatever is not in place when
// the object goes is removed, so a make that stops early leaves no
// temporary file and changes nothing.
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
  // file the process may not write, or its folder takes no new file.
  bool OpenDescription();

  // Writes the next page (page 0 first) under a temporary name beside its
  // page path. False when the page path names a folder or the bytes cannot
  // all be written; nothing of this page stays then.
  bool WriteNextPage(std::string_view bytes);

  // Puts the atlas in place. The description bytes are written under their
  // temporary name first (failure: descriptionFailure). Then the pages are
  // renamed onto their page paths in page order and the description onto
  // its path last (a description path that is a link replaces the file it
  // names). Only then are the earlier make's pages that the new ones do not
  // replace deleted: counted before the renames from page 0 while each page
  // path names a file, those from the first page number this make did not
  // write up to that count go. 1 on success. 0 when a page cannot be put in
  // place ("Unable to save image '<page file name>'") or the description
  // cannot (descriptionFailure): the pages already renamed are replaced by
  // the files they replaced, or deleted where there were none, so the
  // earlier atlas is as it was and no temporary file stays.
  int Commit(std::string_view description, const std::string& descriptionFailure, std::string& message);

 private:
  TOutputNames names_;
  std::string descriptionPath_;
  std::optional<platform::StagedFile> description_;
  std::vector<platform::StagedFile> pages_;
};

}  // namespace ornivel
