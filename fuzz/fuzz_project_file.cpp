// The project-file reader on any bytes: nothing may crash, hang, print or
// reach outside the document; a project it reads is written as a document
// that reads back to the same project, so saving it again gives the same
// bytes.
#include <cstdint>
#include <optional>
#include <string>

#include "app/project/ProjectFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ornivel::app::ProjectAtlases;
  const std::optional<ProjectAtlases> read = ornivel::app::ParseProjectFile(ornivel::fuzz::AsText(data, size));
  if (!read) return 0;
  const std::optional<std::string> written = ornivel::app::ProjectFileBytes(*read);
  ornivel::fuzz::Require(written.has_value(), "a project read can be written");
  const std::optional<ProjectAtlases> reread = ornivel::app::ParseProjectFile(*written);
  ornivel::fuzz::Require(reread.has_value(), "a written project reads again");
  ornivel::fuzz::Require(reread->size() == read->size(), "every atlas reads back");
  ornivel::fuzz::Require(ornivel::app::ProjectFileBytes(*reread) == written, "a project reads back as itself");
  return 0;
}
