// A fresh folder under the system's temporary folder ($TMPDIR), removed with
// everything in it when the object goes. Every file a test writes lives in one.
#pragma once

#include <string>
#include <string_view>

namespace ornivel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;
  // Writes bytes to path() + "/" + name (creating folders on the way) and
  // returns the full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace ornivel::test
