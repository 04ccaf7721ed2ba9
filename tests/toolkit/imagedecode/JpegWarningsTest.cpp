// What libjpeg's warnings make of a decode: real encoders' files with one
// edit each. An edit that leaves a marker or a header odd while the data
// are whole gives an image with the pixels FreeImage decodes from the same
// bytes; one that damages or removes pixel data gives no image on any
// decode path. Each case first asks a plain libjpeg decode which warnings
// the bytes raise, so that every case tests the warning its name says.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <jerror.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/CraftedImages.h"
#include "tests/support/Golden.h"
#include "tests/support/ImageTestFiles.h"
#include "toolkit/imagedecode/ImageDecode.h"

namespace ornivel {
namespace {

std::string Fixture(const std::string& name) { return test::ReadTestData("image/" + name); }

// The files of real encoders the edits are made to: cjpeg's baseline,
// progressive and restart-interval files, ImageMagick's YCCK, and the
// other JPEG fixtures (FreeImage's grey, baseline, progressive, a
// progressive file of spectral bands, CMYK and YCCK).
const char* const kSources[] = {
    "cjpeg-baseline.jpg",   "cjpeg-progressive.jpg", "cjpeg-restart.jpg", "imagemagick-ycck.jpg",
    "jpeg-baseline.jpg",    "jpeg-progressive.jpg",  "jpeg-grey.jpg",     "jpeg-progressive-bands.jpg",
    "jpeg-cmyk.jpg",        "jpeg-ycck.jpg",
};

struct PlainDecode {
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  std::set<int> warnings;
};

// The distinct warning codes a plain libjpeg decode of the bytes raises,
// every row read; an error ends the decode with what was raised so far.
std::set<int> LibjpegWarnings(const std::string& bytes) {
  jpeg_decompress_struct jpeg{};
  PlainDecode plain{};
  jpeg.err = jpeg_std_error(&plain.errors);
  plain.errors.error_exit = [](j_common_ptr common) {
    std::longjmp(reinterpret_cast<PlainDecode*>(common->err)->jump, 1);
  };
  plain.errors.emit_message = [](j_common_ptr common, int level) {
    if (level < 0) reinterpret_cast<PlainDecode*>(common->err)->warnings.insert(common->err->msg_code);
  };
  jpeg_create_decompress(&jpeg);
  if (!setjmp(plain.jump)) {
    jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg, TRUE);
    jpeg_start_decompress(&jpeg);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(jpeg.output_width) * jpeg.output_components);
    JSAMPROW rows = row.data();
    while (jpeg.output_scanline < jpeg.output_height) jpeg_read_scanlines(&jpeg, &rows, 1);
    jpeg_finish_decompress(&jpeg);
  }
  jpeg_destroy_decompress(&jpeg);
  return plain.warnings;
}

// Where the marker first found from `from` on stands; npos for none.
std::size_t MarkerAt(const std::string& jpeg, unsigned marker, std::size_t from = 0) {
  const char pair[] = {'\xFF', static_cast<char>(marker), 0};
  return jpeg.find(pair, from);
}

// Where the frame header stands (baseline, extended or progressive).
std::size_t FrameAt(const std::string& jpeg) {
  return std::min({MarkerAt(jpeg, 0xC0), MarkerAt(jpeg, 0xC1), MarkerAt(jpeg, 0xC2)});
}

// Where the entropy-coded data of the scan at scanAt begin: after its
// header.
std::size_t ScanDataBegin(const std::string& jpeg, std::size_t scanAt) {
  return scanAt + 2 + (static_cast<std::uint8_t>(jpeg[scanAt + 2]) << 8 | static_cast<std::uint8_t>(jpeg[scanAt + 3]));
}
using crafted::ScanDataEnd;

using Edit = std::function<std::optional<std::string>(std::string)>;

