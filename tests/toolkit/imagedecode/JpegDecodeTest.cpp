// JPEG files through the gate and the decode: every kind that decodes keeps
// the pixels FreeImage gives for the file as it is, metadata and thumbnails
// never reach FreeImage's readers, the frame decoded is the one frame
// checked, and the work a file asks for is bounded before it starts.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/CraftedImages.h"
#include "tests/support/Golden.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagegate/JpegReader.h"

namespace ornivel {
namespace {

using platform::BitmapHandle;

std::string Fixture(std::string_view name) { return test::ReadTestData("image/" + std::string(name)); }

// A JFIF APP0 with a 2 x 1 RGB thumbnail after its fields.
std::string JfifWithThumbnail() {
  test::ByteWriter body;
  body.text(std::string_view("JFIF\0", 5)).u8(1).u8(2).u8(1).be16(72).be16(72).u8(2).u8(1);
  body.text("\x10\x20\x30\x40\x50\x60");
  return crafted::JpegSegment(0xE0, body.bytes());
}

// The JPEG with the colour transform of its Adobe segment set, or with an
// Adobe segment of that transform in place of its first segment (its JFIF
// APP0, which would make the decoder pass over the transform).
std::string WithAdobeTransform(std::string jpeg, char transform) {
  const std::size_t adobe = jpeg.find("Adobe");
  if (adobe != std::string::npos) {
    jpeg[adobe + 11] = transform;
    return jpeg;
  }
  const std::size_t firstEnd = 4 + (static_cast<std::uint8_t>(jpeg[4]) << 8 | static_cast<std::uint8_t>(jpeg[5]));
  return jpeg.substr(0, 2) + crafted::JpegSegment(0xEE, std::string("Adobe\0\x64\0\0\0\0", 11) + transform) +
         jpeg.substr(firstEnd);
}

// A JFIF APP0 of version 0.01, which the decoder warns of.
std::string JfifOfUnknownVersion() {
  test::ByteWriter body;
  body.text(std::string_view("JFIF\0", 5)).u8(0).u8(1).u8(0).be16(1).be16(1).u8(0).u8(0);
  return crafted::JpegSegment(0xE0, body.bytes());
}

struct KindCase {
  const char* name;
  std::string (*file)();
  unsigned width;
  unsigned height;
  unsigned bpp;
};

class JpegKindTest : public ::testing::TestWithParam<KindCase> {};

// Each kind decodes, at the size and depth its reader states, to exactly
// the pixels of FreeImage's decode of the whole file. The Exif orientation
// tag (6, turned a quarter clockwise) is not applied: the 16 x 8 image stays
// 16 x 8.
TEST_P(JpegKindTest, KeepsThePixelsOfTheWholeFile) {
  const KindCase& c = GetParam();
  const std::string bytes = c.file();
  const std::optional<CheckedImage> checked = CheckImageBytes(bytes);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->extent.width, c.width);
  EXPECT_EQ(checked->extent.height, c.height);
  EXPECT_EQ(checked->bitsPerPixel, static_cast<int>(c.bpp));
  const BitmapHandle decoded = DecodeCheckedImage(*checked, 0);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(decoded.get()), c.width);
  EXPECT_EQ(FreeImage_GetHeight(decoded.get()), c.height);
  EXPECT_EQ(FreeImage_GetBPP(decoded.get()), c.bpp);
  EXPECT_TRUE(test::SamePixels(decoded, test::LibraryDecode(bytes)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JpegKindTest,
    ::testing::Values(
        KindCase{"Baseline", [] { return Fixture("jpeg-baseline.jpg"); }, 16, 8, 24},
        KindCase{"Progressive", [] { return Fixture("jpeg-progressive.jpg"); }, 16, 8, 24},
        KindCase{"ProgressiveBands", [] { return Fixture("jpeg-progressive-bands.jpg"); }, 16, 8, 8},
        KindCase{"Grey", [] { return Fixture("jpeg-grey.jpg"); }, 16, 8, 8},
        KindCase{"Cmyk", [] { return Fixture("jpeg-cmyk.jpg"); }, 16, 8, 24},
        KindCase{"Ycck", [] { return Fixture("jpeg-ycck.jpg"); }, 16, 8, 24},
        KindCase{"Exif", [] { return Fixture("jpeg-exif.jpg"); }, 16, 8, 24},
        KindCase{"ExifOrientation", [] { return Fixture("jpeg-exif-orientation.jpg"); }, 16, 8, 24},
        KindCase{"JfifOfUnknownVersion",
                 [] { return crafted::WithSegmentAfterFirst(Fixture("jpeg-baseline.jpg"), JfifOfUnknownVersion()); },
                 16, 8, 24},
        // Transforms the decoder does not know for three and four components.
        KindCase{"AdobeTransformUnknownForRgb",
                 [] { return WithAdobeTransform(Fixture("jpeg-baseline.jpg"), '\xFD'); }, 16, 8, 24},
        KindCase{"AdobeTransformUnknownForCmyk", [] { return WithAdobeTransform(Fixture("jpeg-cmyk.jpg"), '\x01'); },
                 16, 8, 24},
        KindCase{"JfifThumbnail", [] { return crafted::WithSegmentAfterFirst(Fixture("jpeg-baseline.jpg"), JfifWithThumbnail()); },
                 16, 8, 24},
        KindCase{"JfxxThumbnail",
                 [] { return crafted::WithSegmentAfterFirst(Fixture("jpeg-baseline.jpg"), crafted::JfxxThumbnail(Fixture("jpeg-grey.jpg"))); },
                 16, 8, 24}),
    test::CaseName<KindCase>);

// The crafted files are jpeg-grey.jpg with an APP1 segment put after its
// APP0: one whose Exif directory claims 65,535 entries in a few bytes, one
// whose Exif TIFF header ends after its byte order. FreeImage's Exif reader
// reads past either segment, and decodes a JFXX thumbnail as a JPEG of its
// own, Exif and frame size included. Without the metadata and thumbnails
// the image is whole and decodes to the grey image's pixels.
TEST(JpegDecodeTest, MetadataAndThumbnailsNeverReachTheLibrary) {
  const BitmapHandle grey = DecodeImage(Fixture("jpeg-grey.jpg"), 0);
  const std::string hugeThumbnail = crafted::WithFrameSize(Fixture("jpeg-grey.jpg"), 40000, 40000);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"Exif of 65,535 entries", Fixture("jpeg-exif-65535-entries.jpg")},
      {"Exif header cut short", Fixture("jpeg-exif-header-cut-short.jpg")},
      {"thumbnail with crafted Exif",
       crafted::WithSegmentAfterFirst(Fixture("jpeg-grey.jpg"), crafted::JfxxThumbnail(Fixture("jpeg-exif-65535-entries.jpg")))},
      {"thumbnail of 40000 x 40000", crafted::WithSegmentAfterFirst(Fixture("jpeg-grey.jpg"), crafted::JfxxThumbnail(hugeThumbnail))},
  };
  for (const auto& c : cases) {
    const std::optional<CheckedImage> checked = CheckImageBytes(c.file);
    ASSERT_TRUE(checked) << c.name;
    EXPECT_EQ(checked->bytes.find("Exif"), std::string::npos) << c.name;
    EXPECT_EQ(checked->bytes.find("JFXX"), std::string::npos) << c.name;
    EXPECT_LT(DecodeImageBytes(*checked), 1 << 20) << c.name;
    EXPECT_TRUE(test::SamePixels(DecodeCheckedImage(*checked, 0), grey)) << c.name;
  }
}

