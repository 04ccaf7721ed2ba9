// What a folder holds, name by name with every file's bytes, for tests that
// check a failed write changed nothing (and left no temporary file), or that
// two writes gave the same files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/filesystem/FileSystem.h"

namespace ornivel::test {

// Entry name to bytes; a folder entry holds "<folder>", an unreadable one
// "<unreadable>".
using FolderSnapshot = std::map<std::string, std::string>;

inline FolderSnapshot SnapshotFolder(const std::string& folder) {
  FolderSnapshot snapshot;
  for (const std::string& name : platform::ListFolderSorted(folder).value_or(std::vector<std::string>{})) {
    const std::string path = folder + "/" + name;
    snapshot[name] = platform::FileType(path) == platform::PathType::Folder
                         ? "<folder>"
                         : platform::ReadWholeFile(path).value_or("<unreadable>");
  }
  return snapshot;
}

// Success when both hold the same names with the same bytes; otherwise a
// failure naming every entry that is missing, extra or different.
inline ::testing::AssertionResult SameFolder(const FolderSnapshot& actual, const FolderSnapshot& expected) {
  std::string differences;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      differences += "\n  missing: " + name;
    } else if (found->second != bytes) {
      differences += "\n  changed: " + name + " (" + std::to_string(found->second.size()) + " bytes, expected " +
                     std::to_string(bytes.size()) + ")";
    }
  }
  for (const auto& entry : actual) {
    if (!expected.count(entry.first)) differences += "\n  extra: " + entry.first;
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the folders differ:" << differences;
}

}  // namespace ornivel::test
