// The structure rules over a build's record, and the table of the outside
// libraries.
#include "tests/layering/StructureRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "tests/layering/SourceIncludes.h"

namespace ornivel::test {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kLayers = {"platform", "toolkit", "engine", "app"};

// Folders whose tests, benchmarks and fuzz targets may use the libraries
// that exercise the layers.
constexpr std::string_view kTests = "tests/";
constexpr std::string_view kBench = "bench/";
constexpr std::string_view kFuzz = "fuzz/";

}  // namespace

const std::vector<OutsideLibrary>& OutsideLibraries() {
  // The image formats are decoded under toolkit/imagedecode (the format
  // libraries and FreeImage's decode), checked under toolkit/imagegate (zlib
  // alone) and encoded under toolkit/png; the image toolkit itself
  // (toolkit/image) holds FreeImage bitmaps. Web addresses are read by
  // platform/http alone; the hidden names' digests are platform/filesystem's;
  // the GUI is platform/gui, platform/dialogs and app/.
  static const std::vector<OutsideLibrary> libraries = {
      {"Qt", {"Qt6::"}, {"qt6/"}, {"libQt6", "libOpenGL.", "libGLX.", "libGL.", "libEGL.", "libxkbcommon"},
       {"platform/gui", "platform/dialogs", "app/", kTests, kBench}, true, {}},
      {"FreeImage", {"FreeImage::"}, {"FreeImage.h", "FreeImagePlus.h"}, {"libfreeimage"},
       {"platform/pixmap", "toolkit/image/", "toolkit/imagedecode/", kTests, kBench, kFuzz}, false, {}},
      {"libpng", {"PNG::", "PkgConfig::PNG", "PkgConfig::LIBPNG"}, {"png.h", "pngconf.h", "pnglibconf.h", "libpng16/"},
       {"libpng"}, {"toolkit/imagedecode/", "toolkit/png", kTests, kBench, kFuzz}, false, {"zlib"}},
      {"libjpeg", {"JPEG::", "PkgConfig::JPEG", "PkgConfig::LIBJPEG", "libjpeg-turbo::"},
       {"jpeglib.h", "jconfig.h", "jmorecfg.h", "jerror.h", "turbojpeg.h"}, {"libjpeg", "libturbojpeg"},
       {"toolkit/imagedecode/", kTests, kBench, kFuzz}, false, {}},
      {"giflib", {"GIF::", "PkgConfig::GIF"}, {"gif_lib.h"}, {"libgif"},
       {"toolkit/imagedecode/", kTests, kBench, kFuzz}, false, {}},
      {"zlib", {"ZLIB::"}, {"zlib.h", "zconf.h"}, {"libz."},
       {"toolkit/image/", "toolkit/imagegate/", "toolkit/png", kTests, kBench, kFuzz}, false, {}},
      {"libcurl", {"CURL::"}, {"curl/"}, {"libcurl"}, {"platform/http", kTests, kBench, kFuzz}, false, {}},
      {"libcrypto", {"OpenSSL::"}, {"openssl/"}, {"libcrypto", "libssl"}, {"platform/filesystem", kTests, kBench, kFuzz},
       false, {}},
      {"libxml2", {"LibXml2::"}, {"libxml2/", "libxml/"}, {"libxml2."}, {"toolkit/xml", kTests, kBench, kFuzz}, false,
       {"ICU"}},
      {"ICU", {"PkgConfig::ICU", "ICU::"}, {"unicode/"}, {"libicu"}, {"platform/unicode", kTests, kBench, kFuzz},
       false, {}},
      {"PCRE2", {"PkgConfig::PCRE2"}, {"pcre2.h"}, {"libpcre2"}, {"toolkit/pattern", kTests, kBench, kFuzz}, false,
       {}},
      // Every layer may start threads. A module that links the threads
      // library reads one of their standard headers; the standard library
      // reads them in turn for others, which need no link for it.
      {"Threads",
       {"Threads::Threads"},
       {"c++/thread", "c++/mutex", "c++/shared_mutex", "c++/condition_variable", "c++/future", "c++/stop_token",
        "c++/semaphore", "c++/latch", "c++/barrier"},
       {"-pthread", "libpthread"},
       {""},
       false,
       {},
       false},
      {"GoogleTest", {"GTest::"}, {"gtest/", "gmock/"}, {"libgtest", "libgmock"}, {kTests}, true, {}},
      {"Google Benchmark", {"benchmark::"}, {"benchmark/"}, {"libbenchmark"}, {kBench}, true, {}},
  };
  return libraries;
}

