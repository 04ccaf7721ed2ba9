/*
 * Writes small hand-built image headers to temporary files and checks what GetImageInfo and the
 * per-format readers report: format, size, colour count, info text and frame count. The builders
 * below lay out BMP, GIF, PNG, JPEG and TGA headers byte by byte with ByteWriter. InfoCases pairs
 * each file with the record it must give, and RejectCases lists files that must give none. Each
 * test writes through a TempDir and starts a LogCapture only after writing, so only lines logged
 * by the call under test are seen. The reject test uses those lines to tell a read error from a
 * plain refusal.
 */
#include "toolkit/imageinfo/ImageInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/text/DebugLog.h"
#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

using test::ByteWriter;

// Collects the debug-log lines written while it lives.
class LogCapture {
 public:
  // Installs its own sink and keeps the one it replaced; the destructor puts that one back, so
  // lines written after the capture ends go to the earlier sink again.
  LogCapture()
      : previous_(platform::SetDebugLogSink([this](std::string_view line) { lines.emplace_back(line); })) {}
  ~LogCapture() { platform::SetDebugLogSink(previous_); }
  std::vector<std::string> lines;

 private:
  platform::DebugLogSink previous_;
};

// ---- Header builders ----

std::string Bmp(std::uint32_t headerSize, std::int32_t width, std::int32_t height, unsigned bits,
                std::uint32_t compression) {
  // Writes the 14-byte file header, with size and reserved fields 0 and pixel offset 54, then the
  // info header. A 12-byte core header holds 16-bit width and height. Any other size gets 32-bit
  // fields through compression, 20 bytes counting the size field, padded with zeros up to
  // headerSize: 40 adds 20 zeros and 124 adds 104.
  ByteWriter w;
  w.text("BM").le32(0).le32(0).le32(54).le32(headerSize);
  if (headerSize == 12) {
    w.le16(width).le16(height).le16(1).le16(bits);
  } else {
    w.le32(static_cast<std::uint32_t>(width)).le32(static_cast<std::uint32_t>(height)).le16(1).le16(bits).le32(compression);
    if (headerSize > 20) w.zeros(headerSize - 20);
  }
  return w.bytes();
}

// Logical screen descriptor after the signature. Bit 0x80 of flags adds a global colour table of 3
// << ((flags & 7) + 1) zero bytes: 0xF7 gives 3 << 8 = 768 bytes for 256 entries, and 0x80 gives 6
// bytes for 2. The writer is returned so callers can append blocks.
ByteWriter GifHeader(unsigned width, unsigned height, unsigned flags) {
  ByteWriter w;
  w.text("GIF89a").le16(width).le16(height).u8(flags).u8(0).u8(0);
  if (flags & 0x80) w.zeros(3u << ((flags & 7) + 1));
  return w;
}

// One image descriptor with a small LZW block.
void AddGifFrame(ByteWriter& w, unsigned width, unsigned height) {
  // A graphic control extension, which the frame count passes over; then an image descriptor with
  // no local table; then LZW minimum code size 2 and one 3-byte data sub-block, ended by a
  // zero-length block.
  w.u8(0x21).u8(0xF9).u8(4).zeros(4).u8(0);
  w.u8(0x2C).le16(0).le16(0).le16(width).le16(height).u8(0);
  w.u8(2).u8(3).zeros(3).u8(0);
}

std::string Png(std::uint32_t width, std::uint32_t height, unsigned depth, unsigned colourType) {
  ByteWriter w;
  // Signature, then an IHDR chunk of declared length 13 holding big-endian width and height, bit
  // depth and colour type. Compression, filter and interlace are 0, and the CRC is written as 0;
  // the expected records are still given with it.
  w.text("\x89PNG\r\n\x1a\n").be32(13).text("IHDR").be32(width).be32(height).u8(depth).u8(colourType);
  w.u8(0).u8(0).u8(0).be32(0);
  return w.bytes();
}

ByteWriter JfifStart(unsigned major, unsigned minor) {
  ByteWriter w;
  // SOI, then an APP0 segment of length 16: the 2 length bytes, "JFIF\0", the two version bytes
  // and 7 zero bytes for the density and thumbnail fields.
  w.u8(0xFF).u8(0xD8).u8(0xFF).u8(0xE0).be16(16).text(std::string("JFIF\0", 5)).u8(major).u8(minor);
  w.zeros(7);
  return w;
}

