// TExporterSparrow: the Sparrow texture-atlas XML, registered as "Sparrow".
// It describes one page: TextureAtlas (imagePath) with one SubTexture per
// item of page 0. Page images come from PageOutput.h, their names and how
// the files are put in place from AtlasOutput.h.
#pragma once

#include "engine/build/Exporter.h"

namespace ornivel {

class TExporterSparrow : public TExporter {
 public:
  // One page only: the make packs a Sparrow atlas with splitting off.
  int CanSplit() const override { return 0; }
  int CanTrim() const override { return 1; }
  // "Sparrow XML File:xml" or "xml".
  std::string GetExtension(int forDialog) const override;
  // Writes <base>_0.png and <base>.xml; items on other pages are neither
  // listed nor pasted. Fails as TExporterXML does.
  int SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) override;
};

}  // namespace ornivel