// The copy the decoder gets: every segment that only carries metadata is
// left out wherever it stands, the JFIF segment is rebuilt without its
// thumbnail, the Adobe segment keeps the 12 bytes the decoder reads, and
// every byte of the image's own segments and scans stays.
TEST(JpegDecodeTest, TheCopyHoldsOnlyWhatTheDecoderNeeds) {
  test::ByteWriter file;
  file.u8(0xFF).u8(0xD8);
  file.text(JfifWithThumbnail());
  for (unsigned marker = 0xE1; marker <= 0xED; ++marker) {
    file.u8(0xFF).u8(marker).be16(4).text("m").u8(marker);
  }
  file.text(crafted::JpegSegment(0xEE, std::string_view("Adobe\0\x64\0\0\0\0\1extra", 17)));
  file.u8(0xFF).u8(0xEF).be16(4).text("m").u8(0xEF);
  file.u8(0xFF).u8(0xFE).be16(5).text("com");
  file.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  file.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  file.u8(0x12).u8(0xFF).u8(0x00).u8(0xFF).u8(0xD3).u8(0x34);
  file.u8(0xFF).u8(0xFF).u8(0xE1).be16(3).u8(0x77);
  file.u8(0xFF).u8(0xD9).text("trailing");

  test::ByteWriter kept;
  kept.u8(0xFF).u8(0xD8);
  kept.text(crafted::JpegSegment(0xE0, std::string_view("JFIF\0\1\2\1\0\x48\0\x48\0\0", 14)));
  kept.text(crafted::JpegSegment(0xEE, std::string_view("Adobe\0\x64\0\0\0\0\1", 12)));
  kept.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  kept.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  kept.u8(0x12).u8(0xFF).u8(0x00).u8(0xFF).u8(0xD3).u8(0x34);
  kept.u8(0xFF).u8(0xD9);

  const std::optional<CheckedImage> checked = CheckImageBytes(file.bytes());
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->extent.width, 7);
  EXPECT_EQ(checked->extent.height, 5);
  EXPECT_EQ(checked->scans, 1);
  EXPECT_TRUE(test::SameBytes(checked->bytes, kept.bytes()));
}

