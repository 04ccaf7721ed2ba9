// The table of files compiled into the program.
#include "platform/embed/EmbeddedFiles.h"

#include <map>
#include <string>

#include "platform/state/ModuleState.h"

namespace ornivel::platform {
namespace {

// Maps names to byte ranges compiled into the program: each registration, run during static
// initialisation, stores its pointer and length in a map held in module state, and lookups by name
// give them back, or nullptr and 0 for a name not held.
struct EmbeddedFile {
  const unsigned char* data;
  std::size_t size;
};

struct EmbedModule {
  // Built during static initialisation, read-only afterwards.
  std::map<std::string, EmbeddedFile, std::less<>> table;
};

// The transparent comparator std::less<> lets Find search with a string_view without building a
// std::string.
std::map<std::string, EmbeddedFile, std::less<>>& Table() { return ModuleState<EmbedModule>().table; }

const EmbeddedFile* Find(std::string_view name) {
  auto found = Table().find(name);
  return found == Table().end() ? nullptr : &found->second;
}

}  // namespace

EmbeddedFileRegistration::EmbeddedFileRegistration(const char* name, const unsigned char* data,
                                                   std::size_t size) {
  // A second registration under the same name replaces the first.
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
