// Each crafted shape that once slipped past the image checks lies in a
// source folder, alone and beside an ordinary sprite, and is made through
// the real "Make This" with the XML exporter, trimming off and on: what the
// make ends with is what the shape's image (or its absence) gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/exporters/RegisterExporters.h"
#include "tests/engine/build/MakeFixture.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

class CraftedShapeMake : public ::testing::TestWithParam<crafted::Shape> {
 protected:
  void SetUp() override {
    atlas = test::StartWithNewAtlas(dir);
    RegisterExporters(exporters());
    atlas->sourcePaths = {dir.File("src")};
    atlas->size = 4096;
    std::filesystem::create_directory(dir.File("src"));
  }
  void TearDown() override { ResetMakeState(); }

  test::TempDir dir;
  std::shared_ptr<TAtlas> atlas;
};

// With trimming on as well: an image too large for a page is then read for
// its content, a PNG's image data checked by that read.
TEST_P(CraftedShapeMake, EndsAsItsImageGives) {
  const crafted::Shape& shape = GetParam();
  const std::string path = dir.File("src/" + std::string(shape.fileName));
  ASSERT_TRUE(shape.write(path));
  test::WriteSourcePng(dir, "src/sprite.png", test::MakeImage(3, 3, [](int, int) { return test::Argb(255, 1, 2, 3); }));
  for (const int trim : {0, 1}) {
    atlas->trimImages = atlas->trimImagesReal = trim;
    std::string message;
    if (CollectImages(message)) BuildAtlas(message);
    FreeImages();
    const char* outcome = trim && shape.trimmedOutcome ? shape.trimmedOutcome : shape.outcome;
    const std::string expected = *outcome ? std::string(outcome) : "Couldn't open source path '" + path + "'";
    EXPECT_EQ(message, expected) << (trim ? "trimmed" : "untrimmed");
  }
}

// At a size its images fit, a make of the shapes whose data run out before
// their pixels do fails naming the file, as soon as its decode reaches the
// end of the data.
TEST_F(CraftedShapeMake, DataThatRunOutFailTheMakeWhereTheImagesFit) {
  atlas->size = 8192;
  for (const char* name : {"GifFrameWithoutData", "ProgressiveJpegCutShort", "BaselineJpegCutShort",
                           "BaselineJpegClaimingLargeFrame", "ProgressiveJpegClaimingLargeFrame",
                           "CmykJpegClaimingLargeFrame"}) {
    for (const crafted::Shape& shape : crafted::Shapes()) {
      if (std::string(shape.name) != name) continue;
      const std::string path = dir.File("src/" + std::string(shape.fileName));
      ASSERT_TRUE(shape.write(path)) << name;
      std::string message;
      if (CollectImages(message)) BuildAtlas(message);
      FreeImages();
      EXPECT_EQ(message, "Couldn't open source path '" + path + "'") << name;
      std::filesystem::remove(path);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CraftedShapeMake, ::testing::ValuesIn(crafted::Shapes()),
                         [](const ::testing::TestParamInfo<crafted::Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ornivel
