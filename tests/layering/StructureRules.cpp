// The structure rules over a build's record, and the table of the outside
// libraries.
#include "tests/layering/StructureRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace ornivel::test {

namespace fs = std::filesystem;

namespace {

// The index is the layer's rank, lowest first. Crossing reports a file read from a layer of higher
// rank, so engine (2) may read toolkit (1) but not app (3).
constexpr std::array<std::string_view, 4> kLayers = {"platform", "toolkit", "engine", "app"};

// Folders whose tests, benchmarks and fuzz targets may use the libraries
// that exercise the layers.
constexpr std::string_view kTests = "tests/";
// As with kTests, the trailing "/" makes the pattern match the folder and every folder below it
// (see FolderMatches).
constexpr std::string_view kBench = "bench/";
constexpr std::string_view kFuzz = "fuzz/";

}  // namespace

// One row per outside library. A module that starts to use a library is
// added to its usedFrom; one that must never reach it, to its reachedFrom
// with a "!" before its folder.
const std::vector<OutsideLibrary>& OutsideLibraries() {
  // The image formats are decoded under toolkit/imagedecode (the format
  // libraries and FreeImage's decode), checked under toolkit/imagegate (zlib
  // alone) and encoded under toolkit/png; the image toolkit itself
  // (toolkit/image) holds FreeImage bitmaps. Web addresses are read by
  // platform/http alone, and only the header look-up (toolkit/imageinfo)
  // among the image modules opens them. The packer does its job without
  // any library, the JSON values read streams, not web addresses. The hidden
  // names' digests are platform/filesystem's.
  static const std::vector<OutsideLibrary> libraries = {
      // Only the GUI modules and the program itself (app/main.cpp) see Qt;
      // the tool's other modules reach it through the GUI modules they link.
      {.name = "Qt",
       .targets = {"Qt6::"},
       .headers = {"qt6/"},
       .files = {"libQt6", "libOpenGL.", "libGLX.", "libGL.", "libEGL.", "libxkbcommon"},
       .usedFrom = {"platform/gui", "platform/dialogs", "app/gui", "app", kTests, kBench},
       .reachedFrom = {"app/"},
       .seenOnlyWhereUsed = true},
      {.name = "FreeImage",
       .targets = {"FreeImage::"},
       .headers = {"FreeImage.h", "FreeImagePlus.h"},
       .files = {"libfreeimage"},
       .usedFrom = {"platform/pixmap", "toolkit/image", "toolkit/imagedecode", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "!engine/json", "!toolkit/imagegate", "*"}},
      {.name = "libpng",
       .targets = {"PNG::", "PkgConfig::PNG", "PkgConfig::LIBPNG"},
       .headers = {"png.h", "pngconf.h", "pnglibconf.h", "libpng16/"},
       .files = {"libpng"},
       .usedFrom = {"toolkit/imagedecode", "toolkit/png", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "!toolkit/imagegate", "*"},
       .brings = {"zlib"}},
      {.name = "libjpeg",
       .targets = {"JPEG::", "PkgConfig::JPEG", "PkgConfig::LIBJPEG", "libjpeg-turbo::"},
       .headers = {"jpeglib.h", "jconfig.h", "jmorecfg.h", "jerror.h", "turbojpeg.h"},
       .files = {"libjpeg", "libturbojpeg"},
       .usedFrom = {"toolkit/imagedecode", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "!toolkit/imagegate", "*"}},
      {.name = "giflib",
       .targets = {"GIF::", "PkgConfig::GIF"},
       .headers = {"gif_lib.h"},
       .files = {"libgif"},
       .usedFrom = {"toolkit/imagedecode", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "!toolkit/imagegate", "*"}},
      {.name = "zlib",
       .targets = {"ZLIB::"},
       .headers = {"zlib.h", "zconf.h"},
       .files = {"libz."},
       .usedFrom = {"toolkit/image", "toolkit/imagegate", "toolkit/png", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "*"}},
      {.name = "libcurl",
       .targets = {"CURL::"},
       .headers = {"curl/"},
       .files = {"libcurl"},
       .usedFrom = {"platform/http", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "!engine/json", "!platform/stream", "!toolkit/imagegate",
                       "!toolkit/imagedecode", "!toolkit/image", "!engine/build", "!engine/exporters", "*"}},
      {.name = "libcrypto",
       .targets = {"OpenSSL::"},
       .headers = {"openssl/"},
       .files = {"libcrypto", "libssl"},
       .usedFrom = {"platform/filesystem", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "*"}},
      {.name = "libxml2",
       .targets = {"LibXml2::"},
       .headers = {"libxml2/", "libxml/"},
       .files = {"libxml2."},
       .usedFrom = {"toolkit/xml", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "*"},
       .brings = {"ICU"}},
      {.name = "ICU",
       .targets = {"PkgConfig::ICU", "ICU::"},
       .headers = {"unicode/"},
       .files = {"libicu"},
       .usedFrom = {"platform/unicode", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "*"}},
      {.name = "PCRE2",
       .targets = {"PkgConfig::PCRE2"},
       .headers = {"pcre2.h"},
       .files = {"libpcre2"},
       .usedFrom = {"toolkit/pattern", kTests, kBench, kFuzz},
       .reachedFrom = {"!engine/packer", "*"}},
      // Every layer may start threads. A module that links the threads
      // library reads one of their standard headers; the standard library
      // reads them in turn for others, which need no link for it.
      {.name = "Threads",
       .targets = {"Threads::Threads"},
       .headers = {"c++/thread", "c++/mutex", "c++/shared_mutex", "c++/condition_variable", "c++/future",
                   "c++/stop_token", "c++/semaphore", "c++/latch", "c++/barrier"},
       .files = {"libpthread"},
       .usedFrom = {"*"},
       .readsNeedALink = false},
      {.name = "GoogleTest",
       .targets = {"GTest::"},
       .headers = {"gtest/", "gmock/"},
       .files = {"libgtest", "libgmock"},
       .usedFrom = {kTests},
       .reachedFrom = {},
       .seenOnlyWhereUsed = true},
      {.name = "Google Benchmark",
       .targets = {"benchmark::"},
       .headers = {"benchmark/"},
       .files = {"libbenchmark"},
       .usedFrom = {kBench},
       .reachedFrom = {},
       .seenOnlyWhereUsed = true},
  };
  // The table is built once, on the first call, and the look-ups below return pointers into it. In
  // reachedFrom the first pattern that matches a folder decides, so each "!folder" has to stand
  // before "*". brings names rows that a link to this library also brings.
  return libraries;
}

