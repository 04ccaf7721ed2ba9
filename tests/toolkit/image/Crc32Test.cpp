#include "toolkit/image/Crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"

namespace ornivel {
namespace {

// Bytes of a text as a memory stream.
platform::MemoryStream StreamOf(std::string_view text) {
  return platform::MemoryStream(std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct TextCase {
  const char* name;
  std::string text;
  std::uint32_t expected;
};

class Crc32TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(Crc32TextTest, StringStreamAndFileAgree) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Crc32String(c.text), c.expected);

  for (const std::int64_t bufferSize : {std::int64_t{1}, std::int64_t{3}, std::int64_t{0}, std::int64_t{-5}}) {
    platform::MemoryStream stream = StreamOf(c.text);
    EXPECT_EQ(Crc32Stream(stream, bufferSize), c.expected) << "buffer " << bufferSize;
  }

  test::TempDir dir;
  EXPECT_EQ(Crc32File(dir.Write("data.bin", c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Crc32TextTest,
    ::testing::Values(
        // The register is returned without the final inversion: the bitwise
        // NOT of the standard CRC-32 (0x352441C2 for "abc").
        TextCase{"Abc", "abc", 0xCADBBE3Du}, TextCase{"Digits", "123456789", 0x340BC6D9u},
        TextCase{"Empty", "", 0xFFFFFFFFu},
        // Longer than the eight-byte fold, with a tail.
        TextCase{"Sentence", "The quick brown fox jumps over the lazy dog", ~0x414FA339u},
        // UTF-8 texts are hashed byte by byte.
        TextCase{"Utf8", "\xC3\xA9", ~0x0E048D3Eu}),
    test::CaseName<TextCase>);

TEST(Crc32Test, StreamStartsAtItsPositionAndStaysOpen) {
  platform::MemoryStream stream = StreamOf("xxabc");
  ASSERT_TRUE(stream.Seek(2));
  EXPECT_EQ(Crc32Stream(stream, 2), 0xCADBBE3Du);
  EXPECT_TRUE(stream.Eof());
}

TEST(Crc32Test, UnreadableFileGivesEmptyValue) {
  test::TempDir dir;
  EXPECT_EQ(Crc32File(dir.File("missing.bin")), 0xFFFFFFFFu);
}

TEST(Crc32Test, PixmapHashesPixelBytesRowByRow) {
  // Two pixels of bytes 255, 0, 255, 0 (blue, green, red, alpha).
  auto pixmap = platform::Pixmap::Create(2, 1, platform::PF_BGRA8888);
  ASSERT_TRUE(pixmap);
  pixmap->Fill(0x00FF00FFu);
  const std::string bytes("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8);
  EXPECT_EQ(Crc32Pixmap(*pixmap), Crc32String(bytes));

  auto empty = platform::Pixmap::Create(0, 0, platform::PF_BGRA8888);
  ASSERT_TRUE(empty);
  EXPECT_EQ(Crc32Pixmap(*empty), 0xFFFFFFFFu);
}

TEST(Crc32Test, PixmapSkipsRowPadding) {
  // One byte per pixel, 3 wide: each row is padded to 4 bytes. Only the
  // three pixel bytes of each row count, whatever the padding holds.
  auto pixmap = platform::Pixmap::Create(3, 2, platform::PF_I8);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->pitch(), 4);
  const std::uint8_t values[2][3] = {{1, 2, 3}, {4, 5, 6}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) *pixmap->PixelPtr(x, y) = values[y][x];
    pixmap->data()[y * 4 + 3] = 0xEE;
  }
  EXPECT_EQ(Crc32Pixmap(*pixmap), Crc32String("\x01\x02\x03\x04\x05\x06"));
}

}  // namespace
}  // namespace ornivel
