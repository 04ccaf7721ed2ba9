// The include lines of the checkout's sources, each resolved to the file the
// compiler takes: a quoted include against its file's own folder first, then
// against the include root (the checkout); an angle include against the root.
// What resolves to neither is an outside header, told apart as Qt's when it
// lies in Qt's install folder (directly or in one of its module folders,
// where the Qt targets point the compiler). Used by the layering and the
// module-link tests; the rules themselves are theirs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel::test {

// The header an include line names, without its quotes or angle brackets;
// none for any other line. Spaces may stand around the "#".
struct IncludeLine {
  std::string header;
  bool quoted = false;
};
std::optional<IncludeLine> ParseIncludeLine(std::string_view line);

// Where an include leads.
struct ResolvedInclude {
  // Unresolved: an include through a macro the file does not define as a
  // quoted or angled name.
  enum class Kind { Project, Qt, Outside, Unresolved };
  Kind kind = Kind::Outside;
  // Project: the file's path from the root ("engine/json/JSON.h"); Outside
  // and Qt: the header as written.
  std::string path;
};

class IncludeResolver {
 public:
  // qtIncludeDir: Qt's install folder for headers; empty when unknown (then
  // no header is Qt's).
  IncludeResolver(std::filesystem::path root, std::filesystem::path qtIncludeDir);

  // The include of the file at path (from the root) resolved.
  ResolvedInclude Resolve(std::string_view file, const IncludeLine& include) const;

  const std::filesystem::path& root() const { return root_; }
  bool KnowsQt() const { return !qtIncludeDir_.empty(); }

 private:
  std::optional<std::string> InRoot(const std::filesystem::path& candidate) const;
  bool IsQtHeader(const std::string& header) const;

  std::filesystem::path root_;
  std::filesystem::path qtIncludeDir_;
  std::vector<std::filesystem::path> qtModuleDirs_;
};

// One include of a source file, with the line it stands on.
struct SourceInclude {
  int line = 0;
  std::string text;
  ResolvedInclude resolved;
};

// The file's text as lines the preprocessor sees: each line continued by a
// backslash joined with the next (numbered as the first), comments dropped.
struct LogicalLine {
  int number = 0;
  std::string text;
};
std::vector<LogicalLine> LogicalLines(std::string_view source);

// Every include of the file at path (from the resolver's root), in order.
std::vector<SourceInclude> IncludesOf(const IncludeResolver& resolver, std::string_view file);

// True for the suffixes of C and C++ sources and headers (.h, .hpp, .hh,
// .inc, .ipp, .cpp, .cc and the like).
bool IsSourceOrHeader(const std::filesystem::path& file);

// The sources and headers below folder (a path from the root), as paths
// from the root, sorted; only those directly in it when recursive is false.
std::vector<std::string> SourcesBelow(const std::filesystem::path& root, std::string_view folder, bool recursive);

// The folder part of a path from the root ("engine/json" for
// "engine/json/JSON.h").
std::string FolderOf(std::string_view path);

}  // namespace ornivel::test
