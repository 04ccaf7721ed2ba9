// The rules that keep the tree's structure, checked on what a build did
// (BuildRecord.h), where the compiler read every file: each source in its
// module's objects, each header on its own in its module's header check.
// - every source and header of the layers lies in a module's folder and is
//   compiled: a source by an object of the build, a header on its own;
// - a layer reads only what lies below it: platform < toolkit < engine <
//   app, and nothing of the checkout outside the four layers;
// - a module links exactly what its files reach: every module or library
//   whose header the compiler read for it is among its links (directly or
//   through the modules it links), and every module or library it links
//   directly is reached by a header;
// - every outside library is one the table below knows; only the folders
//   the table names use it, and only those it allows reach it;
// - every link is read whole: each library it names, in a flag too, is one
//   of the build's own or a library of the table that the target's links
//   bring, and a module's link takes objects of the layers' targets only
//   (what the compiler read for those objects counts as the module's).
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layering/BuildRecord.h"

namespace ornivel::test {

// An outside library: how its CMake targets, headers and linked files are
// told, and who may use it. A folder pattern "a/b" is that folder alone,
// "a/b/" that folder and every folder below it, "*" every folder.
struct OutsideLibrary {
  std::string_view name;
  // CMake target names, or their beginnings when they end in "::" or "_".
  std::vector<std::string_view> targets;
  // A header is the library's when its path holds "/" + an entry ending in
  // "/" (a folder of its own), or its file name equals an entry; entries
  // beginning with "c++/" name standard headers of that name.
  std::vector<std::string_view> headers;
  // The beginnings of the file names it links ("libz.", "libQt6").
  std::vector<std::string_view> files;
  // The folders whose targets may use it: link it and read its headers.
  std::vector<std::string_view> usedFrom;
  // Which other folders' targets may reach it, through the modules they
  // link and the headers those modules' headers read: the first pattern
  // that matches the folder decides, a "!" before it forbids; a folder no
  // pattern matches may not.
  std::vector<std::string_view> reachedFrom = {"*"};
  // True when only usedFrom may read its headers, even through another
  // module's headers.
  bool seenOnlyWhereUsed = false;
  // The libraries its own headers and links bring with them.
  std::vector<std::string_view> brings = {};
  // False when reading its headers asks for no link: the standard library
  // reads them itself.
  bool readsNeedALink = true;
};
const std::vector<OutsideLibrary>& OutsideLibraries();

struct StructureInput {
  BuildRecord build;
  // Qt's header folder; empty when unknown (Qt's headers are then told by
  // their "qt6" folder only).
  std::filesystem::path qtIncludeDir;
  // The headers of the compiler and the system: none of them a library.
  std::set<std::string> runtimeHeaders;
};

// True for the suffixes of C and C++ sources (.cpp, .cc, .c ...) and of
// headers (those of ORNIVEL_HEADER_GLOBS in cmake/OrnivelModule.cmake).
bool IsSource(const std::filesystem::path& file);
bool IsHeader(const std::filesystem::path& file);

// Every broken rule, one text each, naming the target and the file or link.
std::vector<std::string> StructureFindings(const StructureInput& input);

}  // namespace ornivel::test
