// Putting a make's files in place together as one group.
#include "engine/exporters/AtlasOutput.h"

#include <utility>

#include "platform/filesystem/FileGroup.h"
#include "platform/filesystem/FileSystem.h"

namespace ornivel {
namespace {

using platform::StagedFile;

// The earlier make's pages: page 0, 1 and so on while each names a file
// (a folder of a page name ends the run, as does a missing number).
int CountOldPages(const TOutputNames& names) {
  // Counting stops at the first number whose path is not a regular file: with _0, _1 and _3
  // present the count is 2, so _3 is never treated as an old page.
  int page = 0;
  while (platform::FileType(names.PagePath(page)) == platform::PathType::File) ++page;
  return page;
}

}  // namespace

TAtlasOutput::TAtlasOutput(TOutputNames names, std::string_view extension)
    : names_(std::move(names)), descriptionPath_(names_.DescriptionPath(extension)), extension_(extension) {}

// Leftovers are settled only on the first call and later calls return that first result, so a
// failed settlement blocks every later description open, page write and commit of this output.
bool TAtlasOutput::Prepare() {
  if (!prepared_) {
    prepared_ = true;
    settled_ = SettleAtlasLeftovers(names_, extension_);
  }
  return settled_;
}

bool TAtlasOutput::OpenDescription() {
  if (!Prepare()) return false;
  // Staged once; later calls reuse the same staged description.
  if (!description_) description_ = StagedFile::Create(descriptionPath_, StagedFile::Replaces::LinkedFile);
  return description_.has_value();
}

bool TAtlasOutput::WriteNextPage(std::string_view bytes) {
  if (!Prepare()) return false;
  // The page number is the count staged so far, so pages must arrive in order 0, 1, and so on; a
  // failed write is not kept, so the next call reuses that number.
  const int page = static_cast<int>(pages_.size());
  std::optional<StagedFile> staged = StagedFile::Create(names_.PagePath(page), StagedFile::Replaces::Entry);
  if (!staged || !staged->Write(bytes)) return false;
  pages_.push_back(std::move(*staged));
  return true;
}

int TAtlasOutput::Commit(std::string_view description, const std::string& descriptionFailure,
                         std::string& message) {
  if (!OpenDescription() || !description_->Write(description)) {
    message = descriptionFailure;
    return 0;
  }
  const int oldPages = CountOldPages(names_);
  const int newPages = static_cast<int>(pages_.size());
  std::vector<std::string> obsolete;
  // Old pages beyond the new count become obsolete: five old pages and three new ones list _3 and
  // _4.
  for (int page = newPages; page < oldPages; ++page) obsolete.push_back(names_.PagePath(page));
  std::vector<StagedFile*> files;
  for (StagedFile& page : pages_) files.push_back(&page);
  // The description goes after every page, so a failedAt below newPages names a page, and newPages
  // itself means the description failed.
  files.push_back(&*description_);
  const platform::FileGroupCommit commit =
      platform::CommitFileGroup(names_.CommitRecordPath(), names_.baseName, files, obsolete);
  if (commit.committed) return 1;
  const int failedAt = static_cast<int>(commit.failedAt);
  message = failedAt < newPages ? "Unable to save image '" + names_.PageFileName(failedAt) + "'" : descriptionFailure;
  return 0;
}

}  // namespace ornivel