void AddSegment(ByteWriter& w, unsigned marker, std::size_t dataLength) {
  // The length field counts its own two bytes, so a dataLength of 65 writes a length of 67.
  w.u8(0xFF).u8(marker).be16(static_cast<unsigned>(dataLength + 2)).zeros(dataLength);
}

void AddStartOfFrame(ByteWriter& w, unsigned marker, unsigned width, unsigned height,
                     unsigned precision, unsigned components) {
  // The frame header length is 8 plus 3 per component, so 17 for 3 components. Height is written
  // before width, as JPEG orders them, and the component entries are zeros.
  w.u8(0xFF).u8(marker).be16(8 + 3 * components).u8(precision).be16(height).be16(width).u8(components);
  w.zeros(3 * components);
}

std::string Tga(unsigned colourMapType, unsigned imageType, unsigned mapEntrySize, unsigned width,
                unsigned height, unsigned depth, unsigned descriptor) {
  ByteWriter w;
  // A nonzero colourMapType claims 256 map entries of mapEntrySize bits each; the map and image
  // origin fields are 0.
  w.u8(0).u8(colourMapType).u8(imageType).le16(0).le16(colourMapType ? 256 : 0).u8(mapEntrySize);
  w.le16(0).le16(0).le16(width).le16(height).u8(depth).u8(descriptor);
  return w.bytes();
}

struct InfoCase {
  const char* name;
  std::string fileName;
  std::string bytes;
  std::string format;
  std::int32_t width;
  std::int32_t height;
  std::int32_t colors;
  std::string info;
  std::int32_t frames;
};

