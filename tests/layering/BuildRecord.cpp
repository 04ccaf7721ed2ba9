// Reads a build's dependency log, target record and link statements.
#include "tests/layering/BuildRecord.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace ornivel::test {

namespace fs = std::filesystem;

namespace {

// Relative paths are joined to base, then normalised with forward slashes; e.g. "../src/a.h"
// against /w/build gives /w/src/a.h.
std::string Absolute(const std::string& path, const fs::path& base) {
  const fs::path given(path);
  return (given.is_absolute() ? given : base / given).lexically_normal().generic_string();
}

// Ninja writes a space in a path as "$ ", a colon as "$:" and a dollar as
// "$$"; items are separated by plain spaces.
std::vector<std::string> SplitNinjaItems(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after a dollar is taken as is; a dollar at the very end stays in the item as a
    // plain character. E.g. "a$ b c" gives "a b" and "c".
    if (text[i] == '$' && i + 1 < text.size()) {
      item += text[++i];
    } else if (text[i] == ' ') {
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else {
      item += text[i];
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

std::optional<std::string> RunAndRead(const std::string& command) {
  // pclose runs when pipe leaves scope; nullopt only when popen fails, so a command that runs but
  // fails still yields its output, possibly empty.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  std::array<char, 65536> buffer{};
  // Reads until fread returns 0, at end of output or on error.
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
    output.append(buffer.data(), got);
  }
  return output;
}

// Wraps text in single quotes for the shell; an embedded quote closes, escapes and reopens, so
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

constexpr std::string_view kHeaderCheck = "_verify_interface_header_sets";

}  // namespace

// The last CMakeFiles/ is used, so a nested build folder still names the innermost target; e.g.
// "x/CMakeFiles/ornivel_a.dir/A.cpp.o" gives "ornivel_a".
std::string TargetOfObject(std::string_view object) {
  constexpr std::string_view kFolder = "CMakeFiles/";
  const std::size_t at = object.rfind(kFolder);
  if (at == std::string_view::npos) return "";
  const std::size_t start = at + kFolder.size();
  const std::size_t end = object.find(".dir/", start);
  return end == std::string_view::npos ? "" : std::string(object.substr(start, end - start));
}

std::vector<CompiledObject> ParseNinjaDeps(std::istream& in, const fs::path& buildDir) {
  std::vector<CompiledObject> objects;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Four-space lines list the reads of the object header above them; any met before the first
    // header are dropped.
    if (line.starts_with("    ")) {
      if (!objects.empty()) objects.back().reads.push_back(Absolute(line.substr(4), buildDir));
      continue;
    }
    const std::size_t colon = line.find(": #deps");
    if (colon == std::string::npos) continue;
    CompiledObject object;
    object.object = line.substr(0, colon);
    object.target = TargetOfObject(object.object);
    object.stale = line.find("(VALID)") == std::string::npos;
    // <module>_verify_interface_header_sets.dir/<module>_verify_interface_header_sets/<header>.cxx.o,
    // the header's path taken from the module's base folder, the checkout.
    if (object.target.ends_with(kHeaderCheck)) {
      const std::string folder = object.target + ".dir/" + object.target + "/";
      const std::size_t at = object.object.find(folder);
      // The second-to-last dot, so ".../sub/Foo.h.cxx.o" yields the header "sub/Foo.h" once the
      // folder prefix is cut.
      const std::size_t suffix = object.object.rfind('.', object.object.rfind('.') - 1);
      if (at != std::string::npos && suffix != std::string::npos && suffix > at + folder.size()) {
        object.header = object.object.substr(at + folder.size(), suffix - at - folder.size());
      }
      // The check's suffix is removed so the object counts toward the module's own target.
      object.target.resize(object.target.size() - kHeaderCheck.size());
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

std::vector<BuildTarget> ParseStructureTargets(std::istream& in, std::vector<std::string>& leftOut) {
  std::vector<BuildTarget> targets;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream each(line);
    for (std::string field; std::getline(each, field, '\t');) fields.push_back(field);
    // A "#left-out" line is recorded and, having only two fields, then skipped as a target.
    if (fields.size() == 2 && fields[0] == "#left-out") leftOut.push_back(fields[1]);
    if (fields.size() < 3) continue;
    BuildTarget target{fields[0], fields[1], fields[2], {}};
    for (std::size_t i = 3; i < fields.size(); ++i) {
      // Empty fields, such as those from doubled tabs, are not kept as links.
      if (!fields[i].empty()) target.links.push_back(fields[i]);
    }
    targets.push_back(std::move(target));
  }
  return targets;
}

std::map<std::string, LinkStatement> ParseLinkStatements(std::istream& in) {
  std::map<std::string, LinkStatement> statements;
  // Points into statements; std::map entries stay where they are when others are added, so the
  // pointer survives later inserts.
  LinkStatement* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("build ")) {
      // build <outputs>: <LANG>_<KIND>_LINKER__<target>_<config> <objects> [| <implicit>] [|| <order-only>]
      current = nullptr;
      const std::size_t linker = line.find("_LINKER__");
      if (linker == std::string::npos) continue;
      // 9 is the length of "_LINKER__"; e.g. rule "ornivel_a_Debug" loses "_Debug" at its last
      // underscore, which keeps underscores inside the target name.
      const std::size_t start = linker + 9;
      const std::size_t ruleEnd = std::min(line.find(' ', start), line.size());
      const std::string rule = line.substr(start, ruleEnd - start);
      const std::size_t config = rule.rfind('_');
      current = &statements[config == std::string::npos ? rule : rule.substr(0, config)];
      // Items are read from after the rule name up to the first "|" or "||", leaving implicit and
      // order-only inputs out; a second statement for the same target adds to the same entry.
      for (std::string& input : SplitNinjaItems(std::string_view(line).substr(ruleEnd))) {
        if (input == "|" || input == "||") break;
        current->objects.push_back(std::move(input));
      }
    } else if (current && (line.starts_with("  LINK_FLAGS = ") || line.starts_with("  LINK_LIBRARIES = "))) {
      for (std::string& item : SplitNinjaItems(std::string_view(line).substr(line.find(" = ") + 3))) {
        current->items.push_back(std::move(item));
      }
    } else if (!line.starts_with("  ")) {
      current = nullptr;
    }
  }
  return statements;
}

std::optional<BuildRecord> ReadBuildRecord(const fs::path& sourceDir, const fs::path& buildDir,
                                           const std::string& ninja, std::string& error) {
  BuildRecord record;
  record.sourceDir = sourceDir.lexically_normal();
  record.buildDir = buildDir.lexically_normal();
  const std::optional<std::string> deps =
      RunAndRead(Quoted(ninja) + " -C " + Quoted(buildDir.string()) + " -t deps 2>&1");
  if (!deps) {
    error = "cannot run " + ninja;
    return std::nullopt;
  }
  std::istringstream depsStream(*deps);
  record.objects = ParseNinjaDeps(depsStream, record.buildDir);
  if (record.objects.empty()) {
    error = "no dependency log in " + buildDir.string() + " (a Ninja build, built before the tests run)";
    return std::nullopt;
  }
  std::ifstream targets(buildDir / "structure-targets.txt");
  std::ifstream build(buildDir / "build.ninja");
  if (!targets || !build) {
    error = "no structure-targets.txt or build.ninja in " + buildDir.string();
    return std::nullopt;
  }
  record.targets = ParseStructureTargets(targets, record.leftOut);
  record.links = ParseLinkStatements(build);
  return record;
}

}  // namespace ornivel::test
