// Stream helpers, memory streams, file streams and the openers of files and
// embedded files.
#include "platform/stream/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/bytes/ByteOrder.h"
#include "platform/embed/EmbeddedFiles.h"
#include "platform/filesystem/FileSystem.h"

namespace ornivel::platform {
namespace {

// A file opened with POSIX calls. Reads go through a buffer, so line-by-line
// and byte-by-byte reading stays cheap; a write or seek drops the buffer.
class FileStream : public Stream {
 public:
  // Takes ownership of fd and closes it when destroyed.
  explicit FileStream(int fd) : fd_(fd) {}
  ~FileStream() override { Close(); }

  // Serves bytes from the buffer and refills it with one read of up to 64 KiB each time it
  // empties. Asking for 10 bytes with 4 buffered copies 4, refills, then copies 6. At end of file
  // or on an error it returns fewer bytes than asked.
  std::size_t Read(void* buffer, std::size_t n) override {
    if (fd_ < 0) return 0;
    auto* out = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < n) {
      if (bufferNext_ == bufferEnd_ && !Refill()) break;
      std::size_t count = std::min(n - total, bufferEnd_ - bufferNext_);
      std::memcpy(out + total, buffer_ + bufferNext_, count);
      bufferNext_ += count;
      total += count;
    }
    // position_ is where the reader is; the descriptor's offset is ahead of it by the bytes still
    // buffered.
    position_ += static_cast<std::int64_t>(total);
    return total;
  }

  std::size_t Write(const void* buffer, std::size_t n) override {
    // Dropping the read-ahead first makes the write land at the reader's position instead of after
    // the buffered bytes. Partial writes are continued, and EINTR is retried.
    if (fd_ < 0 || !DropReadBuffer()) return 0;
    const auto* in = static_cast<const char*>(buffer);
    std::size_t total = 0;
    while (total < n) {
      ssize_t put = ::write(fd_, in + total, n - total);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      total += static_cast<std::size_t>(put);
    }
    position_ += static_cast<std::int64_t>(total);
    return total;
  }

  std::int64_t Pos() const override { return position_; }

  // Asks fstat on each call, so the result includes earlier writes; 0 when closed or when fstat
  // fails.
  std::int64_t Size() const override {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
    return info.st_size;
  }

  bool Seek(std::int64_t position) override {
    if (fd_ < 0 || position < 0) return false;
    if (::lseek(fd_, position, SEEK_SET) < 0) return false;
    // Buffered bytes belong to the old offset, so they are discarded.
    bufferNext_ = bufferEnd_ = 0;
    position_ = position;
    return true;
  }

  bool Close() override {
    // Closing twice succeeds. After the first close every read and write returns 0.
    if (fd_ < 0) return true;
    // Linux releases the descriptor even when close is interrupted.
    const bool closed = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return closed;
  }

 private:
  // EINTR is retried. At end of file (0) or on an error it returns false with the buffer still
  // empty.
  bool Refill() {
    for (;;) {
      ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bufferNext_ = 0;
      bufferEnd_ = static_cast<std::size_t>(got);
      return true;
    }
  }

  // Puts the file offset back where the reader is before a write.
  bool DropReadBuffer() {
    // With nothing buffered, the descriptor's offset already equals position_.
    if (bufferNext_ == bufferEnd_) return true;
    bufferNext_ = bufferEnd_ = 0;
    return ::lseek(fd_, position_, SEEK_SET) >= 0;
  }

  int fd_;
  std::int64_t position_ = 0;
  char buffer_[65536];
  std::size_t bufferNext_ = 0;
  std::size_t bufferEnd_ = 0;
};

}  // namespace

// True only when all n bytes arrived.
bool Stream::ReadExact(void* buffer, std::size_t n) { return Read(buffer, n) == n; }