std::vector<InfoCase> InfoCases() {
  std::vector<InfoCase> cases;
  // Colours follow from the bit depth: 24 bits gives 2^24 = 16777216, 8 bits 256, 4 bits 16.
  cases.push_back({"Bmp24", "a.bmp", Bmp(40, 7, 5, 24, 0), "bmp", 7, 5, 16777216, "No compression", 1});
  cases.push_back({"Bmp32", "a.bmp", Bmp(40, 7, 5, 32, 0), "bmp", 7, 5, INT32_MIN, "No compression", 1});
  // A negative height is reported as written, not made positive, and compression 1 reads as RLE-8.
  cases.push_back({"BmpTopDown", "a.bmp", Bmp(40, 7, -5, 8, 1), "bmp", 7, -5, 256, "RLE-8 compression", 1});
  cases.push_back({"BmpRle4", "a.bmp", Bmp(40, 3, 3, 4, 2), "bmp", 3, 3, 16, "RLE-4 compression", 1});
  cases.push_back({"BmpUnknownCompression", "a.bmp", Bmp(40, 3, 3, 16, 3), "bmp", 3, 3, 65536,
                   "Unknown compression", 1});
  cases.push_back({"BmpV5Header", "a.bmp", Bmp(124, 640, 480, 32, 0), "bmp", 640, 480, INT32_MIN,
                   "No compression", 1});
  cases.push_back({"BmpCoreHeader", "a.bmp", Bmp(12, 300, 200, 8, 0), "bmp", 300, 200, 256, "No compression", 1});
  // A 16-byte info header: the expected record has width and height 0, yet it still has the 24-bit
  // colour count and the RLE-8 text.
  cases.push_back({"BmpOtherHeaderSize", "a.bmp", ByteWriter().text("BM").zeros(12).le32(16).le16(1).le16(24).le32(1).bytes(),
                   "bmp", 0, 0, 16777216, "RLE-8 compression", 1});

  // Flags 0xF7 give a 768-byte global table and 256 colours. The application and comment
  // extensions that follow are skipped, so only the three image descriptors count as frames.
  ByteWriter threeFrames = GifHeader(320, 200, 0xF7);
  threeFrames.u8(0x21).u8(0xFF).u8(11).text("NETSCAPE2.0").u8(3).u8(1).le16(0).u8(0);
  threeFrames.u8(0x21).u8(0xFE).u8(5).text("hello").u8(0);
  for (int i = 0; i < 3; ++i) AddGifFrame(threeFrames, 320, 200);
  threeFrames.u8(0x3B);
  cases.push_back({"GifThreeFrames", "a.gif", threeFrames.bytes(), "gif", 320, 200, 256, "GIF version 89a", 3});
  ByteWriter localTable = GifHeader(4, 4, 0x00);
  // No global table, but descriptor flags 0x81 add a local table of 3 << 2 = 12 bytes, 4 entries.
  // The record still expects 2 colours.
  localTable.u8(0x2C).le16(0).le16(0).le16(4).le16(4).u8(0x81).zeros(12).u8(2).u8(1).u8(0).u8(0).u8(0x3B);
  cases.push_back({"GifLocalTable", "a.gif", localTable.bytes(), "gif", 4, 4, 2, "GIF version 89a", 1});
  // A trailer straight after the header still gives a record, with frames 0.
  ByteWriter noFrames = GifHeader(10, 20, 0x80);
  noFrames.u8(0x3B);
  cases.push_back({"GifWithoutFrames", "a.gif", noFrames.bytes(), "gif", 10, 20, 2, "GIF version 89a", 0});

  // Version bytes 1 and 2 read as "1.02". The 65-byte table segment is walked over to reach the
  // baseline frame header, and 8-bit precision times 3 components gives 2^24 colours.
  ByteWriter jfif = JfifStart(1, 2);
  AddSegment(jfif, 0xDB, 65);
  AddStartOfFrame(jfif, 0xC0, 640, 480, 8, 3);
  cases.push_back({"JpegJfif", "a.jpg", jfif.bytes(), "jpeg", 640, 480, 16777216, "JFIF version 1.02", 1});
  // With no JFIF APP0 segment, the info text says the file is not fully JFIF-compliant. The two
  // zero bytes between segments do not stop the walk, and the progressive frame marker 0xC2 is
  // read like 0xC0, with 8 × 1 bits giving 256 colours.
  ByteWriter exif;
  exif.u8(0xFF).u8(0xD8);
  AddSegment(exif, 0xE1, 30);
  AddSegment(exif, 0xDB, 10);
  exif.u8(0x00).u8(0x00);
  AddStartOfFrame(exif, 0xC2, 33, 44, 8, 1);
  cases.push_back({"JpegProgressiveNotJfif", "a.jpeg", exif.bytes(), "jpeg", 33, 44, 256,
                   "Not a 100% JFIF-compliant JPEG file", 1});
  // The file ends right after APP0, yet a record is still given, with size and colours 0.
  cases.push_back({"JpegEndsAfterFirstSegment", "a.jpg", JfifStart(1, 1).bytes(), "jpeg", 0, 0, 0,
                   "JFIF version 1.01", 1});
  // The walk reads the first prefix byte before it tests for the end.
  ByteWriter lonePrefix = JfifStart(1, 1);
  lonePrefix.u8(0xFF);
  cases.push_back({"JpegEndsAfterFirstPrefix", "a.jpg", lonePrefix.bytes(), "jpeg", 0, 0, 0,
                   "JFIF version 1.01", 1});
  // A minor version byte of 105 shows as "05", only its last two digits, and marker 0xC1 is also
  // taken as a frame header.
  ByteWriter minor = JfifStart(2, 105);
  AddStartOfFrame(minor, 0xC1, 1, 1, 12, 3);
  cases.push_back({"JpegMinorKeepsTwoDigits", "a.jfif", minor.bytes(), "jpeg", 1, 1, INT32_MIN,
                   "JFIF version 2.05", 1});

  // The colour count comes from the bit depth alone, so RGBA at depth 8 gives 256. The colour type
  // only picks the info text, and type 7 gives the unknown text.
  cases.push_back({"PngGrey8", "a.png", Png(9, 8, 8, 0), "png", 9, 8, 256, "Pixels represented by grayscale values", 1});
  cases.push_back({"PngRgb16", "a.png", Png(9, 8, 16, 2), "png", 9, 8, 65536, "Pixels represented by RGB values", 1});
  cases.push_back({"PngPalette", "a.png", Png(1, 2, 4, 3), "png", 1, 2, 16, "Pixels represented by palette indices", 1});
  cases.push_back({"PngGreyAlpha", "a.png", Png(1, 2, 8, 4), "png", 1, 2, 256,
                   "Pixels represented by grayscale values plus alpha", 1});
  cases.push_back({"PngRgba", "a.png", Png(1, 2, 8, 6), "png", 1, 2, 256, "Pixels represented by RGB values plus alpha", 1});
  cases.push_back({"PngUnknownType", "a.png", Png(1, 2, 8, 7), "png", 1, 2, 256, "Unknown pixel format", 1});

  // Descriptor 8 gives "with alpha mask"; descriptors 0x21 and 1 give "with background mask". A
  // 32-bit RGB image still counts 2^24 colours.
  cases.push_back({"TgaRgb32AlphaMask", "a.tga", Tga(0, 2, 0, 50, 60, 32, 8), "tga", 50, 60, 16777216,
                   "Uncompressed RGB image, with alpha mask", 1});
  // For a colour-mapped image, the 24-bit map entry size, not the 8-bit pixel depth, sets the
  // colour count.
  cases.push_back({"TgaColourMappedUsesEntrySize", "a.tga", Tga(1, 1, 24, 5, 6, 8, 0), "tga", 5, 6,
                   16777216, "Uncompressed color-mapped image, no alpha mask", 1});
  cases.push_back({"TgaRleGreyBackgroundMask", "a.tga", Tga(0, 11, 0, 5, 6, 8, 0x21), "tga", 5, 6, 256,
                   "RLE-compressed grayscale image, with background mask", 1});
  cases.push_back({"TgaUnknownTypeNoSuffix", "a.tga", Tga(0, 77, 0, 5, 6, 16, 3), "tga", 5, 6, 65536,
                   "Unknown image type", 1});
  // Every 16-bit field of eighteen 0x01 bytes reads as 0x0101 = 257. Map type 1 and image type 1
  // make the image colour-mapped, and an entry size of 1 gives 2 colours.
  cases.push_back({"TgaAnyEighteenBytes", "a.tga", std::string(18, '\x01'), "tga", 257, 257, 2,
                   "Uncompressed color-mapped image, with background mask", 1});

  // A PNG named .jpg: the JPEG reader fails, the content tests find it.
  cases.push_back({"PngNamedJpg", "a.jpg", Png(12, 34, 8, 6), "png", 12, 34, 256, "This is really a PNG file!", 1});
  // A name with no reader, or no extension at all, leaves the file to the content tests, and the
  // info text then says which format they found.
  cases.push_back({"GifWithOtherName", "a.dat", noFrames.bytes(), "gif", 10, 20, 2, "This is really a GIF file!", 0});
  cases.push_back({"BmpWithoutExtension", "bitmap", Bmp(40, 2, 3, 24, 0), "bmp", 2, 3, 16777216,
                   "This is really a BMP file!", 1});
  // The PNG reader refuses JPEG bytes, and the content test finds the JPEG with its full frame
  // header.
  cases.push_back({"JpegNamedPng", "a.png", jfif.bytes(), "jpeg", 640, 480, 16777216, "This is really a JPEG file!", 1});
  return cases;
}

class ImageInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ImageInfoTest, ReadsHeader) {
  const InfoCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.Write(c.fileName, c.bytes);
  LogCapture log;
  const std::unique_ptr<QuorImageInfo> info = GetImageInfo(path);
  ASSERT_TRUE(info);
  // For a local file, the record keeps the path exactly as given.
  EXPECT_EQ(info->path, path);
  EXPECT_EQ(info->format, c.format);
  EXPECT_EQ(info->width, c.width);
  EXPECT_EQ(info->height, c.height);
  EXPECT_EQ(info->colors, c.colors);
  EXPECT_EQ(info->info, c.info);
  EXPECT_EQ(info->frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageInfoTest, ::testing::ValuesIn(InfoCases()),
                         test::CaseName<InfoCase>);

struct RejectCase {
  const char* name;
  std::string fileName;
  std::string bytes;
  bool logsReadError;
};

// logsReadError marks files a reader starts on and then runs out of bytes. A file no reader or
// content test takes, or one stopped by a wrong byte, gives no record and no such line.
std::vector<RejectCase> RejectCases() {
  std::vector<RejectCase> cases;
  // The signature plus two bytes, short of the IHDR fields.
  cases.push_back({"ShortPng", "a.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), true});
  // One byte short of the 18-byte TGA header.
  cases.push_back({"ShortTga", "a.tga", std::string(17, '\x01'), true});
  cases.push_back({"TextFile", "notes.txt", "just some words in a file\n", false});
  cases.push_back({"EmptyPng", "a.png", "", true});
  ByteWriter pastEnd = GifHeader(4, 4, 0);
  // The comment extension claims a 200-byte sub-block, but only 3 bytes follow.
  pastEnd.u8(0x21).u8(0xFE).u8(200).text("cut");
  cases.push_back({"GifSubBlockPastEnd", "a.gif", pastEnd.bytes(), true});
  ByteWriter cutFrame = GifHeader(4, 4, 0);
  cutFrame.u8(0x2C).le16(0);
  cases.push_back({"GifCutInDescriptor", "a.gif", cutFrame.bytes(), true});
  // Flags 0x87 promise 768 table bytes; cutting the file at 100 bytes leaves 87 of them after the
  // 13-byte header.
  ByteWriter cutGlobalTable = GifHeader(4, 4, 0x87);
  cases.push_back({"GifCutInGlobalTable", "a.gif", cutGlobalTable.bytes().substr(0, 100), true});
  ByteWriter cutLocalTable = GifHeader(4, 4, 0);
  // Flags 0x81 promise 12 local table bytes, but only 5 are written.
  cutLocalTable.u8(0x2C).le16(0).le16(0).le16(4).le16(4).u8(0x81).zeros(5);
  cases.push_back({"GifCutInLocalTable", "a.gif", cutLocalTable.bytes(), true});
  // Keeps 16 of the 20 bytes of SOI and APP0.
  cases.push_back({"JpegCutInFirstSegment", "a.jpg", JfifStart(1, 1).bytes().substr(0, 16), true});
  ByteWriter cutSegment = JfifStart(1, 1);
  AddSegment(cutSegment, 0xDB, 65);
  // Drops the last 20 of the 65 table bytes.
  cases.push_back({"JpegCutInLaterSegment", "a.jpg", cutSegment.bytes().substr(0, cutSegment.bytes().size() - 20), true});
  ByteWriter badPrefix = JfifStart(1, 1);
  // 0x12 stands where the 0xFF prefix of the next marker belongs.
  badPrefix.u8(0x12).u8(0xC0).zeros(20);
  cases.push_back({"JpegBadMarkerPrefix", "a.jpg", badPrefix.bytes(), false});
  cases.push_back({"GifVersionUnknown", "a.dat", ByteWriter().text("GIF90a").zeros(20).bytes(), false});
  return cases;
}

class ImageInfoRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ImageInfoRejectTest, GivesNone) {
  const RejectCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.Write(c.fileName, c.bytes);
  LogCapture log;
  EXPECT_FALSE(GetImageInfo(path));
  // Only the exact line "Read error in " followed by the path counts; other log lines are ignored.
  const bool logged = std::find(log.lines.begin(), log.lines.end(), "Read error in " + path) != log.lines.end();
  EXPECT_EQ(logged, c.logsReadError);
}

INSTANTIATE_TEST_SUITE_P(BadFiles, ImageInfoRejectTest, ::testing::ValuesIn(RejectCases()),
                         test::CaseName<RejectCase>);

// A file that cannot be opened is not a read error: both readers give none, the content test gives
// 0, and nothing is logged.
TEST(ImageInfoTest, MissingFileGivesNoneWithoutLog) {
  test::TempDir dir;
  LogCapture log;
  EXPECT_FALSE(GetImageInfo(dir.File("missing.png")));
  EXPECT_FALSE(ReadTgaInfo(dir.File("missing.tga")));
  EXPECT_EQ(IsPngFile(dir.File("missing.png")), 0);
  EXPECT_TRUE(log.lines.empty());
}

// Readers called directly refuse a file of another format and accept their own; colour type 6
// gives the same text as in the table.
TEST(ImageInfoTest, ReadersRefuseOtherSignatures) {
  test::TempDir dir;
  const std::string png = dir.Write("a.png", Png(3, 4, 8, 6));
  const std::string bmp = dir.Write("a.bmp", Bmp(40, 3, 4, 24, 0));
  EXPECT_FALSE(ReadBmpInfo(png));
  EXPECT_FALSE(ReadGifInfo(png));
  EXPECT_FALSE(ReadJpegInfo(png));
  EXPECT_FALSE(ReadPngInfo(bmp));
  ASSERT_TRUE(ReadPngInfo(png));
  EXPECT_EQ(ReadPngInfo(png)->info, "Pixels represented by RGB values plus alpha");
}

TEST(ImageInfoTest, ContentTests) {
  test::TempDir dir;
  ByteWriter jfif = JfifStart(1, 2);
  AddSegment(jfif, 0xDB, 65);
  // SOI, APP0 and a table segment with no frame header are enough for the JPEG content test.
  const std::string jpeg = dir.Write("j.bin", jfif.bytes());
  const std::string png = dir.Write("p.bin", Png(3, 4, 8, 6));
  const std::string bmp = dir.Write("b.bin", Bmp(40, 3, 4, 24, 0));
  const std::string bmpV4 = dir.Write("b4.bin", Bmp(108, 3, 4, 24, 0));
  const std::string bmpCore = dir.Write("b12.bin", Bmp(12, 3, 4, 24, 0));
  const std::string bmpOther = dir.Write("b16.bin", Bmp(16, 3, 4, 24, 0));
  const std::string gif87 = dir.Write("g.bin", ByteWriter().text("GIF87a").zeros(7).bytes());
  const std::string gif90 = dir.Write("g90.bin", ByteWriter().text("GIF90a").zeros(7).bytes());

  EXPECT_EQ(IsJpegFile(jpeg), 1);
  EXPECT_EQ(IsJpegFile(png), 0);
  EXPECT_EQ(IsPngFile(png), 1);
  EXPECT_EQ(IsPngFile(bmp), 0);
  EXPECT_EQ(IsBmpFile(bmp), 1);
  // The test takes only the 40-byte info header; the reader reads others.
  EXPECT_EQ(IsBmpFile(bmpV4), 0);
  EXPECT_EQ(IsBmpFile(bmpCore), 0);
  EXPECT_EQ(IsBmpFile(bmpOther), 0);
  EXPECT_EQ(IsBmpFile(gif87), 0);
  // The 13-byte GIF87a file passes the GIF test, but the unknown version GIF90a does not.
  EXPECT_EQ(IsGifFile(gif87), 1);
  EXPECT_EQ(IsGifFile(gif90), 0);
}

TEST(ImageInfoTest, TgaContentTest) {
  test::TempDir dir;
  const std::string rgb = Tga(0, 2, 0, 5, 6, 24, 0);
  const std::string upper = dir.Write("x.TGA", rgb);
  const std::string renamed = dir.Write("x.TGA.bak", rgb);
  // Flag 1 makes the test require a .tga ending in any letter case. Flag 0 drops the name check,
  // so the .bak copy passes on its content alone.
  EXPECT_EQ(IsTgaFile(upper, 1), 1);
  EXPECT_EQ(IsTgaFile(renamed, 1), 0);
  EXPECT_EQ(IsTgaFile(renamed, 0), 1);
  // A colour map entry size decides when the pixel depth is 0; a width or
  // height of 0 stops the reading before the depth.
  EXPECT_EQ(IsTgaFile(dir.Write("m.tga", Tga(1, 1, 16, 5, 6, 0, 0)), 1), 1);
  EXPECT_EQ(IsTgaFile(dir.Write("d.tga", Tga(0, 2, 0, 5, 6, 12, 0)), 1), 0);
  EXPECT_EQ(IsTgaFile(dir.Write("w.tga", Tga(0, 2, 7, 0, 6, 24, 0)), 1), 0);
}

}  // namespace
}  // namespace ornivel
