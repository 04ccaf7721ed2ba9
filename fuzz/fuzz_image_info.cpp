// The image-header reader on any bytes, under every name it tells formats by:
// each extension it knows and none, so every reader and every content test
// sees the input. Nothing may crash, hang or read beyond the data.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "toolkit/imageinfo/ImageInfo.h"

namespace {

const char* const kExtensions[] = {".png", ".jpg", ".gif", ".bmp", ".tga", ".dat"};

// The input file, and one link to it under each name.
struct InputFile {
  InputFile() : path(ornivel::fuzz::ScratchFolder() + "/input") {
    for (const char* extension : kExtensions) {
      names.push_back(path + extension);
      ornivel::fuzz::Require(symlink(path.c_str(), names.back().c_str()) == 0, "the input links can be made");
    }
  }
  std::string path;
  std::vector<std::string> names;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InputFile input;
  ornivel::fuzz::WriteInput(input.path, data, size);
  for (const std::string& name : input.names) ornivel::GetImageInfo(name);
  return 0;
}