bool IsSource(const fs::path& file) {
  // Only these suffixes, ".C" in upper case among them, count as sources for CheckLayerFiles;
  // other files there are passed over.
  static const std::set<std::string, std::less<>> kSuffixes = {".c", ".cc", ".cpp", ".cxx", ".c++", ".C"};
  return kSuffixes.contains(file.extension().string());
}

bool IsHeader(const fs::path& file) {
  // These suffixes decide which files CheckLayerFiles expects to be compiled on their own by a
  // header-check object.
  static const std::set<std::string, std::less<>> kSuffixes = {".h",   ".hh",  ".hpp", ".hxx", ".inc",
                                                               ".inl", ".ipp", ".tpp", ".tcc"};
  return kSuffixes.contains(file.extension().string());
}

namespace {

std::optional<std::size_t> LayerOf(std::string_view path) {
  // The first component of the path decides: "engine/json/JSON.h" and "engine" both give 2, and
  // "tests/x.cpp" gives none. A path with no "/" is compared whole.
  const std::string_view first = path.substr(0, path.find('/'));
  for (std::size_t rank = 0; rank < kLayers.size(); ++rank) {
    if (first == kLayers[rank]) return rank;
  }
  return std::nullopt;
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
}

// "a/b" is that folder, "a/b/" that folder and those below it, "*" all.
bool FolderMatches(std::string_view folder, std::string_view pattern) {
  // "app/" matches "app" and "app/gui" but not "apple"; "app" matches "app" alone.
  if (pattern == "*") return true;
  if (pattern.ends_with('/')) {
    return folder == pattern.substr(0, pattern.size() - 1) || folder.starts_with(pattern);
  }
  return folder == pattern;
}

bool UsedFrom(const OutsideLibrary& library, std::string_view folder) {
  return std::any_of(library.usedFrom.begin(), library.usedFrom.end(),
                     [&](std::string_view pattern) { return FolderMatches(folder, pattern); });
}

bool MayReach(const OutsideLibrary& library, std::string_view folder) {
  // A folder that may use the library may reach it too, whatever reachedFrom says.
  if (UsedFrom(library, folder)) return true;
  for (const std::string_view pattern : library.reachedFrom) {
    const bool forbids = pattern.starts_with('!');
    // The first matching pattern decides. For libpng, "engine/packer" meets "!engine/packer" and
    // may not reach it, while "engine/json" passes the two "!" patterns and meets "*". A "!"
    // pattern without "/" spares the folders below it, which then meet "*".
    if (FolderMatches(folder, forbids ? pattern.substr(1) : pattern)) return !forbids;
  }
  // A folder that no pattern matches may not reach the library; an empty reachedFrom, as for
  // GoogleTest, matches no folder.
  return false;
}

const OutsideLibrary* LibraryNamed(std::string_view name) {
  for (const OutsideLibrary& library : OutsideLibraries()) {
    // Rows are searched in table order; the result is nullptr for a name that no row has.
    if (library.name == name) return &library;
  }
  return nullptr;
}

const OutsideLibrary* LibraryOfTarget(std::string_view target) {
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view name : library.targets) {
      // Names ending in "::" or "_" are prefixes, and other names must match whole. "Qt6::Widgets"
      // matches "Qt6::", while "Threads::Threads" and "PkgConfig::PNG" must be exact. The first
      // row in table order wins.
      const bool prefix = name.ends_with("::") || name.ends_with('_');
      if (prefix ? target.starts_with(name) : target == name) return &library;
    }
  }
  return nullptr;
}