const std::vector<ModuleWithout>& ModulesWithout() {
  static const std::vector<ModuleWithout> modules = {
      {"ornivel_engine_packer", {"ICU", "PCRE2", "libcurl", "FreeImage", "libpng", "libjpeg", "giflib", "zlib"}},
      {"ornivel_engine_json", {"libcurl", "FreeImage"}},
      {"ornivel_platform_stream", {"libcurl"}},
      // The gate checks a file's bytes without decoding them; only the
      // header look-up (toolkit/imageinfo) opens web addresses, so the image
      // toolkit and the make reach no HTTP library.
      {"ornivel_toolkit_imagegate", {"libcurl", "FreeImage", "libpng", "libjpeg", "giflib"}},
      {"ornivel_toolkit_imagedecode", {"libcurl"}},
      {"ornivel_toolkit_image", {"libcurl"}},
      {"ornivel_engine_build", {"libcurl"}},
      {"ornivel_engine_exporters", {"libcurl"}},
  };
  return modules;
}

namespace {

std::optional<std::size_t> LayerOf(std::string_view path) {
  const std::string_view first = path.substr(0, path.find('/'));
  for (std::size_t rank = 0; rank < kLayers.size(); ++rank) {
    if (first == kLayers[rank]) return rank;
  }
  return std::nullopt;
}

bool FolderMatches(std::string_view folder, std::string_view pattern) {
  if (pattern.empty()) return true;
  if (pattern.ends_with('/')) return (std::string(folder) + "/").starts_with(pattern);
  return folder.starts_with(pattern);
}

bool MayLink(const OutsideLibrary& library, std::string_view folder) {
  return std::any_of(library.linkedFrom.begin(), library.linkedFrom.end(),
                     [&](std::string_view pattern) { return FolderMatches(folder, pattern); });
}

const OutsideLibrary* LibraryNamed(std::string_view name) {
  for (const OutsideLibrary& library : OutsideLibraries()) {
    if (library.name == name) return &library;
  }
  return nullptr;
}

const OutsideLibrary* LibraryOfTarget(std::string_view target) {
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view name : library.targets) {
      const bool prefix = name.ends_with("::") || name.ends_with('_');
      if (prefix ? target.starts_with(name) : target == name) return &library;
    }
  }
  return nullptr;
}

const OutsideLibrary* LibraryOfHeader(std::string_view path, const fs::path& qtIncludeDir) {
  if (!qtIncludeDir.empty() && path.starts_with(qtIncludeDir.generic_string() + "/")) return LibraryNamed("Qt");
  const std::string_view name = path.substr(path.rfind('/') + 1);
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view header : library.headers) {
      if (header.starts_with("c++/")) {
        const bool standard = path.find("/c++/") != std::string_view::npos || path == name;
        if (name == header.substr(4) && standard) return &library;
      } else if (header.ends_with('/')) {
        if (path.find("/" + std::string(header)) != std::string_view::npos || path.starts_with(header)) {
          return &library;
        }
      } else if (name == header) {
        return &library;
      }
    }
  }
  return nullptr;
}

const OutsideLibrary* LibraryOfFile(std::string_view item) {
  const std::string_view name = item.substr(item.rfind('/') + 1);
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view file : library.files) {
      if (name.starts_with(file)) return &library;
    }
  }
  return nullptr;
}

// "-lfoo" names the file libfoo.
std::string LinkedFileName(std::string_view item) {
  if (item.starts_with("-l")) return "lib" + std::string(item.substr(2)) + ".";
  return std::string(item);
}

// A generator expression reduced to the item it gives: $<LINK_ONLY:x> and
// $<condition:x> both to x.
std::string Unwrapped(std::string item) {
  while (item.starts_with("$<") && item.ends_with('>')) {
    int depth = 0;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 2; i < item.size(); ++i) {
      if (item.compare(i, 2, "$<") == 0) ++depth;
      if (item[i] == '>') --depth;
      if (item[i] == ':' && depth == 0) {
        colon = i;
        break;
      }
    }
    if (colon == std::string::npos) return "";
    item = item.substr(colon + 1, item.size() - colon - 2);
  }
  return item;
}

