// The table of files compiled into the program.
#include "platform/embed/EmbeddedFiles.h"

#include <map>
#include <string>

namespace ornivel::platform {
namespace {

struct EmbeddedFile {
  const unsigned char* data;
  std::size_t size;
};

// Built during static initialisation, read-only afterwards.
std::map<std::string, EmbeddedFile, std::less<>>& Table() {
  static std::map<std::string, EmbeddedFile, std::less<>> table;
  return table;
}

const EmbeddedFile* Find(std::string_view name) {
  auto found = Table().find(name);
  return found == Table().end() ? nullptr : &found->second;
}

}  // namespace

EmbeddedFileRegistration::EmbeddedFileRegistration(const char* name, const unsigned char* data,
                                                   std::size_t size) {
  Table()[name] = EmbeddedFile{data, size};
}

const unsigned char* IncbinPtr(std::string_view name) {
  const EmbeddedFile* file = Find(name);
  return file ? file->data : nullptr;
}

std::size_t IncbinLen(std::string_view name) {
  const EmbeddedFile* file = Find(name);
  return file ? file->size : 0;
}

}  // namespace ornivel::platform