const OutsideLibrary* LibraryOfHeader(std::string_view path, const fs::path& qtIncludeDir) {
  // Any file under the Qt install folder is Qt's before the table's header patterns are tried.
  if (!qtIncludeDir.empty() && path.starts_with(qtIncludeDir.generic_string() + "/")) return LibraryNamed("Qt");
  // When the path holds no "/", rfind gives npos and npos + 1 wraps to 0, so the name is the whole
  // path.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view header : library.headers) {
      if (header.starts_with("c++/")) {
        // A "c++/" pattern matches a file of that name when a folder called c++ lies anywhere on
        // the path, such as ".../c++/<version>/mutex" for Threads.
        if (name == header.substr(4) && path.find("/c++/") != std::string_view::npos) return &library;
      } else if (header.ends_with('/')) {
        // A pattern ending in "/" matches when that folder appears anywhere on the path:
        // "/usr/include/curl/curl.h" holds "/curl/" and is libcurl's.
        if (path.find("/" + std::string(header)) != std::string_view::npos) return &library;
      } else if (name == header) {
        return &library;
      }
    }
  }
  return nullptr;
}

const OutsideLibrary* LibraryOfFile(std::string_view file) {
  const std::string_view name = file.substr(file.rfind('/') + 1);
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view prefix : library.files) {
      // The prefixes are compared with the file name: "libz.so" matches zlib's "libz.", while
      // "libzstd.so" does not. The first row in table order wins.
      if (name.starts_with(prefix)) return &library;
    }
  }
  return nullptr;
}

