// Byte streams: files, memory blocks and embedded files behind one interface,
// with little- and big-endian readers and text helpers. A stream is at its end
// when its position equals its size. Nothing here throws: a read that must get
// all its bytes and cannot reports it as a value (ReadExact's false, a
// reader's failed()). A seek may go past the end; the stream is then not at
// its end, and the next read fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel::platform {

class Stream {
 public:
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Up to n bytes into buffer; the count actually read (0 at the end or on
  // failure). Never throws.
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // Writes n bytes; the count written (0 for a read-only stream).
  virtual std::size_t Write(const void* buffer, std::size_t n) = 0;
  virtual std::int64_t Pos() const = 0;
  virtual std::int64_t Size() const = 0;
  // Moves to an absolute position; it may lie past the end (the next read
  // then gets nothing). False when the stream cannot seek.
  virtual bool Seek(std::int64_t position) = 0;
  // Ends the stream's use of its file. False when the system reports that
  // the file could not be closed cleanly (a network file system may report
  // a failed write only here); a stream without a file closes with true.
  virtual bool Close() { return true; }

  bool Eof() const { return Pos() == Size(); }

  // Exactly n bytes: false when the stream gave fewer.
  [[nodiscard]] bool ReadExact(void* buffer, std::size_t n);
  // One line without its line end (LF, CR LF or a lone CR); the text left at
  // the end of the stream counts as a last line.
  std::string ReadLine();
  // The text's bytes, no line end.
  void WriteText(std::string_view text);
  // The text's bytes, then CR LF.
  void WriteLine(std::string_view text);

 protected:
  Stream() = default;
};

// Reads fixed-size numbers in one byte order. The first read that cannot get
// all its bytes makes the reader failed: that read and every later one give
// 0 (Bytes: zeros) without touching the stream, so a walk over a header reads
// on and tests failed() once at its end, or wherever it loops.
class EndianReader {
 public:
  enum class Order { Little, Big };
  EndianReader(Stream& stream, Order order) : stream_(stream), order_(order) {}

  std::uint8_t Byte();
  std::uint16_t Short();
  std::uint32_t Int();
  void Bytes(void* buffer, std::size_t n);
  // Moves the position by k bytes; a move the stream cannot make (before
  // its start, a stream that cannot seek) fails the reader as a short read
  // does. A move past the end is made: the next read fails.
  void Skip(std::int64_t k);
  bool failed() const { return failed_; }
  Stream& stream() { return stream_; }

 private:
  std::uint64_t Number(std::size_t bytes);
  Stream& stream_;
  Order order_;
  bool failed_ = false;
};

// A stream over bytes held in memory; grows when written past its end.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // A read-only view of bytes that outlive the stream (embedded files).
  MemoryStream(const std::uint8_t* data, std::size_t size) : view_(data), viewSize_(size) {}

  std::size_t Read(void* buffer, std::size_t n) override;
  std::size_t Write(const void* buffer, std::size_t n) override;
  std::int64_t Pos() const override { return position_; }
  std::int64_t Size() const override;
  bool Seek(std::int64_t position) override;

  // The bytes written so far (owned streams only).
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  const std::uint8_t* data() const { return view_ ? view_ : bytes_.data(); }
  std::vector<std::uint8_t> bytes_;
  const std::uint8_t* view_ = nullptr;
  std::size_t viewSize_ = 0;
  std::int64_t position_ = 0;
};

// Opens a path on this machine for reading: a file, or "incbin::" + name for
// an embedded file; nothing (nullptr) when it cannot be opened. Web
// addresses ("http::") are platform/http/PathStream.h's ReadStream, so only
// code that reads them links the HTTP library.
std::unique_ptr<Stream> ReadLocalStream(const std::string& path);

// Opens a file for writing, creating it or emptying it; nullptr on failure.
std::unique_ptr<Stream> WriteStream(const std::string& path);

}  // namespace ornivel::platform
