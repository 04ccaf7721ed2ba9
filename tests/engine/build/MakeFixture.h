// The starting point of the make tests: a cleared make state with one new
// atlas as the current one, writing into a folder "out" of the test's
// temporary folder, and PNG sources written there. Header-only: the build
// and exporter tests both use it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/build/Atlas.h"
#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "tests/engine/build/ImageFixtures.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {

// Clears the make state and makes a new atlas current, its destination
// "out/atlas.xml" inside dir (the folder is made). The test calls
// ResetMakeState when it ends.
inline std::shared_ptr<TAtlas> StartWithNewAtlas(const TempDir& dir) {
  ResetMakeState();
  auto atlas = std::make_shared<TAtlas>();
  std::filesystem::create_directory(dir.File("out"));
  atlas->destinationPath = dir.File("out/atlas.xml");
  currentAtlas() = atlas;
  return atlas;
}

// The real make of the current atlas as "Make This" runs it (collect, then
// build when that succeeded, then let the images go); the message it ends
// with.
inline std::string MakeCurrentAtlas() {
  std::string message;
  if (CollectImages(message)) BuildAtlas(message);
  FreeImages();
  return message;
}

// Writes image as the PNG file name inside dir (folders made on the way);
// its path.
inline std::string WriteSourcePng(const TempDir& dir, const std::string& name, const TestImage& image) {
  const std::string path = WritePngFile(dir.File(name), image);
  EXPECT_FALSE(path.empty()) << name;
  return path;
}

}  // namespace ornivel::test