// A file the linker takes as a library or object: an archive, a shared
// library or an object file, versioned or not.
bool IsLinkedFile(std::string_view item) {
  // A flag such as "-lfoo" names no file here; LinkedFiles reads flags itself.
  if (item.starts_with('-')) return false;
  // Only the file name is tested, and ".so." also covers versioned names such as "libfoo.so.1".
  const std::string_view name = item.substr(item.rfind('/') + 1);
  return name.ends_with(".a") || name.ends_with(".o") || name.ends_with(".so") ||
         name.find(".so.") != std::string_view::npos;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Empty parts are dropped, so "a,,b" gives a and b, and an empty text gives none.
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// One word the linker is given, and the link item it stands in.
struct LinkerWord {
  // Both views point into strings owned by the caller. LinkedFiles keeps its items alive while it
  // reads the words and copies what it keeps into LinkedFile's strings.
  std::string_view word;
  std::string_view item;
};

// The linker's own words in a link item: "-Wl,a,b" and "LINKER:a,b" hold
// a and b, "SHELL:a b" holds a and b, every other item itself; "-Xlinker"
// only hands the next word on.
void LinkerWords(std::string_view part, std::string_view item, std::vector<LinkerWord>& words) {
  if (part.starts_with("SHELL:")) {
    // Each blank-separated part is read again, so "SHELL:-Wl,a,b -lz" gives a, b and -lz.
    for (const std::string_view inner : SplitAt(part.substr(6), ' ')) LinkerWords(inner, item, words);
  } else if (part.starts_with("LINKER:")) {
    for (const std::string_view word : SplitAt(part.substr(7), ',')) words.push_back({word, item});
  } else if (part.starts_with("-Wl,")) {
    for (const std::string_view word : SplitAt(part.substr(4), ',')) words.push_back({word, item});
  } else if (part != "-Xlinker") {
    // "-Xlinker" itself is dropped, and the word after it is read on its own, so "-Xlinker -lfoo"
    // names libfoo.
    words.push_back({part, item});
  }
}

// A file a link names, and the item that names it.
struct LinkedFile {
  std::string file;
  std::string item;
};

// The files a sequence of link items names: "-lfoo", "--library=foo" and
// "-l foo" name libfoo. (a beginning of a file name), "-l:name" and
// "--library=:name" the file name, a path the file itself. Flags of no
// library name none.
std::vector<LinkedFile> LinkedFiles(const std::vector<std::string>& items) {
  std::vector<LinkerWord> words;
  for (const std::string& item : items) LinkerWords(item, item, words);
  std::vector<LinkedFile> files;
  const auto named = [&files](std::string_view library, std::string_view item) {
    // The name "lib" + name + "." is later matched as the beginning of file names. "-lpng" gives
    // "libpng.", which matches "libpng.so" and "libpng.a". "-l:libz.so.1" gives that file name
    // itself.
    const std::string file = library.starts_with(':') ? std::string(library.substr(1)) : "lib" + std::string(library) + ".";
    files.push_back({file, std::string(item)});
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i].word;
    // "-l foo" and "--library foo" take two words. The pair is consumed together so that "foo" is
    // not read again; an "-l" at the very end names nothing.
    if ((word == "-l" || word == "--library") && i + 1 < words.size()) {
      named(words[i + 1].word, words[i].item);
      ++i;
    } else if (word.starts_with("--library=")) {
      named(word.substr(10), words[i].item);
    } else if (word.starts_with("-l") && word.size() > 2) {
      // The size test keeps a bare "-l" from naming an empty library.
      named(word.substr(2), words[i].item);
    } else if (IsLinkedFile(word)) {
      files.push_back({std::string(word), std::string(words[i].item)});
    }
  }
  return files;
}

// The items a link item written into CMake stands for, its generator
// expressions taken off: $<LINK_ONLY:x> and $<condition:x> give x,
// $<LINK_LIBRARY:feature,x,y> gives x and y.
std::vector<std::string> Unwrapped(std::string item) {
  // The loop peels one wrapper at a time: "$<LINK_ONLY:$<BUILD_INTERFACE:foo>>" gives
  // "$<BUILD_INTERFACE:foo>", then "foo".
  while (item.starts_with("$<") && item.ends_with('>')) {
    int depth = 0;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 2; i < item.size(); ++i) {
      // The depth counts nested "$<", so a ":" inside a nested condition is passed over. In
      // "$<$<CONFIG:Debug>:foo>" the colon after the nested expression is taken, which gives foo.
      if (item.compare(i, 2, "$<") == 0) ++depth;
      if (item[i] == '>') --depth;
      if (item[i] == ':' && depth == 0) {
        colon = i;
        break;
      }
    }
    // An expression with no top-level ":" stands for no items.
    if (colon == std::string::npos) return {};
    const std::string kind = item.substr(2, colon - 2);
    item = item.substr(colon + 1, item.size() - colon - 2);
    if (kind == "LINK_LIBRARY" || kind == "LINK_GROUP") {
      std::vector<std::string> items;
      const std::vector<std::string_view> parts = SplitAt(item, ',');
      // The first part is the feature or group name and is skipped.
      // "$<LINK_LIBRARY:WHOLE_ARCHIVE,a,b>" gives a and b, each unwrapped in turn.
      for (std::size_t i = 1; i < parts.size(); ++i) {
        for (std::string& inner : Unwrapped(std::string(parts[i]))) items.push_back(std::move(inner));
      }
      return items;
    }
  }
  // Text that is no generator expression stands for itself, including an empty text, which Resolve
  // skips.
  return {item};
}

// What a target's link item stands for: one of the build's targets, an
// outside library, or a library the table does not know (unknown, named).
struct LinkOf {
  // Each LinkOf made in this file sets exactly one of the three: target, library, or unknown,
  // which holds the text to report.
  const BuildTarget* target = nullptr;
  const OutsideLibrary* library = nullptr;
  std::string unknown;
};

// The folder's path as the beginning of the paths of the files in it.
std::string FolderPrefix(const fs::path& folder) {
  // "/src/." becomes "/src/", and the closing "/" keeps "/src" from being a prefix of "/src2/x".
  std::string prefix = folder.lexically_normal().generic_string();
  if (!prefix.ends_with('/')) prefix += '/';
  return prefix;
}