// jpeg-progressive-bands.jpg has three scans, each a first scan of its
// band without successive approximation; its last scan repeated comes to
// the same coefficients again, so a copy of any number of scans is a valid
// file with the fixture's pixels.
std::string WithScans(int scans, const std::string& bytes = Fixture("jpeg-progressive-bands.jpg")) {
  const std::size_t lastScan = bytes.rfind("\xFF\xDA");
  const std::size_t end = bytes.rfind("\xFF\xD9");
  const std::string scan = bytes.substr(lastScan, end - lastScan);
  std::string file = bytes.substr(0, end);
  for (int i = 3; i < scans; ++i) file += scan;
  return file + "\xFF\xD9";
}

TEST(JpegDecodeTest, AFileOfMoreThanAThousandScansIsNoImage) {
  const BitmapHandle reference = DecodeImage(Fixture("jpeg-progressive-bands.jpg"), 0);
  ASSERT_NE(reference, nullptr);

  const std::string thousand = WithScans(kMaxJpegScans);
  ASSERT_EQ(CheckImageBytes(thousand)->scans, kMaxJpegScans);
  EXPECT_TRUE(test::SamePixels(DecodeImage(thousand, 0), reference));

  for (const int scans : {kMaxJpegScans + 1, 20000}) {
    EXPECT_FALSE(CheckImageBytes(WithScans(scans))) << scans << " scans";
  }
}

// The work of a decode grows with the scans times the pixels: at 8192 x
// 8192, ten scans pass and a thousand are refused from the markers alone.
// The first scan's data are padded to the bit a block the reader asks of
// them.
TEST(JpegDecodeTest, ScansTimesPixelsAreBounded) {
  std::string large = crafted::WithFrameSize(Fixture("jpeg-progressive-bands.jpg"), 8192, 8192);
  large.insert(crafted::ScanDataEnd(large, large.find("\xFF\xDA")), std::size_t{1024} * 1024 / 8, '\0');
  const std::optional<CheckedImage> ten = CheckImageBytes(WithScans(10, large));
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->scans, 10);
  EXPECT_EQ(ten->extent.width, 8192);
  EXPECT_FALSE(CheckImageBytes(WithScans(33, large)));
  EXPECT_FALSE(CheckImageBytes(WithScans(kMaxJpegScans, large)));
}

