// Include lines read and resolved as the compiler resolves them.
#include "tests/layering/SourceIncludes.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace ornivel::test {

namespace fs = std::filesystem;

std::optional<IncludeLine> ParseIncludeLine(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  constexpr std::string_view kInclude = "include";
  if (at == std::string_view::npos || line.substr(at, kInclude.size()) != kInclude) return std::nullopt;
  at = line.find_first_not_of(" \t", at + kInclude.size());
  if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) return std::nullopt;
  const bool quoted = line[at] == '"';
  const std::size_t end = line.find(quoted ? '"' : '>', at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return IncludeLine{std::string(line.substr(at + 1, end - at - 1)), quoted};
}

namespace {

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

IncludeResolver::IncludeResolver(fs::path root, fs::path qtIncludeDir)
    : root_(fs::weakly_canonical(root)), qtIncludeDir_(std::move(qtIncludeDir)) {
  if (qtIncludeDir_.empty()) return;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(qtIncludeDir_, error)) {
    if (entry.is_directory(error)) qtModuleDirs_.push_back(entry.path());
  }
}

// The candidate's path from the root when it is a file inside the root.
std::optional<std::string> IncludeResolver::InRoot(const fs::path& candidate) const {
  if (!IsFile(candidate)) return std::nullopt;
  const fs::path relative = fs::weakly_canonical(candidate).lexically_relative(root_);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.generic_string();
}

bool IncludeResolver::IsQtHeader(const std::string& header) const {
  if (qtIncludeDir_.empty()) return false;
  if (IsFile(qtIncludeDir_ / header)) return true;
  return std::any_of(qtModuleDirs_.begin(), qtModuleDirs_.end(),
                     [&header](const fs::path& module) { return IsFile(module / header); });
}

ResolvedInclude IncludeResolver::Resolve(std::string_view file, const IncludeLine& include) const {
  using Kind = ResolvedInclude::Kind;
  if (include.quoted) {
    const fs::path beside = (root_ / file).parent_path() / include.header;
    if (std::optional<std::string> path = InRoot(beside)) return {Kind::Project, *path};
    // A header beside the file but outside the checkout (reached through
    // "..") is outside; so is one that is Qt's.
    if (IsFile(beside)) {
      return {IsQtHeader(include.header) ? Kind::Qt : Kind::Outside, include.header};
    }
  }
  if (std::optional<std::string> path = InRoot(root_ / include.header)) return {Kind::Project, *path};
  return {IsQtHeader(include.header) ? Kind::Qt : Kind::Outside, include.header};
}

std::vector<SourceInclude> IncludesOf(const IncludeResolver& resolver, std::string_view file) {
  std::vector<SourceInclude> includes;
  std::ifstream source(resolver.root() / file);
  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    if (const std::optional<IncludeLine> include = ParseIncludeLine(line)) {
      includes.push_back({number, line, resolver.Resolve(file, *include)});
    }
  }
  return includes;
}

std::vector<std::string> SourcesBelow(const fs::path& root, std::string_view folder, bool recursive) {
  std::vector<std::string> files;
  const auto take = [&](const fs::directory_entry& entry) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
      files.push_back(entry.path().lexically_relative(root).generic_string());
    }
  };
  const fs::path start = root / folder;
  std::error_code error;
  if (recursive) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(start, error)) take(entry);
  } else {
    for (const fs::directory_entry& entry : fs::directory_iterator(start, error)) take(entry);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

}  // namespace ornivel::test