// The constructor indexes the build's targets and objects, and Findings then runs each check and
// hands back what was found. The pointers it keeps point into input, which must outlive it.
class Structure {
 public:
  explicit Structure(const StructureInput& input)
      : input_(input), sourcePrefix_(FolderPrefix(input.build.sourceDir)), buildPrefix_(FolderPrefix(input.build.buildDir)) {
    for (const BuildTarget& target : input.build.targets) {
      // A later target of the same name replaces an earlier one.
      byName_[target.name] = &target;
      if (target.folder.empty()) continue;
      // A folder's module is its library; an executable stands for the
      // folder only when no library does.
      const bool library = target.type != "EXECUTABLE";
      auto [at, added] = byFolder_.emplace(target.folder, &target);
      // The first target of a folder is kept, except that a library replaces an executable.
      // Between two libraries, the first one stays.
      if (!added && library && at->second->type == "EXECUTABLE") at->second = &target;
    }
    for (const CompiledObject& object : input.build.objects) {
      byObject_[object.object] = &object;
      // An object with a header is a header check; CheckLayerFiles compares its header with paths
      // from the root.
      if (!object.header.empty()) {
        checkedHeaders_.insert(object.header);
      } else if (!object.reads.empty()) {
        // For any other object, its first read is taken as its compiled source. CheckLayerFiles
        // matches it as the checkout prefix plus a path from the root.
        compiledSources_.insert(object.reads.front());
      }
    }
  }

  std::vector<std::string> Findings() {
    for (const CompiledObject& object : input_.build.objects) {
      // Stale objects of targets that the build does not list are not reported.
      if (object.stale && byName_.contains(object.target)) {
        findings_.push_back(object.object + " is older than the files it was compiled from: build before the tests");
      }
    }
    for (const BuildTarget& target : input_.build.targets) CheckTarget(target);
    CheckLayerFiles();
    for (const auto& [target, statement] : input_.build.links) CheckLinkStatement(target, statement);
    return std::move(findings_);
  }

 private:
  bool InBuild(std::string_view path) const { return path.starts_with(buildPrefix_); }
  // Both prefixes end in "/" (FolderPrefix), so a sibling folder whose name starts the same way is
  // not taken as inside.
  bool InCheckout(std::string_view path) const { return path.starts_with(sourcePrefix_); }
  std::string FromRoot(std::string_view path) const {
    // Paths outside the checkout are returned unchanged.
    return std::string(InCheckout(path) ? path.substr(sourcePrefix_.size()) : path);
  }

  // What the object compiles: its header, or its source.
  std::string CompiledFile(const CompiledObject& object) const {
    if (!object.header.empty()) return object.header;
    // An object with neither a header nor reads is named by its own path in messages.
    return object.reads.empty() ? object.object : FromRoot(object.reads.front());
  }

  // An item is tried first as a build target's name, then as an outside library's target name,
  // then as any other "::" name, which is unknown. The rest is read as linker flags or files.
  std::vector<LinkOf> Resolve(const std::string& written) const {
    std::vector<LinkOf> links;
    for (const std::string& item : Unwrapped(written)) {
      if (item.empty()) continue;
      if (const auto found = byName_.find(item); found != byName_.end()) {
        links.push_back({found->second, nullptr, ""});
      } else if (const OutsideLibrary* library = LibraryOfTarget(item)) {
        links.push_back({nullptr, library, ""});
      } else if (item.find("::") != std::string::npos) {
        links.push_back({nullptr, nullptr, item});
      } else {
        // A plain name links the library of that name.
        const bool plain = !item.starts_with('-') && !item.starts_with("LINKER:") && !item.starts_with("SHELL:") &&
                           item.find('/') == std::string::npos;
        // A plain name such as "m" is read as "-lm", and so as files beginning "libm.". A flag
        // such as "-Wl,--as-needed" names no file and gives no link.
        for (const LinkedFile& file : LinkedFiles({plain ? "-l" + item : item})) {
          LinkOf link = FileLink(file.file);
          // An unknown file is reported by the item as written, not by the file it led to.
          if (!link.unknown.empty()) link.unknown = item;
          links.push_back(link);
        }
      }
    }
    return links;
  }

