// Include lines read and resolved as the compiler resolves them.
#include "tests/layering/SourceIncludes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

namespace ornivel::test {

namespace fs = std::filesystem;

namespace {

// The position after "#" and "include" with their spaces; npos for any
// other line.
std::size_t AfterIncludeDirective(std::string_view line) {
  // Leading blanks are skipped, then a "#" is required; blanks may also stand between the "#" and
  // the keyword, so "  #  include <x>" is accepted.
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return std::string_view::npos;
  at = line.find_first_not_of(" \t", at + 1);
  constexpr std::string_view kInclude = "include";
  if (at == std::string_view::npos || line.substr(at, kInclude.size()) != kInclude) return std::string_view::npos;
  at += kInclude.size();
  // The keyword must end at a blank, a quote or "<". A longer word such as "#include_next" or
  // "#includes" is therefore refused, while "#include\"a.h\"" with no blank passes.
  if (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '"' && line[at] != '<') {
    return std::string_view::npos;
  }
  // For "#include" alone at the end of a line this gives npos, the same as for a line that is no
  // include.
  return line.find_first_not_of(" \t", at);
}

}  // namespace

// The header is the text up to the first matching closing mark. In `#include "a/b.h" // note` the
// result is {"a/b.h", quoted}, and anything after the mark is ignored.
std::optional<IncludeLine> ParseIncludeLine(std::string_view line) {
  const std::size_t at = AfterIncludeDirective(line);
  // A directive followed by a name rather than a quote or "<" (an include through a macro) gives
  // no result here; IncludesOf follows such names first.
  if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) return std::nullopt;
  const bool quoted = line[at] == '"';
  const std::size_t end = line.find(quoted ? '"' : '>', at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return IncludeLine{std::string(line.substr(at + 1, end - at - 1)), quoted};
}

// number counts physical lines from 1, while current gathers one logical line across splices.
// inBlockComment outlives a logical line because block comments span lines; inLineComment lasts
// only over the splices of one line.
std::vector<LogicalLine> LogicalLines(std::string_view source) {
  std::vector<LogicalLine> lines;
  LogicalLine current{1, ""};
  int number = 1;
  bool inBlockComment = false;
  bool inLineComment = false;
  bool continued = false;
  std::size_t at = 0;
  // The <= lets a last line with no newline be read. It also means that a source ending in a
  // newline, or an empty source, yields one final empty line.
  while (at <= source.size()) {
    std::size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string_view raw = source.substr(at, end - at);
    // A "\r" before the newline is dropped first, so that CRLF files splice and compare like LF
    // files.
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    if (!continued) {
      // A new logical line starts only when the previous one did not end in a backslash, and it
      // takes this physical line's number.
      current = LogicalLine{number, ""};
      inLineComment = false;
    }
    // The splice is judged on the raw line, before comments are taken off. The backslash is
    // removed with no separator, so "ab\" followed by "cd" gives "abcd".
    continued = raw.ends_with('\\');
    if (continued) raw.remove_suffix(1);
    // A line comment goes on over a splice.
    if (inLineComment) raw = {};
    // Comments are dropped as the line is read; quotes are kept whole so
    // that "//" inside a name stays.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (inBlockComment) {
        if (raw.substr(i, 2) == "*/") {
          inBlockComment = false;
          ++i;
        }
        continue;
      }
      if (raw.substr(i, 2) == "/*") {
        inBlockComment = true;
        current.text += ' ';
        ++i;
        continue;
      }
      if (raw.substr(i, 2) == "//") {
        inLineComment = true;
        // The rest of the physical line is dropped, and inLineComment then empties any spliced
        // lines that follow.
        break;
      }
      current.text += raw[i];
      // From an opening quote the text is copied through the closing quote on this line, or to the
      // line's end when there is none. This keeps the "//" in `#include "a//b.h"`.
      if (raw[i] == '"') {
        const std::size_t close = raw.find('"', i + 1);
        const std::size_t stop = close == std::string_view::npos ? raw.size() : close + 1;
        current.text.append(raw.substr(i + 1, stop - i - 1));
        i = stop - 1;
      }
    }
    if (!continued) lines.push_back(std::move(current));
    ++number;
    at = end + 1;
  }
  // A source whose last line ends in a backslash still gets that line.
  if (continued) lines.push_back(std::move(current));
  return lines;
}

