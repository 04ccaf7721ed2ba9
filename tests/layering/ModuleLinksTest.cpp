// A module links exactly the modules and outside libraries its files
// include, so the build says who uses whom. CMake writes every module's
// folder and link list at configure time (module-links.txt in the build
// folder); this test reads the module's own files (those directly in its
// folder), resolves their includes (SourceIncludes.h) and names every
// include without a link and every link without an include.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layering/SourceIncludes.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {
namespace {

// One library target (or the program) and what it links.
struct Module {
  std::string target;
  std::string folder;
  std::set<std::string> links;
};

// Lines of "target TAB folder TAB link link ...".
std::vector<Module> ParseModuleLinks(std::istream& in) {
  std::vector<Module> modules;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Module module;
    std::string links;
    if (!std::getline(fields, module.target, '\t') || !std::getline(fields, module.folder, '\t')) continue;
    std::getline(fields, links);
    std::istringstream each(links);
    for (std::string link; std::getline(each, link, ' ');) {
      if (!link.empty()) module.links.insert(link);
    }
    modules.push_back(std::move(module));
  }
  return modules;
}

// Any Qt target stands for Qt: which of its modules a header belongs to is
// Qt's own business (Qt6::Widgets brings Qt6::Core and Qt6::Gui).
constexpr std::string_view kQt = "Qt";

// The outside libraries by their headers: a header that starts with the
// prefix is the library's. Standard headers that need the threads library
// count as its headers.
struct OutsideLibrary {
  std::string_view target;
  std::vector<std::string_view> headers;
};
const std::vector<OutsideLibrary>& OutsideLibraries() {
  static const std::vector<OutsideLibrary> libraries = {
      {"PkgConfig::ICU", {"unicode/"}},
      {"PkgConfig::PCRE2", {"pcre2.h"}},
      {"CURL::libcurl", {"curl/"}},
      {"FreeImage::FreeImage", {"FreeImage.h"}},
      {"ZLIB::ZLIB", {"zlib.h"}},
      {"LibXml2::LibXml2", {"libxml/"}},
      {"PNG::PNG", {"png.h"}},
      {"JPEG::JPEG", {"jpeglib.h", "jerror.h"}},
      {"GIF::GIF", {"gif_lib.h"}},
      {"Threads::Threads", {"thread", "mutex", "shared_mutex", "condition_variable", "future", "pthread.h"}},
  };
  return libraries;
}

std::optional<std::string> OutsideLibraryOf(const std::string& header) {
  for (const OutsideLibrary& library : OutsideLibraries()) {
    for (const std::string_view prefix : library.headers) {
      const bool whole = !prefix.ends_with('/');
      if (whole ? header == prefix : header.starts_with(prefix)) return std::string(library.target);
    }
  }
  return std::nullopt;
}

// What a link stands for in the comparison: Qt for any Qt target.
std::string LinkName(const std::string& link) { return link.starts_with("Qt6::") ? std::string(kQt) : link; }

bool IsKnownLink(const std::string& link, const std::map<std::string, std::string>& targetOfFolder) {
  if (link == kQt) return true;
  for (const auto& [folder, target] : targetOfFolder) {
    if (target == link) return true;
  }
  return std::any_of(OutsideLibraries().begin(), OutsideLibraries().end(),
                     [&link](const OutsideLibrary& library) { return library.target == link; });
}

// Every include without a link and every link without an include.
std::vector<std::string> LinkMismatches(const IncludeResolver& resolver, const std::vector<Module>& modules) {
  std::map<std::string, std::string> targetOfFolder;
  for (const Module& module : modules) targetOfFolder[module.folder] = module.target;
  std::vector<std::string> mismatches;
  for (const Module& module : modules) {
    // Each link the files need, with the first include that needs it.
    std::map<std::string, std::string> needed;
    for (const std::string& file : SourcesBelow(resolver.root(), module.folder, false)) {
      for (const SourceInclude& include : IncludesOf(resolver, file)) {
        const std::string where = file + ":" + std::to_string(include.line) + ": " + include.text;
        std::optional<std::string> link;
        switch (include.resolved.kind) {
          case ResolvedInclude::Kind::Project: {
            const std::string folder = FolderOf(include.resolved.path);
            if (folder == module.folder) break;
            const auto found = targetOfFolder.find(folder);
            if (found == targetOfFolder.end()) {
              mismatches.push_back(module.target + ": " + where + " is a header of no module");
            } else {
              link = found->second;
            }
            break;
          }
          case ResolvedInclude::Kind::Qt:
            link = std::string(kQt);
            break;
          case ResolvedInclude::Kind::Outside:
            link = OutsideLibraryOf(include.resolved.path);
            break;
        }
        if (link) needed.emplace(*link, where);
      }
    }
    std::set<std::string> linked;
    for (const std::string& link : module.links) linked.insert(LinkName(link));
    for (const auto& [link, where] : needed) {
      if (!linked.contains(link)) mismatches.push_back(module.target + " does not link " + link + ": " + where);
    }
    for (const std::string& link : linked) {
      if (!IsKnownLink(link, targetOfFolder)) {
        mismatches.push_back(module.target + " links " + link + ", a library this test cannot tell by its headers");
      } else if (!needed.contains(link)) {
        mismatches.push_back(module.target + " links " + link + ", which none of its files includes");
      }
    }
  }
  return mismatches;
}

