// Naming a make's files, settling what a killed make left, and putting the
// files in place together as one group.
#include "engine/exporters/AtlasOutput.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/build/MakePipeline.h"
#include "platform/filesystem/FileGroup.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

using platform::StagedFile;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without `prefix` in front; nothing when it does not start so.
std::optional<std::string_view> After(std::string_view text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  return text.substr(prefix.size());
}

// The page number's digits and what follows them: a number as a page name
// writes it (no leading zero but in "0"), then `rest` is left.
bool PageNumberThen(std::string_view text, std::string_view& rest) {
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == 0 || (digits > 1 && text[0] == '0')) return false;
  rest = text.substr(digits);
  return true;
}

// A page file name of the base name: baseName + "_" + number + ".png".
bool IsPageFileName(std::string_view name, const std::string& baseName) {
  const std::optional<std::string_view> number = After(name, baseName + "_");
  std::string_view rest;
  return number && PageNumberThen(*number, rest) && rest == ".png";
}

// A stem that hidden names of a page file name of the base name keep: the
// page name, or the first bytes of a name longer than a stem keeps.
bool IsPageStem(std::string_view stem, const std::string& baseName) {
  if (IsPageFileName(stem, baseName)) return true;
  if (stem.size() != platform::kHiddenNameStemBytes) return false;
  const std::string pagePrefix = baseName + "_";
  if (stem.size() <= pagePrefix.size()) return std::string_view(pagePrefix).substr(0, stem.size()) == stem;
  const std::optional<std::string_view> number = After(stem, pagePrefix);
  std::string_view rest;
  return number && PageNumberThen(*number, rest) && std::string_view(".png").substr(0, rest.size()) == rest;
}

// The folder the names lie in, as a listing opens it.
std::string FolderOf(const TOutputNames& names) {
  return names.folderPrefix.empty() ? std::string(".") : names.folderPrefix;
}

// A path that a record of these names may name: a page of the base name,
// a description of the base name (of any format), or the file that the
// description of `extension` replaces through a link.
bool IsOwnPath(const TOutputNames& names, std::string_view extension, const std::string& path) {
  const std::optional<std::string_view> name = After(path, names.folderPrefix);
  if (name && name->find('/') == std::string_view::npos) {
    if (IsPageFileName(*name, names.baseName)) return true;
    const std::optional<std::string_view> described = After(*name, names.baseName + ".");
    if (described && !described->empty() && described->find('.') == std::string_view::npos) return true;
  }
  return path == platform::ReplacedFileOf(names.DescriptionPath(extension));
}

// The earlier make's pages: page 0, 1 and so on while each names a file
// (a folder of a page name ends the run, as does a missing number).
int CountOldPages(const TOutputNames& names) {
  int page = 0;
  while (platform::FileType(names.PagePath(page)) == platform::PathType::File) ++page;
  return page;
}

}  // namespace

std::string TOutputNames::PageFileName(int page) const {
  return baseName + "_" + platform::IntToText(page) + ".png";
}

std::string TOutputNames::PagePath(int page) const { return folderPrefix + PageFileName(page); }

std::string TOutputNames::DescriptionPath(std::string_view extension) const {
  return folderPrefix + baseName + "." + std::string(extension);
}

std::string TOutputNames::CommitRecordPath() const {
  return folderPrefix + "." + std::string(platform::HiddenNameStem(baseName)) + ".atlas-commit";
}

int SharePageNames(const std::string& destinationA, const std::string& destinationB) {
  std::string ignored;
  const std::optional<TOutputNames> a = OutputNamesFor(destinationA, ignored);
  const std::optional<TOutputNames> b = OutputNamesFor(destinationB, ignored);
  if (!a || !b || a->baseName != b->baseName) return 0;
  const std::filesystem::path folderA = FolderOf(*a);
  const std::filesystem::path folderB = FolderOf(*b);
  std::error_code error;
  if (std::filesystem::equivalent(folderA, folderB, error)) return 1;
  const std::filesystem::path normalA = std::filesystem::absolute(folderA, error).lexically_normal();
  const std::filesystem::path normalB = std::filesystem::absolute(folderB, error).lexically_normal();
  return !error && normalA == normalB ? 1 : 0;
}

bool SettleAtlasLeftovers(const TOutputNames& names, std::string_view extension) {
  const std::string record = names.CommitRecordPath();
  const platform::FileGroupSettle settled = platform::SettleFileGroup(
      record, [&names, extension](const std::string& path) { return IsOwnPath(names, extension, path); });
  if (settled == platform::FileGroupSettle::Failed) return false;
  const std::string recordStem(platform::HiddenNameStem(platform::StripDir(record)));
  platform::RemoveHiddenLeftovers(FolderOf(names), [&names, &recordStem](std::string_view stem) {
    return stem == recordStem || IsPageStem(stem, names.baseName);
  });
  platform::RemoveHiddenLeftoversOf(names.DescriptionPath(extension));
  return true;
}

std::optional<TOutputNames> OutputNamesFor(const std::string& destinationPath, std::string& message) {
  if (!CheckDestinationPath(destinationPath, message)) return std::nullopt;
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
    : names_(std::move(names)), descriptionPath_(names_.DescriptionPath(extension)), extension_(extension) {}

bool TAtlasOutput::Prepare() {
  if (!prepared_) {
    prepared_ = true;
    settled_ = SettleAtlasLeftovers(names_, extension_);
  }
  return settled_;
}

bool TAtlasOutput::OpenDescription() {
  if (!Prepare()) return false;
  if (!description_) description_ = StagedFile::Create(descriptionPath_, StagedFile::Replaces::LinkedFile);
  return description_.has_value();
}

bool TAtlasOutput::WriteNextPage(std::string_view bytes) {
  if (!Prepare()) return false;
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
  for (int page = newPages; page < oldPages; ++page) obsolete.push_back(names_.PagePath(page));
  std::vector<StagedFile*> files;
  for (StagedFile& page : pages_) files.push_back(&page);
  files.push_back(&*description_);
  const platform::FileGroupCommit commit = platform::CommitFileGroup(names_.CommitRecordPath(), files, obsolete);
  if (commit.committed) return 1;
  const int failedAt = static_cast<int>(commit.failedAt);
  message = failedAt < newPages ? "Unable to save image '" + names_.PageFileName(failedAt) + "'" : descriptionFailure;
  return 0;
}

}  // namespace ornivel
