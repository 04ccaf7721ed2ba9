// Image files read only as far as their image reaches, the sizes their
// headers state before decoding, and files opened under exactly the names
// they are given.
#include "toolkit/image/ImageFileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/toolkit/image/Fixtures.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

using test::Argb;

std::string SmallPng() {
  return test::EncodePng(*test::MakeImage(5, 3, [](int x, int y) { return Argb(255, 10 * x, 20 * y, 7); }));
}

std::string SmallJpeg() {
  return test::EncodeJpeg(*test::MakeImage(16, 8, [](int, int) { return Argb(255, 90, 90, 90); }));
}

// A 1 x 1 PNG of one IDAT chunk: signature, IHDR, IDAT, IEND.
std::string BuiltPng() { return test::BuildPng(test::PngHeader{}, test::Deflate(std::string(5, '\0'))); }

struct ReadCase {
  const char* name;
  // The file's bytes.
  std::function<std::string()> file;
  // The bytes a read gives.
  std::function<std::string()> expected;
};

class ReadImageFile : public ::testing::TestWithParam<ReadCase> {
 protected:
  test::TempDir dir;
};

TEST_P(ReadImageFile, GivesTheBytesItsImageReaches) {
  const std::string path = dir.Write("file.png", GetParam().file());
  EXPECT_EQ(ReadImageFileBytes(path), std::optional<std::string>(GetParam().expected()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadImageFile,
    ::testing::Values(
        ReadCase{"WholePng", SmallPng, SmallPng},
        ReadCase{"PngBeforeOtherBytes", [] { return SmallPng() + "trailing bytes of no use"; }, SmallPng},
        // Whole chunks of another image after the end: a walk to the last
        // end chunk would take them.
        ReadCase{"PngBeforeMoreChunks", [] { return SmallPng() + BuiltPng().substr(8); },
                 SmallPng},
        // The chunk that the rest of the file cannot hold ends the read after
        // its length and type (the signature, IHDR, then IDAT's first 8
        // bytes): the file is no whole PNG whatever follows.
        ReadCase{"PngCutInItsData",
                 [] {
                   const std::string png = BuiltPng();
                   return png.substr(0, png.size() - 20);
                 },
                 [] { return BuiltPng().substr(0, 8 + 25 + 8); }},
        ReadCase{"JpegWithTrailingBytes", [] { return SmallJpeg() + "tail"; },
                 [] { return SmallJpeg() + "tail"; }},
        ReadCase{"ShorterThanASignature", [] { return std::string("\x89PN"); },
                 [] { return std::string("\x89PN"); }},
        ReadCase{"Empty", [] { return std::string(); }, [] { return std::string(); }}),
    test::CaseName<ReadCase>);

TEST(ImageFileSparseTail, BytesAfterTheEndChunkAreNeverRead) {
  // A terabyte after the image: more than any process can hold, and no disk
  // space, since the file is sparse.
  test::TempDir dir;
  const std::string path = dir.Write("tail.png", SmallPng());
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
  EXPECT_EQ(ReadImageFileBytes(path), std::optional<std::string>(SmallPng()));
  QuorImageToolKit image;
  ASSERT_EQ(image.Load(path, 0), 1);
  EXPECT_EQ(image.Width(), 5);
  EXPECT_EQ(test::PixelAt(image, 4, 2), Argb(255, 40, 40, 7));
}

struct ExtentCase {
  const char* name;
  std::function<std::string()> bytes;
  std::optional<ImageExtent> expected;
};

class StatedExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(StatedExtent, IsWhatTheHeaderStates) {
  const std::optional<ImageExtent> extent = StatedImageExtent(GetParam().bytes());
  ASSERT_EQ(extent.has_value(), GetParam().expected.has_value());
  if (!extent) return;
  EXPECT_EQ(extent->width, GetParam().expected->width);
  EXPECT_EQ(extent->height, GetParam().expected->height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatedExtent,
    ::testing::Values(
        ExtentCase{"Png", SmallPng, ImageExtent{5, 3}},
        // Only the header is read: the size is stated before any data.
        ExtentCase{"PngHeaderAlone", [] { return SmallPng().substr(0, 24); }, ImageExtent{5, 3}},
        ExtentCase{"PngCutInItsHeader", [] { return SmallPng().substr(0, 20); }, std::nullopt},
        ExtentCase{"PngStatingMoreThanItHolds",
                   [] { return test::BuildPng(test::PngHeader{70000, 3}, ""); }, ImageExtent{70000, 3}},
        ExtentCase{"Jpeg", SmallJpeg, ImageExtent{16, 8}},
        ExtentCase{"JpegCut", [] { return SmallJpeg().substr(0, 40); }, std::nullopt},
        ExtentCase{"Gif", [] { return test::EncodeGif(4, 6, {Argb(255, 1, 2, 3)}); }, ImageExtent{4, 6}},
        ExtentCase{"Tga", test::TgaHeaderOnly, std::nullopt}),
    test::CaseName<ExtentCase>);

// "\" is an ordinary character of a file name: a file whose name holds one is
// that file, never a path split at it.
TEST(ImageFileNames, AFileIsOpenedUnderItsOwnName) {
  test::TempDir dir;
  const auto red = test::MakeImage(4, 4, [](int, int) { return Argb(255, 255, 0, 0); });
  const auto blue = test::MakeImage(4, 4, [](int, int) { return Argb(255, 0, 0, 255); });
  const std::string own = dir.Write("src/..\\secret\\private.png", test::EncodePng(*red));
  dir.Write("secret/private.png", test::EncodePng(*blue));
  QuorImageToolKit image;
  ASSERT_EQ(image.Load(own, 0), 1);
  EXPECT_EQ(test::PixelAt(image, 0, 0), Argb(255, 255, 0, 0));
  // The record keeps the path normalised.
  EXPECT_EQ(image.path, dir.path().substr(1) + "/src/../secret/private.png");

  const std::string plain = dir.Write("a\\b.png", test::EncodePng(*red));
  ASSERT_EQ(image.Load(plain, 0), 1);
  EXPECT_EQ(test::PixelAt(image, 3, 3), Argb(255, 255, 0, 0));
}

}  // namespace
}  // namespace ornivel
