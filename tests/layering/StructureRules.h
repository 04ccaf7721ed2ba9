// The rules that keep the tree's structure, checked on what a build did
// (BuildRecord.h):
// - a layer reads only what lies below it: platform < toolkit < engine <
//   app, and nothing of the checkout outside the four layers;
// - a module links exactly what its files reach: every module or library
//   whose header the compiler read for it is among its links (directly or
//   through the modules it links), and every module or library it links
//   directly is reached by a header;
// - every outside library is one the table below knows, and only the
//   folders the table names link it; Qt, GoogleTest and Google Benchmark
//   may not even be reached, through links or headers, from elsewhere, and
//   some modules reach some libraries not at all (ModulesWithout);
// - every item of every link command is one of the build's own libraries
//   or a library of the table that the target's links bring.
// Files of the layers that no object of the build read (headers no source
// includes, sources of targets this build leaves out) are read as text
// instead (SourceIncludes.h); there an outside header of no library in the
// table counts as the system's, as no compiler said where it lies.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layering/BuildRecord.h"

namespace ornivel::test {

// An outside library: how its CMake targets, headers and linked files are
// told, and who may use it.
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
  // The folders (or beginnings of folders) whose targets may link it.
  std::vector<std::string_view> linkedFrom;
  // True when no other folder may reach it at all, through its links or
  // through the headers it reads.
  bool reachLimited = false;
  // The libraries its own headers and links bring with them.
  std::vector<std::string_view> brings;
  // False when reading its headers asks for no link: the standard library
  // reads them itself.
  bool readsNeedALink = true;
};
const std::vector<OutsideLibrary>& OutsideLibraries();

// Modules that do a job without some library at all: neither their links
// nor the headers they read reach it (the packer needs no text, pattern,
// web or image library; the JSON values read streams, not web addresses).
struct ModuleWithout {
  std::string_view target;
  std::vector<std::string_view> libraries;
};
const std::vector<ModuleWithout>& ModulesWithout();

struct StructureInput {
  BuildRecord build;
  // Qt's header folder; empty when unknown (Qt's headers are then told by
  // their "qt6" folder only).
  std::filesystem::path qtIncludeDir;
  // The headers of the compiler and the system: none of them a library.
  std::set<std::string> runtimeHeaders;
};

// The files the compiler read for the objects of target, absolute.
std::set<std::string> ReadsOfTarget(const BuildRecord& build, std::string_view target);

// Every broken rule, one text each, naming the target and the file or link.
std::vector<std::string> StructureFindings(const StructureInput& input);

}  // namespace ornivel::test