// What a build's target or link item stands for: one of the build's
// targets, an outside library, a flag of no library, or nothing known.
struct LinkOf {
  const BuildTarget* target = nullptr;
  const OutsideLibrary* library = nullptr;
  bool flag = false;
};

class Structure {
 public:
  explicit Structure(const StructureInput& input) : input_(input) {
    for (const BuildTarget& target : input.build.targets) {
      byName_[target.name] = &target;
      if (target.folder.empty()) continue;
      // A folder's module is its library; an executable stands for the
      // folder only when no library does.
      const bool library = target.type != "EXECUTABLE";
      auto [at, added] = byFolder_.emplace(target.folder, &target);
      if (!added && library && at->second->type == "EXECUTABLE") at->second = &target;
    }
    for (const CompiledObject& object : input.build.objects) {
      for (const std::string& read : object.reads) compiled_.insert(read);
    }
  }

  std::vector<std::string> Findings() {
    for (const CompiledObject& object : input_.build.objects) {
      if (object.stale && byName_.contains(object.target)) {
        findings_.push_back(object.object + " is older than the files it was compiled from: build before the tests");
      }
    }
    for (const BuildTarget& target : input_.build.targets) CheckTarget(target);
    CheckUncompiledFiles();
    for (const auto& [target, items] : input_.build.linkCommands) CheckLinkCommand(target, items);
    return std::move(findings_);
  }

 private:
  std::string FromRoot(const std::string& path) const {
    return fs::path(path).lexically_relative(input_.build.sourceDir).generic_string();
  }
  bool InCheckout(const std::string& path) const {
    const std::string relative = FromRoot(path);
    return !relative.empty() && !relative.starts_with("..");
  }
  bool InBuild(const std::string& path) const {
    const std::string relative = fs::path(path).lexically_relative(input_.build.buildDir).generic_string();
    return !relative.empty() && !relative.starts_with("..");
  }

  LinkOf Resolve(const std::string& written) const {
    const std::string item = Unwrapped(written);
    if (item.empty()) return {nullptr, nullptr, true};
    if (const auto found = byName_.find(item); found != byName_.end()) return {found->second, nullptr, false};
    if (const OutsideLibrary* library = LibraryOfTarget(item)) return {nullptr, library, false};
    if (item.starts_with("-") && !item.starts_with("-l")) {
      return {nullptr, LibraryOfFile(item), LibraryOfFile(item) == nullptr};
    }
    if (item.find('/') != std::string::npos || item.starts_with("-l")) {
      return {nullptr, LibraryOfFile(LinkedFileName(item)), false};
    }
    return {};
  }

  // Every target and library the target's links bring, itself excluded.
  void Closure(const BuildTarget& target, std::set<std::string>& targets, std::set<std::string>& libraries) const {
    std::vector<const BuildTarget*> open = {&target};
    std::set<std::string> seen = {target.name};
    while (!open.empty()) {
      const BuildTarget* next = open.back();
      open.pop_back();
      for (const std::string& item : next->links) {
        const LinkOf link = Resolve(item);
        if (link.target && seen.insert(link.target->name).second) {
          targets.insert(link.target->name);
          open.push_back(link.target);
        }
        if (link.library) AddLibrary(*link.library, libraries);
      }
    }
  }
  static void AddLibrary(const OutsideLibrary& library, std::set<std::string>& libraries) {
    if (!libraries.insert(std::string(library.name)).second) return;
    for (const std::string_view brought : library.brings) {
      if (const OutsideLibrary* other = LibraryNamed(brought)) AddLibrary(*other, libraries);
    }
  }

