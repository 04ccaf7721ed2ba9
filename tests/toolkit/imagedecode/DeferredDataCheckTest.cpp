// PNG image data, which the gate walks but leaves to the decode to judge:
// by a table of streams that end whole, short, long, with a bad checksum,
// cut before it or followed by bytes, the gate takes the structure of each,
// and the decode's verdict without pixels and every decode path (whole,
// measured, a rectangle) take exactly the whole ones; the measure's trim is
// that of the whole decode.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/ImageDecode.h"
#include "toolkit/imagedecode/BitmapEdit.h"
#include "toolkit/imagedecode/PngDecode.h"

namespace ornivel {
namespace {

// Filtered rows of an RGBA image (filter byte 0 each) with some content and
// transparent pixels.
std::string Rows(const test::PngHeader& header) {
  std::string rows;
  for (std::uint32_t y = 0; y < header.height; ++y) {
    rows += '\0';
    for (std::uint32_t x = 0; x < header.width; ++x) {
      const bool opaque = x > 2 && y > 1;
      rows += {static_cast<char>(x * 9), static_cast<char>(y * 7), static_cast<char>(x + y),
               static_cast<char>(opaque ? 255 : 0)};
    }
  }
  return rows;
}

constexpr test::PngHeader kHeader{16, 8, 8, 6, 0};

struct DataCase {
  const char* name;
  // The whole file, from the rows of kHeader and their zlib stream.
  std::string (*png)();
  // Whether the data are whole.
  bool whole;
};

std::string Stream() { return test::Deflate(Rows(kHeader)); }
std::string Extra(std::size_t bytes) { return test::Deflate(Rows(kHeader) + std::string(bytes, '\x11')); }

// The whole file with chunks put before its IEND.
std::string WholeWithChunksBeforeEnd(const std::string& chunks) {
  const std::string png = test::BuildPng(kHeader, Stream());
  const std::size_t end = png.size() - 12;
  return png.substr(0, end) + chunks + png.substr(end);
}

const DataCase kCases[] = {
    {"Whole", [] { return test::BuildPng(kHeader, Stream()); }, true},
    {"InOneByteChunks", [] { return test::BuildPng(kHeader, Stream(), 1); }, true},
    {"ExtraWithinMargin", [] { return test::BuildPng(kHeader, Extra(kPngInflateMargin)); }, true},
    {"ExtraPastMargin", [] { return test::BuildPng(kHeader, Extra(kPngInflateMargin + 1)); }, false},
    {"FarTooMuch", [] { return test::BuildPng(kHeader, Extra(100000)); }, false},
    {"ShortOfARow", [] {
       const std::string rows = Rows(kHeader);
       return test::BuildPng(kHeader, test::Deflate(rows.substr(0, rows.size() - 65)));
     }, false},
    {"BadChecksum", [] {
       std::string stream = Stream();
       stream.back() = static_cast<char>(stream.back() ^ 1);
       return test::BuildPng(kHeader, stream);
     }, false},
    {"CutBeforeChecksum", [] {
       const std::string stream = Stream();
       return test::BuildPng(kHeader, stream.substr(0, stream.size() - 4));
     }, false},
    {"ByteAfterStreamEnd", [] { return test::BuildPng(kHeader, Stream() + "x"); }, false},
    {"ChunkAfterStreamEnd", [] { return WholeWithChunksBeforeEnd(test::PngChunk("IDAT", "xyz")); }, false},
    {"ChunkAfterAnotherChunk", [] {
       return WholeWithChunksBeforeEnd(test::PngChunk("gAMA", std::string("\0\1\x86\xA0", 4)) +
                                       test::PngChunk("IDAT", "xyz"));
     }, false},
    {"EmptyChunkAfterStreamEnd", [] { return WholeWithChunksBeforeEnd(test::PngChunk("IDAT", "")); }, true},
    {"InterlacedWhole", [] {
       constexpr test::PngHeader interlaced{16, 8, 8, 6, 1};
       // Adam7 rows of a 16 x 8 RGBA image: 2+2+4+4+8+8+16 pixels in
       // 1+1+1+2+2+4+4 rows, every byte 0x40.
       std::string rows;
       const int passes[7][2] = {{2, 1}, {2, 1}, {4, 1}, {4, 2}, {8, 2}, {8, 4}, {16, 4}};
       for (const auto& pass : passes) {
         for (int y = 0; y < pass[1]; ++y) rows += '\0' + std::string(4 * pass[0], '\x40');
       }
       return test::BuildPng(interlaced, test::Deflate(rows));
     }, true},
};

class DeferredDataCheck : public ::testing::TestWithParam<DataCase> {};

TEST_P(DeferredDataCheck, EveryDecodeTakesExactlyTheWholeData) {
  const DataCase& c = GetParam();
  const std::optional<CheckedImage> checked = CheckImageBytes(c.png());
  ASSERT_TRUE(checked) << "the structure alone is whole";
  EXPECT_EQ(ImageDataWhole(*checked), c.whole);

  const platform::BitmapHandle decoded = DecodeCheckedImage(*checked, 0);
  EXPECT_EQ(decoded != nullptr, c.whole);
  const std::optional<MeasuredContent> measured = MeasureContent(*checked, std::int64_t{1} << 20);
  EXPECT_EQ(measured.has_value(), c.whole);
  EXPECT_EQ(DecodeCheckedRect(*checked, ContentRect{1, 1, 4, 4}) != nullptr, c.whole);
  if (!c.whole) return;
  const platform::BitmapHandle whole = TakeAs32Bits(platform::BitmapHandle(FreeImage_Clone(decoded.get())));
  EXPECT_EQ(measured->trim, TransparentEdges(whole.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeferredDataCheck, ::testing::ValuesIn(kCases), test::CaseName<DataCase>);

TEST(DeferredDataCheck, OtherFormatsAreJudgedByTheirDecodeAlone) {
  const std::optional<CheckedImage> gif = CheckImageBytes(test::EncodeGif(4, 4, {0x102030}));
  ASSERT_TRUE(gif);
  EXPECT_TRUE(ImageDataWhole(*gif));
}

}  // namespace
}  // namespace ornivel