  LinkOf FileLink(const std::string& file) const {
    const std::string name = file.substr(file.rfind('/') + 1);
    for (const auto& [targetName, target] : byName_) {
      // "libjson.a" is target json's; the "." after the name keeps "libjson_extra.a" from being
      // taken as json's. byName_ is walked in name order, and the first match wins.
      if (name.starts_with("lib" + targetName + ".")) return {target, nullptr, ""};
    }
    if (const OutsideLibrary* library = LibraryOfFile(name)) return {nullptr, library, ""};
    // A file that neither the build nor the table knows is kept as unknown, by its full text.
    return {nullptr, nullptr, file};
  }

  // Every target and library the target's links bring, itself excluded.
  void Closure(const BuildTarget& target, std::set<std::string>& targets, std::set<std::string>& libraries) const {
    // This is a depth-first walk with an explicit stack. seen starts with the target itself, so
    // cycles end and the target never joins its own closure.
    std::vector<const BuildTarget*> open = {&target};
    std::set<std::string> seen = {target.name};
    while (!open.empty()) {
      const BuildTarget* next = open.back();
      open.pop_back();
      for (const std::string& item : next->links) {
        for (const LinkOf& link : Resolve(item)) {
          if (link.target && seen.insert(link.target->name).second) {
            targets.insert(link.target->name);
            open.push_back(link.target);
          }
          // Libraries are collected from every target reached, together with those they bring.
          if (link.library) AddLibrary(*link.library, libraries);
        }
      }
    }
  }
  static void AddLibrary(const OutsideLibrary& library, std::set<std::string>& libraries) {
    // A name already present stops the recursion, so libraries that bring each other cannot loop.
    // Linking libpng adds zlib, and linking libxml2 adds ICU.
    if (!libraries.insert(std::string(library.name)).second) return;
    for (const std::string_view brought : library.brings) {
      if (const OutsideLibrary* other = LibraryNamed(brought)) AddLibrary(*other, libraries);
    }
  }

  // What one file the compiler read for target stands for; why says for
  // which file it read it.
  void Reached(const BuildTarget& target, const std::string& read, const std::string& why,
               std::map<std::string, std::string>& modules, std::map<std::string, std::string>& libraries) {
    // Files in the build folder are skipped as the build's own output.
    if (InBuild(read)) return;
    if (InCheckout(read)) {
      const std::string file = FromRoot(read);
      // A crossing is reported for each object that reads the file, each time with the file named
      // in why.
      if (const std::optional<std::string> crossing = Crossing(target.folder, file)) {
        findings_.push_back(target.name + " (" + target.folder + ") reads " + file + why + ", " + *crossing);
      }
      const auto module = byFolder_.find(FolderOf(file));
      if (module == byFolder_.end()) {
        // A file in a layer folder with no module is reported; a file elsewhere in the checkout
        // with no module is passed over.
        if (LayerOf(file)) findings_.push_back(target.name + " reads " + file + why + ", a header of no module");
      } else if (module->second != &target) {
        // Only another module's file counts, and emplace keeps the first reason found for each
        // module.
        modules.emplace(module->second->name, file + why);
      }
      return;
    }
    // The library of each outside path is looked up once and cached, with nullptr cached too.
    auto [known, added] = headerLibraries_.emplace(read, nullptr);
    if (added) known->second = LibraryOfHeader(read, input_.qtIncludeDir);
    if (const OutsideLibrary* library = known->second) {
      libraries.emplace(std::string(library->name), read + why);
      return;
    }
    // Headers listed among runtimeHeaders pass without a library.
    if (input_.runtimeHeaders.contains(read)) return;
    findings_.push_back(target.name + " reads " + read + why + ", a header of no library the structure table knows");
  }

  static std::optional<std::string> Crossing(std::string_view folder, std::string_view file) {
    const std::optional<std::size_t> layer = LayerOf(folder);
    // A target outside the layers has no crossing to report.
    if (!layer) return std::nullopt;
    const std::optional<std::size_t> read = LayerOf(file);
    if (!read) return "which lies outside the library layers";
    // A read of the same or a lower rank passes. A toolkit target reading "app/gui/x.h" (rank 3
    // above 1) gets "a header of a layer above toolkit".
    if (*read > *layer) return "a header of a layer above " + std::string(kLayers[*layer]);
    return std::nullopt;
  }

