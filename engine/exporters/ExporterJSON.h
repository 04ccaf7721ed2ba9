// TExporterJSON: the generic JSON description, registered as "JSON": an
// array with one object per page holding its file name and its items, each
// item an object of its geometry (trimmed items with their frame). Page
// images come from PageOutput.h, their names and how the files are put in
// place from AtlasOutput.h; the JSON text from engine/json.
#pragma once

#include "engine/build/Exporter.h"

namespace ornivel {

class TExporterJSON : public TExporter {
 public:
  int CanSplit() const override { return 1; }
  int CanTrim() const override { return 1; }
  // "Generic JSON File:json" or "json".
  std::string GetExtension(int forDialog) const override;
  // Writes <base>_<i>.png for every page and <base>.json. Items are members
  // of their page's "items" object, so two items of one name on a page give
  // one member (first place, last values) and an unnamed item is left out.
  // All are put in place together (AtlasOutput.h). Fails with the page
  // messages of PageOutput.h, or "Unable to save JSON '<path>'" when the
  // description cannot be written; a failed make leaves the earlier atlas as
  // it was.
  int SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) override;
};

}  // namespace ornivel