namespace {

bool IsFile(const fs::path& path) {
  std::error_code error;
  // The error_code form gives false for a missing or unreadable path instead of throwing.
  return fs::is_regular_file(path, error);
}

}  // namespace

IncludeResolver::IncludeResolver(fs::path root, fs::path qtIncludeDir)
    : root_(fs::weakly_canonical(root)), qtIncludeDir_(std::move(qtIncludeDir)) {
  // With no Qt folder there are no module folders, and IsQtHeader answers false for every header.
  if (qtIncludeDir_.empty()) return;
  std::error_code error;
  // The module folders are the immediate sub-folders of the Qt folder. A folder that cannot be
  // listed leaves the list empty instead of throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(qtIncludeDir_, error)) {
    if (entry.is_directory(error)) qtModuleDirs_.push_back(entry.path());
  }
}

// The candidate's path from the root when it is a file inside the root.
std::optional<std::string> IncludeResolver::InRoot(const fs::path& candidate) const {
  if (!IsFile(candidate)) return std::nullopt;
  // Both sides are canonical, so root/engine/../platform/x.h becomes "platform/x.h", while a file
  // outside the root gives a path starting with "..".
  const fs::path relative = fs::weakly_canonical(candidate).lexically_relative(root_);
  // An empty result (no relative path between the two) or one that climbs out of the root is not
  // the project's.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.generic_string();
}

bool IncludeResolver::IsQtHeader(const std::string& header) const {
  if (qtIncludeDir_.empty()) return false;
  // A header counts as Qt's when it exists directly under the install folder or under any one of
  // its module folders.
  if (IsFile(qtIncludeDir_ / header)) return true;
  return std::any_of(qtModuleDirs_.begin(), qtModuleDirs_.end(),
                     [&header](const fs::path& module) { return IsFile(module / header); });
}

ResolvedInclude IncludeResolver::Resolve(std::string_view file, const IncludeLine& include) const {
  using Kind = ResolvedInclude::Kind;
  if (include.quoted) {
    // The file is a path from the root. For "engine/json/JSON.cpp" including "Value.h", the
    // candidate is root/engine/json/Value.h.
    const fs::path beside = (root_ / file).parent_path() / include.header;
    if (std::optional<std::string> path = InRoot(beside)) return {Kind::Project, *path};
    // A header beside the file but outside the checkout (reached through
    // "..") is outside; so is one that is Qt's.
    if (IsFile(beside)) {
      return {IsQtHeader(include.header) ? Kind::Qt : Kind::Outside, include.header};
    }
  }
  // Angle includes start here. Quoted ones that found no file beside their source fall back to the
  // same root look-up.
  if (std::optional<std::string> path = InRoot(root_ / include.header)) return {Kind::Project, *path};
  return {IsQtHeader(include.header) ? Kind::Qt : Kind::Outside, include.header};
}