  // The objects the compiler made for target: its own, its header checks
  // and those of other targets its link takes.
  std::vector<const CompiledObject*> ObjectsOf(const BuildTarget& target) const {
    std::vector<const CompiledObject*> objects;
    for (const CompiledObject& object : input_.build.objects) {
      if (object.target == target.name) objects.push_back(&object);
    }
    // Objects of other targets are added only when this target's link statement takes them and
    // byObject_ knows their path.
    if (const auto link = input_.build.links.find(target.name); link != input_.build.links.end()) {
      for (const std::string& path : link->second.objects) {
        const auto object = byObject_.find(path);
        if (object != byObject_.end() && object->second->target != target.name) objects.push_back(object->second);
      }
    }
    return objects;
  }

  void CheckTarget(const BuildTarget& target) {
    std::map<std::string, std::string> modules;
    std::map<std::string, std::string> libraries;
    // Only targets in a layer folder have their reads checked; the link checks below apply to
    // every target.
    const bool layered = LayerOf(target.folder).has_value();
    if (layered) {
      // The checkout's files are told for every object that reads them, so
      // each crossing names the file compiled; outside headers once.
      std::map<std::string, std::string> outside;
      // outside keeps each outside header once, with the first object's reason. The walk after
      // this loop then visits those headers in path order.
      for (const CompiledObject* object : ObjectsOf(target)) {
        const std::string why = " (in " + CompiledFile(*object) + ")";
        for (const std::string& read : object->reads) {
          if (InBuild(read)) continue;
          if (InCheckout(read)) {
            Reached(target, read, why, modules, libraries);
          } else {
            outside.emplace(read, why);
          }
        }
      }
      for (const auto& [read, why] : outside) Reached(target, read, why, modules, libraries);
    }
    std::set<std::string> linkedTargets;
    std::set<std::string> linkedLibraries;
    Closure(target, linkedTargets, linkedLibraries);
    std::set<std::string> direct;
    for (const std::string& item : target.links) {
      for (const LinkOf& link : Resolve(item)) {
        if (link.target) {
          // Direct links are gathered by name, targets and libraries in one set, for the check
          // that each one is read.
          direct.insert(link.target->name);
        } else if (link.library) {
          direct.insert(std::string(link.library->name));
          // A library linked directly must be one that the target's folder may use.
          if (!UsedFrom(*link.library, target.folder)) {
            findings_.push_back(target.name + " (" + target.folder + ") links " + std::string(link.library->name) +
                                " (" + item + "), which its folder may not use");
          }
        } else {
          findings_.push_back(target.name + " links " + link.unknown + ", a library the structure table does not know");
        }
      }
    }
    for (const OutsideLibrary& library : OutsideLibraries()) {
      if (UsedFrom(library, target.folder)) continue;
      const std::string name(library.name);
      const bool mayReach = MayReach(library, target.folder);
      // libraries holds only what the files read, and it is empty for a target outside the layers.
      // Reading a library is reported when the library is seen only where used, or when the folder
      // may not reach it. Linking to it is reported only when the folder may not reach it. A
      // folder below app/ that is not in Qt's usedFrom may link a GUI module that brings Qt, but
      // may not read a Qt header.
      if (libraries.contains(name) && (library.seenOnlyWhereUsed || !mayReach)) {
        findings_.push_back(target.name + " (" + target.folder + ") reaches " + name + " through " + libraries[name]);
      } else if (linkedLibraries.contains(name) && !mayReach) {
        findings_.push_back(target.name + " (" + target.folder + ") reaches " + name + " through its links");
      }
    }
    // The remaining checks compare reads with links, and they apply only to layered targets.
    if (!layered) return;
    for (const auto& [module, where] : modules) {
      // A module that is read must be in the link closure, directly or through other links.
      if (!linkedTargets.contains(module)) {
        findings_.push_back(target.name + " reads " + where + " of " + module + " but does not link it");
      }
    }
    for (const auto& [library, where] : libraries) {
      // Threads needs no link for its headers, as its readsNeedALink is false. Every name here
      // came from the table, so LibraryNamed finds it.
      if (LibraryNamed(library)->readsNeedALink && !linkedLibraries.contains(library)) {
        findings_.push_back(target.name + " reads " + where + " of " + library + " but does not link it");
      }
    }
    for (const std::string& link : direct) {
      // A direct link is reported when no file reads a header of it.
      if (!modules.contains(link) && !libraries.contains(link)) {
        findings_.push_back(target.name + " links " + link + ", which none of its files reads");
      }
    }
  }