// The frame decoded is the frame checked: a second frame header, before or
// after the scan, larger or smaller, makes the file no image.
TEST(JpegDecodeTest, ASecondFrameHeaderIsNoImage) {
  const std::string grey = Fixture("jpeg-grey.jpg");
  const std::size_t frameAt = grey.find("\xFF\xC0");
  ASSERT_NE(frameAt, std::string::npos);
  const std::size_t frameLength = 2 + (static_cast<std::uint8_t>(grey[frameAt + 2]) << 8 |
                                       static_cast<std::uint8_t>(grey[frameAt + 3]));
  const std::string frame = grey.substr(frameAt, frameLength);
  const std::string small = crafted::WithFrameSize(frame, 8, 8);
  const std::string hugeFirst = crafted::WithFrameSize(grey, 65500, 65500);
  const std::size_t end = grey.rfind("\xFF\xD9");
  ASSERT_TRUE(CheckImageBytes(grey));
  for (const std::string& file : {grey.substr(0, end) + small + "\xFF\xD9",
                                  grey.substr(0, frameAt) + small + grey.substr(frameAt),
                                  hugeFirst.substr(0, end) + small + "\xFF\xD9"}) {
    EXPECT_FALSE(CheckImageBytes(file));
    EXPECT_EQ(DecodeImage(file, 0), nullptr);
  }
}

// A JPEG ends at its end of image marker: a long tail after it is never
// taken into the copy.
TEST(JpegDecodeTest, TheCopyEndsAtTheEndOfImage) {
  const std::string grey = Fixture("jpeg-grey.jpg");
  const std::optional<CheckedImage> checked = CheckImageBytes(grey + std::string(1 << 20, '\0'));
  ASSERT_TRUE(checked);
  EXPECT_LE(checked->bytes.size(), grey.size());
  EXPECT_EQ(checked->bytes.substr(checked->bytes.size() - 2), "\xFF\xD9");
}

// A frame of width x height whose components have the sampling factors
// given (horizontal << 4 | vertical), one scan of the components given (by
// their index) and dataBytes bytes of entropy-coded data. The reader walks
// it; no decoder would take it.
std::string FrameWithScan(unsigned width, unsigned height, const std::vector<unsigned>& sampling,
                          const std::vector<unsigned>& scanned, std::size_t dataBytes) {
  test::ByteWriter w;
  w.u8(0xFF).u8(0xD8);
  w.u8(0xFF).u8(0xC0).be16(static_cast<unsigned>(8 + 3 * sampling.size())).u8(8).be16(height).be16(width);
  w.u8(static_cast<unsigned>(sampling.size()));
  for (std::size_t i = 0; i < sampling.size(); ++i) w.u8(static_cast<unsigned>(i + 1)).u8(sampling[i]).u8(0);
  w.u8(0xFF).u8(0xDA).be16(static_cast<unsigned>(6 + 2 * scanned.size())).u8(static_cast<unsigned>(scanned.size()));
  for (const unsigned component : scanned) w.u8(component + 1).u8(0);
  w.u8(0).u8(63).u8(0);
  w.text(std::string(dataBytes, '\x12'));
  w.u8(0xFF).u8(0xD9);
  return w.bytes();
}