namespace {

// The name right after position at: letters, digits and underscores.
std::string_view IdentifierAt(std::string_view text, std::size_t at) {
  // An empty view results when the character at at is no letter, digit or underscore.
  std::size_t end = at;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
  return text.substr(at, end - at);
}

// The replacement of each object-like macro the file defines, as written.
std::map<std::string, std::string, std::less<>> DefinesOf(const std::vector<LogicalLine>& lines) {
  // Every line of the file is scanned, wherever it stands, so a later #define of a name replaces
  // an earlier one in the map.
  std::map<std::string, std::string, std::less<>> defines;
  for (const LogicalLine& line : lines) {
    std::size_t at = line.text.find_first_not_of(" \t");
    if (at == std::string::npos || line.text[at] != '#') continue;
    at = line.text.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.text.compare(at, 6, "define") != 0) continue;
    at = line.text.find_first_not_of(" \t", at + 6);
    if (at == std::string::npos) continue;
    const std::string_view name = IdentifierAt(line.text, at);
    const std::size_t after = at + name.size();
    // A "(" right after the name marks a function-like macro, which is skipped. With a blank
    // before the "(", the macro is object-like and the "(" joins its replacement.
    if (name.empty() || (after < line.text.size() && line.text[after] == '(')) continue;
    const std::size_t value = line.text.find_first_not_of(" \t", after);
    // "#define X" with nothing after it maps X to an empty replacement.
    std::string replacement = value == std::string::npos ? "" : line.text.substr(value);
    while (!replacement.empty() && (replacement.back() == ' ' || replacement.back() == '\t')) replacement.pop_back();
    defines[std::string(name)] = replacement;
  }
  return defines;
}

}  // namespace

std::vector<SourceInclude> IncludesOf(const IncludeResolver& resolver, std::string_view file) {
  // Binary mode keeps each "\r", which LogicalLines strips. A file that cannot be opened reads as
  // empty text and gives no includes.
  std::ifstream source(resolver.root() / file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  const std::vector<LogicalLine> lines = LogicalLines(text);
  const auto defines = DefinesOf(lines);
  std::vector<SourceInclude> includes;
  for (const LogicalLine& line : lines) {
    const std::size_t at = AfterIncludeDirective(line.text);
    if (at == std::string::npos) continue;
    std::string written = line.text.substr(at);
    // An include through a macro: its definitions followed to a name.
    for (int depth = 0; depth < 16 && !written.empty() && written[0] != '"' && written[0] != '<'; ++depth) {
      // Each step replaces the text by the definition of the name it starts with. With `#define
      // CFG "cfg.h"`, `#include CFG` becomes `"cfg.h"`. The limit of 16 steps ends a cycle such as
      // `#define A B` with `#define B A`.
      const auto found = defines.find(IdentifierAt(written, 0));
      if (found == defines.end()) break;
      written = found->second;
    }
    // Putting the directive back in front lets ParseIncludeLine read the text that was reached.
    if (const std::optional<IncludeLine> include = ParseIncludeLine("#include " + written)) {
      includes.push_back({line.number, line.text, resolver.Resolve(file, *include)});
    } else {
      // An include that reaches no quoted or angled name is kept as Unresolved, with the last text
      // reached. This happens through an unknown name or after 16 steps.
      includes.push_back({line.number, line.text, {ResolvedInclude::Kind::Unresolved, written}});
    }
  }
  return includes;
}

bool IsSourceOrHeader(const fs::path& file) {
  static const std::set<std::string, std::less<>> kSuffixes = {
      ".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tpp", ".tcc", ".ixx",
      ".c", ".cc", ".cpp", ".cxx", ".c++", ".cppm", ".m", ".mm"};
  // The extension is compared exactly, so case matters; a name with no dot has an empty extension,
  // which is in no set.
  return kSuffixes.contains(file.extension().string());
}

std::vector<std::string> SourcesBelow(const fs::path& root, std::string_view folder, bool recursive) {
  std::vector<std::string> files;
  const auto take = [&](const fs::directory_entry& entry) {
    if (entry.is_regular_file() && IsSourceOrHeader(entry.path())) {
      files.push_back(entry.path().lexically_relative(root).generic_string());
    }
  };
  const fs::path start = root / folder;
  std::error_code error;
  if (recursive) {
    // With the error_code forms, a missing folder gives an empty list rather than an exception.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(start, error)) take(entry);
  } else {
    for (const fs::directory_entry& entry : fs::directory_iterator(start, error)) take(entry);
  }
  // Sorting makes the order independent of the order in which the file system lists entries.
  std::sort(files.begin(), files.end());
  return files;
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // A path with no "/" lies at the root and gets the empty folder.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

}  // namespace ornivel::test
