// The names of the files a make of an atlas writes, formed from its
// destination path: its pages, its description, the record of a commit in
// flight and the hidden names of these; and settling what a make of those
// names that was cut short left, which every make does first. Writing the
// files and putting them in place is engine/exporters/AtlasOutput.h; the
// file steps themselves are platform/filesystem (StagedFile.h, FileGroup.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/build/Atlas.h"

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
  // Where the record of a commit in flight lies: a hidden name beside the
  // description, one for every description of the base name and of no
  // other base name, however long (the base name's hidden-name stem,
  // platform HiddenNameStem, + ".atlas-commit").
  std::string CommitRecordPath() const;
};

// The names for a destination path; nullopt (and the message set) when the
// path is empty, names a folder or has no file name, so nothing is written.
std::optional<TOutputNames> OutputNamesFor(const std::string& destinationPath, std::string& message);

// 1 when makes to the two destination paths write pages of the same names:
// the same base name in the same folder, the folders compared as the file
// system finds them (a folder reached through a link is that folder), or by
// their normalised absolute paths where they do not exist. 0 when they do
// not, or either destination names no outputs.
int SharePageNames(const std::string& destinationA, const std::string& destinationB);

// Settles what a make of these names that was cut short left, before
// anything of a new make is written: a commit cut short is settled from
// its record (the earlier atlas put back, or, when the description was
// already in place, the clean-up finished; platform SettleFileGroup), then
// every hidden temporary file of the atlas's names is removed, regular
// files only: of any page name of the base name, of its description under
// the extension of every registered exporter (and `extension`, when it is
// not empty), of the record, and beside the file that a link at the
// description of `extension` names (where the maker may follow that link).
// The record holds the whole base name of the make that wrote it; it is
// acted on only when it is of this base name and names nothing but these
// names: pages, descriptions, the file that a link at the description of
// `extension` names (the one file outside the folder this make would
// replace), and their hidden names; its obsolete paths only pages. False,
// with the message set, when the record stays: a cut commit that cannot be
// settled, or an entry at the record's name that cannot be removed
// ("Unable to remove '<record path>'"), or a record of another base name
// ("Unable to settle '<record path>': it is the record of '<folder prefix
// + other base name>'"), which is that atlas's and is left with every
// file; nothing is removed then.
bool SettleAtlasLeftovers(const TOutputNames& names, std::string_view extension, std::string& message);

// The same without the message.
bool SettleAtlasLeftovers(const TOutputNames& names, std::string_view extension);

// The same for the atlas as the make begins, its description that of its
// exporter: 1 when nothing stays in the way (also when the destination
// names no outputs, for which nothing can lie anywhere); 0 with the
// message as above when the record stays.
int SettleAtlasLeftovers(const TAtlas& atlas, std::string& message);

}  // namespace ornivel
