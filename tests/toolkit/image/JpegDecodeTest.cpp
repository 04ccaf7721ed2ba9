// JPEG files through the decode path: every kind that decodes keeps the
// pixels FreeImage gives for the file as it is, crafted metadata never
// reaches FreeImage's metadata readers, and a file of too many scans is
// refused from its markers.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/Golden.h"
#include "tests/toolkit/image/Fixtures.h"
#include "toolkit/image/ImageDecode.h"

namespace ornivel {
namespace {

std::string Fixture(std::string_view name) { return test::ReadTestData("image/" + std::string(name)); }

// Frees a bitmap at the end of a scope.
struct Bitmap {
  explicit Bitmap(FIBITMAP* held) : bitmap(held) {}
  ~Bitmap() {
    if (bitmap) FreeImage_Unload(bitmap);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  FIBITMAP* bitmap;
};

// FreeImage's own decode of the bytes as they are, with no check of ours.
FIBITMAP* LibraryDecode(const std::string& bytes) {
  FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size()));
  FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_JPEG, memory, 0);
  FreeImage_CloseMemory(memory);
  return bitmap;
}

// Success when both bitmaps have one size and depth and the same bytes on
// every row.
::testing::AssertionResult SamePixels(FIBITMAP* actual, FIBITMAP* expected) {
  if (!actual || !expected) return ::testing::AssertionFailure() << "a bitmap is missing";
  const unsigned width = FreeImage_GetWidth(actual);
  const unsigned height = FreeImage_GetHeight(actual);
  const unsigned bpp = FreeImage_GetBPP(actual);
  if (width != FreeImage_GetWidth(expected) || height != FreeImage_GetHeight(expected) ||
      bpp != FreeImage_GetBPP(expected)) {
    return ::testing::AssertionFailure()
           << width << "x" << height << "x" << bpp << " against " << FreeImage_GetWidth(expected)
           << "x" << FreeImage_GetHeight(expected) << "x" << FreeImage_GetBPP(expected);
  }
  const unsigned rowBytes = FreeImage_GetLine(actual);
  for (unsigned y = 0; y < height; ++y) {
    if (std::memcmp(FreeImage_GetScanLine(actual, y), FreeImage_GetScanLine(expected, y), rowBytes) != 0) {
      return ::testing::AssertionFailure() << "row " << y << " from the bottom differs";
    }
  }
  return ::testing::AssertionSuccess();
}

struct KindCase {
  const char* name;
  const char* file;
  unsigned width;
  unsigned height;
  unsigned bpp;
};

class JpegKindTest : public ::testing::TestWithParam<KindCase> {};

// Each kind decodes, at the size and depth FreeImage gives it, to exactly the
// pixels of FreeImage's decode of the whole file. The Exif orientation tag
// (6, turned a quarter clockwise) is not applied: the 16 x 8 image stays
// 16 x 8.
TEST_P(JpegKindTest, KeepsThePixelsOfTheWholeFile) {
  const KindCase& c = GetParam();
  const std::string bytes = Fixture(c.file);
  const Bitmap decoded(DecodeImage(bytes, 0, c.file));
  ASSERT_NE(decoded.bitmap, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(decoded.bitmap), c.width);
  EXPECT_EQ(FreeImage_GetHeight(decoded.bitmap), c.height);
  EXPECT_EQ(FreeImage_GetBPP(decoded.bitmap), c.bpp);
  const Bitmap reference(LibraryDecode(bytes));
  EXPECT_TRUE(SamePixels(decoded.bitmap, reference.bitmap));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegKindTest,
                         ::testing::Values(KindCase{"Baseline", "jpeg-baseline.jpg", 16, 8, 24},
                                           KindCase{"Progressive", "jpeg-progressive.jpg", 16, 8, 24},
                                           KindCase{"ProgressiveBands", "jpeg-progressive-bands.jpg", 16, 8, 8},
                                           KindCase{"Grey", "jpeg-grey.jpg", 16, 8, 8},
                                           KindCase{"Cmyk", "jpeg-cmyk.jpg", 16, 8, 24},
                                           KindCase{"Ycck", "jpeg-ycck.jpg", 16, 8, 24},
                                           KindCase{"Exif", "jpeg-exif.jpg", 16, 8, 24},
                                           KindCase{"ExifOrientation", "jpeg-exif-orientation.jpg", 16, 8, 24}),
                         test::CaseName<KindCase>);