  // Every source and header of the layers lies in a module's folder (or
  // one this configuration leaves out) and is compiled.
  void CheckLayerFiles() {
    // Left-out folders are matched exactly, so only files directly in one of them are skipped.
    const std::set<std::string> leftOut(input_.build.leftOut.begin(), input_.build.leftOut.end());
    for (const std::string_view layer : kLayers) {
      const fs::path top = input_.build.sourceDir / layer;
      std::error_code error;
      if (!fs::is_directory(top, error)) continue;
      // The error_code walk stops at its first error instead of throwing.
      for (fs::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const bool header = IsHeader(it->path());
        if (!header && !IsSource(it->path())) continue;
        // The normalised absolute path is cut to a path from the root, the form the sets are
        // compared in.
        const std::string file = FromRoot(it->path().lexically_normal().generic_string());
        const std::string folder = FolderOf(file);
        if (leftOut.contains(folder)) continue;
        const auto module = byFolder_.find(folder);
        if (module == byFolder_.end()) {
          findings_.push_back(file + " lies in no module's folder");
        } else if (header && !checkedHeaders_.contains(file)) {
          // A header must be the header of some header-check object.
          findings_.push_back(file + " is compiled on its own by no object of " + module->second->name +
                              ": it is outside its header set, or it does not compile");
        } else if (!header && !compiledSources_.contains(sourcePrefix_ + file)) {
          // A source must be the first read of some object, and compiledSources_ holds those reads
          // with the checkout prefix, hence the prefix here.
          findings_.push_back(file + " is compiled by no object of the build");
        }
      }
    }
  }

  void CheckLinkStatement(const std::string& name, const LinkStatement& statement) {
    const auto found = byName_.find(name);
    // Link statements of targets the build does not list are passed over.
    if (found == byName_.end()) return;
    const BuildTarget& target = *found->second;
    if (LayerOf(target.folder)) {
      for (const std::string& path : statement.objects) {
        // Objects that TargetOfObject gives to the target itself are passed over.
        const std::string owner = TargetOfObject(path);
        if (owner == name) continue;
        const auto ownerTarget = byName_.find(owner);
        if (ownerTarget == byName_.end()) {
          findings_.push_back("the link of " + name + " takes " + path + ", an object of no target of the build");
        } else if (!LayerOf(ownerTarget->second->folder)) {
          // A layered target may take objects only from other layered targets.
          findings_.push_back("the link of " + name + " takes the objects of " + owner + " (" +
                              ownerTarget->second->folder + "), which lies outside the library layers");
        }
      }
    }
    std::set<std::string> linkedTargets;
    std::set<std::string> linkedLibraries;
    Closure(target, linkedTargets, linkedLibraries);
    // Every target or library file that the actual link command names must be brought by the
    // target's declared links. A command naming "libpng.so" with no link that brings libpng is
    // reported.
    for (const LinkedFile& linked : LinkedFiles(statement.items)) {
      const LinkOf link = FileLink(linked.file);
      const std::string& item = linked.item;
      if (link.target) {
        if (!linkedTargets.contains(link.target->name)) {
          findings_.push_back("the link of " + name + " names " + item + " (" + link.target->name +
                              "), which none of its links brings");
        }
      } else if (link.library) {
        if (!linkedLibraries.contains(std::string(link.library->name))) {
          findings_.push_back("the link of " + name + " names " + item + " (" + std::string(link.library->name) +
                              "), which none of its links brings");
        }
      } else {
        findings_.push_back("the link of " + name + " names " + item + ", a library the structure table does not know");
      }
    }
  }

  // Held by reference, so the input must outlive the Structure; the pointers in the maps point
  // into its vectors.
  const StructureInput& input_;
  const std::string sourcePrefix_;
  const std::string buildPrefix_;
  std::map<std::string, const BuildTarget*, std::less<>> byName_;
  std::map<std::string, const BuildTarget*> byFolder_;
  std::map<std::string, const CompiledObject*> byObject_;
  // Caches LibraryOfHeader for each path, with nullptr for paths of no library.
  std::map<std::string, const OutsideLibrary*> headerLibraries_;
  std::set<std::string> checkedHeaders_;
  std::set<std::string> compiledSources_;
  // Findings may repeat, for instance once for each object that reads a file; StructureFindings
  // removes the repeats.
  std::vector<std::string> findings_;
};

}  // namespace

std::vector<std::string> StructureFindings(const StructureInput& input) {
  // A temporary Structure runs every check once.
  std::vector<std::string> findings = Structure(input).Findings();
  std::sort(findings.begin(), findings.end());
  // Sorting puts equal findings together, so unique drops the repeats. The order is then
  // alphabetical, whatever the build's order was.
  findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
  return findings;
}

}  // namespace ornivel::test
