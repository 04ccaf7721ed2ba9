// Naming a make's files, and settling what a make of those names that was
// cut short left.
#include "engine/build/OutputNames.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "platform/filesystem/FileGroup.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/StagedFile.h"
#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without `prefix` in front; nothing when it does not start so.
std::optional<std::string_view> After(std::string_view text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  return text.substr(prefix.size());
}

// A page file name of the base name: baseName + "_" + number + ".png", the
// number as a page name writes it (no leading zero but in "0").
bool IsPageFileName(std::string_view name, const std::string& baseName) {
  const std::optional<std::string_view> number = After(name, baseName + "_");
  if (!number || number->size() <= 4 || number->substr(number->size() - 4) != ".png") return false;
  const std::string_view digits = number->substr(0, number->size() - 4);
  for (char c : digits) {
    if (!IsDigit(c)) return false;
  }
  return digits.size() == 1 || digits[0] != '0';
}

// The page number at the end of a page file name's stem ("_" + digits +
// ".png"), which every stem keeps; nothing when there is none a page can
// have.
std::optional<int> PageNumberAtEnd(std::string_view stem) {
  constexpr std::string_view kPng = ".png";
  constexpr std::size_t kLongestNumber = 10;
  if (stem.size() <= kPng.size() || stem.substr(stem.size() - kPng.size()) != kPng) return std::nullopt;
  const std::string_view before = stem.substr(0, stem.size() - kPng.size());
  const std::size_t underscore = before.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const std::string_view digits = before.substr(underscore + 1);
  if (digits.empty() || digits.size() > kLongestNumber) return std::nullopt;
  long long value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

// The folder the names lie in, as a listing opens it.
std::string FolderOf(const TOutputNames& names) {
  return names.folderPrefix.empty() ? std::string(".") : names.folderPrefix;
}

// The extensions the atlas's description may have: those of every
// registered exporter, and `extension` when it is not empty.
std::set<std::string> DescriptionExtensions(std::string_view extension) {
  std::set<std::string> extensions;
  for (const auto& [name, exporter] : exporters()) {
    if (exporter) extensions.insert(exporter->GetExtension(0));
  }
  extensions.insert(std::string(extension));
  extensions.erase(std::string());
  return extensions;
}

// A page path of these names.
bool IsOwnPage(const TOutputNames& names, const std::string& path) {
  const std::optional<std::string_view> name = After(path, names.folderPrefix);
  return name && name->find('/') == std::string_view::npos && IsPageFileName(*name, names.baseName);
}

// A path that a record of these names may put a file at: a page of the
// base name, a description of the base name under one of `extensions`, or
// the file that this make replaces through a link at its own description
// (`extension`; none where the link is one the maker may not follow).
bool IsOwnTarget(const TOutputNames& names, const std::set<std::string>& extensions, std::string_view extension,
                 const std::string& path) {
  if (IsOwnPage(names, path)) return true;
  for (const std::string& other : extensions) {
    if (path == names.DescriptionPath(other)) return true;
  }
  return !extension.empty() && path == platform::ReplacedFileOf(names.DescriptionPath(extension));
}

// A stem that the hidden names of the atlas's files have: of a page of the
// base name, of a description under one of `extensions`, or of the record.
bool IsOwnStem(const TOutputNames& names, const std::set<std::string>& ownStems, std::string_view stem) {
  if (ownStems.count(std::string(stem))) return true;
  const std::optional<int> page = PageNumberAtEnd(stem);
  return page && platform::HiddenNameStem(names.PageFileName(*page)) == stem;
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
  return folderPrefix + "." + platform::HiddenNameStem(baseName) + ".atlas-commit";
}

std::optional<TOutputNames> OutputNamesFor(const std::string& destinationPath, std::string& message) {
  if (!CheckDestinationPath(destinationPath, message)) return std::nullopt;
  TOutputNames names;
  // Only "/" parts the destination's folder from its file name: "\" is an
  // ordinary character of a name here, so "out/we\ird.json" names the
  // files "we\ird_0.png" and "we\ird.json" in "out/". "/atlas.xml" has an
  // empty folder part but lies at the root; only a name without any "/"
  // stays relative.
  const std::size_t slash = destinationPath.rfind('/');
  std::string_view fileName = destinationPath;
  if (slash != std::string::npos) {
    names.folderPrefix = destinationPath.substr(0, slash + 1);
    fileName.remove_prefix(slash + 1);
  }
  names.baseName = std::string(fileName.substr(0, fileName.rfind('.')));
  return names;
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

bool SettleAtlasLeftovers(const TOutputNames& names, std::string_view extension, std::string& message) {
  const std::set<std::string> extensions = DescriptionExtensions(extension);
  const std::string record = names.CommitRecordPath();
  const platform::FileGroupPaths own{
      [&names, &extensions, extension](const std::string& path) {
        return IsOwnTarget(names, extensions, extension, path);
      },
      [&names](const std::string& path) { return IsOwnPage(names, path); }};
  const platform::FileGroupSettleResult settled = platform::SettleFileGroup(record, names.baseName, own);
  if (settled.outcome == platform::FileGroupSettle::Failed) {
    message = "Unable to remove '" + record + "'";
    return false;
  }
  if (settled.outcome == platform::FileGroupSettle::OfAnotherGroup) {
    message =
        "Unable to settle '" + record + "': it is the record of '" + names.folderPrefix + settled.otherGroup + "'";
    return false;
  }
  std::set<std::string> ownStems{platform::HiddenNameStem(platform::StripDir(record))};
  for (const std::string& own : extensions) {
    ownStems.insert(platform::HiddenNameStem(platform::StripDir(names.DescriptionPath(own))));
  }
  platform::RemoveHiddenLeftovers(FolderOf(names), [&names, &ownStems](std::string_view stem) {
    return IsOwnStem(names, ownStems, stem);
  });
  if (!extension.empty()) platform::RemoveHiddenLeftoversOf(names.DescriptionPath(extension));
  return true;
}

bool SettleAtlasLeftovers(const TOutputNames& names, std::string_view extension) {
  std::string ignored;
  return SettleAtlasLeftovers(names, extension, ignored);
}

int SettleAtlasLeftovers(const TAtlas& atlas, std::string& message) {
  std::string ignored;
  const std::optional<TOutputNames> names = OutputNamesFor(atlas.destinationPath, ignored);
  if (!names) return 1;
  const std::shared_ptr<TExporter> exporter = FindExporter(atlas.exporterName);
  return SettleAtlasLeftovers(*names, exporter ? exporter->GetExtension(0) : std::string(), message) ? 1 : 0;
}

}  // namespace ornivel