struct MadeCase {
  const char* name;
  // The edited file; nothing when the edit does not apply to the source.
  Edit edit;
  // The one warning libjpeg raises for it.
  int warning;
};

const MadeCase kMadeCases[] = {
    {"end marker missing", [](std::string jpeg) -> std::optional<std::string> {
       return jpeg.substr(0, jpeg.size() - 2);
     }, JWRN_JPEG_EOF},
    {"a zero byte between two header segments", [](std::string jpeg) -> std::optional<std::string> {
       return jpeg.insert(FrameAt(jpeg), 1, '\0');
     }, JWRN_EXTRANEOUS_DATA},
    // More than the decoder's bit buffer reads ahead as data.
    {"zero bytes after the last scan", [](std::string jpeg) -> std::optional<std::string> {
       return jpeg.insert(jpeg.size() - 2, 16, '\0');
     }, JWRN_EXTRANEOUS_DATA},
    {"spectral end 0 in a sequential scan", [](std::string jpeg) -> std::optional<std::string> {
       if (MarkerAt(jpeg, 0xC2) != std::string::npos) return std::nullopt;
       // Se is the second of the three bytes after the components.
       const std::size_t end = ScanDataBegin(jpeg, MarkerAt(jpeg, 0xDA));
       jpeg[end - 2] = '\0';
       return jpeg;
     }, JWRN_NOT_SEQUENTIAL},
    {"JFIF version 2.01", [](std::string jpeg) -> std::optional<std::string> {
       const std::size_t jfif = jpeg.find(std::string_view("JFIF\0", 5));
       if (jfif == std::string::npos) return std::nullopt;
       jpeg[jfif + 5] = 2;
       return jpeg;
     }, JWRN_JFIF_MAJOR},
    {"Adobe transform unknown", [](std::string jpeg) -> std::optional<std::string> {
       const std::size_t adobe = jpeg.find("Adobe");
       if (adobe == std::string::npos) return std::nullopt;
       // Unknown for three components and for four alike.
       jpeg[adobe + 11] = '\x7F';
       return jpeg;
     }, JWRN_ADOBE_XFORM},
};

TEST(JpegWarningsTest, AMarkerOrHeaderOddityKeepsTheLibrarysPixels) {
  int applied = 0;
  for (const char* source : kSources) {
    const std::string intact = Fixture(source);
    ASSERT_FALSE(intact.empty()) << source;
    ASSERT_TRUE(LibjpegWarnings(intact).empty()) << source;
    for (const MadeCase& c : kMadeCases) {
      const std::optional<std::string> edited = c.edit(intact);
      if (!edited) continue;
      ++applied;
      SCOPED_TRACE(std::string(source) + ", " + c.name);
      EXPECT_EQ(LibjpegWarnings(*edited), std::set<int>{c.warning});
      const std::optional<CheckedImage> checked = CheckImageBytes(*edited);
      ASSERT_TRUE(checked);
      const platform::BitmapHandle decoded = DecodeCheckedImage(*checked, 0);
      ASSERT_NE(decoded, nullptr);
      EXPECT_TRUE(test::SamePixels(decoded, test::LibraryDecode(*edited)));
      EXPECT_TRUE(MeasureTransparentEdges(*checked));
    }
  }
  // Every source takes the first three edits; the others apply to some.
  EXPECT_GE(applied, 3 * static_cast<int>(std::size(kSources)) + 8);
}

struct DamagedCase {
  const char* name;
  const char* source;
  Edit edit;
  // Warnings libjpeg raises for it, the one that tells the damage among
  // them.
  std::set<int> warnings;
};

// The file cut in the middle of the first scan's data.
std::optional<std::string> CutInFirstScan(std::string jpeg) {
  const std::size_t scan = MarkerAt(jpeg, 0xDA);
  return jpeg.substr(0, (ScanDataBegin(jpeg, scan) + ScanDataEnd(jpeg, scan)) / 2);
}