  // What one file read by (or included by a file of) target stands for.
  void Reached(const BuildTarget& target, const std::string& read, const std::string& why,
               std::map<std::string, std::string>& modules, std::map<std::string, std::string>& libraries) {
    if (InBuild(read)) return;
    if (InCheckout(read)) {
      const std::string file = FromRoot(read);
      if (const std::optional<std::string> crossing = Crossing(target.folder, file)) {
        findings_.push_back(target.name + " (" + target.folder + ") reads " + file + why + ", " + *crossing);
      }
      const auto module = byFolder_.find(FolderOf(file));
      if (module == byFolder_.end()) {
        if (LayerOf(file)) findings_.push_back(target.name + " reads " + file + why + ", a header of no module");
      } else if (module->second != &target) {
        modules.emplace(module->second->name, file + why);
      }
      return;
    }
    if (const OutsideLibrary* library = LibraryOfHeader(read, input_.qtIncludeDir)) {
      libraries.emplace(std::string(library->name), read + why);
      return;
    }
    if (input_.runtimeHeaders.contains(read)) return;
    findings_.push_back(target.name + " reads " + read + why + ", a header of no library the structure table knows");
  }

  static std::optional<std::string> Crossing(std::string_view folder, std::string_view file) {
    const std::optional<std::size_t> layer = LayerOf(folder);
    if (!layer) return std::nullopt;
    const std::optional<std::size_t> read = LayerOf(file);
    if (!read) return "which lies outside the library layers";
    if (*read > *layer) return "a header of a layer above " + std::string(kLayers[*layer]);
    return std::nullopt;
  }

  // The includes of the target's own files that no object read.
  void ScannedReads(const BuildTarget& target, const std::set<std::string>& ownReads,
                    std::map<std::string, std::string>& modules, std::map<std::string, std::string>& libraries) {
    const IncludeResolver resolver(input_.build.sourceDir, input_.qtIncludeDir);
    for (const std::string& file : SourcesBelow(input_.build.sourceDir, target.folder, false)) {
      if (ownReads.contains((input_.build.sourceDir / file).lexically_normal().generic_string())) continue;
      for (const SourceInclude& include : IncludesOf(resolver, file)) {
        const std::string why = " (" + file + ":" + std::to_string(include.line) + ")";
        switch (include.resolved.kind) {
          case ResolvedInclude::Kind::Project:
            Reached(target, (input_.build.sourceDir / include.resolved.path).generic_string(), why, modules,
                    libraries);
            break;
          case ResolvedInclude::Kind::Qt:
            libraries.emplace("Qt", include.resolved.path + why);
            break;
          case ResolvedInclude::Kind::Outside:
            if (const OutsideLibrary* library = LibraryOfHeader(include.resolved.path, {})) {
              libraries.emplace(std::string(library->name), include.resolved.path + why);
            }
            break;
          case ResolvedInclude::Kind::Unresolved:
            findings_.push_back(target.name + ": " + file + ":" + std::to_string(include.line) + " includes " +
                                include.resolved.path + ", which names no header");
            break;
        }
      }
    }
  }

  void CheckTarget(const BuildTarget& target) {
    std::map<std::string, std::string> modules;
    std::map<std::string, std::string> libraries;
    const bool layered = LayerOf(target.folder).has_value();
    if (layered) {
      const std::set<std::string> reads = ReadsOfTarget(input_.build, target.name);
      for (const std::string& read : reads) Reached(target, read, "", modules, libraries);
      ScannedReads(target, reads, modules, libraries);
    }
    std::set<std::string> linkedTargets;
    std::set<std::string> linkedLibraries;
    Closure(target, linkedTargets, linkedLibraries);
    std::set<std::string> direct;
    for (const std::string& item : target.links) {
      const LinkOf link = Resolve(item);
      if (link.target) {
        direct.insert(link.target->name);
      } else if (link.library) {
        direct.insert(std::string(link.library->name));
        if (!MayLink(*link.library, target.folder)) {
          findings_.push_back(target.name + " (" + target.folder + ") links " + std::string(link.library->name) +
                              " (" + item + "), which its folder may not use");
        }
      } else if (!link.flag) {
        findings_.push_back(target.name + " links " + item + ", a library the structure table does not know");
      }
    }
    for (const OutsideLibrary& library : OutsideLibraries()) {
      if (!library.reachLimited || MayLink(library, target.folder)) continue;
      const std::string name(library.name);
      if (linkedLibraries.contains(name) || libraries.contains(name)) {
        findings_.push_back(target.name + " (" + target.folder + ") reaches " + name +
                            (libraries.contains(name) ? " through " + libraries[name] : " through its links"));
      }
    }
    for (const ModuleWithout& without : ModulesWithout()) {
      if (without.target != target.name) continue;
      for (const std::string_view library : without.libraries) {
        const std::string name(library);
        if (linkedLibraries.contains(name) || libraries.contains(name)) {
          findings_.push_back(target.name + " reaches " + name + ", a library of a job it does not do");
        }
      }
    }
    if (!layered) return;
    for (const auto& [module, where] : modules) {
      if (!linkedTargets.contains(module)) {
        findings_.push_back(target.name + " reads " + where + " of " + module + " but does not link it");
      }
    }
    for (const auto& [library, where] : libraries) {
      if (LibraryNamed(library)->readsNeedALink && !linkedLibraries.contains(library)) {
        findings_.push_back(target.name + " reads " + where + " of " + library + " but does not link it");
      }
    }
    for (const std::string& link : direct) {
      if (!modules.contains(link) && !libraries.contains(link)) {
        findings_.push_back(target.name + " links " + link + ", which none of its files reads");
      }
    }
  }