// The line end is not included. At the end of the stream it returns what was read, which is ""
// when nothing was left. "ab\r\ncd" gives "ab", then "cd".
std::string Stream::ReadLine() {
  std::string line;
  char c = 0;
  while (Read(&c, 1) == 1) {
    if (c == '\n') return line;
    if (c == '\r') {
      // CR LF counts as one line end; a lone CR ends the line too.
      std::int64_t after = Pos();
      char next = 0;
      if (Read(&next, 1) == 1 && next != '\n') Seek(after);
      return line;
    }
    line += c;
  }
  return line;
}

void Stream::WriteText(std::string_view text) { Write(text.data(), text.size()); }

void Stream::WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void EndianReader::Bytes(void* buffer, std::size_t n) {
  // Failure sticks: after it, the stream is no longer read, and the buffer is zero-filled. Callers
  // can then check once at the end.
  failed_ = failed_ || !stream_.ReadExact(buffer, n);
  if (failed_) std::memset(buffer, 0, n);
}

// The skip is relative to the current position; a failed seek also sets the sticky failure.
void EndianReader::Skip(std::int64_t k) { failed_ = failed_ || !stream_.Seek(stream_.Pos() + k); }

// The buffer holds 8 bytes, so bytes may be at most 8. Bytes 02 01 read as a Short give 0x0102 in
// little-endian order and 0x0201 in big-endian order.
std::uint64_t EndianReader::Number(std::size_t bytes) {
  std::uint8_t buffer[8];
  Bytes(buffer, bytes);
  return order_ == Order::Little ? LoadLittleEndian(buffer, bytes) : LoadBigEndian(buffer, bytes);
}

std::uint8_t EndianReader::Byte() { return static_cast<std::uint8_t>(Number(1)); }
std::uint16_t EndianReader::Short() { return static_cast<std::uint16_t>(Number(2)); }
std::uint32_t EndianReader::Int() { return static_cast<std::uint32_t>(Number(4)); }

std::int64_t MemoryStream::Size() const {
  return static_cast<std::int64_t>(view_ ? viewSize_ : bytes_.size());
}

std::size_t MemoryStream::Read(void* buffer, std::size_t n) {
  std::int64_t size = Size();
  // Seek allows positions past the end, and reading there gives 0.
  if (position_ >= size) return 0;
  std::size_t count = std::min<std::size_t>(n, static_cast<std::size_t>(size - position_));
  std::memcpy(buffer, data() + position_, count);
  position_ += static_cast<std::int64_t>(count);
  return count;
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t n) {
  // A view is read-only. Writing past the end grows the vector, and resize zero-fills any gap: 2
  // bytes at position 10 of a 4-byte stream leave size 12 with bytes 4 to 9 zero.
  if (view_) return 0;
  std::size_t end = static_cast<std::size_t>(position_) + n;
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position_, buffer, n);
  position_ = static_cast<std::int64_t>(end);
  return n;
}

bool MemoryStream::Seek(std::int64_t position) {
  if (position < 0) return false;
  position_ = position;
  return true;
}

std::unique_ptr<Stream> ReadLocalStream(const std::string& path) {
  std::string_view view(path);
  // Paths with kIncbinPrefix name embedded files: an unknown name gives nullptr, and a known one
  // gives a MemoryStream over its data and length.
  if (view.starts_with(kIncbinPrefix)) {
    std::string_view name = view.substr(kIncbinPrefix.size());
    const unsigned char* data = IncbinPtr(name);
    if (data == nullptr) return nullptr;
    return std::make_unique<MemoryStream>(data, IncbinLen(name));
  }
  // Only regular files open; a folder or a missing path gives nullptr.
  if (FileType(path) != PathType::File) return nullptr;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<FileStream>(fd);
}

std::unique_ptr<Stream> WriteStream(const std::string& path) {
  // Refuses an empty path or a folder. Otherwise it truncates an existing file or creates one with
  // mode 0644, less the umask.
  if (path.empty() || FileType(path) == PathType::Folder) return nullptr;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<FileStream>(fd);
}

}  // namespace ornivel::platform

