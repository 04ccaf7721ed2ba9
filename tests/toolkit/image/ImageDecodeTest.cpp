/*
 * Checks that whole PNG and JPEG files report the width and height their headers state, that cut
 * or malformed structures report nothing, and that DecodeImage decodes through FreeImage, with
 * formats outside those checks judged only by the size in their header. Each bitmap DecodeImage
 * returns is released with FreeImage_Unload.
 */
#include "toolkit/image/ImageDecode.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include "tests/toolkit/image/Fixtures.h"

namespace ornivel {
namespace {

using test::Argb;

std::shared_ptr<QuorImageToolKit> Gradient(int width, int height) {
  return test::MakeImage(width, height, [](int x, int y) { return Argb(255, x * 3, y * 2, (x + y) % 256); });
}

TEST(ImageDecodeTest, WholeFilesReportTheirHeaderSize) {
  const auto image = Gradient(37, 21);
  const std::optional<ImageExtent> png = CompletePngExtent(test::EncodePng(*image));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 37);
  EXPECT_EQ(png->height, 21);

  // Baseline, progressive and optimised encodings each lay out their segments differently, so the
  // extent check is run on all three.
  for (const int flags : {JPEG_QUALITYNORMAL, JPEG_PROGRESSIVE | JPEG_QUALITYGOOD, JPEG_OPTIMIZE}) {
    const std::string jpeg = test::EncodeJpeg(*image, flags);
    const std::optional<ImageExtent> extent = CompleteJpegExtent(jpeg);
    ASSERT_TRUE(extent) << "flags " << flags;
    EXPECT_EQ(extent->width, 37);
    EXPECT_EQ(extent->height, 21);
    // The last two bytes are the end-of-image marker: without it the file is no longer whole.
    EXPECT_FALSE(CompleteJpegExtent(jpeg.substr(0, jpeg.size() - 2))) << "flags " << flags;

    FIBITMAP* decoded = DecodeImage(jpeg, 0, "gradient.jpg");
    ASSERT_NE(decoded, nullptr) << "flags " << flags;
    EXPECT_EQ(FreeImage_GetWidth(decoded), 37u);
    FreeImage_Unload(decoded);
  }
}

TEST(ImageDecodeTest, RestartMarkersInsideScanData) {
  // A hand-made scan: stuffed 0xFF 0x00, a restart marker and fill bytes
  // before the end marker all belong to the entropy-coded data.
  test::ByteWriter w;
  w.u8(0xFF).u8(0xD8);
  // A baseline frame header stating height 5 and width 7 with a single component.
  w.u8(0xFF).u8(0xC0).be16(11).u8(8).be16(5).be16(7).u8(1).u8(1).u8(0x11).u8(0);
  w.u8(0xFF).u8(0xDA).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  w.u8(0x12).u8(0xFF).u8(0x00).u8(0x34).u8(0xFF).u8(0xD3).u8(0x56).u8(0xFF).u8(0xFF);
  w.u8(0xFF).u8(0xD9);
  const std::optional<ImageExtent> extent = CompleteJpegExtent(w.bytes());
  ASSERT_TRUE(extent);
  EXPECT_EQ(extent->width, 7);
  EXPECT_EQ(extent->height, 5);
  // Dropping three bytes removes one fill byte and the end marker, so the scan never ends.
  EXPECT_FALSE(CompleteJpegExtent(w.bytes().substr(0, w.bytes().size() - 3)));
}

TEST(ImageDecodeTest, MalformedStructuresAreNotWhole) {
  const std::string png = test::EncodePng(*Gradient(4, 4));
  std::string noHeaderFirst = png;
  // Offset 12 is the first chunk's type, which must be the header chunk.
  noHeaderFirst.replace(12, 4, "IHDX");
  EXPECT_FALSE(CompletePngExtent(noHeaderFirst));
  std::string hugeLength = png;
  // Offset 33 is the length of the chunk after the header, raised far past the file's end.
  hugeLength.replace(33, 4, "\xFF\xFF\xFF\xF0");
  EXPECT_FALSE(CompletePngExtent(hugeLength));
  EXPECT_FALSE(CompletePngExtent(""));

  test::ByteWriter shortSegment;
  // A segment length of 1 is shorter than the two bytes of the length field itself.
  shortSegment.u8(0xFF).u8(0xD8).u8(0xFF).u8(0xE0).be16(1).u8(0xFF).u8(0xD9);
  EXPECT_FALSE(CompleteJpegExtent(shortSegment.bytes()));
  test::ByteWriter scanWithoutFrame;
  scanWithoutFrame.u8(0xFF).u8(0xD8).u8(0xFF).u8(0xDA).be16(2).u8(0xFF).u8(0xD9);
  EXPECT_FALSE(CompleteJpegExtent(scanWithoutFrame.bytes()));
}

TEST(ImageDecodeTest, FormatsWithoutHeaderOnlyReadingUseFreeImageHeader) {
  // BMP has no whole-file check of ours: its header size decides.
  const auto image = Gradient(6, 3);
  const std::string bmp = test::Encode(image->Bitmap(), FIF_BMP, 0);

  FIBITMAP* decoded = DecodeImage(bmp, 0, "a.bmp");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(decoded), 6u);
  FreeImage_Unload(decoded);

  std::string wide = bmp;
  wide.replace(18, 4, std::string("\x01\x40\x00\x00", 4));  // width 16385
  EXPECT_EQ(DecodeImage(wide, 0, "wide.bmp"), nullptr);
  // The same valid file with a flag of -1 gives no bitmap.
  EXPECT_EQ(DecodeImage(bmp, -1, "a.bmp"), nullptr);
}

}  // namespace
}  // namespace ornivel
