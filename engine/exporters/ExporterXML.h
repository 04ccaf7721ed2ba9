// TExporterXML: the generic XML description, registered as "XML": every
// page as a sheet with its file name and its items, trimmed items with their
// frame. Page images come from PageOutput.h, their names and how the files
// are put in place from AtlasOutput.h.
#pragma once

#include "engine/build/Exporter.h"

namespace ornivel {

class TExporterXML : public TExporter {
 public:
  int CanSplit() const override { return 1; }
  int CanTrim() const override { return 1; }
  // "Generic XML File:xml" or "xml".
  std::string GetExtension(int forDialog) const override;
  // Writes <base>_<i>.png for every page and <base>.xml: atlas (version)
  // > sheets (total) > sheet (index, file) > items > item, all put in place
  // together (AtlasOutput.h). Fails with the page messages of PageOutput.h,
  // or "Unable to save XML '<path>'" when the description cannot be
  // written; a failed make leaves the earlier atlas as it was.
  int SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) override;
};

}  // namespace ornivel
