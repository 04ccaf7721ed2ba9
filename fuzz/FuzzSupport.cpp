// The scratch folder and input files of the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ornivel::fuzz {

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    // The XXXXXX tail is what mkdtemp replaces with a unique name; an empty TMPDIR falls back to
    // /tmp like an unset one.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ornivel-fuzz-XXXXXX";
    // mkdtemp rewrites the name in place, so it gets a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Require(mkdtemp(name.data()) != nullptr, "a scratch folder can be made");
    return std::string(name.data());
  }();
  // A second static registers the removal once, only after the folder has been made.
  static const bool removedAtExit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)removedAtExit;
  return folder;
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing first lets a failed flush on close show in good().
  file.close();
  Require(file.good(), "the input file can be written");
}

}  // namespace ornivel::fuzz
