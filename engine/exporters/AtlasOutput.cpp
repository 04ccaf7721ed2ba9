// Naming a make's files, and putting them in place together by rename.
#include "engine/exporters/AtlasOutput.h"

#include <utility>

#include "engine/build/MakePipeline.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

using platform::SetAsideFile;
using platform::StagedFile;

// The earlier make's pages: page 0, 1 and so on while each names a file
// (a folder of a page name ends the run, as does a missing number).
int CountOldPages(const TOutputNames& names) {
  int page = 0;
  while (platform::FileType(names.PagePath(page)) == platform::PathType::File) ++page;
  return page;
}

// Makes every page path taken as it was, the last taken first.
void PutBackAll(std::vector<SetAsideFile>& taken) {
  for (auto entry = taken.rbegin(); entry != taken.rend(); ++entry) entry->PutBack();
}

}  // namespace

std::string TOutputNames::PageFileName(int page) const {
  return baseName + "_" + platform::IntToText(page) + ".png";
}

std::string TOutputNames::PagePath(int page) const { return folderPrefix + PageFileName(page); }

std::string TOutputNames::DescriptionPath(std::string_view extension) const {
  return folderPrefix + baseName + "." + std::string(extension);
}

std::optional<TOutputNames> OutputNamesFor(const std::string& destinationPath, std::string& message) {
  if (!IsUsableDestination(destinationPath)) {
    message = "Invalid destination path";
    return std::nullopt;
  }
  TOutputNames names;
  // "/atlas.xml" has an empty folder part but lies at the root; only a name
  // without any separator stays relative.
  if (destinationPath.find_first_of("/\\") != std::string::npos) {
    names.folderPrefix = platform::ExtractDir(destinationPath) + "/";
  }
  names.baseName = platform::StripAll(destinationPath);
  return names;
}

TAtlasOutput::TAtlasOutput(TOutputNames names, std::string_view extension)
    : names_(std::move(names)), descriptionPath_(names_.DescriptionPath(extension)) {}

bool TAtlasOutput::OpenDescription() {
  if (!description_) description_ = StagedFile::Create(descriptionPath_, StagedFile::Replaces::LinkedFile);
  return description_.has_value();
}

bool TAtlasOutput::WriteNextPage(std::string_view bytes) {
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
  // What each page path held, so a failure can put it back.
  std::vector<SetAsideFile> replaced;
  for (int page = 0; page < newPages; ++page) {
    std::optional<SetAsideFile> old = SetAsideFile::Take(names_.PagePath(page));
    if (old) replaced.push_back(std::move(*old));
    if (!old || !pages_[page].Commit()) {
      PutBackAll(replaced);
      message = "Unable to save image '" + names_.PageFileName(page) + "'";
      return 0;
    }
  }
  if (!description_->Commit()) {
    PutBackAll(replaced);
    message = descriptionFailure;
    return 0;
  }
  // The replaced pages go with their set-aside copies.
  replaced.clear();
  for (int page = newPages; page < oldPages; ++page) platform::DeleteFile(names_.PagePath(page));
  return 1;
}

}  // namespace ornivel
