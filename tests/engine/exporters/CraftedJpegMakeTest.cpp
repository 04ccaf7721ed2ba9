// A whole make, through the real XML exporter, of a source folder that holds
// JPEG files with crafted Exif segments: the make finishes and packs their
// images, and the process lives on (FreeImage's own Exif reader once read
// past these segments and killed it).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/build/Atlas.h"
#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

TEST(CraftedJpegMake, PacksTheImagesWithoutTheirMetadata) {
  ResetMakeState();
  RegisterExporters(exporters());
  test::TempDir dir;
  const char* files[] = {"jpeg-exif-65535-entries.jpg", "jpeg-exif-header-cut-short.jpg"};
  for (const char* file : files) {
    dir.Write(std::string("sprites/") + file, test::ReadTestData(std::string("image/") + file));
  }
  std::filesystem::create_directory(dir.File("out"));
  auto atlas = std::make_shared<TAtlas>();
  atlas->destinationPath = dir.File("out/atlas.xml");
  atlas->sourcePaths = {dir.File("sprites")};
  currentAtlas() = atlas;

  std::string message;
  const bool made = CollectImages(message) && BuildAtlas(message);
  FreeImages();
  ResetMakeState();
  EXPECT_TRUE(made);
  EXPECT_EQ(message, "Success!");

  // Both 16 x 8 images stand in the description, and the page is written.
  const std::string description = platform::ReadWholeFile(dir.File("out/atlas.xml")).value_or("");
  for (const char* name : {"jpeg-exif-65535-entries", "jpeg-exif-header-cut-short"}) {
    EXPECT_NE(description.find(std::string("name=\"") + name + "\""), std::string::npos)
        << name << " in\n" << description;
  }
  EXPECT_EQ(platform::FileType(dir.File("out/atlas_0.png")), platform::PathType::File);
}

}  // namespace
}  // namespace ornivel
