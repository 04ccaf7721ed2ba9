// Copies of embedded files written out to the temporary folder.
#include "toolkit/incbin/IncbinCopy.h"

#include <cstdint>

#include "platform/embed/EmbeddedFiles.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/NewFile.h"
#include "platform/text/TextConvert.h"
#include "toolkit/system/SystemExtras.h"

namespace ornivel {

std::string CopyEmbeddedFileToFolder(std::string_view name, std::string_view folder) {
  const unsigned char* data = platform::IncbinPtr(name);
  const std::string fileName = platform::StripDir(name);
  if (data == nullptr || fileName.empty()) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(data), platform::IncbinLen(name));
  std::string candidate = std::string(folder) + fileName;
  for (std::uint64_t number = 1;; ++number) {
    switch (platform::WriteNewFile(candidate, bytes)) {
      case platform::NewFileOutcome::Written:
        return candidate;
      case platform::NewFileOutcome::Failed:
        return {};
      case platform::NewFileOutcome::NameTaken:
        candidate = std::string(folder) + platform::IntToText(static_cast<std::int64_t>(number)) + fileName;
        break;
    }
  }
}

std::string IncbinToTempFile(std::string_view path) {
  if (platform::LowerAscii(path.substr(0, platform::kIncbinPrefix.size())) != platform::kIncbinPrefix) {
    return {};
  }
  // The folder exactly as the system names it, with its trailing "/": a "\"
  // or a trailing blank is part of its name, never a separator or padding.
  const std::string folder = TempDir(0);
  if (folder.empty()) return {};
  return CopyEmbeddedFileToFolder(path.substr(platform::kIncbinPrefix.size()), folder);
}

}  // namespace ornivel
