// Real makes through the registered exporters: a new current atlas writing
// into "out" of the test's temporary folder, its one source folder beside
// it, and the make state cleared when the test ends. The make itself is
// tests/engine/build/MakeFixture.h's MakeCurrentAtlas.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/build/Atlas.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/support/TempDir.h"

namespace ornivel::test {

class RealMakeFixture : public ::testing::Test {
 protected:
  // sourceFolder: the source path's name inside the temporary folder.
  explicit RealMakeFixture(std::string sourceFolder) : sourceFolder_(std::move(sourceFolder)) {}

  void SetUp() override {
    atlas = StartWithNewAtlas(dir);
    RegisterExporters(exporters());
    atlas->sourcePaths = {dir.File(sourceFolder_)};
  }
  void TearDown() override { ResetMakeState(); }

 public:
  // Public, so that tables of cases can lay their files through them.
  TempDir dir;
  std::shared_ptr<TAtlas> atlas;

 private:
  std::string sourceFolder_;
};

}  // namespace ornivel::test