// The second half of the first scan's data taken out, the rest of the file
// kept.
std::optional<std::string> FirstScanShort(std::string jpeg) {
  const std::size_t scan = MarkerAt(jpeg, 0xDA);
  const std::size_t middle = (ScanDataBegin(jpeg, scan) + ScanDataEnd(jpeg, scan)) / 2;
  return jpeg.erase(middle, ScanDataEnd(jpeg, scan) - middle);
}

const DamagedCase kDamagedCases[] = {
    {"data run out", "cjpeg-baseline.jpg", CutInFirstScan, {JWRN_JPEG_EOF, JWRN_HIT_MARKER}},
    {"data run out", "cjpeg-progressive.jpg", CutInFirstScan, {JWRN_JPEG_EOF, JWRN_HIT_MARKER}},
    {"data run out", "imagemagick-ycck.jpg", CutInFirstScan, {JWRN_JPEG_EOF, JWRN_HIT_MARKER}},
    {"data run out", "cjpeg-restart.jpg", CutInFirstScan, {JWRN_JPEG_EOF, JWRN_HIT_MARKER, JWRN_MUST_RESYNC}},
    {"a scan short", "cjpeg-baseline.jpg", FirstScanShort, {JWRN_HIT_MARKER}},
    {"a scan short", "cjpeg-progressive.jpg", FirstScanShort, {JWRN_HIT_MARKER}},
    {"a scan short", "jpeg-cmyk.jpg", FirstScanShort, {JWRN_HIT_MARKER}},
    {"a restart marker wrong", "cjpeg-restart.jpg", [](std::string jpeg) -> std::optional<std::string> {
       jpeg[MarkerAt(jpeg, 0xD1) + 1] = '\xD5';
       return jpeg;
     }, {JWRN_MUST_RESYNC}},
    {"a restart marker missing", "cjpeg-restart.jpg", [](std::string jpeg) -> std::optional<std::string> {
       return jpeg.erase(MarkerAt(jpeg, 0xD0), 2);
     }, {JWRN_EXTRANEOUS_DATA, JWRN_HIT_MARKER, JWRN_MUST_RESYNC}},
    // Bytes within a scan that its restart interval's MCUs do not take.
    {"zero bytes before a restart marker", "cjpeg-restart.jpg", [](std::string jpeg) -> std::optional<std::string> {
       return jpeg.insert(MarkerAt(jpeg, 0xD0), 16, '\0');
     }, {JWRN_EXTRANEOUS_DATA}},
    // The file ends after the data of the last scan but one: every scan
    // read is whole, and libjpeg warns only that the file ended.
    {"the last scan missing", "cjpeg-progressive.jpg", [](std::string jpeg) -> std::optional<std::string> {
       const std::size_t last = jpeg.rfind("\xFF\xDA");
       return jpeg.substr(0, ScanDataEnd(jpeg, jpeg.rfind("\xFF\xDA", last - 1)));
     }, {JWRN_JPEG_EOF}},
};

TEST(JpegWarningsTest, DamagedOrMissingDataGiveNoImage) {
  for (const DamagedCase& c : kDamagedCases) {
    SCOPED_TRACE(std::string(c.source) + ", " + c.name);
    const std::optional<std::string> edited = c.edit(Fixture(c.source));
    ASSERT_TRUE(edited);
    EXPECT_EQ(LibjpegWarnings(*edited), c.warnings);
    // Its structure is whole: the verdict is the decoder's.
    const std::optional<CheckedImage> checked = CheckImageBytes(*edited);
    ASSERT_TRUE(checked);
    EXPECT_EQ(DecodeCheckedImage(*checked, 0), nullptr);
    EXPECT_FALSE(MeasureTransparentEdges(*checked));
    EXPECT_EQ(DecodeCheckedRect(*checked, ContentRect{0, 0, 8, 8}), nullptr);
  }
}

}  // namespace
}  // namespace ornivel