// The crafted files are jpeg-grey.jpg with an APP1 segment put after its
// APP0: one whose Exif directory claims 65,535 entries in a few bytes, one
// whose Exif TIFF header ends after its byte order. FreeImage's Exif reader
// reads past either segment. Without the metadata the image is whole and
// decodes to the grey image's pixels.
TEST(JpegDecodeTest, CraftedExifNeverReachesTheLibrary) {
  const Bitmap grey(DecodeImage(Fixture("jpeg-grey.jpg"), 0, "grey.jpg"));
  for (const char* file : {"jpeg-exif-65535-entries.jpg", "jpeg-exif-header-cut-short.jpg"}) {
    const Bitmap decoded(DecodeImage(Fixture(file), 0, file));
    EXPECT_TRUE(SamePixels(decoded.bitmap, grey.bitmap)) << file;
  }
}

// Every segment that only carries metadata is left out of the bytes the
// decoder gets, wherever it stands; APP0 and APP14 stay, and so does every
// byte of the image's own segments and scans.
TEST(JpegDecodeTest, MetadataSegmentsAreLeftOut) {
  test::ByteWriter file;
  file.u8(0xFF).u8(0xD8);
  file.u8(0xFF).u8(0xE0).be16(4).text("J0");
  for (unsigned marker = 0xE1; marker <= 0xEF; ++marker) {
    file.u8(0xFF).u8(marker).be16(4).text("m").u8(marker);
  }
  file.u8(0xFF).u8(0xFE).be16(5).text("com");
  file.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  file.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  file.u8(0x12).u8(0xFF).u8(0x00);
  file.u8(0xFF).u8(0xFF).u8(0xE1).be16(3).u8(0x77);
  file.u8(0xFF).u8(0xD9).text("trailing");

  test::ByteWriter kept;
  kept.u8(0xFF).u8(0xD8);
  kept.u8(0xFF).u8(0xE0).be16(4).text("J0");
  kept.u8(0xFF).u8(0xEE).be16(4).text("m").u8(0xEE);
  kept.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  kept.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  // The scan's data end at the last of their fill bytes.
  kept.u8(0x12).u8(0xFF).u8(0x00).u8(0xFF);
  kept.u8(0xFF).u8(0xD9);

  const std::optional<JpegStructure> structure = CompleteJpeg(file.bytes());
  ASSERT_TRUE(structure);
  EXPECT_EQ(structure->extent.width, 7);
  EXPECT_EQ(structure->extent.height, 5);
  EXPECT_EQ(structure->scans, 1);
  EXPECT_TRUE(test::SameBytes(structure->withoutMetadata, kept.bytes()));
}

// jpeg-progressive-bands.jpg has three scans, each a first scan of its
// band without successive approximation; its last scan repeated comes to
// the same coefficients again, so a copy of any number of scans is a valid
// file with the fixture's pixels.
std::string WithScans(int scans) {
  const std::string bytes = Fixture("jpeg-progressive-bands.jpg");
  const std::size_t lastScan = bytes.rfind("\xFF\xDA");
  const std::size_t end = bytes.rfind("\xFF\xD9");
  const std::string scan = bytes.substr(lastScan, end - lastScan);
  std::string file = bytes.substr(0, end);
  for (int i = 3; i < scans; ++i) file += scan;
  return file + "\xFF\xD9";
}

TEST(JpegDecodeTest, AFileOfMoreThanAThousandScansIsNoImage) {
  const std::string fixture = Fixture("jpeg-progressive-bands.jpg");
  const Bitmap reference(DecodeImage(fixture, 0, "bands.jpg"));
  ASSERT_NE(reference.bitmap, nullptr);

  const std::string thousand = WithScans(kMaxJpegScans);
  ASSERT_EQ(CompleteJpeg(thousand)->scans, kMaxJpegScans);
  const Bitmap decoded(DecodeImage(thousand, 0, "thousand.jpg"));
  EXPECT_TRUE(SamePixels(decoded.bitmap, reference.bitmap));

  for (const int scans : {kMaxJpegScans + 1, 20000}) {
    const std::string file = WithScans(scans);
    ASSERT_EQ(CompleteJpeg(file)->scans, scans);
    EXPECT_EQ(DecodeImage(file, 0, "many.jpg"), nullptr) << scans << " scans";
  }
}

}  // namespace
}  // namespace ornivel