  // Files of the layers that no object read and no target's folder holds.
  void CheckUncompiledFiles() {
    const IncludeResolver resolver(input_.build.sourceDir, input_.qtIncludeDir);
    for (const std::string_view layer : kLayers) {
      for (const std::string& file : SourcesBelow(input_.build.sourceDir, layer, true)) {
        if (byFolder_.contains(FolderOf(file))) continue;
        if (compiled_.contains((input_.build.sourceDir / file).lexically_normal().generic_string())) continue;
        for (const SourceInclude& include : IncludesOf(resolver, file)) {
          const std::string where = file + ":" + std::to_string(include.line);
          if (include.resolved.kind == ResolvedInclude::Kind::Unresolved) {
            findings_.push_back(where + " includes " + include.resolved.path + ", which names no header");
          } else if (include.resolved.kind == ResolvedInclude::Kind::Project) {
            if (const std::optional<std::string> crossing = Crossing(file, include.resolved.path)) {
              findings_.push_back(where + " includes " + include.resolved.path + ", " + *crossing);
            }
          }
        }
      }
    }
  }

  void CheckLinkCommand(const std::string& name, const std::vector<std::string>& items) {
    const auto found = byName_.find(name);
    if (found == byName_.end()) return;
    std::set<std::string> linkedTargets;
    std::set<std::string> linkedLibraries;
    Closure(*found->second, linkedTargets, linkedLibraries);
    std::set<std::string> artifacts;
    for (const std::string& linked : linkedTargets) artifacts.insert("lib" + linked + ".");
    for (const std::string& item : items) {
      const std::string file = LinkedFileName(item);
      const std::string fileName = file.substr(file.rfind('/') + 1);
      if (std::any_of(artifacts.begin(), artifacts.end(),
                      [&](const std::string& artifact) { return fileName.starts_with(artifact); })) {
        continue;
      }
      if (const OutsideLibrary* library = LibraryOfFile(file)) {
        if (!linkedLibraries.contains(std::string(library->name))) {
          findings_.push_back("the link of " + name + " names " + item + " (" + std::string(library->name) +
                              "), which none of its links brings");
        }
      } else if (!item.starts_with("-") || item.starts_with("-l")) {
        findings_.push_back("the link of " + name + " names " + item + ", a library the structure table does not know");
      }
    }
  }

  const StructureInput& input_;
  std::map<std::string, const BuildTarget*, std::less<>> byName_;
  std::map<std::string, const BuildTarget*> byFolder_;
  std::set<std::string> compiled_;
  std::vector<std::string> findings_;
};

}  // namespace

std::set<std::string> ReadsOfTarget(const BuildRecord& build, std::string_view target) {
  std::set<std::string> reads;
  for (const CompiledObject& object : build.objects) {
    if (object.target == target) reads.insert(object.reads.begin(), object.reads.end());
  }
  return reads;
}

std::vector<std::string> StructureFindings(const StructureInput& input) {
  std::vector<std::string> findings = Structure(input).Findings();
  std::sort(findings.begin(), findings.end());
  findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
  return findings;
}

}  // namespace ornivel::test