// The first scan's data must hold a bit for each 8 x 8 block it codes: an
// interleaved scan codes whole MCUs of each of its components, a scan of
// one component only the blocks over that component's samples. Each case
// gives the fewest bytes that pass.
TEST(JpegDecodeTest, TheFirstScanHoldsABitForEachBlockItCodes) {
  const struct {
    const char* name;
    std::string (*file)(std::size_t dataBytes);
    std::size_t fewestBytes;
  } cases[] = {
      // 8 blocks, then 16.
      {"grey 64 x 8", [](std::size_t n) { return FrameWithScan(64, 8, {0x11}, {0}, n); }, 1},
      {"grey 65 x 8", [](std::size_t n) { return FrameWithScan(65, 8, {0x11}, {0}, n); }, 2},
      // 3 x 3 MCUs of 4 + 1 + 1 blocks: 54 (43 without the padding).
      {"4:2:0 33 x 33, interleaved", [](std::size_t n) { return FrameWithScan(33, 33, {0x22, 0x11, 0x11}, {0, 1, 2}, n); }, 7},
      // 5 x 5 luma blocks (6 x 6 padded to MCUs).
      {"4:2:0 33 x 33, luma alone", [](std::size_t n) { return FrameWithScan(33, 33, {0x22, 0x11, 0x11}, {0}, n); }, 4},
      // 3 x 3 chroma blocks.
      {"4:2:0 33 x 33, chroma alone", [](std::size_t n) { return FrameWithScan(33, 33, {0x22, 0x11, 0x11}, {1}, n); }, 2},
      // 2 x 1 MCUs of 2 + 1 blocks (4:2:2), two components of three.
      {"4:2:2 17 x 8, two components", [](std::size_t n) { return FrameWithScan(17, 8, {0x21, 0x11, 0x11}, {0, 2}, n); }, 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(CheckImageBytes(c.file(c.fewestBytes))) << c.name;
    EXPECT_FALSE(CheckImageBytes(c.file(c.fewestBytes - 1))) << c.name;
  }
}

// Real encoders' files of a few KB whose frame header claims 8192 x 8192:
// their data run out at once, and the reader refuses them from the first
// scan's length. The smallest files an encoder writes pass: 1 x 1 and
// other sizes below a block, baseline, progressive (a first scan of every
// component's DC), grey and CMYK, each decoded as FreeImage decodes it.
TEST(JpegDecodeTest, AFrameFarLargerThanItsDataIsNoImage) {
  for (const char* name : {"cjpeg-baseline.jpg", "cjpeg-progressive.jpg", "imagemagick-ycck.jpg", "jpeg-cmyk.jpg",
                           "jpeg-grey.jpg"}) {
    const std::string file = Fixture(name);
    ASSERT_TRUE(CheckImageBytes(file)) << name;
    EXPECT_FALSE(CheckImageBytes(crafted::WithFrameSize(file, 8192, 8192))) << name;
  }

  std::vector<std::pair<std::string, std::string>> tiny = {{"ImageMagick CMYK 1 x 1", Fixture("imagemagick-cmyk-1x1.jpg")}};
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{17, 17}}) {
    const auto image = test::MakeImage(width, height, [](int x, int y) { return test::Argb(255, 40 * x, 30 * y, 200); });
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    tiny.emplace_back("baseline " + size, test::EncodeJpeg(*image));
    tiny.emplace_back("progressive " + size, test::EncodeJpeg(*image, JPEG_PROGRESSIVE | 90));
    tiny.emplace_back("4:4:4 " + size, test::EncodeJpeg(*image, JPEG_SUBSAMPLING_444 | 90));
    const BitmapHandle grey(FreeImage_ConvertToGreyscale(test::LibraryDecode(tiny.back().second).get()));
    tiny.emplace_back("grey " + size, test::Encode(grey.get(), FIF_JPEG, 90));
  }
  for (const auto& [name, file] : tiny) {
    const std::optional<CheckedImage> checked = CheckImageBytes(file);
    ASSERT_TRUE(checked) << name;
    EXPECT_TRUE(test::SamePixels(DecodeCheckedImage(*checked, 0), test::LibraryDecode(file))) << name;
  }
}

}  // namespace
}  // namespace ornivel
