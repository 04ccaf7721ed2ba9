// A laid-out atlas built by hand for the exporter tests: records placed at
// chosen rectangles in importedImages, a packer with the chosen page size
// and count, and a destination in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/build/Atlas.h"
#include "engine/build/MakeState.h"
#include "engine/packer/CreatePacker.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/support/TempDir.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel::test {

class ExporterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMakeState();
    std::filesystem::create_directory(dir.File("out"));
    atlas.destinationPath = dir.File("out/atlas.xml");
    packer = CreatePacker("maxrects", 64, 64, 3, 0, 3, 1, 0);
    packer->sheetTotal = 1;
  }
  void TearDown() override { ResetMakeState(); }

  // Appends a record trimmed to width x height, cut at (trimX, trimY) from
  // an image of sourceWidth x sourceHeight (0: no trim), bled by the atlas's
  // bleeding and placed at (x, y) on `sheet`; sheet -1 leaves it unplaced.
  // Its image is one opaque colour.
  TImportedImage& AddRecord(const std::string& name, int sheet, int x, int y, int width, int height,
                            int trimX = 0, int trimY = 0, int sourceWidth = 0, int sourceHeight = 0) {
    auto record = std::make_shared<TImportedImage>();
    record->name = name;
    record->X = trimX;
    record->Y = trimY;
    record->Width = width;
    record->Height = height;
    record->Area = width * height;
    record->sourceWidth = sourceWidth ? sourceWidth : width;
    record->sourceHeight = sourceHeight ? sourceHeight : height;
    record->sourceArea = record->sourceWidth * record->sourceHeight;
    if (sheet >= 0) {
      const int bled = 2 * atlas.bleeding;
      record->image = std::make_shared<QuorImageToolKit>();
      record->image->Create(width + bled, height + bled, 40 * sheet, 200, 90, 255);
      QuorPackerRect rect;
      rect.sheet = sheet;
      rect.X = x;
      rect.Y = y;
      rect.width = width + bled;
      rect.Height = height + bled;
      rect.area = rect.width * rect.Height;
      rect.extra = record.get();
      record->rect = rect;
    }
    importedImages().push_back(record);
    return *record;
  }

  std::string Read(const std::string& path) const {
    return platform::ReadWholeFile(path).value_or("<missing " + path + ">");
  }
  bool Exists(const std::string& name) const {
    return platform::FileType(dir.File(name)) != platform::PathType::None;
  }

  TempDir dir;
  TAtlas atlas;
  std::unique_ptr<QuorPacker> packer;
};

}  // namespace ornivel::test
