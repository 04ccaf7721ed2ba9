// The GUI extras' path helpers, over the general helpers.
#include "app/gui/IncbinPaths.h"

#include "platform/embed/EmbeddedFiles.h"
#include "toolkit/incbin/IncbinCopy.h"
#include "toolkit/path/Path.h"

namespace ornivel::app {

std::string IncbinPrefix() { return std::string(platform::kIncbinPrefix); }

std::string TidyPathSeparators(std::string_view path, std::string_view separator,
                               int keepLeading) {
  return NormalisePath(path, separator, keepLeading);
}

std::string ExtractIncbinToTempFile(std::string_view path) { return IncbinToTempFile(path); }

}  // namespace ornivel::app