struct LinkCase {
  const char* name;
  // The include line of toolkit/b/B.cpp ("" for none).
  const char* line;
  // What ornivel_b links.
  std::set<std::string> links;
  std::size_t mismatches;
};

class LinkCaseTest : public ::testing::TestWithParam<LinkCase> {};

// Two modules, platform/a (ornivel_a) and toolkit/b (ornivel_b), and
// B.cpp with the case's one include.
TEST_P(LinkCaseTest, NamesEachIncludeWithoutALinkAndEachLinkWithoutAnInclude) {
  const LinkCase& c = GetParam();
  TempDir folder;
  folder.Write("src/platform/a/A.h", "#pragma once\n");
  folder.Write("src/toolkit/b/B.h", "#pragma once\n");
  folder.Write("src/tests/support/T.h", "#pragma once\n");
  folder.Write("src/toolkit/b/B.cpp", std::string(c.line) + "\n");
  folder.Write("qt/QtCore/QString", "#pragma once\n");
  const std::vector<Module> modules = {{"ornivel_a", "platform/a", {}}, {"ornivel_b", "toolkit/b", c.links}};
  const std::vector<std::string> mismatches =
      LinkMismatches(IncludeResolver(folder.File("src"), folder.File("qt")), modules);
  EXPECT_EQ(mismatches.size(), c.mismatches) << ::testing::PrintToString(mismatches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkCaseTest,
    ::testing::Values(
        LinkCase{"IncludeAndLink", "#include \"platform/a/A.h\"", {"ornivel_a"}, 0},
        LinkCase{"IncludeWithoutLink", "#include \"platform/a/A.h\"", {}, 1},
        LinkCase{"RelativeIncludeWithoutLink", "#include \"../../platform/a/A.h\"", {}, 1},
        LinkCase{"LinkWithoutInclude", "", {"ornivel_a"}, 1},
        LinkCase{"OwnFolderNeedsNoLink", "#include \"B.h\"", {}, 0},
        LinkCase{"OwnFolderLinkedToo", "#include \"toolkit/b/B.h\"", {"ornivel_b"}, 1},
        LinkCase{"HeaderOfNoModule", "#include \"tests/support/T.h\"", {}, 1},
        LinkCase{"OutsideLibraryLinked", "#include <curl/curl.h>", {"CURL::libcurl"}, 0},
        LinkCase{"OutsideLibraryWithoutLink", "#include <curl/curl.h>", {}, 1},
        LinkCase{"OutsideLibraryWithoutInclude", "#include <string>", {"PkgConfig::ICU"}, 1},
        LinkCase{"ThreadsByTheirStandardHeader", "#include <mutex>", {"Threads::Threads"}, 0},
        LinkCase{"QtThroughAnyQtTarget", "#include <QString>", {"Qt6::Widgets"}, 0},
        LinkCase{"QtWithoutLink", "#include <QString>", {}, 1},
        LinkCase{"UnknownLibrary", "#include <string>", {"Foo::Foo"}, 1}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

std::vector<Module> BuiltModules() {
  std::ifstream file(ORNIVEL_MODULE_LINKS);
  EXPECT_TRUE(file) << "no module list at " << ORNIVEL_MODULE_LINKS;
  return ParseModuleLinks(file);
}

TEST(ModuleLinks, EveryModuleLinksExactlyWhatItsFilesInclude) {
  const std::vector<Module> modules = BuiltModules();
  ASSERT_FALSE(modules.empty());
  const IncludeResolver resolver(ORNIVEL_SOURCE_DIR, ORNIVEL_QT_INCLUDE_DIR);
  for (const std::string& mismatch : LinkMismatches(resolver, modules)) ADD_FAILURE() << mismatch;
}

// Everything target links, directly or through the modules it links.
std::set<std::string> LinkedThrough(const std::vector<Module>& modules, const std::string& target) {
  std::map<std::string, const Module*> byTarget;
  for (const Module& module : modules) byTarget[module.target] = &module;
  std::set<std::string> reached;
  std::vector<std::string> open = {target};
  while (!open.empty()) {
    const std::string next = open.back();
    open.pop_back();
    const auto found = byTarget.find(next);
    if (found == byTarget.end()) continue;
    for (const std::string& link : found->second->links) {
      if (reached.insert(link).second) open.push_back(link);
    }
  }
  return reached;
}

// The links that say what a module does not use: the packer needs no text,
// pattern, web or image library, and the JSON values read streams, not
// web addresses.
TEST(ModuleLinks, ModulesLinkNoLibraryOfAJobTheyDoNotDo) {
  struct Rule {
    const char* target;
    std::vector<std::string> never;
  };
  const Rule rules[] = {
      {"ornivel_engine_packer", {"PkgConfig::ICU", "PkgConfig::PCRE2", "CURL::libcurl", "FreeImage::FreeImage"}},
      {"ornivel_engine_json", {"CURL::libcurl", "FreeImage::FreeImage"}},
      {"ornivel_platform_stream", {"CURL::libcurl"}},
  };
  const std::vector<Module> modules = BuiltModules();
  for (const Rule& rule : rules) {
    const std::set<std::string> linked = LinkedThrough(modules, rule.target);
    EXPECT_FALSE(linked.empty()) << rule.target << " is not among the modules";
    for (const std::string& library : rule.never) {
      EXPECT_FALSE(linked.contains(library)) << rule.target << " links " << library;
    }
  }
}

}  // namespace
}  // namespace ornivel::test
