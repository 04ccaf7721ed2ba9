// TExporterLibGDX: the LibGDX text atlas, registered as "LibGDX": one block
// per page (file name, format, filter, repeat) with a region entry of seven
// lines per placed item, every line ended by CR LF. Page and region names are
// written as valid UTF-8 with every CR or LF as U+FFFD, so a name stays on
// its line. Page images come from PageOutput.h, their names and how the
// files are put in place from AtlasOutput.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine/build/Exporter.h"

namespace ornivel {

class TExporterLibGDX : public TExporter {
 public:
  int CanSplit() const override { return 1; }
  int CanTrim() const override { return 1; }
  // "LibGDX File:txt" or "txt".
  std::string GetExtension(int forDialog) const override;
  // Opens the temporary file of <base>.txt first ("Unable to create data
  // file '<path>'" when it cannot be made, before any page is written),
  // then writes every page and its block and puts <base>_<i>.png and
  // <base>.txt in place together (AtlasOutput.h). Fails with the page
  // messages of PageOutput.h, or with the data-file message when the text
  // cannot be written; a failed make leaves the earlier atlas as it was.
  int SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) override;
};

// The region name and index of an item name: a trailing "_" and digits
// (none counts as 0) are cut off as the index when they read, with 32-bit
// wrap-around, as 0 or more; otherwise the whole name with index -1.
struct TRegionName {
  std::string name;
  std::int32_t index = -1;
};
TRegionName RegionNameOf(const std::string& itemName);

}  // namespace ornivel
