// File, memory and embedded streams; byte-order readers; line reading.
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include "platform/embed/EmbeddedFiles.h"
#include "platform/filesystem/FileSystem.h"
#include "tests/support/TempDir.h"

namespace ornivel::platform {
namespace {

// Registered below under tests/hello.txt; the embedded-files test checks that IncbinPtr gives back
// this very array.
const unsigned char kEmbedded[] = {'h', 'i', '\n'};
const EmbeddedFileRegistration kRegistration("tests/hello.txt", kEmbedded, sizeof kEmbedded);

TEST(Stream, EndianReadersReadBothOrdersAndFailWhenShort) {
  MemoryStream stream(std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
  EndianReader little(stream, EndianReader::Order::Little);
  EXPECT_EQ(little.Short(), 0x0201);
  // Both readers share the stream's position, so the big-endian reader starts at offset 2 and Int
  // takes 03 04 05 06 with the first byte highest.
  EndianReader big(stream, EndianReader::Order::Big);
  EXPECT_EQ(big.Int(), 0x03040506u);
  EXPECT_FALSE(stream.Eof());
  EXPECT_EQ(little.Byte(), 0x07);
  EXPECT_TRUE(stream.Eof());
  EXPECT_FALSE(little.failed());
  // A read past the end gives 0 and marks the reader failed.
  EXPECT_EQ(little.Byte(), 0);
  EXPECT_TRUE(little.failed());
  // A seek past the end is allowed: the stream is not at its end, and the
  // next read fails.
  EXPECT_TRUE(stream.Seek(100));
  EXPECT_FALSE(stream.Eof());
  // big's earlier Int succeeded, so this failure comes from reading at offset 100.
  EXPECT_EQ(big.Short(), 0);
  EXPECT_TRUE(big.failed());
}

// Once failed, a reader reads nothing more: a longer read that would fit
// after a shorter one failed still gives zeros, and the position stays.
TEST(Stream, AFailedReaderLeavesTheStreamAlone) {
  MemoryStream stream(std::vector<std::uint8_t>{0x01, 0x02, 0x03});
  EndianReader reader(stream, EndianReader::Order::Big);
  EXPECT_EQ(reader.Short(), 0x0102);
  // One byte is left after the first Short, so the second needs two and fails with 0.
  EXPECT_EQ(reader.Short(), 0);
  ASSERT_TRUE(reader.failed());
  stream.Seek(0);
  std::uint8_t bytes[2] = {0xAA, 0xAA};
  reader.Bytes(bytes, sizeof bytes);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(stream.Pos(), 0);
}

TEST(Stream, ReaderSkipsFailWhereTheStreamCannotMove) {
  MemoryStream stream(std::vector<std::uint8_t>{0x01, 0x02, 0x03});
  EndianReader reader(stream, EndianReader::Order::Little);
  reader.Skip(2);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(reader.Byte(), 0x03);
  // From offset 3 a skip of -10 would land at -7, where the stream cannot go, so the reader fails.
  reader.Skip(-10);
  EXPECT_TRUE(reader.failed());
  std::uint8_t bytes[8] = {};
  stream.Seek(0);
  EXPECT_TRUE(stream.ReadExact(bytes, 1));
  // ReadExact wants every byte: after the first, two remain, fewer than eight, so it gives false.
  EXPECT_FALSE(stream.ReadExact(bytes, sizeof bytes));
}

TEST(Stream, FileStreamsWriteTextWithCrLfAndReadLinesBack) {
  test::TempDir dir;
  std::string path = dir.File("atlas.txt");
  {
    auto out = WriteStream(path);
    ASSERT_TRUE(out);
    out->WriteLine("first");
    out->WriteText("second\nthird\rfourth");
  }
  // WriteLine ends its text with \r\n, while WriteText copies \n and \r as they are.
  EXPECT_EQ(ReadWholeFile(path).value_or(""), "first\r\nsecond\nthird\rfourth");
  auto in = ReadLocalStream(path);
  ASSERT_TRUE(in);
  // Seven bytes for first\r\n plus nineteen for second\nthird\rfourth.
  EXPECT_EQ(in->Size(), 26);
  std::vector<std::string> lines;
  while (!in->Eof()) lines.push_back(in->ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "fourth"}));
  EXPECT_TRUE(in->Seek(2));
  char c = 0;
  EXPECT_EQ(in->Read(&c, 1), 1u);
  EXPECT_EQ(c, 'r');
}

TEST(Stream, WriteStreamEmptiesAnExistingFile) {
  test::TempDir dir;
  std::string path = dir.Write("x.txt", "a long old text");
  // The old text is longer than the new, so only emptying the file on open leaves just "new".
  WriteStream(path)->WriteText("new");
  EXPECT_EQ(ReadWholeFile(path).value_or(""), "new");
}

TEST(Stream, OpenFailuresGiveNothing) {
  test::TempDir dir;
  EXPECT_FALSE(ReadLocalStream(dir.File("missing")));
  EXPECT_FALSE(ReadLocalStream(dir.path()));
  EXPECT_FALSE(ReadLocalStream("incbin::no/such/file"));
  EXPECT_FALSE(WriteStream(dir.path()));
  EXPECT_FALSE(WriteStream(dir.File("missing/x.txt")));
  EXPECT_FALSE(WriteStream(""));
}

TEST(Stream, EmbeddedFilesOpenAsReadOnlyStreams) {
  EXPECT_EQ(IncbinLen("tests/hello.txt"), 3u);
  EXPECT_EQ(IncbinPtr("tests/hello.txt"), kEmbedded);
  EXPECT_EQ(IncbinLen("unknown"), 0u);
  EXPECT_EQ(IncbinPtr("unknown"), nullptr);
  auto in = ReadLocalStream("incbin::tests/hello.txt");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadLine(), "hi");
  EXPECT_TRUE(in->Eof());
  EXPECT_EQ(in->Write("x", 1), 0u);
}

TEST(Stream, MemoryStreamGrowsWhenWritten) {
  MemoryStream stream;
  stream.WriteLine("ab");
  EXPECT_EQ(stream.Size(), 4);
  stream.Seek(1);
  // WriteLine made ab\r\n; from offset 1 the three letters replace b, \r and \n exactly, so the
  // size stays 4.
  stream.WriteText("XYZ");
  EXPECT_EQ(std::string(stream.bytes().begin(), stream.bytes().end()), "aXYZ");
}

}  // namespace
}  // namespace ornivel::platform
