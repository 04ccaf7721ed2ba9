// Image files through the gate: read only as far as their image reaches,
// the copy the library gets, and files opened under exactly the names they
// are given.
#include "toolkit/imagegate/CheckedImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"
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
  // The copy the gate gives the library; none when the file is no image.
  std::function<std::optional<std::string>()> expected;
};

class CheckImageFileCase : public ::testing::TestWithParam<ReadCase> {
 protected:
  test::TempDir dir;
};

TEST_P(CheckImageFileCase, GivesTheBytesItsImageReaches) {
  const std::string path = dir.Write("file.png", GetParam().file());
  const std::optional<CheckedImage> checked = CheckImageFile(path);
  const std::optional<std::string> expected = GetParam().expected();
  ASSERT_EQ(checked.has_value(), expected.has_value());
  if (checked) {
    EXPECT_EQ(checked->bytes, *expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckImageFileCase,
    ::testing::Values(
        // Of a PNG of only the chunks that make its pixels, the copy is the
        // file.
        ReadCase{"WholePng", BuiltPng, BuiltPng},
        ReadCase{"PngBeforeOtherBytes", [] { return BuiltPng() + "trailing bytes of no use"; }, BuiltPng},
        // Whole chunks of another image after the end: a walk to the last
        // end chunk would take them.
        ReadCase{"PngBeforeMoreChunks", [] { return BuiltPng() + SmallPng().substr(8); }, BuiltPng},
        ReadCase{"PngCutInItsData",
                 [] {
                   const std::string png = BuiltPng();
                   return png.substr(0, png.size() - 20);
                 },
                 [] { return std::optional<std::string>(); }},
        ReadCase{"JpegWithTrailingBytes", [] { return SmallJpeg() + "tail"; }, SmallJpeg},
        ReadCase{"GifWithTrailingBytes", [] { return test::EncodeGif(4, 6, {Argb(255, 1, 2, 3)}) + "tail"; },
                 [] { return CheckImageBytes(test::EncodeGif(4, 6, {Argb(255, 1, 2, 3)}))->bytes; }},
        ReadCase{"ShorterThanASignature", [] { return std::string("\x89PN"); },
                 [] { return std::optional<std::string>(); }},
        ReadCase{"Empty", [] { return std::string(); }, [] { return std::optional<std::string>(); }}),
    test::CaseName<ReadCase>);

// A terabyte after the image: more than any process can hold, and no disk
// space, since the file is sparse. Each format's reader stops at its end.
TEST(ImageFileSparseTail, BytesAfterTheImageAreNeverRead) {
  test::TempDir dir;
  const struct {
    const char* name;
    std::string file;
  } cases[] = {{"tail.png", SmallPng()},
               {"tail.jpg", SmallJpeg()},
               {"tail.gif", test::EncodeGif(4, 6, {Argb(255, 1, 2, 3)})}};
  for (const auto& c : cases) {
    const std::string path = dir.Write(c.name, c.file);
    std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
    const std::optional<CheckedImage> checked = CheckImageFile(path);
    ASSERT_TRUE(checked) << c.name;
    EXPECT_LE(checked->bytes.size(), c.file.size()) << c.name;
    QuorImageToolKit image;
    EXPECT_EQ(image.Load(path, 0), 1) << c.name;
  }
  QuorImageToolKit png;
  ASSERT_EQ(png.Load(dir.path() + "/tail.png", 0), 1);
  EXPECT_EQ(png.Width(), 5);
  EXPECT_EQ(test::PixelAt(png, 4, 2), Argb(255, 40, 40, 7));
}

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
