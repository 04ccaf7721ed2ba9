// What one build did, as the build's own records show it: the files the
// compiler read for each object (ninja's dependency log, filled from the
// compiler's -MD output), the targets CMake held at the end of the
// configuration with their link items and link options
// (structure-targets.txt, written by cmake/OrnivelStructure.cmake) and each
// link of build.ninja read whole: the objects it takes, its flags and its
// libraries. The rules read from them are StructureRules.h.
#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel::test {

// One object file: the target that compiles it and every file the compiler
// read for it, the source first, as absolute normalised paths.
struct CompiledObject {
  std::string target;
  std::string object;
  std::vector<std::string> reads;
  // The log's entry is older than the object: the build ran since.
  bool stale = false;
  // For an object that compiles one header of target's header set on its
  // own (CMake's <target>_verify_interface_header_sets): the header's path
  // from the checkout; empty for any other object.
  std::string header;
};

// One target as CMake held it: its type (STATIC_LIBRARY, EXECUTABLE, ...),
// its folder from the checkout and its link items and link options as
// written (targets, files, flags, LINKER: and SHELL: options, generator
// expressions).
struct BuildTarget {
  std::string name;
  std::string type;
  std::string folder;
  std::vector<std::string> links;
};

// One link (or archive) statement of build.ninja.
struct LinkStatement {
  // The object files it takes, as written (from the build folder).
  std::vector<std::string> objects;
  // Its LINK_FLAGS and LINK_LIBRARIES, item by item.
  std::vector<std::string> items;
};

struct BuildRecord {
  std::filesystem::path sourceDir;
  std::filesystem::path buildDir;
  std::vector<CompiledObject> objects;
  std::vector<BuildTarget> targets;
  // Module folders this configuration leaves out (the Qt layers of a build
  // without them), from the checkout.
  std::vector<std::string> leftOut;
  // Each linked target's statement.
  std::map<std::string, LinkStatement> links;
};

// The target whose object file this is (CMake places them under
// CMakeFiles/<target>.dir/); empty for a file of no target.
std::string TargetOfObject(std::string_view object);

// The output of "ninja -t deps"; relative paths are taken from buildDir.
std::vector<CompiledObject> ParseNinjaDeps(std::istream& in, const std::filesystem::path& buildDir);
// structure-targets.txt: the targets, and the folders left out.
std::vector<BuildTarget> ParseStructureTargets(std::istream& in, std::vector<std::string>& leftOut);
// Every link statement of build.ninja, by target.
std::map<std::string, LinkStatement> ParseLinkStatements(std::istream& in);

// The record of the build in buildDir, read with the ninja program given;
// none, with the reason in error, when a part of it cannot be read.
std::optional<BuildRecord> ReadBuildRecord(const std::filesystem::path& sourceDir,
                                           const std::filesystem::path& buildDir, const std::string& ninja,
                                           std::string& error);

}  // namespace ornivel::test
