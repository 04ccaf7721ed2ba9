// Byte packing in both orders: known byte strings and their numbers, bytes
// of 0x80 and more read as unsigned from a char buffer, and every width
// written and read back.
#include "platform/bytes/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ornivel::platform {
namespace {

// Each case holds a value's bytes in big-endian order only; the test builds the little-endian
// bytes by reversing that string, so one string serves both orders.
struct PackCase {
  const char* name;
  std::string bigEndian;
  std::uint64_t value;
};

// Lengths are passed to every string so the zero bytes inside survive; HighBitInEveryByte puts
// 0x80 and higher in every position, which the loads must take as unsigned bytes, not as negative
// chars.
const PackCase kPackCases[] = {
    {"OneByte", std::string("\xFF", 1), 0xFF},
    {"TwoBytes", std::string("\x12\x34", 2), 0x1234},
    {"HighBitInEveryByte", std::string("\x80\xFF\x81\xFE", 4), 0x80FF81FEu},
    {"ZeroBytesInside", std::string("\x00\x01\x00\x00", 4), 0x00010000u},
    {"EightBytes", std::string("\xFE\xDC\xBA\x98\x76\x54\x32\x10", 8), 0xFEDCBA9876543210u},
};

class ByteOrderTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(ByteOrderTest, BothOrdersReadAndWriteTheSameBytes) {
  const PackCase& c = GetParam();
  const std::size_t count = c.bigEndian.size();
  // Reversing gives the other order, e.g. "\x12\x34" becomes "\x34\x12" for 0x1234.
  const std::string littleEndian(c.bigEndian.rbegin(), c.bigEndian.rend());

  EXPECT_EQ(LoadBigEndian(c.bigEndian.data(), count), c.value);
  EXPECT_EQ(LoadLittleEndian(littleEndian.data(), count), c.value);

  // The "head" prefix checks that appending adds after what the string already holds.
  std::string big = "head";
  AppendBigEndian(big, c.value, count);
  EXPECT_EQ(big, "head" + c.bigEndian);
  std::string little;
  AppendLittleEndian(little, c.value, count);
  EXPECT_EQ(little, littleEndian);

  // Eight zeroed bytes fit the widest case; only the first count bytes are compared.
  std::uint8_t stored[8] = {};
  StoreLittleEndian(c.value, stored, count);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), count), littleEndian);
}

INSTANTIATE_TEST_SUITE_P(Widths, ByteOrderTest, ::testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ByteOrder, OnlyTheLowBytesOfAValueAreWritten) {
  std::string out;
  // With a count of 2 only the low bytes 0xCC and 0xDD are written, CC DD big-endian then DD CC
  // little-endian, both appended to the same string.
  AppendBigEndian(out, 0xAABBCCDDu, 2);
  AppendLittleEndian(out, 0xAABBCCDDu, 2);
  EXPECT_EQ(out, std::string("\xCC\xDD\xDD\xCC", 4));
}

TEST(ByteOrder, FieldsAtAPositionOfAText) {
  // The two leading dots shift the fields: the 16-bit read at 2 takes 0x89 then 0x50, high byte
  // first, and the 32-bit read at 3 overlaps it by one byte.
  const std::string bytes("..\x89\x50\x4E\x47\x0D", 7);
  EXPECT_EQ(BigEndian16(bytes, 2), 0x8950u);
  EXPECT_EQ(BigEndian32(bytes, 3), 0x504E470Du);
}

}  // namespace
}  // namespace ornivel::platform
