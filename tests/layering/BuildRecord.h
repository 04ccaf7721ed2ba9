// What one build did, as the build's own records show it: the files the
// compiler read for each object (ninja's dependency log, filled from the
// compiler's -MD output), the targets CMake held at the end of the
// configuration with their link items (structure-targets.txt, written by
// cmake/OrnivelStructure.cmake) and the items of each executable's link
// command (build.ninja). The rules read from them are StructureRules.h.
#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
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
};

// One target as CMake held it: its type (STATIC_LIBRARY, EXECUTABLE, ...),
// its folder from the checkout and its link items as written (targets,
// files, flags, generator expressions).
struct BuildTarget {
  std::string name;
  std::string type;
  std::string folder;
  std::vector<std::string> links;
};

struct BuildRecord {
  std::filesystem::path sourceDir;
  std::filesystem::path buildDir;
  std::vector<CompiledObject> objects;
  std::vector<BuildTarget> targets;
  // Each linked target's link command items (libraries and flags).
  std::map<std::string, std::vector<std::string>> linkCommands;
};

// The output of "ninja -t deps"; relative paths are taken from buildDir.
std::vector<CompiledObject> ParseNinjaDeps(std::istream& in, const std::filesystem::path& buildDir);
std::vector<BuildTarget> ParseStructureTargets(std::istream& in);
// The LINK_LIBRARIES of every link statement of build.ninja, by target.
std::map<std::string, std::vector<std::string>> ParseLinkCommands(std::istream& in);

// The record of the build in buildDir, read with the ninja program given;
// none, with the reason in error, when a part of it cannot be read.
std::optional<BuildRecord> ReadBuildRecord(const std::filesystem::path& sourceDir,
                                           const std::filesystem::path& buildDir, const std::string& ninja,
                                           std::string& error);

}  // namespace ornivel::test
